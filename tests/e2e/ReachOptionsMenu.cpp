/*
 * Sends each answer only once its prompt is on the screen; the first wait that fails is returned
 * as the result, and nothing more is typed.
 */
#include "ReachOptionsMenu.h"

namespace duplora {

testing::AssertionResult reachOptionsMenu(PtyProgram& program, const std::string& sequenceFile) {
    if (auto shown = program.waitFor("Choose:   (1  or  2)"); !shown)
        return shown;
    program.type("1");
    if (auto shown = program.waitFor("DUPLORA of what GCG sequence file?"); !shown)
        return shown;
    // Unlike the one-key answers 1 and Y, the name ends with a carriage return.
    program.type(sequenceFile + "\r");
    if (auto shown = program.waitFor("Begin (* 1 *)"); !shown)
        return shown;
    program.press(Key::Enter);
    if (auto shown = program.waitFor("Is this the nucleotide sequence"); !shown)
        return shown;
    program.type("Y");
    if (auto shown = program.waitForRow(16, "Choose action:"); !shown)
        return shown;
    // The prompt's text can appear before the cursor settles, so its place is awaited too.
    return program.waitForCursor(16, 17, true);
}

}  // namespace duplora

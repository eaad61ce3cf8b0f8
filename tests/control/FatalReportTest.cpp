/*
 * Runs showUnrecoverableError against a scripted terminal and reads the report back row by row.
 * Each test builds the terminal first and the console on it, then passes the error and the
 * settings that decide whether a last key is awaited. A wait with no key left in the script throws
 * ScriptExhausted, which the tests use as proof that the wait took place.
 */
#include "control/FatalReport.h"

#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

TEST(FatalReport, ShowsTheNumberTheMessageAndTheModule) {
    ScriptedTerminal terminal;
    Console console{terminal};
    showUnrecoverableError(console, Error(ErrorNumber::PathNotFound), FatalReportSettings{});
    EXPECT_EQ("Unrecoverable error-- 76", terminal.rowText(1));
    EXPECT_EQ(' ', terminal.grid().at(1, 25).byte);
    EXPECT_EQ("", terminal.rowText(2));
    // The part after the colon is the error number in hexadecimal: 76 is 4 * 16 + 12, hence 004C.
    EXPECT_EQ("Path not found in line 0 of module DUPLORA  at address 0E2C:004C",
              terminal.rowText(3));
    EXPECT_EQ("", terminal.rowText(4));
}

TEST(FatalReport, WaitsForAKeyWhenInteractive) {
    ScriptedTerminal terminal;
    Console console{terminal};
    FatalReportSettings settings{true, std::chrono::milliseconds(0)};
    // The only key is typed ahead and dropped, so the wait finds none.
    terminal.type("k");
    EXPECT_THROW(showUnrecoverableError(console, Error(ErrorNumber::InputPastEndOfFile), settings),
                 ScriptExhausted);
    EXPECT_EQ("Input past end of file in line 0 of module DUPLORA  at address 0E2C:003E",
              terminal.rowText(3));
    EXPECT_EQ("", terminal.rowText(4));
    EXPECT_EQ("Hit any key to return to system", terminal.rowText(5));
    // The early key was taken from the script, yet it did not count as the answer.
    EXPECT_EQ(0u, terminal.keysLeft());
}

// Ctrl+C ends the program everywhere else; at this last wait it is the key awaited.
TEST(FatalReport, CtrlCIsTheKeyOfTheLastWait) {
    ScriptedTerminal terminal;
    Console console{terminal};
    FatalReportSettings settings{true, std::chrono::milliseconds(0)};
    // The key arrives once the wait has begun, so it is not dropped with the keys typed ahead.
    terminal.pressWhenWaited(keys::kCtrlC);
    showUnrecoverableError(console, Error(ErrorNumber::InputPastEndOfFile), settings);
    EXPECT_EQ("Hit any key to return to system", terminal.rowText(5));
    EXPECT_EQ(0u, terminal.keysLeft());
}

TEST(FatalReport, ErrorWhileHandlingHasNoUnrecoverableLine) {
    ScriptedTerminal terminal;
    Console console{terminal};
    showUnrecoverableError(console, ErrorWhileHandling(5), FatalReportSettings{});
    EXPECT_EQ("", terminal.rowText(1));
    // One row higher than for an Error, since the number line and the blank row are absent.
    EXPECT_EQ("Illegal function call in line 0 of module DUPLORA  at address 0E2C:0005",
              terminal.rowText(2));
}

}  // namespace
}  // namespace duplora

#pragma once
#include <string>

#include <gtest/gtest.h>

#include "PtyProgram.h"

namespace duplora {

// The road from the start screen to the Options Menu: choice 1, the GCG file's name, Enter
// at the start point and Y for the window shown. Succeeds once the menu waits for its
// choice, the cursor after "Choose action:" on row 16.
testing::AssertionResult reachOptionsMenu(PtyProgram& program, const std::string& sequenceFile);

}  // namespace duplora

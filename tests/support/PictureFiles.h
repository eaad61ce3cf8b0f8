#pragma once
#include <string>

#include "console/Terminal.h"

namespace duplora {

// Writes a picture as a PNG file in the PC's 16 colours to pictures/NAME.png in the build
// tree, so that a person can look at what a test drew. Returns the file's path.
std::string writePicturePng(const IndexedImage& picture, const std::string& name);

}  // namespace duplora

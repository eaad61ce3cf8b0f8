#pragma once
#include <functional>
#include <string>

#include <png.h>

namespace duplora {

// Makes libpng's write and info structures with their output going to the end of bytes, runs
// encode on them and frees them. False when libpng could not make them or encode reports
// that it gave up. libpng leaves by longjmp on failure: encode takes it with its own setjmp,
// so the jump passes over no frame of this function.
bool writePngBytes(std::string& bytes, const std::function<bool(png_structp, png_infop)>& encode);

}  // namespace duplora

#pragma once
// A file room header that reaches up to the top of the program, which the include check
// must refuse.
#include "core/Error.h"
#include "control/OptionsMenu.h"

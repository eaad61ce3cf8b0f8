#pragma once
// A file room header that reaches up to the top of the program, which the include check
// must refuse.
#include "control/OptionsMenu.h"
#include "core/Error.h"

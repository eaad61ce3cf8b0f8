#include <cstdio>
#include <unistd.h>

#include "console/Console.h"
#include "control/ProgramStart.h"
#include "control/ViewInfo.h"

int main() {
    using namespace duplora;
    std::fputs("duplora: the terminal is not wired yet\n", stderr);
    return 1;
}

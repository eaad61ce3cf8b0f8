#include "terminal/TerminalType.h"

#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// term.h defines names such as "lines" and "columns" as macros: it stays in this file.
#include <term.h>

namespace duplora {
namespace {

constexpr const char* kFallbackTypes[] = {"xterm-256color", "xterm", "vt100"};

// Asking curses to start on a type it has no description of leaks what it set up, so each
// type is looked up alone first.
bool isDescribed(const std::string& type) {
    if (type.empty())
        return false;
    int status = 0;
    if (setupterm(type.c_str(), STDERR_FILENO, &status) != OK)
        return false;
    del_curterm(cur_term);
    return true;
}

}  // namespace

std::string usableTerminalType(const std::string& ownType) {
    if (isDescribed(ownType))
        return ownType;
    for (const char* type : kFallbackTypes)
        if (isDescribed(type))
            return type;
    return {};
}

}  // namespace duplora

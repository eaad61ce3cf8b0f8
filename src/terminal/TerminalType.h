#pragma once
#include <string>

namespace duplora {

// The terminal type curses is to run the terminal as: the user's own (TERM) where this
// machine has a description of it, else the first of xterm-256color, xterm and vt100 that it
// has (kitty's or foot's type on a server: all the program uses they share with nearly every
// terminal of today); empty when none is described.
std::string usableTerminalType(const std::string& ownType);

}  // namespace duplora

#pragma once
#include <string>
#include <string_view>

namespace duplora {

class Error;

// A text for a message on a terminal: control characters (C0, DEL, and C1 as a UTF-8
// character) and every byte that begins no well-formed UTF-8 character written as \xNN, so
// that nothing from a file or a command line can steer the terminal.
std::string escapedText(std::string_view text);

// The escaped text in single quotes, as names stand in messages.
std::string quotedText(std::string_view text);

// The error's message and number, as the command-line tools give them: "File not found
// (error 53)".
std::string errorText(const Error& error);

// A count with its noun, one or many: "1 mark", "2 marks", "0 marks".
std::string counted(long count, std::string_view one, std::string_view many);

}  // namespace duplora

#pragma once
#include <string>
#include <string_view>

namespace duplora {

class Error;

// A text for a message on a terminal: a tab written as \t (the column separator of the lines
// messages quote), other control characters (C0, DEL, and C1 as a UTF-8 character) and every
// byte that begins no well-formed UTF-8 character as \xNN, so that nothing from a file or a
// command line can steer the terminal.
std::string escapedText(std::string_view text);

// The escaped text in single quotes, as names stand in messages.
std::string quotedText(std::string_view text);

// The error's message as the command-line tools give it, in words without the number that
// only the interactive program's fatal report shows: "File not found".
std::string errorText(const Error& error);

// A count with its noun, one or many: "1 mark", "2 marks", "0 marks".
std::string counted(long count, std::string_view one, std::string_view many);

}  // namespace duplora

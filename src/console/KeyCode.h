#pragma once
#include <string>

namespace duplora {

// A key as the program sees it: a character's code (0 to 255), or for an extended key minus
// its PC keyboard scan code.
using KeyCode = int;

namespace keys {
constexpr KeyCode kCtrlC = 3;
constexpr KeyCode kBackspace = 8;
constexpr KeyCode kTab = 9;
constexpr KeyCode kEnter = 13;
constexpr KeyCode kEscape = 27;
constexpr KeyCode kF1 = -59;  // F1 to F10 are -59 to -68
constexpr KeyCode kF10 = -68;
constexpr KeyCode kHome = -71;
constexpr KeyCode kUp = -72;
constexpr KeyCode kPageUp = -73;
constexpr KeyCode kLeft = -75;
constexpr KeyCode kRight = -77;
constexpr KeyCode kEnd = -79;
constexpr KeyCode kDown = -80;
constexpr KeyCode kPageDown = -81;
constexpr KeyCode kInsert = -82;
constexpr KeyCode kDelete = -83;
constexpr KeyCode kF11 = -133;
constexpr KeyCode kF12 = -134;
// A key of the terminal that the PC keyboard has no code for here: still one extended key.
constexpr KeyCode kOtherExtended = -255;
}  // namespace keys

// The KeyCode of a pollKey result: one character gives its code, two give minus the second.
// An empty text has none; it gives 0.
KeyCode keyCodeOf(const std::string& polled);

// The pollKey text of a key: one character, or code 0 followed by the scan code.
std::string polledTextOf(KeyCode key);

}  // namespace duplora

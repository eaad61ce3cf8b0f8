/*
 * Converts keys between number and text form; the two functions undo each other for codes -255 to
 * 255.
 */
#include "console/KeyCode.h"

namespace duplora {

KeyCode keyCodeOf(const std::string& polled) {
    if (polled.empty())
        return 0;
    // The unsigned cast keeps codes 128 to 255 from turning negative.
    if (polled.size() == 1)
        return static_cast<unsigned char>(polled[0]);
    return -static_cast<int>(static_cast<unsigned char>(polled[1]));
}

std::string polledTextOf(KeyCode key) {
    if (key >= 0)
        return std::string(1, static_cast<char>(key));
    std::string text(1, '\0');
    text += static_cast<char>(-key);
    return text;
}

}  // namespace duplora

#pragma once
#include <string>
#include <string_view>

namespace duplora {

// Only the letters a to z changed.
inline std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& character : upper)
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
    return upper;
}

}  // namespace duplora

#pragma once
#include <string>

namespace duplora::export_views {

// View files as the program saves them: ten quoted lines, each ended by CR LF.
inline std::string viewFileText(const std::string& forward, const std::string& comment,
                                const std::string (&rows)[8]) {
    std::string text = "\"" + forward + "\"\r\n\"" + comment + "\"\r\n";
    for (const std::string& row : rows)
        text += "\"" + row + "\"\r\n";
    return text;
}

inline const std::string kWindow =
    "GATCCGGAATTCCTGCAGGCATGCAAGCTTGGCACTGGCCGTCGTTTTACAACGTCGTGACTGGGAAAACCCTGGCGTTA";

// Every column of every row holds a symbol, the six codes in turn, shifted from row to row.
inline std::string fullView() {
    const std::string codes = "CcSst^";
    std::string rows[8];
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 80; ++column)
            rows[row] += codes[static_cast<std::size_t>((column + row) % 6)];
    return viewFileText(kWindow, "Modified bases, every position", rows);
}

// A handful of symbols, one row empty, and a character that draws nothing.
inline std::string sparseView() {
    const std::string rows[8] = {
        std::string(79, ' ') + "C",
        std::string(9, ' ') + "C",
        std::string(39, ' ') + "S",
        std::string(60, ' ') + "s",
        "c",
        std::string(79, ' ') + "t",
        " x",
        std::string(24, ' ') + "^",
    };
    return viewFileText(kWindow, "", rows);
}

}  // namespace duplora::export_views

/*
 * Turns the text of a BED into windows: each line that is not a comment is split into columns,
 * checked, and made into one RegionWindow with its first position and file names. The first line
 * that fails a check ends the whole reading with its number. Two lines may give the same file
 * stem; that is not settled here. The rules for names are also open to callers, so a window that
 * comes from no BED line gets its place stem in the same way.
 */
#include "builder/RegionWindows.h"

#include <cctype>
#include <string_view>

#include "core/MessageText.h"
#include "core/Sizes.h"
#include "figure/FigureArguments.h"
#include "files/FileAccess.h"
#include "marks/MarksLine.h"
#include "sequences/OutputFileName.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

constexpr std::size_t kLongestStem = 100;

std::string wholeFile(const std::string& name) {
    try {
        return readSmallFile(name, NameForm::System);
    } catch (const FileTooLarge&) {
        throw ToolFailure{"cannot read the windows " + quotedText(name),
                          "it is larger than " + std::to_string(kLargestSmallFile >> 20) +
                              " MB: is it a BED of windows?"};
    }
}

// Digits alone pass, so signs and spaces are refused. Fifteen digits fit a 64-bit long with room
// to spare: std::stol cannot overflow there, nor can the sums that centre the window.
bool isPosition(std::string_view text) {
    if (text.empty() || text.size() > 15)
        return false;
    for (char character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

// A view's whole name, so it starts as a safe name does: never with "-" or ".".
std::string safeStemOf(std::string_view record, long firstPosition) {
    std::string stem = recordWindowStem(record, firstPosition);
    if (!std::isalnum(static_cast<unsigned char>(stem[0])))
        stem.insert(0, "_");
    return stem;
}

RegionWindow windowOfLine(const std::string& fileName, std::string_view line, long lineNumber,
                          WindowPlace place) {
    // Only builds the failure; each caller has to throw what it returns.
    const auto refuse = [&](const std::string& reason) {
        return ToolFailure{quotedText(fileName) + ", line " + std::to_string(lineNumber), reason};
    };
    std::vector<std::string_view> columns;
    try {
        columns = marksLineColumns(line);
    } catch (const BadMarksLine& bad) {
        throw refuse(bad.reason);
    }
    if (columns.size() < 3)
        throw refuse(
            "a BED line of a window has at least 3 columns (record, start, end); this one has " +
            std::to_string(columns.size()));
    if (columns[0].empty())
        throw refuse("the first column, the name of the record, is empty");
    if (!isPosition(columns[1]) || !isPosition(columns[2]))
        throw refuse("the start " + quotedText(columns[1]) + " and the end " +
                     quotedText(columns[2]) + " must be whole numbers");
    const long start = std::stol(std::string(columns[1]));
    const long end = std::stol(std::string(columns[2]));
    // An end equal to the start passes. When centred, (0 - 1) / 2 is cut to 0, so it lands where
    // the one-base interval from that start would. For 100 to 201 the middle base is 100 + 50 + 1
    // = 151, and the window starts 40 before it, at 111.
    if (end < start)
        throw refuse("the end " + std::string(columns[2]) + " lies before the start " +
                     std::string(columns[1]));
    RegionWindow window;
    window.lineNumber = lineNumber;
    window.bedLine = std::string(line);
    window.record = std::string(columns[0]);
    // BED counts from 0, the windows from 1. Centred: the interval's middle base (the left
    // one of two) becomes the window's 41st.
    window.firstPosition = place == WindowPlace::AtStart
                               ? start + 1
                               : start + (end - start - 1) / 2 + 1 - kColumns / 2;
    const std::string_view name = columns.size() >= 4 ? columns[3] : std::string_view();
    window.placeStem = safeStemOf(window.record, window.firstPosition);
    // The file name and the figure's name are judged apart: a name with a space falls back to the
    // place stem for the files and can still be shown in the figure.
    window.fileStem = isSafeFileStem(name) ? std::string(name) : window.placeStem;
    if (name != "." && isFigureText(name))
        window.name = std::string(name);
    return window;
}

}  // namespace

std::string placeFileStem(std::string_view record, long firstPosition) {
    return safeStemOf(record, firstPosition);
}

bool isSafeFileStem(std::string_view name) {
    if (name.empty() || name.size() > kLongestStem ||
        !std::isalnum(static_cast<unsigned char>(name[0])))
        return false;
    for (char character : name)
        if (!std::isalnum(static_cast<unsigned char>(character)) && character != '.' &&
            character != '_' && character != '-' && character != '+')
            return false;
    return true;
}

std::vector<RegionWindow> readRegionWindows(const std::string& name, WindowPlace place) {
    const std::string text = wholeFile(name);
    std::vector<RegionWindow> windows;
    std::string_view rest = text;
    long lineNumber = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        // Counted before comment lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNumber;
        // Left on, the "\r" of a CRLF file would stick to the last column, and an end such as
        // "200\r" would be refused as no number.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isMarksCommentLine(line))
            continue;
        windows.push_back(windowOfLine(name, line, lineNumber, place));
    }
    return windows;
}

}  // namespace duplora

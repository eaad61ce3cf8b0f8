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

// The most a BED of windows may hold: a million lines of up to a few hundred bytes.
constexpr std::size_t kLargestRegionsFile = 256u << 20;

std::string wholeFile(const std::string& name) {
    InputFile file(name, NameForm::System);
    std::string text;
    char buffer[1 << 16];
    while (std::size_t count = file.read(buffer, sizeof buffer)) {
        text.append(buffer, count);
        if (text.size() > kLargestRegionsFile)
            throw ToolFailure{"cannot read the windows " + quotedText(name),
                              "it is larger than " + std::to_string(kLargestRegionsFile >> 20) +
                                  " MB: is it a BED of windows?"};
    }
    return text;
}

std::vector<std::string_view> columnsOf(std::string_view line) {
    std::vector<std::string_view> columns;
    const char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        std::string_view column =
            line.substr(start, end == std::string_view::npos ? end : end - start);
        if (separator == '\t' || !column.empty())
            columns.push_back(column);
        if (end == std::string_view::npos)
            return columns;
        start = end + 1;
    }
}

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

RegionWindow windowOfLine(std::string_view line, long lineNumber, WindowPlace place) {
    const std::vector<std::string_view> columns = columnsOf(line);
    const auto refuse = [&](const std::string& reason) {
        return ToolFailure{"line " + std::to_string(lineNumber), reason};
    };
    if (columns.size() < 3)
        throw refuse(
            "a BED line of a window has at least 3 columns (record, start, end); this one has " +
            std::to_string(columns.size()));
    for (char character : line)
        if (static_cast<unsigned char>(character) < 32 && character != '\t')
            throw refuse("it holds a control byte: is it a BED file?");
    if (columns[0].empty())
        throw refuse("the first column, the name of the record, is empty");
    if (!isPosition(columns[1]) || !isPosition(columns[2]))
        throw refuse("the start " + quotedText(columns[1]) + " and the end " +
                     quotedText(columns[2]) + " must be whole numbers");
    const long start = std::stol(std::string(columns[1]));
    const long end = std::stol(std::string(columns[2]));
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
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isMarksCommentLine(line))
            continue;
        try {
            windows.push_back(windowOfLine(line, lineNumber, place));
        } catch (ToolFailure& failure) {
            failure.where = quotedText(name) + ", " + failure.where;
            throw;
        }
    }
    return windows;
}

}  // namespace duplora

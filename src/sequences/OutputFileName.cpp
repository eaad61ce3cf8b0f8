/*
 * Builds the names outputs are saved under, from the source's typed name and, for a window of a
 * named record, that record and its first position. outputStem gives a stem ending in a period,
 * viewOutputStem turns that period into the joint before the record part, and the extension goes
 * on last. The work is on text alone, except that sequenceFilePath looks for existing files to
 * tell the path from a record.
 */
#include "sequences/OutputFileName.h"

#include <cctype>

#include "core/Error.h"
#include "core/Text.h"
#include "core/ViewInfo.h"
#include "sequences/SequenceName.h"

namespace duplora {
namespace {

// The most of a record's name a file name carries.
constexpr std::size_t kLongestRecordStem = 100;

std::size_t lastComponentStart(const std::string& name) {
    std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string outputStem(const std::string& sourceFileName) {
    // "genome.fa:chr2:1-200" is named after genome.fa.
    std::string stem = sequenceFilePath(sourceFileName);
    const std::size_t start = lastComponentStart(stem);
    auto dropExtension = [&](bool compressionOnly) {
        std::size_t dot = stem.rfind('.');
        // A dot in a directory name, or one that opens the last component, starts no extension, so
        // .hidden stays whole.
        if (dot == std::string::npos || dot <= start)
            return;
        std::string extension = upperCase(std::string_view(stem).substr(dot));
        if (!compressionOnly || extension == ".GZ" || extension == ".BGZ")
            stem.erase(dot);
    };
    // The order matters: genome.fa.gz loses .gz here and .fa in the next pass, while genome.fa
    // loses nothing here.
    dropExtension(true);
    dropExtension(false);
    return stem.substr(0, start) + upperCase(std::string_view(stem).substr(start)) + ".";
}

std::string recordWindowStem(std::string_view record, std::int64_t firstPosition) {
    std::string stem;
    for (char character : record.substr(0, kLongestRecordStem))
        stem += std::isalnum(static_cast<unsigned char>(character)) || character == '.' ||
                        character == '-' || character == '+'
                    ? character
                    : '_';
    return stem + "_" + std::to_string(firstPosition);
}

std::string viewOutputStem(const ViewInfo& view) {
    std::string stem = outputStem(view.sourceFileName);
    if (view.windowRecord.empty())
        return stem;
    // outputStem ends its result with a period, so back() exists and is that period.
    stem.back() = '_';
    return stem + recordWindowStem(view.windowRecord, view.windowFirstPosition) + ".";
}

std::string defaultViewFileName(const ViewInfo& view) {
    if (view.sourceIsViewFile)
        return view.sourceFileName;
    return viewOutputStem(view) + "DPL";
}

std::string outputFileName(const std::string& typed, const std::string& stem,
                           std::string_view extension) {
    std::string name = typed.empty() ? stem + std::string(extension) : typed;
    std::size_t start = lastComponentStart(name);
    std::string component = name.substr(start);
    if (component.find('.') != std::string::npos)
        return name;
    component = component.substr(0, 8);
    // For a component of blanks alone the search gives npos, which wraps to 0 when 1 is added, so
    // all of it is erased.
    component.erase(component.find_last_not_of(' ') + 1);
    return name.substr(0, start) + component + "." + std::string(extension);
}

}  // namespace duplora

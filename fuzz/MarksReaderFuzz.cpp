// Feeds arbitrary bytes to the marks readers as one file's lines: the first byte chooses the
// window (named or not, where it starts, how long), the bedMethyl code and the footprint
// settings, so that recognition, every form's columns, the window's edges, the reference's
// checks, the reagent's bases and the conflicts all meet odd input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sequences/Htslib.h"
#include "marks/MarkedRows.h"
#include "marks/MarksFile.h"
#include "marks/Reagents.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    duplora::quietHtslibLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    duplora::MarksWindow window;
    window.sequenceName = choice & 1 ? "chr2" : "";
    window.firstPosition = 1 + (choice >> 2 & 7) * 10;
    window.length = choice & 2 ? 80 : 13;
    // A reference of Cs and Gs, lone and in CpGs, from the base before the window, ending
    // with the record in the short window.
    window.reference.firstPosition = window.firstPosition - 1;
    for (int index = 0; index < window.length + 2; ++index)
        window.reference.bases += "ACGTCGNC"[index % 8];
    window.reference.endsRecord = !(choice & 2);
    duplora::MarksSettings settings;
    if (choice & 0x80)
        settings.code = "h";
    if (choice & 0x40)
        settings.place = duplora::RowPlace::Backbone;
    if (choice & 0x20)
        settings.symbol = 't';
    // Both: a DMS footprint of protections and enhancements, placed by the bases below.
    if ((choice & 0x60) == 0x60) {
        settings.reagent = duplora::reagentNamed("dms");
        settings.protectedMarks = settings.enhancedMarks = true;
    }
    duplora::MarkedRows rows(window.firstPosition,
                             std::string_view(window.reference.bases)
                                 .substr(1, static_cast<std::size_t>(window.length)));
    try {
        duplora::MarksFileReport report =
            duplora::readMarksText("fuzz", text, settings, window, rows);
        (void)report;
    } catch (const duplora::MarksFileFailure&) {
        // A bad line or a file of other sequences is the reader's answer, not a fault.
    }
    return 0;
}

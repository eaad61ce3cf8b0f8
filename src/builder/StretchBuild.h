#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "builder/BuildFigure.h"
#include "builder/BuiltWindow.h"
#include "sequences/SequenceRecord.h"

namespace duplora {

// A stretch longer than one window, built as a view per 80 bases and one figure in rows.
struct StretchBuild {
    std::string sequenceName;
    // The folder the views go to, each named RECORD_START.DPL by its first reference base.
    std::string outputFolder;
    // --figure: one figure of the whole stretch in rows (.svg, .png, or .pdf in pages).
    BuildFigure figure;
    // --features: BED, GFF3 or GTF files whose intervals the figure draws between its rows.
    std::vector<std::string> featureFiles;
};

// Whether the typed name asks for more bases than one window holds: PATH:RECORD:BEGIN-END
// whose record has more than 80 bases of it (an END past the record's last base counts as
// that base, as for any region).
bool isLongStretch(const std::string& sequenceName, const SequenceRecord& record);

// Writes the view of each window of 80 bases of the record's stretch into the folder (made
// when missing), each the view that window alone gives (PATH:RECORD:START-END), the last
// window holding what is left; the plain marks files are read once for all of them. Then the
// figure of the stretch, and a summary that counts the marks of each source over the whole
// stretch. ToolFailure for what stops it.
void runStretchBuild(const StretchBuild& build, const SequenceRecord& record,
                     const ViewSources& sources, std::ostream& err);

}  // namespace duplora

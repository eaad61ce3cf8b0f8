#pragma once
#include <iosfwd>
#include <string>

#include "builder/BuildFigure.h"
#include "builder/BuiltWindow.h"
#include "builder/RegionWindows.h"

namespace duplora {

// A run over many windows: the FASTA whose records a BED of windows names, and the folder
// their views go to.
struct RegionBatch {
    std::string sequencePath;
    std::string regionsName;
    WindowPlace place = WindowPlace::AtStart;
    std::string outputFolder;
    // Windows made at once; the output is the same whatever the number.
    unsigned threads = 1;
    // --figure: a .pdf book of a page per window in the BED's order, or a folder of a figure
    // per window named as its view.
    BuildFigure figure;
    // --page-list: writes kPageListName into the folder, a line for each view written in the
    // BED's order, with the first base and legend its figure is drawn with.
    bool pageList = false;
};

// The name of the page list in the folder of the views.
inline constexpr const char* kPageListName = "pages.tsv";

// Writes a view for each window of the BED into the folder (made when missing), each as one
// window alone would write it, the marks files read once for all of them. The windows that
// cannot be made (a record the FASTA lacks, a window past its record's end, a marks line
// that one window's checks refuse) are named with their BED line on err and the others are
// still written; then a summary. Raises ToolFailure for what stops the whole run, and with
// status 1 at the end when any window failed.
void runRegionBatch(const RegionBatch& batch, const ViewSources& sources, std::ostream& err);

}  // namespace duplora

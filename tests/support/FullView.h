#pragma once
#include <string>

#include "core/ViewInfo.h"

namespace duplora {

// The largest view the program makes: an 80-base window with its complement, a comment and
// every column of all eight rows holding one of the six symbols, in turn.
inline ViewInfo fullView() {
    ViewInfo view;
    view.sourceFileName = "pbr322.seq";
    view.commentLine = "Methylation and adducts of the EcoRI site, both strands";
    for (int column = 0; column < 80; ++column)
        view.forwardStrand += "ACGT"[column % 4];
    view.reverseStrand = complementStrand(view.forwardStrand);
    const std::string codes = "CcSst^";
    for (int row = 1; row <= kModificationRowCount; ++row)
        for (int column = 0; column < 80; ++column)
            view.modificationRow(row) +=
                codes[static_cast<std::size_t>(column + row) % codes.size()];
    return view;
}

}  // namespace duplora

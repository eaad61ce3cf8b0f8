#pragma once
#include <string>
#include <vector>

#include "core/ViewInfo.h"
#include "figure/FigureExport.h"
#include "layout/FigureLayout.h"

namespace duplora {

// An annotated interval of a stretch, drawn between its rows: reference numbers first to
// last inclusive, strand '+', '-' or '.', its name and its kind (UTF-8 of figure text).
struct RowFeature {
    long long first;
    long long last;
    char strand;
    std::string name;
    std::string kind;
};

// A stretch longer than one window: the views of its consecutive windows of 80 bases (the
// last may hold fewer), the first base of the first numbered firstBase, and its features.
struct RowsStretch {
    std::vector<ViewInfo> views;
    long long firstBase = 1;
    std::vector<RowFeature> features;
};

// The helix band of a row against the plot's, so that a stretch of 2,000 bases 180 mm wide
// fits four A4 pages with its marks still apart on their lines and in their grooves.
inline constexpr double kRowsBandShare = 0.3;
// The tallest page of a PDF of rows, on paper: A4's height.
inline constexpr double kRowsPageHeightMm = 297.0;

// One page of every row (SVG, PNG), or pages no taller than kRowsPageHeightMm (PDF).
enum class RowsPaging { OnePage, Pages };

// The stretch in rows, each a window of the helix or, where the width leaves a text below
// kLeastTextPoints, an equal part of one, the helix going on from row to row. Each row is the
// figure of its columns alone (FigureLayout.h), with the reference numbers of its first and
// last base at its ends; the strands' ends only where the stretch begins and ends, the
// backbones and grooves named on the first row. The features go under the rows they reach,
// cut at a row's end and continued on the next, each kind in a colour the legend names. Pages
// are numbered "1 of 5" when there are more than one. Raises FigureTooNarrow as layOutFigure.
std::vector<FigureLayout> layOutRows(const RowsStretch& stretch, const FigureOptions& options,
                                     RowsPaging paging);

// The bytes of the stretch's figure: an SVG, PNG or web page of one page, a PDF of pages. Raises as
// figureBytes does.
std::string rowsFigureBytes(const RowsStretch& stretch, FigureForm form,
                            const FigureOptions& options);

}  // namespace duplora

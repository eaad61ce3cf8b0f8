#pragma once
#include <optional>
#include <vector>

#include "core/ViewInfo.h"
#include "plots/PlotPage.h"

namespace duplora {

// Where the marks of the helix band go when each is tied to its base on its own strand's row:
// the forward strand's text stands above the band, the reverse strand's below it. A mark keeps
// its place (on its strand's backbone line, in the major or in the minor groove) but takes the
// stretch of that line or groove nearest its base, as near the band's edge by its own strand as
// other marks leave room for; crowded marks spread along the edge and into the band, each
// with its own leader, rather than piling onto one spot. Among the spots a mark may take, the
// one whose leader crosses no other leader, passes by other marks and crosses the fewest
// backbone lines wins, then the one nearest its base.

// A straight line on the page.
struct PageSegment {
    PagePoint from;
    PagePoint to;
};

// The band of one tier: its edges and its backbone lines, each running from the top edge to
// the bottom one (y grows downwards).
struct MarkBand {
    double topMm;
    double bottomMm;
    double leftMm;
    double rightMm;
    std::vector<PageSegment> forwardLines;
    std::vector<PageSegment> reverseLines;
    // Half the stroke of each kind of line.
    double forwardHalfWidthMm;
    double reverseHalfWidthMm;
};

// Where in the band a mark belongs.
enum class BandSpot { ForwardLine, ReverseLine, MajorGroove, MinorGroove };

// A mark to place: its spot, its strand, the x of its base's column, and how far its drawing
// (outline, pen and halo) reaches from its centre.
struct BandMark {
    BandSpot spot;
    Strand strand;
    double baseX;
    double reachMm;
};

// A mark placed, with its leader from just outside its drawing to its base at the band's edge
// by its strand; no leader when the mark touches that point.
struct PlacedBandMark {
    PagePoint at;
    std::optional<PageSegment> leader;
};

// The room left between two drawings, and between a leader and the drawing it starts from.
inline constexpr double kMarkGapMm = 0.5;

// Places the marks, in the order given, each in its own spot; the result is in the same order.
std::vector<PlacedBandMark> placeBandMarks(const MarkBand& band, const std::vector<BandMark>& marks);

// A groove between two backbone lines at one height: its kind and its x range between them.
struct GrooveStrip {
    BandSpot groove;
    double leftX;
    double rightX;
};

// The grooves at height y that lines bound on both sides, left to right.
std::vector<GrooveStrip> grooveStripsAt(const MarkBand& band, double y);

// Whether two segments cross (touching ends do not count).
bool segmentsCross(const PageSegment& a, const PageSegment& b);

// The distance from a point to a segment.
double distanceToSegment(PagePoint point, const PageSegment& segment);

}  // namespace duplora

#include "layout/MarkPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace duplora {
namespace {

// What a spot costs: a leader across another leader is worst, one through another mark next;
// each backbone line a leader crosses costs as much as a few millimetres away from the base.
constexpr double kLeaderCrossCost = 1000.0;
constexpr double kThroughMarkCost = 400.0;
constexpr double kOverlapCost = 10000.0;
constexpr double kBackboneCrossCost = 12.0;
// A millimetre deeper into the band costs this against a millimetre aside, and twice as much
// past the band's middle, where the other strand's marks go.
constexpr double kDepthCost = 0.3;
constexpr double kPastMiddleCost = 2.0;
// Far from its base a mark's leader grows hard to follow: each millimetre aside costs more.
constexpr double kAsideSquareCost = 0.15;
// How often every mark is placed again once all are placed.
constexpr int kRepairRounds = 4;
constexpr std::size_t kManyMarks = 200;
// A mark goes no further than this from its base along the band.
constexpr double kFarthestMm = 40.0;

// A backbone line where it crosses a height.
struct Crossing {
    double x;
    bool forward;
    const PageSegment* line;
};

double xAt(const PageSegment& line, double y) {
    return line.from.x + (y - line.from.y) * (line.to.x - line.from.x) / (line.to.y - line.from.y);
}

// The horizontal distance that keeps a point `distance` away from a slanted line.
double horizontalFor(const PageSegment& line, double distance) {
    const double dx = line.to.x - line.from.x;
    const double dy = line.to.y - line.from.y;
    return distance * std::hypot(dx, dy) / std::abs(dy);
}

std::vector<Crossing> crossingsAt(const MarkBand& band, double y) {
    std::vector<Crossing> crossings;
    for (const auto& [lines, forward] :
         {std::pair{&band.forwardLines, true}, std::pair{&band.reverseLines, false}})
        for (const PageSegment& line : *lines) {
            const double low = std::min(line.from.y, line.to.y);
            const double high = std::max(line.from.y, line.to.y);
            if (y < low || y > high || high - low < 1e-9)
                continue;
            crossings.push_back({xAt(line, y), forward, &line});
        }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    return crossings;
}

struct Interval {
    double low;
    double high;
};

// The x a mark of that reach may take at height y in its spot: the points of its lines, or
// the insides of its grooves, kept clear of their lines and of the band's ends.
std::vector<Interval> spotRanges(const MarkBand& band, BandSpot spot, double y, double reach) {
    std::vector<Interval> ranges;
    const std::vector<Crossing> crossings = crossingsAt(band, y);
    const double left = band.leftMm + reach;
    const double right = band.rightMm - reach;
    if (spot == BandSpot::ForwardLine || spot == BandSpot::ReverseLine) {
        const bool forward = spot == BandSpot::ForwardLine;
        for (const Crossing& crossing : crossings)
            if (crossing.forward == forward && crossing.x >= left && crossing.x <= right)
                ranges.push_back({crossing.x, crossing.x});
        return ranges;
    }
    if (crossings.empty())
        return ranges;
    const bool major = spot == BandSpot::MajorGroove;
    const auto clearance = [&band, reach](const Crossing& crossing) {
        const double half = crossing.forward ? band.forwardHalfWidthMm : band.reverseHalfWidthMm;
        return horizontalFor(*crossing.line, reach + half + kMarkGapMm);
    };
    // Going right, a reverse line then its forward one bound the minor groove; a forward line
    // then the next pair's reverse one, the major groove.
    for (std::size_t index = 0; index <= crossings.size(); ++index) {
        const Crossing* before = index > 0 ? &crossings[index - 1] : nullptr;
        const Crossing* after = index < crossings.size() ? &crossings[index] : nullptr;
        const bool isMajor = before ? before->forward : !after->forward;
        if (isMajor != major)
            continue;
        const double low = before ? before->x + clearance(*before) : left;
        const double high = after ? after->x - clearance(*after) : right;
        if (std::max(low, left) <= std::min(high, right))
            ranges.push_back({std::max(low, left), std::min(high, right)});
    }
    return ranges;
}

// The box of a mark's drawing and its leader's end: two marks whose boxes do not meet can
// neither overlap nor cross each other's leaders.
struct Reach {
    double left;
    double top;
    double right;
    double bottom;
    bool meets(const Reach& other) const {
        return left <= other.right && other.left <= right && top <= other.bottom &&
               other.top <= bottom;
    }
};

Reach reachOf(PagePoint at, double reach, PagePoint base) {
    return {std::min(at.x - reach, base.x), std::min(at.y - reach, base.y),
            std::max(at.x + reach, base.x), std::max(at.y + reach, base.y)};
}

struct Placed {
    PagePoint at;
    double reach;
    std::optional<PageSegment> leader;
    Reach box;
};

std::optional<PageSegment> leaderFrom(PagePoint at, double reach, PagePoint base) {
    const double dx = base.x - at.x;
    const double dy = base.y - at.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= reach + kMarkGapMm)
        return std::nullopt;
    return PageSegment{{at.x + dx * reach / length, at.y + dy * reach / length}, base};
}

double cross(PagePoint origin, PagePoint a, PagePoint b) {
    return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

}  // namespace

std::vector<GrooveStrip> grooveStripsAt(const MarkBand& band, double y) {
    std::vector<GrooveStrip> strips;
    const std::vector<Crossing> crossings = crossingsAt(band, y);
    for (std::size_t index = 1; index < crossings.size(); ++index) {
        const Crossing& before = crossings[index - 1];
        const Crossing& after = crossings[index];
        if (before.forward == after.forward)
            continue;
        strips.push_back({before.forward ? BandSpot::MajorGroove : BandSpot::MinorGroove,
                          before.x, after.x});
    }
    return strips;
}

bool segmentsCross(const PageSegment& a, const PageSegment& b) {
    const double d1 = cross(b.from, b.to, a.from);
    const double d2 = cross(b.from, b.to, a.to);
    const double d3 = cross(a.from, a.to, b.from);
    const double d4 = cross(a.from, a.to, b.to);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

double distanceToSegment(PagePoint point, const PageSegment& segment) {
    const double dx = segment.to.x - segment.from.x;
    const double dy = segment.to.y - segment.from.y;
    const double lengthSquared = dx * dx + dy * dy;
    double share = 0.0;
    if (lengthSquared > 0.0)
        share = std::clamp(
            ((point.x - segment.from.x) * dx + (point.y - segment.from.y) * dy) / lengthSquared,
            0.0, 1.0);
    // std::hypot guards against overflow the page's millimetres never reach, at many times
    // the cost.
    const double x = point.x - (segment.from.x + share * dx);
    const double y = point.y - (segment.from.y + share * dy);
    return std::sqrt(x * x + y * y);
}

std::vector<PlacedBandMark> placeBandMarks(const MarkBand& band,
                                           const std::vector<BandMark>& marks) {
    std::vector<Placed> placed(marks.size());
    std::vector<char> isPlaced(marks.size(), 0);
    std::vector<const PageSegment*> lines;
    for (const auto* kind : {&band.forwardLines, &band.reverseLines})
        for (const PageSegment& line : *kind)
            lines.push_back(&line);
    const double height = band.bottomMm - band.topMm;
    const double edgePen = std::max(band.forwardHalfWidthMm, band.reverseHalfWidthMm);
    // The best spot for mark `index` among the marks placed so far, all but itself.
    const auto place = [&](std::size_t index) {
        const BandMark& mark = marks[index];
        const bool forward = mark.strand == Strand::Forward;
        const double edge = forward ? band.topMm : band.bottomMm;
        const double direction = forward ? 1.0 : -1.0;
        const PagePoint base{mark.baseX, edge};
        const double reach = mark.reachMm;
        const double first = reach + edgePen + kMarkGapMm;
        const double step = std::max(reach, 0.2);
        // What a spot costs by where it lies alone, before the other marks are looked at.
        const auto plainCost = [&](PagePoint at, double depth) {
            const double aside = std::abs(at.x - mark.baseX);
            double cost = aside + kAsideSquareCost * aside * aside + kDepthCost * (depth - first);
            if (depth > height / 2.0)
                cost += kPastMiddleCost * (depth - height / 2.0);
            return cost;
        };
        // The cost of a spot, or any cost from `limit` up once it reaches that: costs only grow.
        const auto costOf = [&](PagePoint at, double depth, double limit) {
            double cost = plainCost(at, depth);
            const std::optional<PageSegment> leader = leaderFrom(at, reach, base);
            const Reach box = reachOf(at, reach, base);
            for (std::size_t other = 0; other < marks.size(); ++other) {
                if (other == index || !isPlaced[other] || !placed[other].box.meets(box))
                    continue;
                const Placed& them = placed[other];
                const double apart = them.reach + reach + kMarkGapMm / 2.0;
                const double dx = them.at.x - at.x;
                const double dy = them.at.y - at.y;
                if (dx * dx + dy * dy < apart * apart)
                    cost += kOverlapCost;
                if (them.leader && distanceToSegment(at, *them.leader) < reach)
                    cost += kThroughMarkCost;
                if (!leader)
                    continue;
                if (them.leader && segmentsCross(*leader, *them.leader))
                    cost += kLeaderCrossCost;
                if (distanceToSegment(them.at, *leader) < them.reach)
                    cost += kThroughMarkCost;
                if (cost >= limit)
                    return cost;
            }
            if (leader)
                for (const PageSegment* line : lines)
                    if (segmentsCross(*leader, *line))
                        cost += kBackboneCrossCost;
            return cost;
        };
        double bestCost = std::numeric_limits<double>::max();
        PagePoint best{mark.baseX, edge + direction * first};
        for (double depth = first; depth <= height - first + 1e-9; depth += step) {
            // Deeper spots cost more on their own than the best one found.
            if (plainCost({mark.baseX, 0.0}, depth) >= bestCost)
                break;
            const double y = edge + direction * depth;
            for (const Interval& range : spotRanges(band, mark.spot, y, reach)) {
                if (range.high < mark.baseX - kFarthestMm || range.low > mark.baseX + kFarthestMm)
                    continue;
                std::vector<double> xs{std::clamp(mark.baseX, range.low, range.high)};
                // Beside each mark near this height, to spread the crowd along the band.
                for (std::size_t other = 0; other < marks.size(); ++other) {
                    if (other == index || !isPlaced[other])
                        continue;
                    const Placed& them = placed[other];
                    const double apart = them.reach + reach + kMarkGapMm;
                    const double dy = them.at.y - y;
                    if (std::abs(dy) >= apart || std::abs(them.at.x - mark.baseX) > kFarthestMm + apart)
                        continue;
                    const double dx = std::sqrt(apart * apart - dy * dy);
                    for (double x : {them.at.x - dx, them.at.x + dx})
                        if (x >= range.low && x <= range.high)
                            xs.push_back(x);
                }
                for (double x : xs) {
                    if (std::abs(x - mark.baseX) > kFarthestMm ||
                        plainCost({x, y}, depth) >= bestCost)
                        continue;
                    const double cost = costOf({x, y}, depth, bestCost);
                    if (cost < bestCost) {
                        bestCost = cost;
                        best = {x, y};
                    }
                }
            }
        }
        placed[index] = {best, reach, leaderFrom(best, reach, base), reachOf(best, reach, base)};
        isPlaced[index] = 1;
    };
    for (std::size_t index = 0; index < marks.size(); ++index)
        place(index);
    // Each mark placed again among all the others, which a first pass could not see yet; a
    // band crowded in every cell has room for little but its first pass.
    const int rounds = marks.size() > kManyMarks ? 1 : kRepairRounds;
    for (int round = 0; round < rounds; ++round)
        for (std::size_t index = 0; index < marks.size(); ++index)
            place(index);
    std::vector<PlacedBandMark> result;
    result.reserve(placed.size());
    for (const Placed& one : placed)
        result.push_back({one.at, one.leader});
    return result;
}

}  // namespace duplora

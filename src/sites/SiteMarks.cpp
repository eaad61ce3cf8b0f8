/*
 * Turns the text of site options into requests, finds each request's sites in a sequence and puts
 * their marks into the rows of a view. The parsers share one item syntax and throw BadSiteRequest
 * on the first item they can't read, so a list yields all its requests or none. The search works
 * in indexes from 0 into the searched bases, and the placing step converts these to reference
 * positions and window columns. Marks are worked out once per strand that reads a site and then
 * made unique, so the counts don't depend on a palindrome being read twice. Nothing is kept
 * between calls.
 */
#include "sites/SiteMarks.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "core/MessageText.h"
#include "core/Symbols.h"
#include "core/Text.h"
#include "sites/EnzymeTable.h"
#include "marks/MarksLine.h"

namespace duplora {
namespace {

constexpr PlacedSymbol kSiteBases{RowPlace::BesideSequence,
                                  static_cast<char>(SymbolCode::OpenTriangle)};
constexpr PlacedSymbol kMethylatedBase{RowPlace::MajorGroove,
                                       static_cast<char>(SymbolCode::OpenSquare)};
constexpr char kCutSymbol = static_cast<char>(SymbolCode::Caret);

// The most letters of a motif its summary shows.
constexpr std::size_t kLongestLabelledMotif = 40;

// Cas9 cuts both strands 3 bases upstream of the PAM, leaving blunt ends.
constexpr int kCrisprCut = -3;

// The first member is matched against the option's text in any case; the second becomes the
// request's label in the summary.
struct MethylationSite {
    std::string_view name;
    std::string_view label;
    std::string_view pattern;
    // The methylated base, from the site's first base on either strand (each site reads
    // the same on both).
    int methylatedBase;
};

// CpG: 5-methylcytosine of the CG dinucleotide; Dam: N6-methyladenine of GATC; Dcm:
// 5-methylcytosine at the inner C of CCWGG. Each methyl group lies in the major groove.
constexpr MethylationSite kMethylationSites[] = {
    {"cpg", "CpG", "CG", 0},
    {"dam", "Dam GATC", "GATC", 1},
    {"dcm", "Dcm CCWGG", "CCWGG", 1},
};

// Gives at least one part, even for empty text, and keeps empty parts: "a,,b" gives three, the
// middle one empty. The parts are views into the text, which must outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

// What follows NAME in NAME[:PLACE:SYMBOL] or NAME:none: the marks, or none for "none".
struct NamedItem {
    std::string_view name;
    std::optional<PlacedSymbol> marks;
};

// The number of parts decides the form: one keeps the usual marks, two can only be NAME:none,
// three give a place and a symbol. Any other shape ends in the error at the bottom. The name isn't
// checked here, so each caller has to check it. It is a view into the text passed in.
NamedItem namedItem(std::string_view text, PlacedSymbol usual, bool noneAllowed,
                    std::string_view what) {
    const std::vector<std::string_view> parts = splitAt(text, ':');
    NamedItem item{parts[0], usual};
    if (parts.size() == 1)
        return item;
    if (parts.size() == 2 && noneAllowed && upperCase(parts[1]) == "NONE") {
        item.marks.reset();
        return item;
    }
    if (parts.size() == 3) {
        std::optional<RowPlace> place = rowPlaceNamed(parts[1]);
        if (!place)
            throw BadSiteRequest{"unknown place " + quotedText(parts[1]) + " in " +
                                 quotedText(text) + ": use beside, backbone, major or minor"};
        // The length is tested first, so an empty symbol part is refused before its first
        // character is read.
        if (parts[2].size() != 1 || !isSymbolCode(parts[2][0]))
            throw BadSiteRequest{"unknown symbol " + quotedText(parts[2]) + " in " +
                                 quotedText(text) + ": use one of " + symbolCodeList()};
        item.marks = PlacedSymbol{*place, parts[2][0]};
        return item;
    }
    throw BadSiteRequest{"write " + std::string(what) + " as NAME, NAME:PLACE:SYMBOL" +
                         (noneAllowed ? " or NAME:none" : "") + ", not " + quotedText(text)};
}

// Gives the pattern in upper case with U written as T, so "uauaa" becomes TATAA. Empty text is
// refused like a wrong letter, which keeps an empty pattern out of the requests.
std::string patternOf(std::string_view text, std::string_view what) {
    std::optional<std::string> pattern = iupacPattern(text);
    if (!pattern)
        throw BadSiteRequest{"the " + std::string(what) + " " + quotedText(text) +
                             " is not a pattern of IUPAC letters (A C G T U R Y S W K M B D H "
                             "V N)"};
    return *pattern;
}

// The key holds references to the mark's fields, so it must not outlive the mark. Sorting and
// removing duplicates both use it, which guarantees that equal marks end up side by side.
auto markKey(const SiteMark& mark) {
    return std::tie(mark.index, mark.strand, mark.place, mark.symbol);
}

// Adds the marks of one reading of a match; a site read on both strands needs a call for each.
// Base k of the site is counted from the left end for a forward reading and from the right end for
// a reverse one. GATC at index 4 with marked base 1 thus marks index 5 on the forward strand and
// index 6 on the reverse strand.
void addReadingStrandMarks(const SiteRequest& request, const SiteMatch& match, Strand reading,
                           long baseCount, std::vector<SiteMark>& marks) {
    const long first = static_cast<long>(match.index);
    const long last = first + static_cast<long>(match.length) - 1;
    // The base k of the site along the reading strand.
    auto along = [&](long k) { return reading == Strand::Forward ? first + k : last - k; };
    const Strand other = reading == Strand::Forward ? Strand::Reverse : Strand::Forward;
    if (request.siteMark) {
        if (request.markedBases.empty()) {
            for (long k = 0; k < static_cast<long>(match.length); ++k)
                marks.push_back(
                    {along(k), reading, request.siteMark->place, request.siteMark->symbol});
        } else {
            for (int k : request.markedBases)
                marks.push_back(
                    {along(k), reading, request.siteMark->place, request.siteMark->symbol});
        }
    }
    if (!request.cuts)
        return;
    // A cut after n bases of a strand frees the 5' phosphate of its base n; the forward
    // strand's 3' side is to the right, the reverse strand's to the left.
    auto caret = [&](Strand strand, long index) {
        // The limits differ because the strands run in opposite directions. With 100 bases, a
        // forward caret may stand at 1 to 99 and a reverse one at 0 to 98: forward index 0 and
        // reverse index 99 are the strands' own 5' ends, where there is nothing to cut.
        const bool inside = strand == Strand::Forward ? index >= 1 && index <= baseCount - 1
                                                      : index >= 0 && index <= baseCount - 2;
        if (inside)
            marks.push_back({index, strand, RowPlace::Backbone, kCutSymbol});
    };
    // EcoRI at indexes 10 to 15, with cuts 1 and 5, gets a forward caret at 10 + 1 = 11 and a
    // reverse one at 10 + 5 - 1 = 14. Read from the reverse strand, it gives 15 - 1 = 14 and 15 +
    // 1 - 5 = 11, the same two carets.
    if (reading == Strand::Forward) {
        caret(reading, first + request.cuts->top);
        caret(other, first + request.cuts->bottom - 1);
    } else {
        caret(reading, last - request.cuts->top);
        caret(other, last + 1 - request.cuts->bottom);
    }
}

}  // namespace

// Leaves the cuts unset, so a motif's marks are those of its bases alone. Only the label and the
// site name are shortened; the search uses the full pattern.
SiteRequest motifRequest(std::string_view text) {
    NamedItem item = namedItem(text, kSiteBases, false, "a motif");
    SiteRequest request;
    request.pattern = patternOf(item.name, "motif");
    // A pattern of thousands of letters is named by its start and its length, not echoed.
    request.label = "motif " + (request.pattern.size() <= kLongestLabelledMotif
                                    ? request.pattern
                                    : request.pattern.substr(0, kLongestLabelledMotif) + "... (" +
                                          std::to_string(request.pattern.size()) + " letters)");
    request.siteName = request.pattern.size() <= kLongestLabelledMotif
                           ? request.pattern
                           : request.pattern.substr(0, kLongestLabelledMotif) + "...";
    request.siteMark = item.marks;
    return request;
}

// The site name stays empty, and the table's pattern is used directly, without the check a typed
// pattern goes through. An item given twice makes two requests.
std::vector<SiteRequest> methylationRequests(std::string_view text) {
    std::vector<SiteRequest> requests;
    for (std::string_view part : splitAt(text, ',')) {
        NamedItem item = namedItem(part, kMethylatedBase, false, "a site");
        const MethylationSite* found = nullptr;
        for (const MethylationSite& site : kMethylationSites)
            if (upperCase(site.name) == upperCase(item.name))
                found = &site;
        if (!found)
            throw BadSiteRequest{"unknown sites " + quotedText(item.name) +
                                 ": use cpg, dam or dcm"};
        SiteRequest request;
        request.label = found->label;
        request.pattern = found->pattern;
        request.siteMark = item.marks;
        request.markedBases = {found->methylatedBase};
        requests.push_back(request);
    }
    return requests;
}

// With ":none" the bases get no marks but the cuts remain. For a PAM starting at index 20 on the
// forward strand, the carets stand at 17 on that strand and at 16 on the other, either side of the
// same point.
SiteRequest crisprRequest(std::string_view text) {
    NamedItem item = namedItem(text, kSiteBases, true, "a PAM");
    SiteRequest request;
    request.pattern = patternOf(item.name, "PAM");
    request.label = "CRISPR PAM " + request.pattern;
    request.siteName = "PAM";
    request.siteMark = item.marks;
    request.cuts = SiteRequest::Cuts{kCrisprCut, kCrisprCut};
    return request;
}

// The texts are copied into the request's own strings, so it doesn't depend on the enzyme
// afterwards.
SiteRequest enzymeRequest(const Enzyme& enzyme, std::optional<PlacedSymbol> siteMark) {
    SiteRequest request;
    request.label = std::string(enzyme.name) + " " + cutSiteText(enzyme);
    request.siteName = std::string(enzyme.name);
    request.pattern = enzyme.site;
    request.siteMark = siteMark;
    request.cuts = SiteRequest::Cuts{enzyme.topCut, enzyme.bottomCut};
    return request;
}

std::vector<SiteRequest> enzymeRequests(std::string_view text) {
    std::vector<SiteRequest> requests;
    for (std::string_view part : splitAt(text, ',')) {
        NamedItem item = namedItem(part, kSiteBases, true, "an enzyme");
        const Enzyme* enzyme = enzymeNamed(item.name);
        if (!enzyme)
            throw BadSiteRequest{"unknown enzyme " + quotedText(item.name) +
                                 ": duplora-build --list-enzymes names the enzymes it knows"};
        requests.push_back(enzymeRequest(*enzyme, item.marks));
    }
    return requests;
}

// Gives 0 when there are no requests. The result is a bound rather than an exact width: FokI, 5
// letters with cuts 14 and 18, gives 5 + 18 + 1 = 24.
std::int64_t siteReach(const std::vector<SiteRequest>& requests) {
    std::int64_t reach = 0;
    for (const SiteRequest& request : requests) {
        std::int64_t span = static_cast<std::int64_t>(request.pattern.size());
        // Absolute values are taken because a cut may lie before the site, as the CRISPR one does
        // at -3.
        if (request.cuts)
            span += std::max(std::abs(request.cuts->top), std::abs(request.cuts->bottom)) + 1;
        reach = std::max(reach, span);
    }
    return reach;
}

// Keeps the order of findSites, by rising first base. A site stays in the result even when it has
// no marks, for example when its bases are unmarked and its cuts fall outside the sequence.
std::vector<FoundSite> findRequestSites(const SiteRequest& request, std::string_view bases) {
    std::vector<FoundSite> sites;
    const long baseCount = static_cast<long>(bases.size());
    for (const SiteMatch& match : findSites(bases, request.pattern)) {
        FoundSite site{match, {}};
        std::vector<SiteMark>& marks = site.marks;
        // The two tests are not alternatives: a site on both strands passes both and is marked for
        // each reading.
        if (match.strands != SiteStrands::Reverse)
            addReadingStrandMarks(request, match, Strand::Forward, baseCount, marks);
        if (match.strands != SiteStrands::Forward)
            addReadingStrandMarks(request, match, Strand::Reverse, baseCount, marks);
        // A palindrome read from both strands gives each cut twice.
        auto before = [](const SiteMark& a, const SiteMark& b) { return markKey(a) < markKey(b); };
        auto same = [](const SiteMark& a, const SiteMark& b) { return markKey(a) == markKey(b); };
        // unique removes only neighbours that are equal, so the sort has to come first.
        std::sort(marks.begin(), marks.end(), before);
        marks.erase(std::unique(marks.begin(), marks.end(), same), marks.end());
        sites.push_back(std::move(site));
    }
    return sites;
}

// Searches all of bases, not just the window, so that a site outside the window whose cut falls
// inside it is still found.
SiteReport placeSites(const SiteRequest& request, std::string_view bases, long firstPosition,
                      MarkedRows& rows) {
    SiteReport report;
    report.label = request.label;
    report.siteName = request.siteName;
    // The window in indexes of bases. With bases from position 101 and 50 columns from position
    // 121, it covers indexes 20 to 69.
    const long windowFirst = rows.firstPosition() - firstPosition;
    const long windowLast = windowFirst + rows.length() - 1;
    for (const FoundSite& site : findRequestSites(request, bases)) {
        // Marks decide, not bases: a site that overlaps the window but has no mark inside it is
        // neither listed nor counted.
        const bool reachesWindow =
            std::any_of(site.marks.begin(), site.marks.end(), [&](const SiteMark& mark) {
                return mark.index >= windowFirst && mark.index <= windowLast;
            });
        if (!reachesWindow)
            continue;
        // Columns count from 1. In a window starting at index 20, a 6-base site at index 18 covers
        // columns -1 to 4 and is listed as 1 to 4. A site with only a cut in the window fails the
        // next test, so it is counted below but not listed.
        const long first = static_cast<long>(site.match.index) - windowFirst + 1;
        const long last = first + static_cast<long>(site.match.length) - 1;
        if (last >= 1 && first <= rows.length())
            report.windowSites.push_back(
                {static_cast<int>(std::max(first, 1L)),
                 static_cast<int>(std::min(last, static_cast<long>(rows.length()))),
                 site.match.strands == SiteStrands::Reverse ? Strand::Reverse : Strand::Forward});
        switch (site.match.strands) {
        case SiteStrands::Forward:
            ++report.forwardSites;
            break;
        case SiteStrands::Reverse:
            ++report.reverseSites;
            break;
        case SiteStrands::Both:
            ++report.bothStrandSites;
            break;
        }
        // Every mark of a reaching site is passed on, including those outside the window, so that
        // the report's count covers them too.
        for (const SiteMark& mark : site.marks) {
            MarkedStretch stretch;
            // Each mark is a stretch of a single base, converted from an index back to a reference
            // position.
            stretch.firstPosition = stretch.lastPosition = firstPosition + mark.index;
            stretch.strands =
                mark.strand == Strand::Forward ? MarkStrands::Forward : MarkStrands::Reverse;
            stretch.place = mark.place;
            stretch.symbol = mark.symbol;
            rows.place(stretch, report.count);
        }
    }
    return report;
}

}  // namespace duplora

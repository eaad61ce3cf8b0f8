#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ViewInfo.h"
#include "marks/MarkedRows.h"
#include "sites/SiteSearch.h"

namespace duplora {

struct Enzyme;

// A place and a symbol, such as the marks of a site's bases.
struct PlacedSymbol {
    RowPlace place = RowPlace::BesideSequence;
    char symbol = ' ';
};

// Sites read from the sequence itself, and the marks each gets.
struct SiteRequest {
    // "motif TATAWAW", "CpG", "Dam GATC", "CRISPR PAM NGG", "EcoRI G^AATT_C": names the
    // request in the summary.
    std::string label;
    // What a figure calls each of its sites beside its run: the enzyme, the motif, "PAM";
    // empty for sites a figure does not name (the methylation sites, one at every CG).
    std::string siteName;
    // IUPAC letters, 5' to 3' on the strand that reads the site.
    std::string pattern;
    // The marks of the site's bases, on the strand that reads it; none for no marks.
    std::optional<PlacedSymbol> siteMark;
    // The bases of the site that get siteMark, counted from 0 along the reading strand;
    // empty for all of them (a methylation site marks only its methylated base).
    std::vector<int> markedBases;
    // Where the two strands are cut, in the bases of the reading strand from the site's
    // first base, as an enzyme's cuts are counted (Enzyme::topCut and bottomCut); negative
    // before the site. A caret on the backbone of each strand, under the base on the 3'
    // side of its cut, so the base whose 5' phosphate the cut frees.
    struct Cuts {
        int top;
        int bottom;
    };
    std::optional<Cuts> cuts;
};

// A command line's request that makes no sense, in words for the user.
struct BadSiteRequest {
    std::string reason;
};

// --motif PATTERN[:PLACE:SYMBOL]: the pattern's bases beside the sequence as open
// triangles unless told otherwise (":none" for no marks at all is refused here: a motif
// without marks shows nothing).
SiteRequest motifRequest(std::string_view text);

// --sites cpg,dam,dcm: the methylated base of each site, in the major groove as an open
// square unless an item says otherwise (dam:minor:S).
std::vector<SiteRequest> methylationRequests(std::string_view text);

// --crispr PAM[:PLACE:SYMBOL|:none]: the PAM's bases (beside, open triangles) and the cut
// 3 bases upstream of the PAM on both strands (blunt, as Cas9 cuts).
SiteRequest crisprRequest(std::string_view text);

// --enzyme NAME[:PLACE:SYMBOL|:none],...: each enzyme's site (beside, open triangles) and
// the cut of each strand.
std::vector<SiteRequest> enzymeRequests(std::string_view text);

// The request of an enzyme with the marks of its site.
SiteRequest enzymeRequest(const Enzyme& enzyme, std::optional<PlacedSymbol> siteMark);

// The most bases a site of the requests spans with its cuts: a site reaching a window lies
// within that many bases of it.
std::int64_t siteReach(const std::vector<SiteRequest>& requests);

// A mark of a site: a symbol at a place of a strand, at a base of the searched sequence
// (counted from 0).
struct SiteMark {
    long index = 0;
    Strand strand = Strand::Forward;
    RowPlace place = RowPlace::BesideSequence;
    char symbol = ' ';
};

// A site and its marks, each once.
struct FoundSite {
    SiteMatch match;
    std::vector<SiteMark> marks;
};

// Every site of the request in bases with its marks, overlapping ones included; a cut
// that falls before the first base or after the last is no cut and has no mark.
std::vector<FoundSite> findRequestSites(const SiteRequest& request, std::string_view bases);

// A site that reaches the window: the columns of its bases in the window (from 1, cut to the
// window), and the strand that reads it (a palindrome reads on both: forward).
struct WindowSite {
    int firstColumn = 1;
    int lastColumn = 1;
    Strand strand = Strand::Forward;
};

// How the sites of a request were found and marked.
struct SiteReport {
    std::string label;
    std::string siteName;
    // The sites that reach the window, in the order of their first base.
    std::vector<WindowSite> windowSites;
    // Sites with a mark or a cut in the window, by the strands that read them.
    long forwardSites = 0;
    long reverseSites = 0;
    long bothStrandSites = 0;
    // Of their marks: placed, in conflict, outside the window. Cuts beyond the sequence's
    // ends are none.
    MarksCount count;
};

// Finds the request's sites in bases, the sequence the window lies in (bases[0] at
// reference position firstPosition), and puts the marks of those that reach the window in
// rows.
SiteReport placeSites(const SiteRequest& request, std::string_view bases, long firstPosition,
                      MarkedRows& rows);

}  // namespace duplora

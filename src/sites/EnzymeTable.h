#pragma once
#include <span>
#include <string>
#include <string_view>

namespace duplora {

// A restriction enzyme: its recognition site and where it cuts each strand.
struct Enzyme {
    std::string_view name;
    // The site in IUPAC letters, 5' to 3' on the strand that reads it.
    std::string_view site;
    // The cuts, counted in bases of the strand that reads the site from the site's first
    // base: that strand is cut after topCut bases, the paired strand opposite the point
    // after bottomCut bases. EcoRI, G^AATTC, cuts after 1 and 5; BsaI, GGTCTC(1/5), after 7
    // and 11, beyond its site; AatII, GACGT^C, after 5 and 1 (a 3' overhang).
    int topCut;
    int bottomCut;
};

// The common commercial enzymes, in the order of their names.
std::span<const Enzyme> enzymeTable();

// The enzyme of a name in any case (ecori, EcoRI); nullptr when the table has none.
const Enzyme* enzymeNamed(std::string_view name);

// G^AATT_C: the site with ^ where the reading strand is cut and _ where the other strand
// is, N filling the bases between a site and a cut beyond it.
std::string cutSiteText(const Enzyme& enzyme);

}  // namespace duplora

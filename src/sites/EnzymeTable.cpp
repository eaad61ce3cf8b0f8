/*
 * Serves lookups and drawings of restriction enzymes from one constant array, built at compile
 * time and never changed. The span and the pointers handed out refer to that array, and its names
 * and sites are views of string literals, so they stay valid for the whole run and nobody frees
 * them. A typical path finds a row by name and then draws its cuts into its site as text, but
 * neither step depends on the other. Cuts are treated as points between bases, with point 0 before
 * the first base and point n after the n-th.
 */
#include "sites/EnzymeTable.h"

#include <algorithm>
#include <string>

#include "core/Text.h"

namespace duplora {
namespace {

// Recognition sites and cut positions of enzymes sold by the usual suppliers, written from
// REBASE, the restriction enzyme database (Roberts, Vincze, Posfai and Macelis, Nucleic
// Acids Research), as its commercial list gives them: G^AATTC is {1, 5}; an enzyme that
// cuts beyond its site, GGTCTC(1/5), has the site's length added to both, {7, 11}.
// Enzymes that cut only methylated DNA (DpnI) and those that cut twice on each side of
// their site (BaeI, BcgI) are left out: one caret per strand cannot show them.
// clang-format off
constexpr Enzyme kEnzymes[] = {
    {"AatII", "GACGTC", 5, 1},
    {"Acc65I", "GGTACC", 1, 5},
    {"AccI", "GTMKAC", 2, 4},
    {"AciI", "CCGC", 1, 3},
    {"AclI", "AACGTT", 2, 4},
    {"AfeI", "AGCGCT", 3, 3},
    {"AflII", "CTTAAG", 1, 5},
    {"AgeI", "ACCGGT", 1, 5},
    {"AluI", "AGCT", 2, 2},
    {"ApaI", "GGGCCC", 5, 1},
    {"ApaLI", "GTGCAC", 1, 5},
    {"AscI", "GGCGCGCC", 2, 6},
    {"AseI", "ATTAAT", 2, 4},
    {"AvaI", "CYCGRG", 1, 5},
    {"AvrII", "CCTAGG", 1, 5},
    {"BamHI", "GGATCC", 1, 5},
    {"BanII", "GRGCYC", 5, 1},
    {"BbsI", "GAAGAC", 8, 12},
    {"BccI", "CCATC", 9, 10},
    {"BclI", "TGATCA", 1, 5},
    {"BglI", "GCCNNNNNGGC", 7, 4},
    {"BglII", "AGATCT", 1, 5},
    {"BlpI", "GCTNAGC", 2, 5},
    {"BmtI", "GCTAGC", 5, 1},
    {"BsaAI", "YACGTR", 3, 3},
    {"BsaI", "GGTCTC", 7, 11},
    {"BsiWI", "CGTACG", 1, 5},
    {"BsmAI", "GTCTC", 6, 10},
    {"BsmBI", "CGTCTC", 7, 11},
    {"BspEI", "TCCGGA", 1, 5},
    {"BspHI", "TCATGA", 1, 5},
    {"BsrGI", "TGTACA", 1, 5},
    {"BsrI", "ACTGG", 6, 4},
    {"BssHII", "GCGCGC", 1, 5},
    {"BstBI", "TTCGAA", 2, 4},
    {"BstEII", "GGTNACC", 1, 6},
    {"BstXI", "CCANNNNNNTGG", 8, 4},
    {"BstZ17I", "GTATAC", 3, 3},
    {"Bsu36I", "CCTNAGG", 2, 5},
    {"BtsI", "GCAGTG", 8, 6},
    {"ClaI", "ATCGAT", 2, 4},
    {"DdeI", "CTNAG", 1, 4},
    {"DpnII", "GATC", 0, 4},
    {"DraI", "TTTAAA", 3, 3},
    {"EagI", "CGGCCG", 1, 5},
    {"EcoNI", "CCTNNNNNAGG", 5, 6},
    {"EcoO109I", "RGGNCCY", 2, 5},
    {"EcoRI", "GAATTC", 1, 5},
    {"EcoRV", "GATATC", 3, 3},
    {"Esp3I", "CGTCTC", 7, 11},
    {"FokI", "GGATG", 14, 18},
    {"FseI", "GGCCGGCC", 6, 2},
    {"FspI", "TGCGCA", 3, 3},
    {"HaeIII", "GGCC", 2, 2},
    {"HhaI", "GCGC", 3, 1},
    {"HincII", "GTYRAC", 3, 3},
    {"HindIII", "AAGCTT", 1, 5},
    {"HinfI", "GANTC", 1, 4},
    {"HpaI", "GTTAAC", 3, 3},
    {"HpaII", "CCGG", 1, 3},
    {"HphI", "GGTGA", 13, 12},
    {"KasI", "GGCGCC", 1, 5},
    {"KpnI", "GGTACC", 5, 1},
    {"MboI", "GATC", 0, 4},
    {"MfeI", "CAATTG", 1, 5},
    {"MluI", "ACGCGT", 1, 5},
    {"MmeI", "TCCRAC", 26, 24},
    {"MnlI", "CCTC", 11, 10},
    {"MscI", "TGGCCA", 3, 3},
    {"MseI", "TTAA", 1, 3},
    {"MspI", "CCGG", 1, 3},
    {"NaeI", "GCCGGC", 3, 3},
    {"NarI", "GGCGCC", 2, 4},
    {"NcoI", "CCATGG", 1, 5},
    {"NdeI", "CATATG", 2, 4},
    {"NheI", "GCTAGC", 1, 5},
    {"NlaIII", "CATG", 4, 0},
    {"NotI", "GCGGCCGC", 2, 6},
    {"NruI", "TCGCGA", 3, 3},
    {"NsiI", "ATGCAT", 5, 1},
    {"PacI", "TTAATTAA", 5, 3},
    {"PciI", "ACATGT", 1, 5},
    {"PmeI", "GTTTAAAC", 4, 4},
    {"PmlI", "CACGTG", 3, 3},
    {"PsiI", "TTATAA", 3, 3},
    {"PstI", "CTGCAG", 5, 1},
    {"PvuI", "CGATCG", 4, 2},
    {"PvuII", "CAGCTG", 3, 3},
    {"RsaI", "GTAC", 2, 2},
    {"SacI", "GAGCTC", 5, 1},
    {"SacII", "CCGCGG", 4, 2},
    {"SalI", "GTCGAC", 1, 5},
    {"SapI", "GCTCTTC", 8, 11},
    {"Sau3AI", "GATC", 0, 4},
    {"SbfI", "CCTGCAGG", 6, 2},
    {"ScaI", "AGTACT", 3, 3},
    {"SfiI", "GGCCNNNNNGGCC", 8, 5},
    {"SmaI", "CCCGGG", 3, 3},
    {"SnaBI", "TACGTA", 3, 3},
    {"SpeI", "ACTAGT", 1, 5},
    {"SphI", "GCATGC", 5, 1},
    {"SspI", "AATATT", 3, 3},
    {"StuI", "AGGCCT", 3, 3},
    {"SwaI", "ATTTAAAT", 4, 4},
    {"TaqI", "TCGA", 1, 3},
    {"XbaI", "TCTAGA", 1, 5},
    {"XhoI", "CTCGAG", 1, 5},
    {"XmaI", "CCCGGG", 1, 5},
    {"XmnI", "GAANNNNTTC", 5, 5},
    {"ZraI", "GACGTC", 3, 3},
};
// clang-format on

}  // namespace

std::span<const Enzyme> enzymeTable() {
    return kEnzymes;
}

// Scans the rows in order and returns the address of the first match, so a second row of the same
// name would never be reached. An empty name matches no row and gives nullptr, which callers must
// test before they use the result.
const Enzyme* enzymeNamed(std::string_view name) {
    // Both sides are folded to upper case, since the table keeps the mixed case of names such as
    // EcoRI; the wanted name is folded once, outside the loop.
    const std::string wanted = upperCase(name);
    for (const Enzyme& enzyme : kEnzymes)
        if (upperCase(enzyme.name) == wanted)
            return &enzyme;
    return nullptr;
}

// Walks the points between bases from left to right, writing the cut signs of a point before the
// letter that follows it. BsaI, GGTCTC with cuts 7 and 11, gives GGTCTCN^NNNN_; NlaIII, CATG with
// cuts 4 and 0, gives _CATG^.
std::string cutSiteText(const Enzyme& enzyme) {
    // The range covers the whole site and both cuts. A negative cut would start it before the
    // site, and a cut beyond the site's length extends it to the right.
    const int first = std::min({0, enzyme.topCut, enzyme.bottomCut});
    const int last =
        std::max({static_cast<int>(enzyme.site.size()), enzyme.topCut, enzyme.bottomCut});
    std::string text;
    // The end is included because n letters have n + 1 points: DpnII, with cuts 0 and 4 in GATC,
    // needs point 4 for its closing sign.
    for (int point = first; point <= last; ++point) {
        if (point == enzyme.topCut)
            text += '^';
        // A blunt cut is written once, as ^ alone: SmaI gives CCC^GGG.
        if (point == enzyme.bottomCut && enzyme.bottomCut != enzyme.topCut)
            text += '_';
        // The last point has no letter after it, so the loop stops once its signs are written.
        if (point == last)
            break;
        // The lower bound is tested before the cast to size_t, which would turn a negative point
        // into a huge index.
        const bool inSite = point >= 0 && point < static_cast<int>(enzyme.site.size());
        text += inSite ? enzyme.site[static_cast<std::size_t>(point)] : 'N';
    }
    return text;
}

}  // namespace duplora

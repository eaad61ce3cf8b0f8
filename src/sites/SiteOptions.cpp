/*
 * Formats text for the user: one request's counts as a summary line, and the enzyme table as a
 * padded list.
 */
#include "sites/SiteOptions.h"

#include "core/MessageText.h"
#include "sites/EnzymeTable.h"

namespace duplora {

std::string siteSummaryText(const SiteReport& report) {
    const MarksCount& count = report.count;
    // A site read on both strands is in the third count only, so the sum counts it once.
    const long sites = report.forwardSites + report.reverseSites + report.bothStrandSites;
    return report.label + ": " + counted(sites, "site", "sites") + ": " +
           std::to_string(report.forwardSites) + " forward, " +
           std::to_string(report.reverseSites) + " reverse, " +
           std::to_string(report.bothStrandSites) + " on both strands; " +
           counted(count.marksPlaced, "mark", "marks") + " placed, " +
           std::to_string(count.outsideWindow) + " outside the window, " +
           std::to_string(count.inConflict) + " in conflict";
}

std::string enzymeListText() {
    std::string text;
    for (const Enzyme& enzyme : enzymeTable()) {
        std::string line(enzyme.name);
        // Pads the name so that the sites line up. A name of more than 10 letters would be cut
        // short; the longest in the table has 8.
        line.resize(10, ' ');
        line += cutSiteText(enzyme);
        text += line + "\n";
    }
    return text;
}

}  // namespace duplora

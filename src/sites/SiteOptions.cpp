#include "sites/SiteOptions.h"

#include <optional>

#include "core/MessageText.h"
#include "sites/EnzymeTable.h"
#include "marks/Reagents.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

template <typename Read>
void takeRequests(std::string_view option, const std::string& value, Read read,
                  SiteOptions& sites) {
    try {
        for (SiteRequest& request : read(value))
            sites.requests.push_back(std::move(request));
    } catch (const BadSiteRequest& bad) {
        throw UsageError{std::string(option) + ": " + bad.reason};
    }
}

}  // namespace

bool takeSiteOption(OptionReader& options, SiteOptions& sites) {
    if (options.flag("--list-enzymes")) {
        sites.listEnzymes = true;
        return true;
    }
    if (std::optional<std::string> value = options.value("--motif", "a pattern, such as TATAWAW")) {
        takeRequests(
            "--motif", *value,
            [](std::string_view text) { return std::vector{motifRequest(text)}; }, sites);
        return true;
    }
    if (std::optional<std::string> value = options.value("--sites", "cpg, dam or dcm")) {
        takeRequests("--sites", *value, methylationRequests, sites);
        return true;
    }
    if (std::optional<std::string> value = options.value("--crispr", "a PAM, such as NGG")) {
        takeRequests(
            "--crispr", *value,
            [](std::string_view text) { return std::vector{crisprRequest(text)}; }, sites);
        return true;
    }
    if (std::optional<std::string> value = options.value("--enzyme", "an enzyme, such as EcoRI")) {
        takeRequests("--enzyme", *value, enzymeRequests, sites);
        return true;
    }
    return false;
}

std::optional<std::string> takeReagentOption(OptionReader& options, MarksSettings& settings) {
    if (options.flag("--protected")) {
        settings.protectedMarks = true;
        settings.symbol.reset();
        return "--protected";
    }
    if (options.flag("--enhanced")) {
        settings.enhancedMarks = true;
        settings.symbol.reset();
        return "--enhanced";
    }
    std::optional<std::string> name = options.value("--reagent", "a reagent, such as dms");
    if (!name)
        return std::nullopt;
    settings.reagent = reagentNamed(*name);
    settings.place.reset();
    if (!settings.reagent) {
        std::string names;
        for (const Reagent& reagent : reagentTable())
            names += (names.empty() ? "" : ", ") + std::string(reagent.name);
        throw UsageError{"unknown reagent " + quotedText(*name) + ": use one of " + names};
    }
    return "--reagent";
}

std::string siteSummaryText(const SiteReport& report) {
    const MarksCount& count = report.count;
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
        line.resize(10, ' ');
        line += cutSiteText(enzyme);
        text += line + "\n";
    }
    return text;
}

}  // namespace duplora

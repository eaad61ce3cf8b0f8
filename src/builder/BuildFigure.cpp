/*
 * Takes the figure options of a build command into a BuildFigure, then turns each built window
 * into a figure's bytes. Options are read once and shared by the windows; windowFigureOptions
 * copies them and adds the window's own numbering, sites, mark sources and, when none was given, a
 * legend. windowFigureBytes then draws with those finished options, going through windowReport for
 * HTML. Bad option values throw UsageError while arguments are read, and drawing errors it catches
 * come out as ToolFailure.
 */
#include "builder/BuildFigure.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/Error.h"
#include "core/MessageText.h"
#include "figure/FigureArguments.h"
#include "figure/FigureCairo.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The names of modkit's modification codes.
struct CodeName {
    // Text rather than a char, because a code may be a number of several digits, as 21839 is.
    std::string_view code;
    std::string_view name;
};
constexpr CodeName kCodeNames[] = {
    {"m", "5mC"}, {"h", "5hmC"}, {"f", "5fC"}, {"c", "5caC"}, {"a", "6mA"}, {"21839", "4mC"},
};

std::string modificationName(const std::string& code) {
    for (const CodeName& known : kCodeNames)
        if (known.code == code)
            return std::string(known.name);
    // A code not in the table still gets a readable name: "x" gives "code x".
    return "code " + code;
}

// Gives up to six significant digits without trailing zeros, so a threshold of 80.0 reads "80" and
// 62.5 stays "62.5".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Keeps one entry per symbol, in order of first use. A second meaning is joined to the first with
// "; ", and a text already found within the entry is not added again, so repeated sources don't
// repeat their words.
void addEntry(std::vector<LegendEntry>& legend, char code, const std::string& text) {
    for (LegendEntry& entry : legend)
        if (entry.code == code) {
            if (entry.text.find(text) == std::string::npos)
                entry.text += "; " + text;
            return;
        }
    legend.push_back({code, text, std::nullopt});
}

}  // namespace

// Tries the current argument against each figure option in turn and stores the first that matches.
// False means that none did, and figure is then unchanged, so the caller can try the argument
// elsewhere.
bool takeBuildFigureOption(OptionReader& options, BuildFigure& figure) {
    FigureChoices& choices = figure.options.figure;
    // Records the argument for every option here except --figure, so figure.given shows which
    // settings were used even when no target was named.
    const auto given = [&figure, &options] { figure.given.push_back(options.argument()); };
    if (auto target = options.value("--figure", "a file or a folder")) {
        if (target->empty())
            throw UsageError{"the --figure name is empty"};
        figure.target = *target;
    } else if (auto format = options.value("--format", "svg, pdf, png or html")) {
        // Puts the format behind a made-up file name, "svg" becoming "figure.svg", so that
        // figureFormOf decides here as it does for real names. HPGL is a form it can return, but
        // not one this option accepts.
        figure.format = figureFormOf("figure." + *format);
        if (!figure.format || *figure.format == FigureForm::Hpgl)
            throw UsageError{"--format takes svg, pdf, png or html, not " + quotedText(*format)};
        given();
    } else if (options.flag("--palette")) {
        given();
        choices.okabeIto = true;
    } else if (options.flag("--screen-colours")) {
        given();
        figure.options.colours = FigureColours::Screen;
    } else if (auto legend = options.value("--legend")) {
        given();
        parseLegend(*legend, choices);
    } else if (auto colour = options.value("--colour")) {
        given();
        parseColours(*colour, choices);
    } else if (auto color = options.value("--color")) {
        given();
        parseColours(*color, choices);
    } else if (auto tie = options.value("--tie")) {
        given();
        choices.tie = parseTie(*tie);
    } else if (auto arrangement = options.value("--layout", "strands or plot")) {
        given();
        choices.arrangement = parseArrangement(*arrangement);
    } else if (auto width = options.value("--width")) {
        given();
        choices.widthMm = parseWidth(*width);
    } else if (auto dpi = options.value("--dpi")) {
        given();
        figure.options.dotsPerInch = parseDotsPerInch(*dpi);
    } else if (auto label = options.value("--label", "a title")) {
        given();
        if (!isFigureText(*label))
            throw UsageError{"the label " + quotedText(*label) +
                             " has a control character or a byte that is not UTF-8"};
        // An empty label leaves the title as it was, including one set by an earlier --label.
        if (!label->empty())
            choices.title = *label;
    } else {
        return false;
    }
    return true;
}

// A trailing slash means a folder even if none exists yet. Otherwise the path must be an existing
// directory; the error_code overload makes a failed lookup count as a file name instead of
// throwing.
bool isFigureFolder(const std::string& target) {
    std::error_code failed;
    return target.ends_with('/') || std::filesystem::is_directory(target, failed);
}

// Pairs each report with its source by position, so the list of sources must be built in the same
// order as the reports. Symbols are then explained in the order marks files, reads, sites.
std::vector<LegendEntry> defaultLegend(const ViewSources& sources,
                                       const std::vector<MarksFileReport>& reports) {
    std::vector<LegendEntry> legend;
    // The reports are the marks files' in order, then the --reads files', read as bedMethyl.
    std::vector<const MarksSource*> marks;
    for (const MarksSource& source : sources.marks)
        marks.push_back(&source);
    // Filled completely before any pointer into it is taken, since push_back may move the
    // elements. It must also outlive the loop over marks.
    std::vector<MarksSource> reads;
    for (const ReadsSource& source : sources.reads.sources)
        reads.push_back({source.name, source.marks});
    for (const MarksSource& source : reads)
        marks.push_back(&source);
    for (std::size_t index = 0; index < marks.size() && index < reports.size(); ++index) {
        const MarksSettings& settings = marks[index]->settings;
        const MarksFileReport& report = reports[index];
        if (report.empty)
            continue;
        if (report.form == MarksForm::BedMethyl) {
            // With code "m", high 80, low 20 and coverage 5, 'C' reads "5mC ≥ 80 % (coverage ≥ 5)"
            // and 'c' the same with 20. A further file with code "h" adds its 5hmC text to the
            // same two entries.
            const std::string name = modificationName(settings.code);
            const std::string coverage =
                " % (coverage \u2265 " + std::to_string(settings.minCoverage) + ")";
            addEntry(legend, 'C', name + " \u2265 " + number(settings.high) + coverage);
            addEntry(legend, 'c', name + " \u2265 " + number(settings.low) + coverage);
        } else if (settings.symbol) {
            // A BED file's own place:symbol names say nothing the legend could.
            addEntry(legend, *settings.symbol,
                     std::filesystem::path(marks[index]->name).filename().string());
        }
    }
    // The sites are named over their runs; the legend says what their symbols are.
    for (const SiteRequest& site : sources.sites.requests) {
        // Named sites share one wording, which addEntry keeps once per symbol; an unnamed site is
        // told by its label.
        if (site.siteMark)
            addEntry(legend, site.siteMark->symbol,
                     site.siteName.empty() ? site.label + " site" : "bases of a site");
        if (site.cuts)
            addEntry(legend, '^', "cut");
    }
    return legend;
}

FigureOptions windowFigureOptions(const BuildFigure& figure, const ViewSources& sources,
                                  const BuiltWindow& builtWindow) {
    FigureOptions options = figure.options;
    options.figure.firstBase = builtWindow.firstPosition;
    // A name that fails isFigureText is left out of the figure, along with its places; one that
    // passes is added once per place found.
    for (const SiteReport& report : builtWindow.siteReports)
        if (!report.siteName.empty() && isFigureText(report.siteName))
            for (const WindowSite& site : report.windowSites)
                options.figure.sites.push_back(
                    {report.siteName, site.strand, site.firstColumn, site.lastColumn});
    options.figure.markSources = builtWindow.markSources;
    // A legend given by the user replaces the default whole, structure symbols included. Otherwise
    // those come last, and one that reuses a mark's symbol extends that entry.
    if (options.figure.legend.empty()) {
        options.figure.legend = defaultLegend(sources, builtWindow.reports);
        if (builtWindow.structure)
            for (const auto& [code, meaning] : builtWindow.structure->legend)
                addEntry(options.figure.legend, code, meaning);
    }
    return options;
}

ReportWindow windowReport(const BuiltWindow& builtWindow, const FigureOptions& options,
                          const std::string& name) {
    ViewInfo view = builtWindow.view;
    ReportWindow window = viewReportWindow(view, options, name);
    window.record = builtWindow.record;
    window.firstPosition = builtWindow.firstPosition;
    // The last position is inclusive: 50 bases from 101 end at 150. An empty strand counts as one
    // base, so the last position never falls before the first.
    window.lastPosition =
        builtWindow.firstPosition + std::max<long>(1, static_cast<long>(view.forwardStrand.size())) - 1;
    window.origins = builtWindow.origins;
    return window;
}

// Mirrors where the form comes from: --format for a folder, the file's own name for a single file.
// With a folder and no --format the answer is false.
bool wantsMarkOrigins(const BuildFigure& figure) {
    if (!figure.target)
        return false;
    if (isFigureFolder(*figure.target))
        return figure.format == FigureForm::Html;
    return figureFormOf(*figure.target) == FigureForm::Html;
}

std::string windowFigureBytes(const BuiltWindow& builtWindow, FigureForm form,
                              const FigureOptions& options, const std::string& outputName) {
    ViewInfo view = builtWindow.view;
    const std::string drawing = "cannot draw the figure for " + quotedText(outputName);
    try {
        // The report is named after the output without folder or extension, so "out/win1.html"
        // gives "win1".
        if (form == FigureForm::Html)
            return figureHtml(
                windowReport(builtWindow, options, std::filesystem::path(outputName).stem().string()));
        return figureBytes(view, form, options);
    } catch (const Error& error) {
        throw ToolFailure{drawing, errorText(error)};
    } catch (const FigureTooNarrow&) {
        throw ToolFailure{drawing, "its text would be too small at that --width"};
    } catch (const FigureTooLarge&) {
        throw ToolFailure{drawing, "it would be too large at that --dpi"};
    }
}

}  // namespace duplora

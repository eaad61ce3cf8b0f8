/*
 * Turns a command line into figures of view files: a single figure, a figure per view in a folder,
 * a PDF book, a book from page lists, a web report, or the rows of one stretch. Parsing stores
 * what was typed in one request. checkRequest then settles the style and label, which depend on
 * the output's extension, and refuses combinations that the drawing functions would otherwise have
 * to handle. Books and reports go out through a replacing file while they are drawn; its commit
 * comes last, so a failure on the way leaves by an exception before the commit.
 */
#include "export/ExportCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include <sys/stat.h>

#include "core/CodePage437.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "export/ExportedView.h"
#include "figure/FigureArguments.h"
#include "figure/FigureCairo.h"
#include "figure/FigureExport.h"
#include "figure/FigureRows.h"
#include "figure/PageList.h"
#include "files/FileAccess.h"
#include "files/InputOverwrite.h"
#include "files/LinkGuard.h"
#include "files/ReplacingFile.h"
#include "render/FigureRenderer.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"
#include "tools/ToolOutput.h"

namespace duplora {
namespace {

// The limits and defaults quoted here are plain text, not built from constants, so a change to
// what the options accept has to be copied into this text by hand. A backslash in the printed help
// is written twice in the source, as in the comma rule of --legend.
constexpr std::string_view kHelp =
    "Usage: duplora-export VIEW.DPL OUTPUT [OPTION...]\n"
    "       duplora-export VIEW.DPL... BOOK.pdf|REPORT.html [OPTION...]\n"
    "       duplora-export VIEW.DPL... -o DIR [--format svg|pdf|png] [OPTION...]\n"
    "       duplora-export --pages LIST... BOOK.pdf [OPTION...]\n"
    "       duplora-export VIEW.DPL... --rows FIGURE.pdf [OPTION...]\n"
    "\n"
    "Writes the view kept in a DUPLORA view file as a figure. The extension of\n"
    "OUTPUT, in either case, picks the form:\n"
    "  .svg .pdf .png  a figure for a paper: the helix, both strands with their\n"
    "                  5' and 3' ends and the symbols, with what the options\n"
    "                  below add; the page is the figure's own box at the plot's\n"
    "                  scale\n"
    "  .hpg            the plot file, as the program's plot writer makes it\n"
    "  .html           the figure in a web page that shows each mark's data on\n"
    "                  hover, focus (Tab) or touch; self-contained, nothing fetched\n"
    "Several views before a .pdf make one book of their figures, a page each in\n"
    "their order, the fonts embedded once, each page in the outline (bookmarks) and\n"
    "labelled by its view's comment. Several views before an .html make one web\n"
    "report: a table of the views, sortable and filtered by typing, each row (or\n"
    "the address's #NAME, or the arrow keys) opening its view's figure. With\n"
    "-o DIR (made when missing) each view's figure goes to DIR, named as the view\n"
    "with the extension of --format (svg).\n"
    "With --pages LIST (may be repeated), the book of the views a page list of\n"
    "duplora-build --page-list names, in its order, each page numbered from its\n"
    "window's first base and given its legend (unless --legend is given) as\n"
    "duplora-build --figure draws it; a relative view name is taken from the\n"
    "list's folder.\n"
    "With --rows FIGURE (.pdf, .svg, .png), the views of consecutive windows of a\n"
    "stretch, as duplora-build writes them into a folder, set as the rows of one\n"
    "figure in the order of the stretch, each row numbered at its ends; a PDF\n"
    "goes over as many A4-high pages as it needs, numbered \"1 of 5\". Each view's\n"
    "comment must say where its window lies (RECORD:BEGIN-END, as duplora-build\n"
    "writes it), every window but the last must hold 80 bases and each must begin\n"
    "where the one before ends; otherwise nothing is written.\n"
    "\n"
    "Figure options (.svg .pdf .png):\n"
    "  --first-base N    number the window's first base N (1 to 9999999920): ticks\n"
    "                    and numbers at every tenth base over the forward strand;\n"
    "                    a comment that is the screen view's column ruler is left\n"
    "                    out\n"
    "  --legend 'C=TEXT,major:c=TEXT,...'\n"
    "                    a legend below the helix, drawn with the symbols\n"
    "                    C c S s t ^ in the order given; PLACE:CODE for a symbol\n"
    "                    in one place (beside, backbone, major, minor), drawn in\n"
    "                    that place's colour; write a comma inside a TEXT as \\,\n"
    "  --tie leader|underline|label|none\n"
    "                    what ties each mark in the helix band to its base: a\n"
    "                    light line to its base's column (leader, the default), a\n"
    "                    line under its base in its colour, its base's number\n"
    "                    beside it, or nothing (the marks then stay where the\n"
    "                    plot puts them)\n"
    "  --layout strands|plot\n"
    "                    strands (the default): the forward strand directly\n"
    "                    above the helix band and the reverse one directly below,\n"
    "                    each mark of the band by its own strand's edge, a\n"
    "                    reverse strand's mark ringed and its leader dashed, the\n"
    "                    grooves named along their slant; plot: both strands\n"
    "                    above the band and the marks where the plot puts them\n"
    "  --width W         the figure W wide: 85mm for a journal's column, 180mm\n"
    "                    for two; mm, cm, in or pt; set in tiers of fewer bases\n"
    "                    where one row would put text below 6 pt (default: the\n"
    "                    plot's scale, 80 bases over 250 mm)\n"
    "  --colour 'C=#0072B2,major=#D55E00,...'\n"
    "                    colours by symbol code or by place (beside, backbone,\n"
    "                    major, minor), as #RRGGBB, #RGB or an Okabe-Ito name\n"
    "                    (black, orange, sky-blue, bluish-green, yellow, blue,\n"
    "                    vermillion, reddish-purple); a code's colour goes\n"
    "                    before its place's\n"
    "  --palette         the Okabe-Ito colours, safe for colour-blind readers, for\n"
    "                    the codes given no colour\n"
    "  --label TEXT      a title above the figure (none without it)\n"
    "  --dpi N           the resolution of a .png, 72 to 2400 dots per inch (300)\n"
    "\n"
    "Other forms and options:\n"
    "  --plot            .svg .pdf: the plot as a pen plotter draws it, on an A4\n"
    "                    landscape page, with the plot's labels\n"
    "  --screen          .png: the screen view, 1280 by 960 pixels (4:3)\n"
    "  --label NAME      with --plot and for .hpg: NAME as the plot's first label in\n"
    "                    place of \"DUPLORA: of file VIEW.DPL\"\n"
    "  --screen-colours  white on black as on the screen, in place of black on white\n"
    "                    (.svg .pdf .png)\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Example:\n"
    "  duplora-export lacop.dpl lacop.pdf --first-base 1201 --palette \\\n"
    "      --legend 'C=DMS protection,c=DMS enhancement' --label 'lac operator'\n"
    "\n"
    "Exit status: 0 when the figure is written, 1 when the view file cannot be read\n"
    "or the figure cannot be written, 2 for a wrong command line. The output file\n"
    "is replaced whole or not at all.\n";

// The command line as takeArgument collects it. checkRequest still changes it, filling in the
// style and the title or plot label; after that the functions take it as const.
struct ExportRequest {
    // The operands in the order typed. What the last one means depends on the mode: it is the
    // output for a single figure, book or report, but one more view with -o or --rows. With
    // --pages the book is the sole operand.
    std::vector<std::string> files;
    FigureOptions options;
    // The label as typed; what it becomes depends on the form.
    std::optional<std::string> label;
    // The options given that only a figure draws, for the message when the form has none.
    std::vector<std::string> figureOptions;
    // Kept as a flag until checkForm, because whether it fits depends on an output name that may
    // come later on the command line.
    bool plot = false;
    bool screen = false;
    // -o DIR: a figure for each view, in the form --format names.
    std::optional<std::string> outputFolder;
    // Unset stands for svg, and also lets checkRequest tell that --format was typed, which it
    // refuses without -o.
    std::optional<FigureForm> folderForm;
    // --pages: the page lists whose views make the book, in their order.
    std::vector<std::string> pageLists;
    // --rows: the figure the views make as rows of one stretch.
    std::optional<std::string> rows;
};

// Converts the label to the plot's character set and stops on a character that has no place there,
// so a label is not altered silently. An empty name passes through and is set as an empty label,
// unlike a figure's title, which then stays unset.
void takePlotLabel(const std::string& name, ExportRequest& request) {
    std::optional<std::string> text = pcTextOf(name);
    if (!text)
        throw UsageError{"the label " + quotedText(name) +
                         " has a character that the PC character set of the plot lacks"};
    request.options.label = *text;
}

// The options of the figure form and of the choice of style; false for any other argument.
bool takeFigureOption(OptionReader& options, ExportRequest& request) {
    // A reference into the request, so the parse functions below write straight into the options
    // that are drawn later.
    FigureChoices& figure = request.options.figure;
    // Called after the value has been parsed, so a bad value is reported before the name is noted.
    // The name is kept as typed, --color apart from --colour, because checkForm quotes the first
    // one in its message.
    const auto given = [&request](std::string_view name) {
        request.figureOptions.emplace_back(name);
    };
    // --plot and --screen are not noted with given: they choose the style, and checkForm would
    // otherwise refuse them as figure options in the very style they ask for.
    if (options.flag("--plot")) {
        request.plot = true;
    } else if (options.flag("--screen")) {
        request.screen = true;
    } else if (options.flag("--palette")) {
        figure.okabeIto = true;
        given("--palette");
    } else if (auto base = options.value("--first-base")) {
        figure.firstBase = parseFirstBase(*base);
        given("--first-base");
    } else if (auto legend = options.value("--legend")) {
        parseLegend(*legend, figure);
        given("--legend");
    } else if (auto colour = options.value("--colour")) {
        parseColours(*colour, figure);
        given("--colour");
    } else if (auto color = options.value("--color")) {
        parseColours(*color, figure);
        given("--color");
    } else if (auto tie = options.value("--tie")) {
        figure.tie = parseTie(*tie);
        given("--tie");
    } else if (auto arrangement = options.value("--layout", "strands or plot")) {
        figure.arrangement = parseArrangement(*arrangement);
        given("--layout");
    } else if (auto width = options.value("--width")) {
        figure.widthMm = parseWidth(*width);
        given("--width");
    } else if (auto dpi = options.value("--dpi")) {
        // The resolution sits beside the figure choices, not inside them, but is still noted as a
        // figure option, so --dpi together with --screen is refused.
        request.options.dotsPerInch = parseDotsPerInch(*dpi);
        given("--dpi");
    } else {
        // Tells takeArgument that nothing here matched, so that it can refuse the argument.
        return false;
    }
    return true;
}

// Handles one operand or one option per call; the first matching branch takes it. A repeated
// --pages adds a list, while a repeated -o, --label, --format or --rows replaces the earlier
// value.
void takeArgument(OptionReader& options, ExportRequest& request) {
    if (options.atOperand()) {
        request.files.push_back(options.argument());
    } else if (options.flag("--screen-colours")) {
        request.options.colours = FigureColours::Screen;
    } else if (auto label = options.value("--label", "a NAME")) {
        // Stored untouched: the plot needs it in the PC character set and a figure needs it as
        // UTF-8, and which of them applies is not known until checkForm sees the output's name.
        request.label = *label;
    } else if (auto folder = options.value("-o", "a folder")) {
        request.outputFolder = *folder;
    } else if (auto output = options.value("--output", "a folder")) {
        request.outputFolder = *output;
    } else if (auto list = options.value("--pages", "a page list")) {
        // An empty name is stopped here, where the message can name the option, before it is used
        // as a path.
        if (list->empty())
            throw UsageError{"the name of the page list is empty"};
        request.pageLists.push_back(*list);
    } else if (auto rows = options.value("--rows", "a figure")) {
        if (rows->empty())
            throw UsageError{"the --rows name is empty"};
        request.rows = *rows;
    } else if (auto format = options.value("--format", "svg, pdf or png")) {
        // The made-up file name lets the extension lookup serve for --format too: "pdf" is looked
        // up as "figure.pdf". The plot file form is known to that lookup, so it has to be turned
        // away separately.
        request.folderForm = figureFormOf("figure." + *format);
        if (!request.folderForm || *request.folderForm == FigureForm::Hpgl)
            throw UsageError{"--format takes svg, pdf or png, not " + quotedText(*format)};
    } else if (!takeFigureOption(options, request)) {
        options.refuse();
    }
}

// The style the form and the options ask for, refusing options the form does not draw.
void checkForm(ExportRequest& request, const std::string& outputName) {
    // An unknown extension is passed over in silence here. For a single figure, exportFigure
    // reports it later with the usage error status; the modes that need a certain form test for it
    // themselves.
    const std::optional<FigureForm> form = figureFormOf(outputName);
    if (!form)
        return;
    // With a known form, --plot and --screen cannot both get through: out.png fails this test and
    // out.pdf fails the next one.
    if (request.plot && (*form == FigureForm::Png))
        throw UsageError{"--plot is for an .svg or .pdf file, not " + quotedText(outputName)};
    if (request.screen && *form != FigureForm::Png)
        throw UsageError{"--screen is for a .png file, not " + quotedText(outputName)};
    // A plot file has one possible style, so .hpg selects it without --plot being typed.
    if (*form == FigureForm::Hpgl || request.plot)
        request.options.style = FigureStyle::Plot;
    if (request.screen)
        request.options.style = FigureStyle::Screen;
    // Has to follow the style assignments above, since it tests their result. For --palette with
    // out.hpg the message names --palette and the plot file.
    if (request.options.style != FigureStyle::Figure && !request.figureOptions.empty())
        throw UsageError{request.figureOptions.front() + " is for a figure, not for " +
                         (request.plot     ? std::string("--plot")
                          : request.screen ? std::string("--screen")
                                           : "the plot file " + quotedText(outputName))};
    if (!request.label)
        return;
    if (request.options.style == FigureStyle::Plot) {
        takePlotLabel(*request.label, request);
    } else if (request.options.style == FigureStyle::Figure) {
        if (!isFigureText(*request.label))
            throw UsageError{"the label " + quotedText(*request.label) +
                             " has a control character or a byte that is not UTF-8"};
        // An empty --label leaves the title unset, so exportReport still falls back to its own
        // default title.
        if (!request.label->empty())
            request.options.figure.title = *request.label;
    }
}

// The name a view's figure has in the folder: the view's file name with the form's extension.
std::string folderOutputName(const ExportRequest& request, const std::string& viewName) {
    // Indexed by the numeric value of FigureForm, so the order must match the enumerators. A form
    // added or moved there without a change here would give files the wrong extension or read past
    // the array.
    static constexpr const char* kExtensions[] = {".svg", ".pdf", ".png", ".hpg", ".html"};
    // Drops the view's own folder and its last extension: with -o out and no --format,
    // sites/lacop.dpl becomes out/lacop.svg, and a.b.dpl becomes out/a.b.svg.
    const std::string stem = std::filesystem::path(viewName).stem().string();
    // Requires that -o was given; the callers test outputFolder before they come here.
    const std::string& folder = *request.outputFolder;
    return (folder.ends_with('/') ? folder : folder + "/") + stem +
           kExtensions[static_cast<int>(request.folderForm.value_or(FigureForm::Svg))];
}

// Tests the modes in the order exportRequest dispatches them: rows, page lists, folder, then plain
// operands. Keep the two in step, or a request would be checked as one mode and run as another.
// Each mode calls checkForm before it looks at the style, because checkForm is what sets it.
void checkRequest(ExportRequest& request) {
    if (request.rows) {
        if (request.outputFolder || request.folderForm || !request.pageLists.empty())
            throw UsageError{"--rows makes one figure, not a book of pages or figures in a folder"};
        // The output is named by the option itself, so both operands counted here are views.
        // exportRows relies on this when it takes the front of its list.
        if (request.files.size() < 2)
            throw UsageError{"--rows sets two views or more as rows of one figure"};
        // The number would compete with the one exportRows reads from the first window's comment.
        if (request.options.figure.firstBase)
            throw UsageError{
                "--first-base is not for --rows: each view's comment says where it lies"};
        const std::optional<FigureForm> form = figureFormOf(*request.rows);
        if (!form || *form == FigureForm::Hpgl)
            throw UsageError{"--rows names a .pdf, .svg or .png figure, not " +
                             quotedText(*request.rows)};
        checkForm(request, *request.rows);
        if (request.options.style != FigureStyle::Figure)
            throw UsageError{"rows of a stretch are a figure, not the plot or the screen"};
        return;
    }
    if (!request.pageLists.empty()) {
        if (request.outputFolder || request.folderForm)
            throw UsageError{"--pages makes one .pdf book, not figures in a folder"};
        // The single operand is the book. A second one would have to be a view, and the views come
        // from the lists.
        if (request.files.size() != 1 || figureFormOf(request.files[0]) != FigureForm::Pdf)
            throw UsageError{"--pages takes one .pdf book after it, and no view files"};
        if (request.options.figure.firstBase)
            throw UsageError{"--first-base is not for --pages: the list numbers each page"};
        checkForm(request, request.files[0]);
        if (request.options.style != FigureStyle::Figure)
            throw UsageError{"a book of several views holds figures, not the plot"};
        return;
    }
    if (request.outputFolder) {
        if (request.files.empty())
            throw UsageError{"a view file is needed"};
        // One name is enough for the check: the figures in the folder share one form, so the first
        // view stands for the rest.
        checkForm(request, folderOutputName(request, request.files.front()));
        return;
    }
    if (request.folderForm)
        throw UsageError{"--format is for -o DIR; otherwise the output's extension tells the form"};
    // From here on the last operand is the output, so a single one leaves either the view or the
    // output out.
    if (request.files.size() < 2)
        throw UsageError{request.files.empty() ? "a view file and an output file are needed"
                                               : "an output file is needed after the view file"};
    const std::string& outputName = request.files.back();
    const std::optional<FigureForm> manyForm = figureFormOf(outputName);
    // An unknown extension compares unequal to both forms, so with three or more operands it is
    // refused here, while with two it passes on to exportFigure.
    if (request.files.size() > 2 && manyForm != FigureForm::Pdf && manyForm != FigureForm::Html)
        throw UsageError{"several views make one .pdf book or .html report, or a figure each "
                         "with -o DIR, not " +
                         quotedText(outputName)};
    checkForm(request, outputName);
    // The form alone does not settle this: two views before a .pdf are fine until --plot changes
    // the style.
    if (request.files.size() > 2 && request.options.style != FigureStyle::Figure)
        throw UsageError{"a book of several views holds figures, not the plot"};
}

// The output named for an input would lose the view it is drawn from: refused by name and by
// file (a view named v.pdf given as its own figure, a page list as the book).
void checkOutputIsNoInput(const ExportRequest& request) {
    std::vector<std::string> outputs;
    // A copy, because the output is taken off its end below when it is one of the operands.
    // checkRequest has to run first: it makes sure that there is an operand to take.
    std::vector<std::string> views = request.files;
    if (request.outputFolder) {
        // Collects the whole set before comparing, since one view's figure may fall on another
        // view: with a.dpl and b.pdf as views, -o . and --format pdf, the figure of b.pdf is
        // ./b.pdf.
        for (const std::string& view : request.files)
            outputs.push_back(folderOutputName(request, view));
    } else {
        outputs.push_back(request.files.back());
        views.pop_back();
    }
    for (const std::string& output : outputs) {
        for (const std::string& view : views)
            if (inputWrittenOver(output, view))
                throw UsageError{"the output " + quotedText(output) + " is the view file " +
                                 quotedText(view)};
        // The views named inside the lists are not known yet; exportListedBook compares them with
        // the book as it reads them.
        for (const std::string& list : request.pageLists)
            if (inputWrittenOver(output, list))
                throw UsageError{"the output " + quotedText(output) + " is the page list " +
                                 quotedText(list)};
    }
}

// "85 mm wide" for the width asked for, in whole millimetres where it is one.
std::string narrowWidthText(const FigureTooNarrow& narrow) {
    char text[32];
    // Rounds to a tenth, then %g drops a zero fraction: 85.04 gives "85 mm wide" and 88.9 gives
    // "88.9 mm wide".
    std::snprintf(text, sizeof text, "%g mm wide", std::round(narrow.askedMm * 10.0) / 10.0);
    return text;
}

// What the numbered error means for the view file, where the number alone says little.
std::string readFailureText(const std::string& name, const Error& error) {
    if (error.code() == ErrorNumber::InputPastEndOfFile)
        return errorText(error) + ": it ends before the tenth record of a view file";
    return fileFailureText(name, error);
}

// Reads one view and turns both kinds of failure into a message for the tool: an Error keeps its
// cause after the "cannot read" text, while a file of another kind gets a sentence of its own.
ViewInfo readViewToExport(const std::string& viewName) {
    ViewInfo view;
    const std::string reading = "cannot read the view file " + quotedText(viewName);
    try {
        view = readExportedView(viewName);
    } catch (const Error& error) {
        throw ToolFailure{reading, readFailureText(viewName, error)};
    } catch (const NotAViewFile& notView) {
        throw ToolFailure{"", quotedText(viewName) + " is not a view file: " + notView.what()};
    }
    // Set after the read, because the assignment from readExportedView replaces the whole view and
    // would wipe a name set earlier. The name goes through the PC character set, as the plot's
    // label does.
    view.sourceFileName = pcTextOrQuestionMarks(viewName);
    return view;
}

// The name a view has in a web page: its file's name without the folder and extension.
std::string viewStem(const std::string& viewName) {
    // Removes just the last extension: sites/lacop.v2.dpl gives lacop.v2.
    return std::filesystem::path(viewName).stem().string();
}

// Draws one figure: bytes of a form, or a page of a book; a failure names the output.
template <typename Draw>
auto drawFor(const ExportRequest& request, const std::string& outputName, Draw draw) {
    // Built before the call so that the handlers share it. They cover drawing errors and figures
    // that are too narrow or too large; other exceptions, such as a ToolFailure from reading a
    // view, pass through unchanged.
    const std::string drawing = "cannot draw the figure for " + quotedText(outputName);
    try {
        return draw();
    } catch (const Error& error) {
        throw ToolFailure{drawing, errorText(error)};
    } catch (const FigureTooNarrow& narrow) {
        throw ToolFailure{
            drawing, "at " + narrowWidthText(narrow) + " it would set some of its text below " +
                         std::to_string(static_cast<int>(kLeastTextPoints)) + " pt: give --width " +
                         std::to_string(static_cast<int>(narrow.leastMm)) +
                         "mm or more, or a shorter title or legend"};
    } catch (const FigureTooLarge& large) {
        throw ToolFailure{drawing, "at " + std::to_string(request.options.dotsPerInch) +
                                       " dpi it would be " + std::to_string(large.size.width) +
                                       " by " + std::to_string(large.size.height) +
                                       " pixels, more than " + std::to_string(kMostPngSide) +
                                       " across or down: give a smaller --dpi, or a shorter "
                                       "title or legend"};
    }
}

// Makes the whole figure in memory before the output is touched, so a view that cannot be read or
// drawn stops the command ahead of the write.
void exportFigure(const ExportRequest& request, const std::string& viewName,
                  const std::string& outputName) {
    std::optional<FigureForm> form = figureFormOf(outputName);
    // Here checkForm's silence about an unknown extension ends. The third value makes this count
    // as a wrong command line, not as a failed export.
    if (!form)
        throw ToolFailure{"cannot tell the form of " + quotedText(outputName) +
                              " from its extension",
                          "use .svg, .pdf, .png, .hpg or .html", kToolUsageError};
    ViewInfo view = readViewToExport(viewName);
    const std::string bytes = drawFor(request, outputName, [&] {
        // A single web page is built from the same window as a page of the report, named by the
        // view's stem.
        if (*form == FigureForm::Html)
            return figureHtml(viewReportWindow(view, request.options, viewStem(viewName)));
        return figureBytes(view, *form, request.options);
    });
    // A stream without a buffer discards what is sent to it, so nothing written to this argument
    // reaches the tool's own output.
    std::ostream none(nullptr);
    writeToolOutput(outputName, bytes, none);
}

// The views but the last, a window each of the web page named last.
void exportReport(const ExportRequest& request) {
    const std::string& outputName = request.files.back();
    auto writeFailure = [&](const Error& error) {
        return ToolFailure{"cannot write " + quotedText(outputName),
                           fileFailureText(outputName, error)};
    };
    // Optional, so that opening can be tried inside the block while the file lives on for the
    // writer below. It is opened before a view is read, so an output that cannot be opened is
    // reported before any drawing is done.
    std::optional<ReplacingFile> file;
    try {
        file.emplace(outputName, NameForm::System);
    } catch (const Error& error) {
        throw writeFailure(error);
    }
    FigureReport report(
        [&](std::string_view bytes) {
            // Translated right here because addWindow runs inside drawFor, which would take a
            // plain Error for a drawing failure and hide that the disk or the file was at fault.
            try {
                file->writeThrough(bytes);
            } catch (const Error& error) {
                throw writeFailure(error);
            }
        },
        request.options.figure.title.value_or("DUPLORA report"));
    // Adding one to the index, rather than taking one from the size, leaves out the output without
    // unsigned wrap-around. For a.dpl, b.dpl and r.html the index takes 0 and 1. A view is read,
    // added and dropped before the next, so the views are not held together in memory.
    for (std::size_t index = 0; index + 1 < request.files.size(); ++index) {
        const std::string& viewName = request.files[index];
        ViewInfo view = readViewToExport(viewName);
        drawFor(request, outputName, [&] {
            report.addWindow(viewReportWindow(view, request.options, viewStem(viewName)));
            return 0;
        });
    }
    // The end of the page goes through the writer too, so this has to come before the commit.
    report.finish();
    try {
        file->commit();
    } catch (const Error& error) {
        throw writeFailure(error);
    }
}

// The PDF named last, the pages addPages gives the book each written to it as it is drawn.
template <typename AddPages>
void writeBook(const ExportRequest& request, AddPages addPages) {
    const std::string& outputName = request.files.back();
    // Declared before the book, so it is destroyed after it: the book's writer refers to this file
    // and must not outlive it.
    std::optional<ReplacingFile> file;
    try {
        file.emplace(outputName, NameForm::System);
    } catch (const Error& error) {
        throw outputFailure(outputName, error);
    }
    const std::unique_ptr<BookRenderer> book = figureRenderer().book([&](std::string_view bytes) {
        // A write failure raised while a page is drawn becomes an output failure at once; left as
        // an Error, drawFor would report it as a failure to draw.
        try {
            file->writeThrough(bytes);
        } catch (const Error& error) {
            throw outputFailure(outputName, error);
        }
    });
    addPages(*book);
    // An old book is not replaced by a blank one.
    if (book->pages() == 0)
        throw ToolFailure{"cannot write " + quotedText(outputName),
                          "the page lists name no view, and a book needs a page"};
    // Finishing may still draw or write, so its errors are reported as a page's are. The returned
    // 0 has no meaning.
    drawFor(request, outputName, [&] {
        book->finish();
        return 0;
    });
    try {
        // Nothing may be written after this point; an exception thrown earlier skips it.
        file->commit();
    } catch (const Error& error) {
        throw outputFailure(outputName, error);
    }
}

// The views but the last, a page each of the PDF named last.
void exportBook(const ExportRequest& request) {
    writeBook(request, [&](BookRenderer& book) {
        for (std::size_t index = 0; index + 1 < request.files.size(); ++index) {
            ViewInfo view = readViewToExport(request.files[index]);
            drawFor(request, request.files.back(), [&] {
                // The layout is made once and used twice, for the page itself and for the name the
                // page is given.
                const FigureLayout layout = viewFigureLayout(view, request.options);
                book.addPage(layout, figurePageName(layout));
                return 0;
            });
        }
    });
}

std::string readPageListText(const std::string& listName) {
    try {
        // The list's name is read as typed, while the outputs of books and reports are opened with
        // the system's form of the name.
        return readSmallFile(listName, NameForm::Typed);
    } catch (const FileTooLarge&) {
        // The shift turns bytes into whole units of 1048576, so 2097152 >> 20 would print as 2.
        throw ToolFailure{"cannot read the page list " + quotedText(listName),
                          "it is larger than " + std::to_string(kLargestSmallFile >> 20) +
                              " MB: is it a page list?"};
    } catch (const Error& error) {
        throw ToolFailure{"cannot read the page list " + quotedText(listName),
                          fileFailureText(listName, error)};
    }
}

// The book of the views the page lists name, each page as duplora-build draws its window.
void exportListedBook(const ExportRequest& request) {
    const std::string& outputName = request.files.back();
    writeBook(request, [&](BookRenderer& book) {
        for (const std::string& listName : request.pageLists) {
            // Empty when the list is named without a folder, and joining then leaves a view name
            // as it is. A list in sites makes w1.dpl into sites/w1.dpl, wherever the command is
            // run.
            const std::filesystem::path folder = std::filesystem::path(listName).parent_path();
            for (const ListedPage& page : parsePageList(readPageListText(listName), listName)) {
                const std::filesystem::path viewPath(page.view);
                const std::string viewName =
                    viewPath.is_absolute() ? page.view : (folder / viewPath).string();
                // Tested for every entry, because these names appear only once the list is read.
                // The book is already open for writing by now, but it is not committed, and this
                // exception keeps it so.
                if (inputWrittenOver(outputName, viewName))
                    throw ToolFailure{"cannot write " + quotedText(outputName),
                                      "it is the view " + quotedText(page.view) + " of " +
                                          quotedText(listName)};
                ViewInfo view = readViewToExport(viewName);
                // A fresh copy for each page: the number, legend and name set below would
                // otherwise carry over to later pages, and the first page's legend would look like
                // one given by --legend.
                FigureOptions options = request.options;
                options.figure.firstBase = page.firstBase;
                // A legend from the command line holds for the whole book; without one, a page
                // takes its own from the list.
                if (options.figure.legend.empty())
                    options.figure.legend = page.legend;
                if (!page.name.empty())
                    options.figure.name = page.name;
                drawFor(request, outputName, [&] {
                    const FigureLayout layout = viewFigureLayout(view, options);
                    book.addPage(layout, figurePageName(layout));
                    return 0;
                });
            }
        }
    });
}

// Where a view's window lies, from its comment line as duplora-build writes it:
// RECORD:BEGIN-END, numbers with or without commas.
struct WindowPlace {
    // The text before the last colon, compared byte by byte when rows are sorted and joined.
    std::string record;
    // Counted from 1, with both ends part of the window, so its length is last - first + 1.
    std::int64_t first;
    std::int64_t last;
};

// Reads a place such as "chr7:1,201-1,280", padded with spaces, as record chr7, first 1201 and
// last 1280. A text that does not fit gives no value, and exportRows words the message.
std::optional<WindowPlace> windowPlaceOf(const std::string& comment) {
    const std::size_t end = comment.find_last_not_of(' ');
    if (end == std::string::npos)
        return std::nullopt;
    const std::string text = comment.substr(0, end + 1);
    // The last colon, so a record may hold colons itself; an empty record is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    const std::string range = text.substr(colon + 1);
    // Searched after the colon, so dashes in the record do no harm. A second dash lands in the
    // second number and is refused there as a character that is not a digit.
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    const auto number = [](std::string_view digits) -> std::optional<std::int64_t> {
        std::int64_t value = 0;
        bool any = false;
        for (char character : digits) {
            if (character == ',')
                continue;
            // The limit is tested before the multiplication, so the sum cannot overflow: the
            // largest value let through, 922337203685477571, gives at most 9223372036854775719
            // with a 9 added. That stays below the maximum, so adding 1 to a window's end in
            // exportRows is within range as well.
            if (character < '0' || character > '9' || value > INT64_MAX / 10 - 9)
                return std::nullopt;
            value = value * 10 + (character - '0');
            any = true;
        }
        // The test of any comes first and keeps front and back from being called on an empty text.
        // Commas between digits are skipped wherever they stand, so "1,2,01" reads as 1201, but
        // one at either end is refused.
        if (!any || digits.front() == ',' || digits.back() == ',')
            return std::nullopt;
        return value;
    };
    const std::optional<std::int64_t> first = number(std::string_view(range).substr(0, dash));
    const std::optional<std::int64_t> last = number(std::string_view(range).substr(dash + 1));
    // Refuses a window that begins at 0 or runs backwards, so a place that is returned covers at
    // least one base.
    if (!first || !last || *first < 1 || *last < *first)
        return std::nullopt;
    return WindowPlace{text.substr(0, colon), *first, *last};
}

std::string placeText(const WindowPlace& place) {
    return place.record + ":" + std::to_string(place.first) + "-" + std::to_string(place.last);
}

// The views as rows of one stretch in the order of their windows, whatever the order given
// (a folder's names sort 1001 before 921); refused unless each window follows the one before.
void exportRows(const ExportRequest& request) {
    const std::string& outputName = *request.rows;
    // Keeps a view together with its place and name while the order changes; the name is needed
    // for messages after sorting.
    struct PlacedView {
        WindowPlace place;
        std::string name;
        ViewInfo view;
    };
    std::vector<PlacedView> placed;
    for (const std::string& viewName : request.files) {
        ViewInfo view = readViewToExport(viewName);
        const std::optional<WindowPlace> place = windowPlaceOf(view.commentLine);
        if (!place)
            throw ToolFailure{"cannot set " + quotedText(viewName) + " in rows",
                              "its comment does not say where its window lies (RECORD:BEGIN-END, "
                              "as duplora-build writes it): " +
                                  quotedText(view.commentLine.substr(
                                      0, view.commentLine.find_last_not_of(' ') + 1))};
        // Counts up to the last character that is not a space, so a gap inside the strand counts
        // as bases. On a blank strand the search gives npos, and adding 1 wraps it to 0, which no
        // place matches.
        const std::size_t bases = view.forwardStrand.find_last_not_of(' ') + 1;
        // For 1201-1280 the place asks for 1280 - 1201 + 1 = 80 bases. A strand of 79 is refused,
        // as the numbers along its row would not fit it.
        if (static_cast<std::int64_t>(bases) != place->last - place->first + 1)
            throw ToolFailure{"cannot set " + quotedText(viewName) + " in rows",
                              "its comment says " + quotedText(placeText(*place)) +
                                  " but it holds " + std::to_string(bases) + " bases"};
        placed.push_back({*place, viewName, std::move(view)});
    }
    // Sorts by record first, so views of two records end up side by side at one point and the loop
    // below refuses them there. Views with the same start keep their typed order and are refused
    // too, since a window cannot begin after its own end.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedView& a, const PlacedView& b) {
        return a.place.record != b.place.record ? a.place.record < b.place.record
                                                : a.place.first < b.place.first;
    });
    RowsStretch stretch;
    // The stretch is numbered from its lowest window, which is why this follows the sort.
    stretch.firstBase = placed.front().place.first;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        // The first view has none before it. For 921-1000 followed by 1001-1080, 1000 + 1 matches
        // the next start and 1000 - 921 + 1 gives the full 80. Only the earlier window of a pair
        // has to be full, so the last one may be shorter.
        if (index > 0) {
            const PlacedView& before = placed[index - 1];
            const PlacedView& next = placed[index];
            if (next.place.record != before.place.record ||
                next.place.first != before.place.last + 1 ||
                before.place.last - before.place.first + 1 != kColumns)
                throw ToolFailure{"the views are not consecutive windows of one stretch",
                                  quotedText(next.name) + " (" + quotedText(placeText(next.place)) +
                                      ") does not begin where " + quotedText(before.name) + " (" +
                                      quotedText(placeText(before.place)) +
                                      ") ends, as a whole window of 80 "
                                      "bases"};
        }
        // Moves just the view. The place and name of this element stay intact, and the next turn
        // of the loop reads them as those of the window before.
        stretch.views.push_back(std::move(placed[index].view));
    }
    const std::string bytes = drawFor(request, outputName, [&] {
        // The form can be taken without a test because checkRequest has refused a --rows name with
        // an unknown extension.
        return rowsFigureBytes(stretch, *figureFormOf(outputName), request.options);
    });
    std::ostream none(nullptr);
    writeToolOutput(outputName, bytes, none);
}

// Runs a request that checkRequest has passed; the indexing and the use of the last operand below
// depend on that.
void exportRequest(const ExportRequest& request) {
    if (request.rows)
        return exportRows(request);
    if (!request.pageLists.empty())
        return exportListedBook(request);
    if (request.outputFolder) {
        const std::string& folder = *request.outputFolder;
        std::error_code failed;
        // Gives a plain message when a file stands where the folder should be. The error code
        // keeps these calls from throwing; if the path cannot be examined, exists returns false
        // and the attempt to make the folder reports the cause.
        if (std::filesystem::exists(folder, failed) &&
            !std::filesystem::is_directory(folder, failed))
            throw ToolFailure{"cannot make the folder " + quotedText(folder), "it is not a folder"};
        try {
            // Through no other user's link in a shared folder.
            makeFoldersForWriting(folder);
        } catch (const Error& error) {
            throw ToolFailure{"cannot make the folder " + quotedText(folder),
                              fileFailureText(folder, error)};
        }
        // The figures are written one after another, so a view that fails ends the run with the
        // figures before it already in the folder.
        for (const std::string& view : request.files)
            exportFigure(request, view, folderOutputName(request, view));
        return;
    }
    // With more than two operands the extension chooses between report and book, as checkRequest
    // has left no other form. One view before an .html goes to exportFigure instead.
    if (request.files.size() > 2 && figureFormOf(request.files.back()) == FigureForm::Html)
        exportReport(request);
    else if (request.files.size() > 2)
        exportBook(request);
    else
        exportFigure(request, request.files[0], request.files[1]);
}

}  // namespace

int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    // Shared by reference between the two functions below: the first fills it argument by
    // argument, and the second uses it once parsing is done. It lives until runToolCommand
    // returns.
    ExportRequest request;
    const ToolCommand command{kExportProgramName, kHelp,
                              [&request](OptionReader& options) { takeArgument(options, request); },
                              [&request](std::ostream&, std::ostream&) {
                                  // The order matters: the overwrite check needs the operands that
                                  // this call guarantees, and both have to pass before
                                  // exportRequest opens or creates a file.
                                  checkRequest(request);
                                  checkOutputIsNoInput(request);
                                  exportRequest(request);
                              }};
    return runToolCommand(command, arguments, out, err);
}

}  // namespace duplora

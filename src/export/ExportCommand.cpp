#include "export/ExportCommand.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>

#include "console/CodePage437.h"
#include "console/MessageText.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "export/ExportedView.h"
#include "export/FigureArguments.h"
#include "export/FigureCairo.h"
#include "export/FigureExport.h"
#include "files/FileAccess.h"
#include "files/ReplacingFile.h"

namespace duplora {
namespace {

constexpr std::string_view kHelp =
    "Usage: duplora-export VIEW.DPL OUTPUT [OPTION...]\n"
    "\n"
    "Writes the view kept in a DUPLORA view file as a figure. The extension of\n"
    "OUTPUT, in either case, picks the form:\n"
    "  .svg .pdf .png  a figure for a paper: the helix, both strands with their\n"
    "                  5' and 3' ends and the symbols, with what the options\n"
    "                  below add; the page is the figure's own box at the plot's\n"
    "                  scale\n"
    "  .hpg            the plot file, as the program's plot writer makes it\n"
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
    "                    beside it, or nothing\n"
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

struct ExportRequest {
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
    FigureOptions options;
    // The label as typed; what it becomes depends on the form.
    std::optional<std::string> label;
    // The options given that only a figure draws, for the message when the form has none.
    std::vector<std::string> figureOptions;
    bool plot = false;
    bool screen = false;
};

// A command line that makes no sense, with the reason.
struct UsageError {
    std::string reason;
};

void appendEscaped(std::string& text, std::string_view bytes) {
    for (char character : bytes) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(character));
        text += escaped;
    }
}

// A name in a message: in single quotes, control characters written as \xNN so that a name
// cannot steer the terminal: C0 and DEL, and the C1 controls 0x80 to 0x9F, which an 8-bit
// terminal takes as a lone byte (0x9B begins a control sequence) and a UTF-8 terminal as
// U+0080 to U+009F. Other characters and other bytes pass as they are.
std::string quotedName(std::string_view name) {
    std::string text = "'";
    for (std::size_t index = 0; index < name.size();) {
        const std::size_t start = index;
        std::optional<char32_t> character = nextUtf8Character(name, index);
        // A byte that begins no well-formed character is judged alone.
        if (!character)
            index = start + 1;
        const std::string_view bytes = name.substr(start, index - start);
        const auto lead = static_cast<unsigned char>(name[start]);
        const bool control =
            character ? *character < 32 || (*character >= 127 && *character <= 0x9F)
                      : lead >= 0x80 && lead <= 0x9F;
        if (control)
            appendEscaped(text, bytes);
        else
            text += bytes;
    }
    return text + "'";
}

void takePlotLabel(const std::string& name, ExportRequest& request) {
    std::optional<std::string> text = pcTextOf(name);
    if (!text)
        throw UsageError{"the label " + quotedName(name) +
                         " has a character that the PC character set of the plot lacks"};
    request.options.label = *text;
}

// The value of an option given as "--name VALUE" or "--name=VALUE", if the argument at index
// is that option; index moves past the value.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& index,
                                       std::string_view name) {
    const std::string& argument = arguments[index];
    if (argument == name) {
        if (index + 1 == arguments.size())
            throw UsageError{std::string(name) + " needs a value"};
        return arguments[++index];
    }
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
        argument[name.size()] == '=')
        return argument.substr(name.size() + 1);
    return std::nullopt;
}

// The options of the figure form and of the choice of style; false for any other argument.
bool takeFigureOption(const std::vector<std::string>& arguments, std::size_t& index,
                      ExportRequest& request) {
    const std::string& argument = arguments[index];
    FigureChoices& figure = request.options.figure;
    const auto given = [&request](std::string_view name) { request.figureOptions.emplace_back(name); };
    if (argument == "--plot") {
        request.plot = true;
    } else if (argument == "--screen") {
        request.screen = true;
    } else if (argument == "--palette") {
        figure.okabeIto = true;
        given("--palette");
    } else if (auto base = optionValue(arguments, index, "--first-base")) {
        figure.firstBase = parseFirstBase(*base);
        given("--first-base");
    } else if (auto legend = optionValue(arguments, index, "--legend")) {
        parseLegend(*legend, figure);
        given("--legend");
    } else if (auto colour = optionValue(arguments, index, "--colour")) {
        parseColours(*colour, figure);
        given("--colour");
    } else if (auto color = optionValue(arguments, index, "--color")) {
        parseColours(*color, figure);
        given("--color");
    } else if (auto tie = optionValue(arguments, index, "--tie")) {
        figure.tie = parseTie(*tie);
        given("--tie");
    } else if (auto width = optionValue(arguments, index, "--width")) {
        figure.widthMm = parseWidth(*width);
        given("--width");
    } else if (auto dpi = optionValue(arguments, index, "--dpi")) {
        request.options.dotsPerInch = parseDotsPerInch(*dpi);
        given("--dpi");
    } else {
        return false;
    }
    return true;
}

// The style the form and the options ask for, refusing options the form does not draw.
void checkForm(ExportRequest& request) {
    const std::optional<FigureForm> form = figureFormOf(request.files[1]);
    if (!form)
        return;
    if (request.plot && (*form == FigureForm::Png))
        throw UsageError{"--plot is for an .svg or .pdf file, not " + quotedName(request.files[1])};
    if (request.screen && *form != FigureForm::Png)
        throw UsageError{"--screen is for a .png file, not " + quotedName(request.files[1])};
    if (*form == FigureForm::Hpgl || request.plot)
        request.options.style = FigureStyle::Plot;
    if (request.screen)
        request.options.style = FigureStyle::Screen;
    if (request.options.style != FigureStyle::Figure && !request.figureOptions.empty())
        throw UsageError{request.figureOptions.front() + " is for a figure, not for " +
                         (request.plot ? std::string("--plot")
                          : request.screen ? std::string("--screen")
                                           : "the plot file " + quotedName(request.files[1]))};
    if (!request.label)
        return;
    if (request.options.style == FigureStyle::Plot) {
        takePlotLabel(*request.label, request);
    } else if (request.options.style == FigureStyle::Figure) {
        if (!isFigureText(*request.label))
            throw UsageError{"the label " + quotedName(*request.label) +
                             " has a control character or a byte that is not UTF-8"};
        if (!request.label->empty())
            request.options.figure.title = *request.label;
    }
}

ExportRequest parseArguments(const std::vector<std::string>& arguments) {
    ExportRequest request;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            request.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            request.help = true;
        } else if (argument == "--version") {
            request.version = true;
        } else if (argument == "--screen-colours") {
            request.options.colours = FigureColours::Screen;
        } else if (argument == "--label") {
            if (index + 1 == arguments.size())
                throw UsageError{"--label needs a NAME"};
            request.label = arguments[++index];
        } else if (argument.rfind("--label=", 0) == 0) {
            request.label = argument.substr(8);
        } else if (takeFigureOption(arguments, index, request)) {
        } else {
            throw UsageError{"unknown option " + quotedName(argument)};
        }
    }
    if (request.help || request.version)
        return request;
    if (request.files.size() < 2)
        throw UsageError{request.files.empty() ? "a view file and an output file are needed"
                                               : "an output file is needed after the view file"};
    if (request.files.size() > 2)
        throw UsageError{"one view file and one output file, not " + quotedName(request.files[2])};
    checkForm(request);
    return request;
}

// "85 mm wide" for the width asked for, in whole millimetres where it is one.
std::string narrowWidthText(const FigureTooNarrow& narrow) {
    char text[32];
    std::snprintf(text, sizeof text, "%g mm wide", std::round(narrow.askedMm * 10.0) / 10.0);
    return text;
}

// What the numbered error means for the view file, where the number alone says little.
std::string readFailureText(const std::string& name, const Error& error) {
    if (error.code() == ErrorNumber::InputPastEndOfFile)
        return errorText(error) + ": it ends before the tenth record of a view file";
    return fileFailureText(name, error);
}

int exportFigure(const ExportRequest& request, std::ostream& err) {
    const std::string& viewName = request.files[0];
    const std::string& outputName = request.files[1];
    const std::string prefix = std::string(kExportProgramName) + ": ";

    std::optional<FigureForm> form = figureFormOf(outputName);
    if (!form) {
        err << prefix << "cannot tell the form of " << quotedName(outputName)
            << " from its extension: use .svg, .pdf, .png or .hpg\n";
        return kExportUsageError;
    }

    ViewInfo view;
    try {
        view = readExportedView(viewName);
    } catch (const Error& error) {
        err << prefix << "cannot read the view file " << quotedName(viewName) << ": "
            << readFailureText(viewName, error) << "\n";
        return kExportFailed;
    } catch (const NotAViewFile& notView) {
        err << prefix << "cannot read the view file " << quotedName(viewName)
            << ": it is not a view file: " << notView.what() << "\n";
        return kExportFailed;
    }
    view.sourceFileName = pcTextOrMarks(viewName);

    std::string bytes;
    try {
        bytes = figureBytes(view, *form, request.options);
    } catch (const Error& error) {
        err << prefix << "cannot draw the figure for " << quotedName(outputName) << ": "
            << errorText(error) << "\n";
        return kExportFailed;
    } catch (const FigureTooNarrow& narrow) {
        err << prefix << "cannot draw the figure for " << quotedName(outputName) << " " << narrowWidthText(narrow)
            << ": it would set some of its text below " << kLeastTextPoints << " pt: give --width "
            << narrow.leastMm << "mm or more, or a shorter title or legend\n";
        return kExportFailed;
    } catch (const FigureTooLarge& large) {
        err << prefix << "cannot draw the figure for " << quotedName(outputName) << ": at "
            << request.options.dotsPerInch << " dpi it would be " << large.size.width << " by "
            << large.size.height << " pixels, more than " << kMostPngSide
            << " across or down: give a smaller --dpi, or a shorter title or legend\n";
        return kExportFailed;
    }
    try {
        replaceFile(outputName, bytes, NameForm::System);
    } catch (const Error& error) {
        err << prefix << "cannot write " << quotedName(outputName) << ": "
            << fileFailureText(outputName, error) << "\n";
        return kExportFailed;
    }
    return kExportSucceeded;
}

}  // namespace

int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err) {
    ExportRequest request;
    try {
        request = parseArguments(arguments);
    } catch (const FigureArgumentError& figure) {
        err << kExportProgramName << ": " << figure.before << quotedName(figure.value) << figure.after << "\n"
            << "Try '" << kExportProgramName << " --help' for more information.\n";
        return kExportUsageError;
    } catch (const UsageError& usage) {
        err << kExportProgramName << ": " << usage.reason << "\n"
            << "Try '" << kExportProgramName << " --help' for more information.\n";
        return kExportUsageError;
    }
    if (request.help) {
        out << kHelp;
        return kExportSucceeded;
    }
    if (request.version) {
        out << kExportProgramName << " " << kExportVersion << "\n";
        return kExportSucceeded;
    }
    return exportFigure(request, err);
}

}  // namespace duplora

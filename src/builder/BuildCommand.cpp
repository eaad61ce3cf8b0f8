/*
 * Turns the builder's command line into a view file, a folder of views or a batch over a BED file,
 * with the figure and tables asked for. Arguments are gathered one by one into a BuildRequest,
 * which is then completed, checked as a whole and only after that acted on. The order matters:
 * checkRequest makes sure of the output name that the later checks dereference, and the structure
 * is read before any window is made. A wrong combination of options throws UsageError, while
 * trouble found in the data throws ToolFailure. Batches and long stretches are handed on to their
 * own runners; a single window is built and written here.
 */
#include "builder/BuildCommand.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "builder/BuildFigure.h"
#include "builder/BuiltWindow.h"
#include "builder/RegionBatch.h"
#include "builder/RegionOptions.h"
#include "builder/SourceOptions.h"
#include "builder/StretchBuild.h"
#include "core/CodePage437.h"
#include "core/Error.h"
#include "core/MessageText.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "files/FileAccess.h"
#include "files/InputOverwrite.h"
#include "files/ViewFile.h"
#include "marks/MarksFile.h"
#include "marks/MarksLine.h"
#include "reads/ReadsOptions.h"
#include "sequences/OutputFileName.h"
#include "sequences/SequenceName.h"
#include "sequences/SequenceRecord.h"
#include "render/FigureRenderer.h"
#include "sites/SiteOptions.h"
#include "structures/StructureOptions.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"
#include "tools/ToolOutput.h"

namespace duplora {
namespace {

// The defaults, limits and exit statuses told here are set in code elsewhere, such as the start of
// 1 in BuildRequest, so a change to one of them has to be made in both places.
constexpr std::string_view kHelp =
    "Usage: duplora-build SEQUENCE [--start N] [--marks FILE]... [--comment TEXT]\n"
    "                     -o VIEW.DPL\n"
    "       duplora-build SEQUENCE --reads FILE.bam|FILE.cram [--reference FASTA]\n"
    "                     [--pileup-out FILE] -o VIEW.DPL\n"
    "       duplora-build FASTA --regions WINDOWS.bed [--centre] [-j N]\n"
    "                     [--marks FILE]... -o DIR/\n"
    "       duplora-build [SEQUENCE] --structure FILE.pdb|FILE.cif [--model N]\n"
    "                     [--contacts-out FILE.tsv] -o VIEW.DPL\n"
    "       duplora-build FILE:RECORD:BEGIN-END [--marks FILE]... -o DIR/\n"
    "                     [--figure FIGURE [--features FILE]...]\n"
    "\n"
    "Writes a DUPLORA view file: an 80-base window of SEQUENCE with the marks of the\n"
    "marks files placed on it, which duplora loads and duplora-export draws.\n"
    "\n"
    "SEQUENCE is any name the program's import reads: a GCG, FASTA, GenBank or EMBL\n"
    "file, compressed or not, PATH:RECORD or PATH:RECORD:BEGIN-END (such as\n"
    "genome.fa:chr2:1,000,001-1,000,400). Marks are matched by reference position:\n"
    "the first column of BED and bedMethyl is compared with the record's name; for a\n"
    "GCG file, which has none, the base numbers alone count and the file must name\n"
    "one sequence only.\n"
    "\n"
    "Options:\n"
    "  --start N          the window's first base in SEQUENCE, from 1 (default 1)\n"
    "  --marks FILE       a marks file, recognised by its content (may be repeated);\n"
    "                     a compressed file with a tabix index beside it (FILE.tbi,\n"
    "                     FILE.csi) is read through the index, only the lines about\n"
    "                     the window\n"
    "  --comment TEXT     the comment line (default: where the window lies, such as\n"
    "                     chr2:1,000,101-1,000,180, or the file name and the base\n"
    "                     numbers)\n"
    "  -o, --output VIEW  the view file to write, replaced whole or not at all, the\n"
    "                     old one kept as VIEW~; not the sequence or a marks file;\n"
    "                     - for standard output; a folder DIR/ gets the view under\n"
    "                     the save's default name, such as GENOME_chrA_5001.DPL\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "Many windows at once, a view for each line of a BED file:\n"
    "  --regions BED      a window for each line: 80 bases from the line's start, of\n"
    "                     the FASTA record the line names; the views go to the\n"
    "                     folder -o DIR/ (made when missing), each named by the BED\n"
    "                     name column when it makes a safe file name, else\n"
    "                     RECORD_START.DPL; each view is the one the window alone\n"
    "                     gives (FASTA:RECORD:START-END); a plain marks file is read\n"
    "                     once for all the windows, an indexed one by window\n"
    "  --centre           each window centred on its line's interval: the middle base\n"
    "                     (the left of two) at column 41\n"
    "  -j, --jobs N       windows made at once (default: the machine's cores); the\n"
    "                     views are the same whatever N\n"
    "  --page-list        also pages.tsv in DIR: a line per view written, in the\n"
    "                     BED's order, with the first base and legend of its figure,\n"
    "                     for duplora-export --pages\n"
    "A figure straight from the builder, numbered from the window's reference\n"
    "position, with a legend of what the marks mean unless --legend is given:\n"
    "  --figure FILE      the figure of the view (.svg, .pdf, .png, or .html: a web\n"
    "                     page telling each mark's data and what placed it); with\n"
    "                     --regions a .pdf book of a page per window in the BED's\n"
    "                     order, an .html report of every window (a table to find\n"
    "                     one by name, its figure opened from the row or #NAME), or a\n"
    "                     folder DIR/ of a figure per window named as its view\n"
    "  --format FORM      svg, pdf, png or html: the figures of --figure DIR/ (svg)\n"
    "  --legend, --colour, --palette, --label, --dpi, --width, --tie, --layout,\n"
    "  --screen-colours   as duplora-export takes them\n"
    "  --list-enzymes     show the enzymes --enzyme knows, with their cuts, and exit\n"
    "A stretch FILE:RECORD:BEGIN-END of more than 80 bases (without --start):\n"
    "  -o DIR/            a view for each 80 bases, named RECORD_START.DPL by its\n"
    "                     first reference base, each the view FILE:RECORD --start\n"
    "                     START gives alone; the last holds what is left\n"
    "  --figure FIGURE    one figure of the stretch in rows (.svg, .png, .pdf on\n"
    "                     A4-high pages numbered 1 of N), each row numbered at its\n"
    "                     ends; rows of part of a window where --width needs them\n"
    "  --features FILE    BED, GFF3 or GTF intervals drawn between the rows as\n"
    "                     arrows in their strand's direction with their names, cut\n"
    "                     at row ends and continued, each kind in the legend (may\n"
    "                     be repeated); read by region through a tabix index\n"
    "Sites read from the sequence itself, on both strands, overlapping ones too;\n"
    "each may end in :PLACE:SYMBOL for the marks of its bases (:none for none):\n"
    "  --motif PATTERN    IUPAC letters, such as TATAWAW: its bases beside the\n"
    "                     sequence as open triangles (default beside:t)\n"
    "  --sites LIST       cpg, dam (GATC), dcm (CCWGG), with commas: the methylated\n"
    "                     base of each site, in the major groove (default major:s)\n"
    "  --crispr PAM       a PAM such as NGG: its bases (beside:t) and the cut 3\n"
    "                     bases upstream of it, a caret on both backbones\n"
    "  --enzyme LIST      restriction enzymes such as EcoRI,BamHI: the site's bases\n"
    "                     (beside:t) and a caret on each strand's backbone where it\n"
    "                     is cut, under the base 3' of the cut\n"
    "Base modifications from aligned reads with MM and ML tags:\n"
    "  --reads FILE       a BAM or CRAM file, sorted and indexed (samtools index):\n"
    "                     the window's calls counted per position, strand and code,\n"
    "                     placed as bedMethyl lines of those counts would be (may\n"
    "                     be repeated)\n"
    "  --reference FASTA  the reference of a CRAM file (default: the sequence's\n"
    "                     file); htslib looks for no other\n"
    "  --filter-threshold P  calls less probable than P are filtered (default 0.5);\n"
    "                     auto: the 10th percentile of the window's calls\n"
    "  --min-mapq N       reads mapped with a lower quality are passed by (default 0)\n"
    "  --cpg              only the Cs of reference CpGs count, on both strands\n"
    "  --combine-strands  the two Cs of each CpG summed at the forward C (strand .)\n"
    "  --pileup-out FILE  the window's counts as bedMethyl, modkit's 18 columns;\n"
    "                     - for standard output\n"
    "Protein-DNA contacts from a structure (PDB or mmCIF, gzip or not):\n"
    "  --structure FILE   the duplex's bases paired by their geometry, and every\n"
    "                     protein heavy atom within 3.9 A of a DNA heavy atom marked\n"
    "                     at its base, strand and place: C a possible hydrogen bond\n"
    "                     (N or O pair within 3.5 A) to a base, c another contact\n"
    "                     with a base, in the groove its atom faces; on the backbone\n"
    "                     S a hydrogen bond to a phosphate, s another contact with\n"
    "                     it, t a contact with a sugar; ^ beside a base paired with\n"
    "                     none (flipped out or unpaired). With SEQUENCE the duplex is\n"
    "                     found in the window on either strand; without, the window\n"
    "                     is the duplex itself, numbered as its forward chain is\n"
    "  --model N          the model of that number (default the first)\n"
    "  --models-min K     contacts found in at least K of the models\n"
    "  --dna CHAIN,CHAIN  the duplex's chains (default the two that pair most)\n"
    "  --forward CHAIN    the chain taken as the forward strand (default the first)\n"
    "  --protein CHAINS   only the contacts of these chains (commas, may be repeated)\n"
    "  --contacts-out FILE  a line per atom pair, tab-separated and sorted; - for\n"
    "                     standard output\n"
    "These apply to the --marks and --reads files that follow them (of --place\n"
    "and --reagent the last given counts, as does the last of --symbol and\n"
    "--protected/--enhanced); with one file only, they may follow it instead:\n"
    "  --place PLACE      BED: the place of intervals without place:symbol in their\n"
    "                     name; bedMethyl: the place of every mark (default major)\n"
    "  --symbol SYMBOL    BED: the symbol of intervals without place:symbol in their\n"
    "                     name\n"
    "  --code CODE        bedMethyl: the modification code (column 4) to take\n"
    "                     (default m)\n"
    "  --high PERCENT     bedMethyl: a closed circle at or above this percent\n"
    "                     modified (default 50)\n"
    "  --low PERCENT      bedMethyl: an open circle at or above this percent\n"
    "                     (default 20); below it, nothing\n"
    "  --min-coverage N   bedMethyl: nothing where the valid coverage is below N\n"
    "                     (default 5)\n"
    "  --reagent NAME     table and BED: lines that name no place go where the\n"
    "                     reagent attacks the base under the mark: dms (G major, A\n"
    "                     minor), kmno4 (T major), depc (A, G major), hydroxyl and\n"
    "                     enu (any base, backbone), bisulfite (C major); marks on\n"
    "                     other bases are counted as not a target\n"
    "  --protected        table and BED: a closed circle for a negative change\n"
    "  --enhanced         table and BED: an open circle for a positive change; the\n"
    "                     change is a table's last column or, with both options, a\n"
    "                     BED's score; a file without changes holds marks of the one\n"
    "                     kind asked for\n"
    "\n"
    "Places: beside (the sequence), backbone, major (groove), minor (groove).\n"
    "Symbols: C closed circle, c open circle, S closed square, s open square,\n"
    "         t open triangle, ^ caret.\n"
    "\n"
    "Marks files:\n"
    "  marks table  tab-separated: position strand place symbol, such as\n"
    "               1000105<TAB>-<TAB>major<TAB>C; position is the reference\n"
    "               position (from 1), strand + (forward), - (reverse) or . (both);\n"
    "               # begins a comment. Place and symbol may be left out (or be .)\n"
    "               for --reagent, --place, --symbol, --protected, --enhanced to\n"
    "               give; a signed change of reactivity may follow as the last\n"
    "               column: position strand [place symbol] [change]\n"
    "  BED          3 to 12 columns, 0-based and half-open: every base from start\n"
    "               to end is marked on the strand of column 6 (. or none: both\n"
    "               strands), with the place:symbol of the name column (such as\n"
    "               major:C) or --place and --symbol\n"
    "  bedMethyl    as modkit pileup writes it: code column 4, strand column 6,\n"
    "               valid coverage column 10, percent modified column 11; strand\n"
    "               . (modkit's --combine-strands) at the C of a CpG marks both of\n"
    "               its Cs; calls must sit on the base their code modifies (C for\n"
    "               m and h, A for a; the complement on -), or when more than a\n"
    "               tenth do not, the run stops\n"
    "A mark on the forward strand goes to its base's column in rows 1 to 4, one on\n"
    "the reverse strand to the column of the base it pairs with, in rows 5 to 8.\n"
    "When two marks meet in one cell, the symbol that comes first in C S c s t ^\n"
    "stays (closed before open); the summary counts them as in conflict.\n"
    "\n"
    "Standard error ends with a summary for each marks file: lines read, marks\n"
    "placed, outside the window, below the thresholds, in conflict; and for each\n"
    "kind of site: sites on each strand, marks placed, outside, in conflict. Sites\n"
    "are marked after the files; a site the window cuts in half keeps the half\n"
    "inside.\n"
    "\n"
    "With --regions, a window that cannot be made (a record the FASTA lacks, a\n"
    "window past its record's end) is named with its BED line and the others are\n"
    "still written; the summary gives the views on the disk, the marks placed, the\n"
    "windows with none and the figures on the disk; a book or pages.tsv that cannot\n"
    "be written is said after it.\n"
    "\n"
    "Exit status: 0 when the view is written, 1 when the sequence or a marks file\n"
    "cannot be read (a bad line is named with its number and nothing is written), a\n"
    "structure cannot be used or its duplex is not in the window, or the view\n"
    "cannot be written, or with --regions when any window failed, 2 for a wrong\n"
    "command line.\n";

// What the command line asked for. takeArgument fills it; afterwards only
// takeSettingsAfterTheOneFile, readRequestStructure and the keepOrigins line of runBuildCommand
// change it, and the checks and builders see it as const.
struct BuildRequest {
    std::vector<std::string> sequences;
    // Counts within the record or stretch read, not in reference positions: for a stretch of 400
    // bases the highest start is 400, wherever the stretch lies.
    long start = 1;
    // Tells a typed --start 1 from the default: typed, it takes one window out of a long stretch,
    // and with --regions it is refused.
    bool startGiven = false;
    RegionOptions regions;
    BuildFigure figure;
    ViewSources sources;
    // Empty until -o is read. checkRequest refuses a request without it, and the code that runs
    // after that dereferences it untested.
    std::optional<std::string> output;
    // When this is set the sequence may be left out, and the duplex's own bases become the record.
    std::optional<StructureRequest> structure;
    // --features: drawn between the rows of a stretch's figure.
    std::vector<std::string> features;
    // The settings for the --marks files still to come, and the last one given since the
    // last --marks.
    MarksSettings settings;
    // Kept as text so that checkRequest can name the setting in its refusal; empty when no setting
    // is waiting for a file.
    std::string pendingSetting;
    // Whether a setting came before the first --marks or --reads file.
    bool settingBeforeAFile = false;
};

// A setting that follows a --marks or --reads file: the files to come take it.
void notePendingSetting(BuildRequest& request, std::string setting) {
    // The flag stays set for the rest of the line. In "--low 10 --marks a.bed --high 60" it is set
    // at --low, so the late --high is not given back to a.bed and checkRequest refuses it.
    if (request.sources.marks.empty() && request.sources.reads.sources.empty())
        request.settingBeforeAFile = true;
    // Only the last setting is remembered, which is enough to refuse the line and name one that
    // has no file.
    request.pendingSetting = std::move(setting);
}

// Settings given only after the one marks or reads file of the line are that file's, since
// they can be meant for no other ("--reads calls.bam --min-coverage 3"). With several files,
// or settings before the file too, each file takes the settings given before it.
void takeSettingsAfterTheOneFile(BuildRequest& request) {
    // Runs once the whole line is read, since only then is it known that no second file follows.
    ViewSources& sources = request.sources;
    // All three must hold: a setting is waiting, none came before the first file, and there is
    // exactly one file of either kind. "--marks a.bed --code h" passes; with a second --marks
    // after it, the h goes to that file in takeOption instead.
    if (request.pendingSetting.empty() || request.settingBeforeAFile ||
        sources.marks.size() + sources.reads.sources.size() != 1)
        return;
    // The same test in takeOption ran when the file was named, before these settings were read, so
    // it has to be made again here.
    if (request.settings.low > request.settings.high)
        throw UsageError{"--low cannot be above --high"};
    // The total is one, so when there is no marks file the reads list holds exactly one entry and
    // its front() exists. The whole settings can be copied over, as the file had only defaults
    // until now.
    if (!sources.marks.empty())
        sources.marks.front().settings = request.settings;
    else
        sources.reads.sources.front().marks = request.settings;
    // Without this, checkRequest would refuse the setting that has just been applied.
    request.pendingSetting.clear();
}

// The options that take a value; each reads it from "--name VALUE" or "--name=VALUE".
constexpr std::string_view kValueOptions[] = {"--start",  "--marks", "--comment",
                                              "--output", "-o",      "--features"};

// Stores the value of one of kValueOptions. A name added to that list needs a branch here, or its
// value is taken and dropped without a word.
void takeOption(std::string_view option, const std::string& value, BuildRequest& request) {
    MarksSettings& settings = request.settings;
    if (option == "--start") {
        // A repeated --start replaces the earlier one, as repeated --comment and -o do; --marks
        // and --features add to their lists.
        request.start = wholeNumberOption(option, value, 1);
        request.startGiven = true;
    } else if (option == "--marks") {
        // Tested when a file takes the settings and not as each option is read, because the two
        // may come in either order: with the default high of 50, "--low 60 --high 80" would
        // otherwise fail at its first half.
        if (settings.low > settings.high)
            throw UsageError{"--low cannot be above --high (for " + quotedText(value) + ")"};
        // The settings are not reset afterwards, so "--code h --marks a.bed --marks b.bed" reads
        // both files with h.
        request.sources.marks.push_back({value, settings});
        // The file has just taken whatever was waiting, so nothing is pending until the next
        // setting.
        request.pendingSetting.clear();
    } else if (option == "--features") {
        if (value.empty())
            throw UsageError{"the --features name is empty"};
        request.features.push_back(value);
    } else if (option == "--comment") {
        // Converted first and measured afterwards, so the limit counts characters of the PC set:
        // an é, two bytes in UTF-8, fills one column.
        std::optional<std::string> text = pcTextOf(value);
        if (!text)
            throw UsageError{"the comment " + quotedText(value) +
                             " has a character that the PC character set lacks"};
        // A text that fills the line exactly is accepted. The message spells out 80, so it has to
        // follow kColumns if that changes.
        if (text->size() > static_cast<std::size_t>(kColumns))
            throw UsageError{"the comment has " + std::to_string(text->size()) +
                             " characters; the comment line holds 80"};
        request.sources.comment = *text;
    } else if (option == "--output" || option == "-o") {
        // Refused here so that the later tests for "-" and for a trailing slash have a name to
        // look at.
        if (value.empty())
            throw UsageError{"the output name is empty"};
        request.output = value;
    }
}

// Offers the current argument to each group of options in turn; the first that knows it takes it
// and ends the call. Nothing is compared across options here, as the rest of the line is still
// unread.
void takeArgument(OptionReader& options, BuildRequest& request) {
    if (options.atOperand()) {
        // Surplus operands are collected too, so that checkRequest can quote the second one in its
        // refusal.
        request.sequences.push_back(options.argument());
        return;
    }
    // The || stops at the first taker that answers true, so an argument is used once. None of
    // these options is a marks setting, so they leave pendingSetting alone.
    if (takeStructureOption(options, request.structure) ||
        takeSiteOption(options, request.sources.sites) ||
        takeRegionOption(options, request.regions) ||
        takeBuildFigureOption(options, request.figure))
        return;
    // A setting changes request.settings for the files to come and is noted as pending until one
    // of them takes it.
    if (std::optional<std::string> setting = takeMarksSetting(options, request.settings)) {
        notePendingSetting(request, *setting);
        return;
    }
    // takeReadsOption answers true for options that add no file as well, so the list's length
    // before the call is kept to tell the two apart.
    const std::size_t readsBefore = request.sources.reads.sources.size();
    if (takeReadsOption(options, request.sources.reads, request.settings)) {
        // Only a new reads file uses up a pending setting; after any other reads option the
        // setting still waits for its file.
        if (request.sources.reads.sources.size() != readsBefore)
            request.pendingSetting.clear();
        return;
    }
    // An option read here arrives with its value whichever way it was written, and takeOption gets
    // the listed name, so it need not know the two forms.
    for (std::string_view option : kValueOptions)
        if (std::optional<std::string> value = options.value(option)) {
            takeOption(option, *value, request);
            return;
        }
    // Reached only when no group above knew the argument.
    options.refuse();
}

// Holds the rules that need the whole line. It has to run before the other checks, which
// dereference request.output, and after takeSettingsAfterTheOneFile, which may clear the pending
// setting.
void checkRequest(const BuildRequest& request) {
    // Ignoring such a setting would build a view with other thresholds or symbols than the user
    // typed, so the run stops instead.
    if (!request.pendingSetting.empty())
        throw UsageError{request.pendingSetting +
                         " comes after the last --marks or --reads and applies to no file: with "
                         "several files, or settings before them, each file takes the settings "
                         "before it; put it before the --marks or --reads it is for"};
    checkStructureRequest(request.structure);
    // A structure alone is enough, since the window can then be the duplex itself. From here on,
    // an empty sequences list means that request.structure is set.
    if (request.sequences.empty() && !request.structure)
        throw UsageError{"a sequence is needed"};
    // After this test front() is the one and only sequence.
    if (request.sequences.size() > 1)
        throw UsageError{"one sequence, not also " + quotedText(request.sequences[1])};
    if (!request.output)
        throw UsageError{"an output view file is needed: -o VIEW.DPL, or -o - for standard output"};
    const ReadsOptions& reads = request.sources.reads;
    if (reads.pileupOut && reads.sources.empty())
        throw UsageError{"--pileup-out writes the counts of --reads files, and none is given"};
    // An optional without a value compares unequal to "-", so no separate test for a missing
    // --pileup-out is needed.
    if (reads.pileupOut == "-" && *request.output == "-")
        throw UsageError{"the view and --pileup-out cannot both go to standard output"};
    // Completes the rule that one output at most goes to standard output: the view and the pileup
    // were compared above, and here the contacts are compared with both.
    if (request.structure && request.structure->contactsOut == "-" &&
        (*request.output == "-" || reads.pileupOut == "-"))
        throw UsageError{"only one of the view, --pileup-out and --contacts-out can go to standard "
                         "output"};
    // Whether the sequence really is a long stretch is not known before it is read; buildView
    // makes that last test.
    if (!request.features.empty() && !request.figure.target)
        throw UsageError{"--features are drawn in the figure of a stretch: give --figure FILE"};
    if (!request.features.empty() && request.regions.regions)
        throw UsageError{"--features are for the figure of a stretch, not for --regions"};
}

// A stretch longer than a window makes a view per 80 bases, into a folder.
void buildStretch(const BuildRequest& request, const SequenceRecord& record, std::ostream& err) {
    // Called from buildView once the record is known to be longer than one window, so these
    // refusals come after the sequence is opened but before any view is written.
    const std::string& output = *request.output;
    std::error_code failed;
    // A trailing slash marks a folder even when it does not exist yet; without one the name must
    // be a folder already. With the error code, is_directory answers false instead of throwing
    // when the name cannot be looked up.
    if (output == "-" || (!output.ends_with('/') && !std::filesystem::is_directory(output, failed)))
        throw UsageError{"the stretch of " + positionText(record.positionCount()) +
                         " bases makes a view for each 80 of them: -o names the folder they go "
                         "to, such as -o views/ (--start N takes one window of it)"};
    // This option and --contacts-out each name a single file, while a stretch makes many windows.
    if (request.sources.reads.pileupOut)
        throw UsageError{"--pileup-out is for one window, not for a stretch"};
    if (request.structure && request.structure->contactsOut)
        throw UsageError{"--contacts-out is for one window, not for a stretch"};
    runStretchBuild({request.sequences.front(), output, request.figure, request.features}, record,
                    request.sources, err);
}

// --figure: a file of a form for one window; a .pdf book or a folder for many.
void checkFigureRequest(const BuildRequest& request) {
    // Settles what --figure may name before anything is built. buildView relies on it when it
    // dereferences the form of the figure's name without a test.
    const BuildFigure& figure = request.figure;
    if (!figure.target) {
        // The first figure option typed is named in the refusal, since without a target it would
        // have no effect.
        if (!figure.given.empty())
            throw UsageError{figure.given.front() + " is for a figure: give --figure FILE"};
        return;
    }
    const bool folder = isFigureFolder(*figure.target);
    // A single file already tells its form by its extension, and a second statement could
    // contradict it.
    if (figure.format && !folder)
        throw UsageError{"--format is for --figure DIR/; otherwise the extension tells the form"};
    if (!request.regions.regions) {
        // HPGL is a form figureFormOf can return but not one offered here, so it is refused along
        // with unknown extensions. The test for an empty form comes before the dereference.
        const std::optional<FigureForm> form = figureFormOf(*figure.target);
        if (folder || !form || *form == FigureForm::Hpgl)
            throw UsageError{"--figure names an .svg, .pdf, .png or .html file for one window, "
                             "not " +
                             quotedText(*figure.target)};
    } else if (!folder && figureFormOf(*figure.target) != FigureForm::Pdf &&
               figureFormOf(*figure.target) != FigureForm::Html) {
        // An unknown extension gives an empty form, which compares unequal to both Pdf and Html,
        // so it ends here too.
        throw UsageError{"with --regions, --figure names a .pdf book, an .html report or a "
                         "folder, such as --figure figures/, not " +
                         quotedText(*figure.target)};
    }
}

// A figure the figure library draws: the library loaded before any window is made, so that
// one that is missing fails the run before it starts.
void loadFigureLibraryFor(const BuildFigure& figure) {
    // Without a figure the library is never asked for, so a plain view can be built on a machine
    // that lacks it.
    if (!figure.target)
        return;
    // A folder has no extension to tell the form, so --format decides, or SVG when it was not
    // given.
    const std::optional<FigureForm> form = isFigureFolder(*figure.target)
                                               ? figure.format.value_or(FigureForm::Svg)
                                               : figureFormOf(*figure.target);
    // The result is dropped on purpose: the call is made for the loading it causes. The style
    // counts as well as the form, since both decide whether the library does the drawing.
    if (form && drawnByFigureLibrary(*form, figure.options.style))
        figureRenderer();
}

// With --regions, SEQUENCE is the FASTA the windows are read from and -o names a folder.
void checkRegionRequest(const BuildRequest& request) {
    // Keeps one-window options away from batches and batch options away from single windows. It
    // relies on checkRequest having made sure of the output name.
    if (!request.regions.regions) {
        // batchOnly holds the name of an option that makes sense only for many windows, so the
        // refusal can quote it.
        if (request.regions.batchOnly)
            throw UsageError{*request.regions.batchOnly +
                             " is for many windows: give --regions WINDOWS.bed"};
        return;
    }
    if (request.startGiven)
        throw UsageError{"--start is for one window; with --regions each BED line gives its own"};
    if (request.sources.reads.pileupOut)
        throw UsageError{"--pileup-out is for one window, not for --regions"};
    // checkRequest lets a structure stand in for the sequence, but a batch reads its windows from
    // a FASTA file, and runBuildCommand takes sequences.front() for it.
    if (request.sequences.empty())
        throw UsageError{"with --regions, the FASTA file the windows are read from is needed"};
    if (request.structure && request.structure->contactsOut)
        throw UsageError{"--contacts-out is for one window, not for --regions"};
    const std::string& output = *request.output;
    std::error_code failed;
    // The same folder rule as for a stretch: a name ending in a slash may still be missing, any
    // other must exist as a folder, and standard output cannot hold many views.
    if (output == "-" || (!output.ends_with('/') && !std::filesystem::is_directory(output, failed)))
        throw UsageError{"with --regions, -o names the folder the views go to, such as -o views/"};
}

// An output written over an input, or over an index beside one (which the run may read, or
// make, as a FASTA's .fai), would lose the data the run reads. By name and by file: what the
// output would be written over, said as a refusal.
std::optional<std::string> inputWrittenBy(const BuildRequest& request, const std::string& written) {
    // Pairs each input's path with the words that describe it in the refusal. The text is returned
    // and not thrown because the callers differ: before the run it becomes a UsageError, in
    // buildView a ToolFailure.
    struct Input {
        std::string name;
        std::string what;
    };
    // An option that names a new input file has to be added to this list, or an output could
    // replace that file unnoticed.
    std::vector<Input> inputs;
    // The operand may carry a record and a range after the path, so the file's path is taken out
    // of it before comparing.
    if (!request.sequences.empty())
        inputs.push_back({sequenceFilePath(request.sequences.front()), "the sequence file"});
    for (const MarksSource& source : request.sources.marks)
        inputs.push_back({source.name, "the marks file " + quotedText(source.name)});
    const ReadsOptions& reads = request.sources.reads;
    for (const ReadsSource& source : reads.sources)
        inputs.push_back({source.name, "the reads file " + quotedText(source.name)});
    if (reads.reference)
        inputs.push_back({*reads.reference, "the reference " + quotedText(*reads.reference)});
    for (const std::string& features : request.features)
        inputs.push_back({features, "the features file " + quotedText(features)});
    if (request.regions.regions)
        inputs.push_back({*request.regions.regions,
                          "the BED of windows " + quotedText(*request.regions.regions)});
    if (request.structure)
        inputs.push_back(
            {request.structure->file, "the structure file " + quotedText(request.structure->file)});
    // The first input hit decides the message. If the hit is not the input's own name it is an
    // index: writing to genome.fa.fai beside genome.fa is refused as the index of the sequence
    // file.
    for (const Input& input : inputs)
        if (const std::optional<std::string> hit = inputWrittenOver(written, input.name))
            return "the output " + quotedText(written) + " is " +
                   (*hit == input.name ? input.what
                                       : quotedText(*hit) + ", the index of " + input.what);
    // No value means that the name collides with none of the inputs.
    return std::nullopt;
}

// Gathers the output files whose names are known before the run and refuses the first that is also
// an input. Standard output is left out, as it replaces no file.
void checkOutputIsNoInput(const BuildRequest& request) {
    std::vector<std::string> outputs;
    const std::string& output = *request.output;
    // With --regions this is a folder and the view names come from the BED. For one window it may
    // be a folder too; the name made inside it is tested in buildView.
    if (!request.regions.regions && output != "-")
        outputs.push_back(output);
    // The page list has a fixed name, so its path in the folder is already known and can be tested
    // now.
    if (request.regions.regions && request.regions.pageList)
        outputs.push_back((std::filesystem::path(output) / kPageListName).string());
    const ReadsOptions& reads = request.sources.reads;
    if (reads.pileupOut && *reads.pileupOut != "-")
        outputs.push_back(*reads.pileupOut);
    if (request.structure && request.structure->contactsOut &&
        *request.structure->contactsOut != "-")
        outputs.push_back(*request.structure->contactsOut);
    // A figure folder is passed over, because the names of the files in it are not known yet.
    if (request.figure.target && !isFigureFolder(*request.figure.target))
        outputs.push_back(*request.figure.target);
    for (const std::string& written : outputs)
        if (std::optional<std::string> refusal = inputWrittenBy(request, written))
            throw UsageError{*refusal};
}

// A folder given as -o gets the view under the name the program's save would give it by
// default: the sequence file's name, and for a named record the record and the first base.
std::string viewOutputName(const std::string& output, const std::string& sequenceName,
                           const SequenceRecord& record, const BuiltWindow& builtWindow) {
    // Any name that is not a folder is returned as typed, so the caller can tell by comparing
    // whether a name was made up here.
    std::error_code failed;
    if (output == "-" || (!output.ends_with('/') && !std::filesystem::is_directory(output, failed)))
        return output;
    // Only a carrier for the fields that defaultViewFileName reads; it never becomes a view.
    ViewInfo named;
    named.sourceFileName = sequenceName;
    // A GCG file has no record names, so its view is named by the file alone.
    if (record.format != SequenceFormat::Gcg) {
        named.windowRecord = record.recordName;
        named.windowFirstPosition = builtWindow.firstPosition;
    }
    std::string name = defaultViewFileName(named);
    // The default name may include the sequence's own folder, which must not end up inside -o.
    // Without a slash find_last_of gives npos, npos + 1 wraps to 0, and nothing is erased.
    name.erase(0, name.find_last_of('/') + 1);
    return output.ends_with('/') ? output + name : output + "/" + name;
}

// The structure is read once, before any window: its duplex and contacts are the same for all.
// Without a sequence the window is the duplex's own, where it lies is known.
void readRequestStructure(BuildRequest& request) {
    if (!request.structure)
        return;
    // Held by a shared pointer because the sources carry it on to the window builders.
    auto contacts = std::make_shared<StructureContacts>(readStructureContacts(*request.structure));
    // The window is cut from the duplex itself, so no search for the place is needed and the
    // placement is set here.
    if (request.sequences.empty()) {
        const DuplexStretch stretch = duplexStretch(*contacts);
        request.sources.structurePlacement = DuplexPlacement{stretch.firstPosition, false, false};
    }
    // Moved last, since the stretch above still reads through contacts.
    request.sources.structure = std::move(contacts);
}

// The duplex's own bases as the record the window is taken from.
SequenceRecord duplexRecord(const StructureContacts& contacts) {
    // Gives the duplex the same interface as a record read from a file, so the rest of buildView
    // needs no second road.
    const DuplexStretch stretch = duplexStretch(contacts);
    SequenceRecord record;
    // Any format but GCG makes viewOutputName put the record's name and first base in the view's
    // name.
    record.format = SequenceFormat::Fasta;
    record.nameLine = stretch.recordName;
    record.recordName = stretch.recordName;
    record.firstPosition = stretch.firstPosition;
    // Inclusive, hence the - 1: 12 bases numbered from 5 end at 16.
    record.lastPosition = stretch.firstPosition + static_cast<long>(stretch.bases.size()) - 1;
    // The stretch is captured by value, because the record outlives this function and its local
    // variables.
    record.readBases = [stretch](std::int64_t from, std::int64_t count) {
        // The request is cut to the bases that exist. With 12 bases from 5, asking for 80 from 1
        // gives first = 5 and end = min(81, 17) = 17, which is substr(0, 12).
        const std::int64_t first = std::max<std::int64_t>(from, stretch.firstPosition);
        const std::int64_t end = std::min<std::int64_t>(
            from + count, stretch.firstPosition + static_cast<std::int64_t>(stretch.bases.size()));
        // A request wholly before or after the duplex gives an empty string; without this test the
        // subtraction below would turn negative and become a huge length.
        if (end <= first)
            return std::string();
        return stretch.bases.substr(static_cast<std::size_t>(first - stretch.firstPosition),
                                    static_cast<std::size_t>(end - first));
    };
    return record;
}

// Builds one window and writes it, or hands a long stretch to buildStretch. For one window, the
// building and the checks of its data come before the first write, so a bad marks line or a
// structure that cannot be placed leaves the old files as they were.
void buildView(const BuildRequest& request, std::ostream& out, std::ostream& err) {
    const std::string prefix = std::string(kBuildProgramName) + ": ";
    // Without a sequence the structure file lends its name to the messages and to the default view
    // name.
    const std::string& sequenceName =
        request.sequences.empty() ? request.structure->file : request.sequences.front();
    if (isSpecialFile(*request.output)) {
        // The view goes to a temporary file renamed over the name, which would put a plain
        // file in the place of a device such as /dev/null.
        throw ToolFailure{"cannot write " + quotedText(*request.output),
                          "it is not a plain file; -o - writes the view to standard output"};
    }
    // checkRequest allows an empty list only with a structure, and readRequestStructure has filled
    // sources.structure by now, so the dereference holds.
    const SequenceRecord record = request.sequences.empty()
                                      ? duplexRecord(*request.sources.structure)
                                      : readBuildSequence(sequenceName);
    if (!request.sequences.empty()) {
        // A range that runs past the record's end is only warned about; the build goes on with the
        // record as it was read.
        if (const std::optional<std::string> warning = stretchPastEndWarning(record, sequenceName))
            err << prefix << "warning: " << *warning << "\n";
        // An explicit --start, even --start 1, keeps to a single window, however long the stretch.
        if (!request.startGiven && isLongStretch(sequenceName, record)) {
            buildStretch(request, record, err);
            return;
        }
    }
    // Only single windows get this far, and their figure has no rows to draw features between.
    if (!request.features.empty())
        throw UsageError{"--features are drawn between the rows of a stretch longer than 80 "
                         "bases, such as genome.fa:chr2:1,000,001-1,002,000"};
    // A ToolFailure and not a UsageError, since the command line is sound in itself and only the
    // data shows that the start is too high. A start equal to the count is allowed and leaves a
    // window of one base.
    if (request.start > record.positionCount())
        throw ToolFailure{"", "--start " + std::to_string(request.start) + " lies beyond the " +
                                  std::to_string(record.positionCount()) + " bases of " +
                                  quotedText(sequenceName)};
    // buildWindow calls back with the index of a marks file, and the callback reads that file for
    // this window and places its marks in the rows.
    const BuiltWindow builtWindow =
        buildWindow(record, sequenceName, request.start, request.sources,
                    [&request](std::size_t index, const MarksWindow& window, MarkedRows& rows) {
                        return readSourceMarks(request.sources.marks[index], window, rows);
                    });
    // An empty placement means that the duplex was not found in the window. Stopping here, before
    // the first write, avoids a view without the contacts that were asked for.
    if (builtWindow.structure && !builtWindow.structure->placement)
        throw ToolFailure{
            "cannot place the structure " + quotedText(request.structure->file),
            "its duplex " +
                request.sources.structure->duplex.forwardBases(request.sources.structure->model()) +
                " lies nowhere in " + escapedText(builtWindow.where) + ", on either strand"};
    // Worked out only now, because a name made for a folder needs the window's first position.
    const std::string output = viewOutputName(*request.output, sequenceName, record, builtWindow);
    // A name used as typed was tested in checkOutputIsNoInput; one made up for a folder did not
    // exist then and has to be tested before it is written.
    if (output != *request.output)
        if (std::optional<std::string> refusal = inputWrittenBy(request, output))
            throw ToolFailure{"", *refusal};
    // A view edited by hand is not lost to a build over it: the old one stays as NAME~.
    if (writeToolOutput(output, viewFileBytes(builtWindow.view), out, Backup::Kept) ==
        BackupOutcome::AnotherUsersLeft)
        err << prefix << quotedText(output + "~")
            << " belongs to another user: no backup was made\n";
    // The side files come after the view, so a failure to write one of them leaves the new view in
    // place. Only the view asks for a backup.
    if (const std::optional<std::string>& pileupOut = request.sources.reads.pileupOut)
        writeToolOutput(*pileupOut, builtWindow.pileup, out);
    if (request.structure && request.structure->contactsOut)
        writeToolOutput(*request.structure->contactsOut, builtWindow.structure->table, out);
    // The form can be dereferenced untested because checkFigureRequest refused names without one.
    // The figure is drawn from the same built window as the view, so the two cannot differ in
    // their marks.
    if (const std::optional<std::string>& figure = request.figure.target)
        writeToolOutput(
            *figure,
            windowFigureBytes(builtWindow, *figureFormOf(*figure),
                              windowFigureOptions(request.figure, request.sources, builtWindow),
                              *figure),
            out);
    // The summary goes to standard error and so never mixes with a view written to standard
    // output.
    reportWindowSources(builtWindow, prefix, err);
    err << prefix << "wrote " << (output == "-" ? std::string("the view") : quotedText(output))
        << " of " << escapedText(builtWindow.where) << ": "
        << counted(builtWindow.cellsMarked, "cell", "cells") << " marked\n";
}

}  // namespace

// Both functions given to the command capture the same request by reference: the first fills it
// argument by argument, the second acts on it. It lives here until runToolCommand returns.
int runBuildCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    BuildRequest request;
    const ToolCommand command{kBuildProgramName, kHelp,
                              [&request](OptionReader& options) { takeArgument(options, request); },
                              [&request](std::ostream& out, std::ostream& err) {
                                  // Answered before the checks, so that --list-enzymes works
                                  // without a sequence or an output.
                                  if (request.sources.sites.listEnzymes) {
                                      out << enzymeListText();
                                      return;
                                  }
                                  // Has to come before checkRequest, which would refuse "--marks
                                  // a.bed --code h" for the setting still pending.
                                  takeSettingsAfterTheOneFile(request);
                                  checkRequest(request);
                                  checkRegionRequest(request);
                                  checkFigureRequest(request);
                                  // Placed after the checks, so a wrong command line is reported
                                  // as such even where the library is missing.
                                  loadFigureLibraryFor(request.figure);
                                  // Done before the structure and the sequence are read, so a
                                  // clash of names costs no work.
                                  checkOutputIsNoInput(request);
                                  readRequestStructure(request);
                                  // Has to be set before any window is built, because the sources
                                  // are passed on as const from here.
                                  request.sources.keepOrigins = wantsMarkOrigins(request.figure);
                                  if (request.regions.regions) {
                                      // sequences.front() exists, since checkRegionRequest refused
                                      // a batch without a FASTA file.
                                      const RegionBatch batch{
                                          request.sequences.front(),      *request.regions.regions,
                                          request.regions.place,          *request.output,
                                          regionThreads(request.regions), request.figure,
                                          request.regions.pageList};
                                      runRegionBatch(batch, request.sources, err);
                                      return;
                                  }
                                  buildView(request, out, err);
                              }};
    return runToolCommand(command, arguments, out, err);
}

}  // namespace duplora

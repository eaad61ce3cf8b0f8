/*
 * Parses the options that say which marks, reads and sites go into a view. The marks settings are
 * running ones: every call changes the same MarksSettings, and a --reads file is stored with them
 * as they stand at that point, so the order of the options counts. What governs the reads as a
 * whole, such as the filter threshold, is held once for all the reads files. Each of the take
 * functions tells whether it took the argument, so a caller can try them in turn, and a bad value
 * ends in UsageError.
 */
#include "builder/SourceOptions.h"

#include <charconv>
#include <cmath>

#include "core/MessageText.h"
#include "core/Symbols.h"
#include "marks/Reagents.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The fixed format knows no exponent: "1e1" stops at the "e" and the test of end refuses it.
// from_chars does read "nan", which is neither below 0 nor above 100, so without isfinite it would
// pass the range test.
double percentOption(std::string_view option, const std::string& value) {
    double number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number,
                                          std::chars_format::fixed);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        !std::isfinite(number) || number < 0 || number > 100)
        throw UsageError{std::string(option) + " needs a percent from 0 to 100, not " +
                         quotedText(value)};
    return number;
}

// Works as percentOption does, with 1 as the top, so a percent such as 50 is refused. The word
// auto is dealt with by takeReadsOption and does not reach this parser.
double probabilityOption(const std::string& value) {
    double number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number,
                                          std::chars_format::fixed);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        !std::isfinite(number) || number < 0 || number > 1)
        throw UsageError{"--filter-threshold needs a probability from 0 to 1, or auto, not " +
                         quotedText(value)};
    return number;
}

// The range is that of the one byte a BAM record has for its mapping quality. The number is
// signed, so "-1" is parsed and then refused by the range test.
long mapqOption(const std::string& value) {
    long number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        number < 0 || number > 255)
        throw UsageError{"--min-mapq needs a mapping quality from 0 to 255, not " +
                         quotedText(value)};
    return number;
}

// --reagent NAME, --protected or --enhanced.
std::optional<std::string> takeReagentOption(OptionReader& options, MarksSettings& settings) {
    // Either flag drops an earlier --symbol, but leaves the other flag as it was, so --protected
    // and --enhanced can hold together.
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
    // No reagent has that name: the message lists the names of the whole table, so a reagent added
    // there shows up in it without a change here.
    if (!settings.reagent) {
        std::string names;
        for (const Reagent& reagent : reagentTable())
            names += (names.empty() ? "" : ", ") + std::string(reagent.name);
        throw UsageError{"unknown reagent " + quotedText(*name) + ": use one of " + names};
    }
    return "--reagent";
}

// The settings that take a value.
constexpr std::string_view kValueSettings[] = {"--place", "--symbol", "--code",
                                               "--high",  "--low",    "--min-coverage"};

// The option has to be one of kValueSettings. One without a branch here would be taken with its
// value and change nothing, so a new setting needs both an entry in that list and a branch.
void takeValueSetting(std::string_view option, const std::string& value, MarksSettings& settings) {
    if (option == "--place") {
        std::optional<RowPlace> place = rowPlaceNamed(value);
        if (!place)
            throw UsageError{"unknown place " + quotedText(value) +
                             ": use beside, backbone, major or minor"};
        settings.place = place;
        // The last of --place and --reagent decides for the files that follow.
        settings.reagent = nullptr;
    } else if (option == "--symbol") {
        if (value.size() != 1 || !isSymbolCode(value[0]))
            throw UsageError{"unknown symbol " + quotedText(value) + ": use one of " +
                             symbolCodeList()};
        settings.symbol = value[0];
        // As does the last of --symbol and the pair --protected, --enhanced.
        settings.protectedMarks = settings.enhancedMarks = false;
    } else if (option == "--code") {
        if (value.empty())
            throw UsageError{"--code needs a modification code, such as m or h"};
        settings.code = value;
    } else if (option == "--high") {
        // Not compared with --low here, since the two may come in either order and one may still
        // change; takeReadsOption compares them when a reads file takes the settings.
        settings.high = percentOption(option, value);
    } else if (option == "--low") {
        settings.low = percentOption(option, value);
    } else if (option == "--min-coverage") {
        settings.minCoverage = wholeNumberOption(option, value, 0);
    }
}

// The read function gives all the requests of one value, or throws BadSiteRequest, before the
// first is added, so a bad value adds none. Its reason does not carry the option, which is put in
// front here.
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

// A number too large for long makes from_chars fail, so it is refused and not wrapped round. With
// a smallest of 0, "0" passes, while "-1", "3.5" and an empty value do not.
long wholeNumberOption(std::string_view option, const std::string& value, long smallest) {
    long number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        number < smallest)
        throw UsageError{std::string(option) + " needs a whole number of at least " +
                         std::to_string(smallest) + ", not " + quotedText(value)};
    return number;
}

// The reagent options are tried first, then those that take a value, one name at a time. The name
// given back is the option's own, without its value.
std::optional<std::string> takeMarksSetting(OptionReader& options, MarksSettings& settings) {
    if (std::optional<std::string> reagent = takeReagentOption(options, settings))
        return reagent;
    for (std::string_view option : kValueSettings)
        if (std::optional<std::string> value = options.value(option)) {
            takeValueSetting(option, *value, settings);
            return std::string(option);
        }
    return std::nullopt;
}

bool takeReadsOption(OptionReader& options, ReadsOptions& reads, const MarksSettings& current) {
    if (std::optional<std::string> name = options.value("--reads", "a BAM or CRAM file")) {
        // Both thresholds are settled for this file by now, so this is where they can be compared.
        // Equal ones are allowed.
        if (current.low > current.high)
            throw UsageError{"--low cannot be above --high (for " + quotedText(*name) + ")"};
        reads.sources.push_back({*name, current});
    } else if (std::optional<std::string> reference =
                   options.value("--reference", "a FASTA file")) {
        reads.reference = *reference;
    } else if (std::optional<std::string> threshold =
                   options.value("--filter-threshold", "a probability or auto")) {
        // An empty optional stands for auto, so a later "auto" undoes a number given earlier.
        reads.settings.filterThreshold = *threshold == "auto"
                                             ? std::nullopt
                                             : std::optional<double>(probabilityOption(*threshold));
    } else if (std::optional<std::string> mapq = options.value("--min-mapq", "a mapping quality")) {
        reads.settings.minMapq = mapqOption(*mapq);
    } else if (options.flag("--cpg")) {
        reads.settings.cpg = true;
    } else if (options.flag("--combine-strands")) {
        reads.settings.combineStrands = true;
    } else if (std::optional<std::string> out = options.value("--pileup-out", "a file name or -")) {
        if (out->empty())
            throw UsageError{"the --pileup-out name is empty"};
        reads.pileupOut = *out;
    } else {
        return false;
    }
    return true;
}

// The requests add up: each option appends to the same list, in the order of the command line, and
// a repeated option replaces nothing.
bool takeSiteOption(OptionReader& options, SiteOptions& sites) {
    if (options.flag("--list-enzymes")) {
        sites.listEnzymes = true;
        return true;
    }
    if (std::optional<std::string> value = options.value("--motif", "a pattern, such as TATAWAW")) {
        // motifRequest gives a single request; the lambda wraps it in a vector because
        // takeRequests goes through a list, as enzymeRequests and methylationRequests give one.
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

}  // namespace duplora

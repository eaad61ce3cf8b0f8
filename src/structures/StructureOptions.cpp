/*
 * Gathers the command-line options about a structure into one StructureRequest and refuses values
 * and combinations that make no sense. takeStructureOption handles one argument per call, checks
 * its value alone and stores it in the request. Rules that span several options wait for
 * checkStructureRequest, which must run after the last argument, since the options may come in any
 * order. A request that was never made means that none of them was given, and it passes the check.
 */
#include "structures/StructureOptions.h"

#include <charconv>

#include "core/MessageText.h"
#include "tools/OptionReader.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// The most models a file may be asked for: more than any NMR entry holds.
constexpr long kMostModels = 100'000;

int modelNumber(std::string_view option, const std::string& value) {
    long number = 0;
    auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character that is no digit, so the end must be the value's
    // own: "12" gives 12, while "12x" stops after two characters and is refused. The upper bound
    // also keeps the cast to int from losing anything.
    if (value.empty() || failure != std::errc() || end != value.data() + value.size() ||
        number < 1 || number > kMostModels)
        throw UsageError{std::string(option) + " needs a whole number from 1 to 100000, not " +
                         quotedText(value)};
    return static_cast<int>(number);
}

// Chain names separated by commas; none empty.
std::vector<std::string> chainNames(std::string_view option, const std::string& value) {
    std::vector<std::string> names;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = value.find(',', from);
        // After a trailing comma, from equals the value's length, where substr still gives an
        // empty string, so "B," is refused just as ",B" is.
        std::string name = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (name.empty())
            throw UsageError{std::string(option) + " needs chain names separated by commas, not " +
                             quotedText(value)};
        names.push_back(std::move(name));
        if (comma == std::string::npos)
            return names;
        from = comma + 1;
    }
}

StructureRequest& made(std::optional<StructureRequest>& request) {
    if (!request)
        request.emplace();
    return *request;
}

}  // namespace

bool takeStructureOption(OptionReader& options, std::optional<StructureRequest>& request) {
    if (auto file = options.value("--structure", "a PDB or mmCIF file")) {
        if (file->empty())
            throw UsageError{"the --structure name is empty"};
        // Another option may have made the request already, so a filled file name, not the request
        // itself, shows a second --structure.
        if (request && !request->file.empty())
            throw UsageError{"one --structure, not also " + quotedText(*file)};
        made(request).file = *file;
    } else if (auto model = options.value("--model", "a model number")) {
        made(request).model = modelNumber("--model", *model);
    } else if (auto least = options.value("--models-min", "a number of models")) {
        made(request).leastModels = modelNumber("--models-min", *least);
    } else if (auto dna = options.value("--dna", "two chains, such as B,C")) {
        std::vector<std::string> chains = chainNames("--dna", *dna);
        if (chains.size() != 2 || chains[0] == chains[1])
            throw UsageError{"--dna needs the two chains of the duplex, such as B,C, not " +
                             quotedText(*dna)};
        made(request).duplex.chains = std::move(chains);
    } else if (auto forward = options.value("--forward", "a chain")) {
        if (forward->empty())
            throw UsageError{"--forward needs a chain name"};
        made(request).duplex.forward = *forward;
    } else if (auto protein = options.value("--protein", "chains, such as A,B")) {
        // A repeated --protein adds its chains, where the other options replace their earlier
        // value: "--protein A --protein B,C" leaves A, B and C.
        for (std::string& chain : chainNames("--protein", *protein))
            made(request).proteinChains.push_back(std::move(chain));
    } else if (auto out = options.value("--contacts-out", "a file name or -")) {
        if (out->empty())
            throw UsageError{"the --contacts-out name is empty"};
        made(request).contactsOut = *out;
    } else {
        return false;
    }
    return true;
}

void checkStructureRequest(const std::optional<StructureRequest>& request) {
    if (!request)
        return;
    if (request->file.empty())
        throw UsageError{"--model, --models-min, --dna, --forward, --protein and --contacts-out "
                         "are for a structure: give --structure FILE"};
    if (request->model && request->leastModels)
        throw UsageError{"--model takes one model and --models-min counts all of them: give one"};
    // Indexing both chains relies on takeStructureOption storing exactly two or none; --forward
    // without --dna passes here.
    if (request->duplex.forward && !request->duplex.chains.empty() &&
        *request->duplex.forward != request->duplex.chains[0] &&
        *request->duplex.forward != request->duplex.chains[1])
        throw UsageError{"--forward " + quotedText(*request->duplex.forward) +
                         " is not one of the chains of --dna"};
}

}  // namespace duplora

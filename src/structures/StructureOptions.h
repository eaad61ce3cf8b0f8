#pragma once
#include <optional>
#include <string>

#include "structures/StructureMarks.h"

namespace duplora {

class OptionReader;

// Takes the option the reader stands on, and its value, when it is one of --structure,
// --model, --models-min, --dna, --forward, --protein and --contacts-out; false for any other
// argument. The request is made at the first of them. Raises UsageError for a value that
// makes no sense.
bool takeStructureOption(OptionReader& options, std::optional<StructureRequest>& request);

// UsageError for a request that asks two things at once (--model and --models-min) or that
// names no --structure for the options given.
void checkStructureRequest(const std::optional<StructureRequest>& request);

}  // namespace duplora

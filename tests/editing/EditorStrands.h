#pragma once

namespace duplora::editor_strands {

// An 80-base window and its complement, for the editors' screens.
constexpr const char* kForward =
    "GATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAG";
constexpr const char* kReverse =
    "CTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATCCTAGGATC";
// A row whose every column can be told from its neighbours.
constexpr const char* kDigits =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

}  // namespace duplora::editor_strands

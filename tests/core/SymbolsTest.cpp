/*
 * Checks the lookups that turn a word into a row place and a character into a symbol kind,
 * including the answer when nothing matches: no value for a word, a null pointer for a character.
 */
#include "core/Symbols.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace duplora {
namespace {

struct PlaceCase {
    std::string_view word;
    std::optional<RowPlace> place;
};

// Every tool takes the places by these words, in any case; nothing near them.
constexpr PlaceCase kPlaceCases[] = {
    {"beside", RowPlace::BesideSequence},
    {"Backbone", RowPlace::Backbone},
    {"MAJOR", RowPlace::MajorGroove},
    {"mInOr", RowPlace::MinorGroove},
    {"major ", std::nullopt},
    {"groove", std::nullopt},
    {"", std::nullopt},
    {"maj", std::nullopt},
};

TEST(RowPlaceNamed, AnyCaseOfTheFourWords) {
    for (const auto& c : kPlaceCases)
        EXPECT_EQ(c.place, rowPlaceNamed(c.word)) << c.word;
}

TEST(SymbolKinds, SixCodesInTheLegendsOrder) {
    EXPECT_EQ("C c S s t ^", symbolCodeList());
    for (char code : std::string_view("CcSst^"))
        EXPECT_TRUE(isSymbolCode(code)) << code;
    // The length 6 keeps the NUL and the 'v' behind it in the view; without it the view would end
    // at the NUL.
    for (char code : std::string_view("T. x\0v", 6))
        EXPECT_FALSE(isSymbolCode(code)) << static_cast<int>(code);
    EXPECT_EQ("caret carat", symbolKindOf('^')->svgClass);
    EXPECT_EQ(nullptr, symbolKindOf('T'));
}

}  // namespace
}  // namespace duplora

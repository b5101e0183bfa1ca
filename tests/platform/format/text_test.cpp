#include "platform/format/text.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(Text, LengthCountsCharactersNotBytes)
{
    const struct {
        std::string_view text;
        std::size_t characters;
    } cases[] = {{"", 0},          {"RUC", 3},          {"Año", 3},
                 {"Conección", 9}, {"\xE2\x82\xAC", 1}, {"\xF0\x9D\x84\x9E x", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(text::length(c.text), c.characters) << c.text;
}

// Slices count characters; a start before the first one or a length below 1 gives nothing.
TEST(Text, SlicesCountCharacters)
{
    const struct {
        std::string_view text;
        int start;
        int length;
        std::string_view slice;
    } cases[] = {
        {"Año 2003", 1, 3, "Año"}, {"Año 2003", 3, 2, "o "}, {"Año 2003", 6, 99, "003"},
        {"Año 2003", 9, 1, ""},    {"Año 2003", 0, 3, ""},   {"Año 2003", 2, 0, ""},
        {"Año 2003", 2, -1, ""},   {"€€€", 2, 1, "€"},       {"", 1, 1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::mid(c.text, c.start, c.length), c.slice)
            << c.text << " " << c.start << " " << c.length;
    EXPECT_EQ(text::left("Año", 2), "Añ");
    EXPECT_EQ(text::left("Año", 9), "Año");
    EXPECT_EQ(text::byteOffset("Año 2003", 2, 0), 3u);
    EXPECT_EQ(text::byteOffset("Año 2003", 2, 3), 5u);
}

// Every letter of Windows-1252 and its other case; other characters, and bytes that are no
// letter, stay as they are.
TEST(Text, OneCaseRuleForTheLettersOfTheCodePage)
{
    const struct {
        std::string_view lower;
        std::string_view upper;
    } cases[] = {
        {"peña año", "PEÑA AÑO"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"šœžÿ", "ŠŒŽŸ"},
        {"ß µ ÷ × € ¿ 1-_", "ß µ ÷ × € ¿ 1-_"},
        {"\xC3", "\xC3"},
        {"a\xC5x\xFF", "A\xC5X\xFF"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text::upper(c.lower), c.upper) << c.lower;
        EXPECT_EQ(text::lower(c.upper), std::string(c.lower)) << c.upper;
        EXPECT_TRUE(text::equalsFolded(c.lower, c.upper)) << c.lower;
        EXPECT_EQ(text::fold(c.upper), text::fold(c.lower)) << c.lower;
    }
    EXPECT_EQ(text::upperLetter(U'ÿ'), U'Ÿ');
    EXPECT_EQ(text::lowerLetter(U'Ž'), U'ž');
    EXPECT_FALSE(text::equalsFolded("Ñ", "N"));
}

// The order of case-blind keys: ASCII as the database engine's own rule (folded to lower
// case, so "_" sorts before letters), a shorter text first.
TEST(Text, FoldedOrder)
{
    EXPECT_LT(text::compareFolded("_", "a"), 0);
    EXPECT_LT(text::compareFolded("_", "A"), 0);
    EXPECT_EQ(text::compareFolded("ŠÁRKA", "šárka"), 0);
    EXPECT_LT(text::compareFolded("ab", "ABC"), 0);
    EXPECT_GT(text::compareFolded("b", "A"), 0);
    EXPECT_LT(text::compareFolded("Z", "Ñ"), 0);
}

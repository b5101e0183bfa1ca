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

/*
 * Tests the parser for one pipe-separated transfer line and the helpers that split text into
 * lines. parseEnvioLine yields either an EnvioRow or an EnvioLineError carrying a reason, so each
 * test checks which alternative came back before reading fields.
 */
#include "installer/transfer_definitions.h"

#include <gtest/gtest.h>

namespace {

using installer::EnvioLineError;
using installer::EnvioRow;
using installer::parseEnvioLine;

// Records a non-fatal failure with the line and its reason, then returns a default row so the
// remaining expectations still run.
EnvioRow parsed(std::string_view line)
{
    auto r = parseEnvioLine(line);
    if (auto *e = std::get_if<EnvioLineError>(&r))
        ADD_FAILURE() << line << ": " << e->reason;
    return std::get_if<EnvioRow>(&r) ? std::get<EnvioRow>(r) : EnvioRow{};
}

TEST(EnvioLine, FieldsConvertedAsStored)
{
    // The first field is not stored; tabla_o is trimmed, and the empty fourth field leaves
    // tabla_ext empty.
    const EnvioRow r = parsed("|  T1 |T2||1|0|6|1|2|3|4|5|6|");
    EXPECT_EQ(r.tabla_o, "T1");
    EXPECT_EQ(r.tabla_d, "T2");
    EXPECT_EQ(r.tabla_ext, "");
    EXPECT_EQ(r.indice, 1);
    EXPECT_EQ(r.obliga, 0);
    EXPECT_EQ(r.c_tip_doc_d, 6);
    EXPECT_EQ(r.c_doc_id_d, 1);
    EXPECT_EQ(r.c_Formulario, 2);
    EXPECT_EQ(r.c_periodo, 3);
    EXPECT_EQ(r.c_estado, 4);
    EXPECT_EQ(r.c_envio, 5);
    EXPECT_EQ(r.c_semana, 6);
}

TEST(EnvioLine, TextFieldsKeepOrTrimTheirBlanks)
{
    struct Case {
        const char *line;
        const char *tabla_d;
        const char *tabla_ext;
    };
    // tabla_d keeps its inner blanks, and an empty one becomes a single blank, while tabla_ext is
    // trimmed; fields past the thirteenth ("tail", "x") are accepted.
    const Case cases[] = {
        {"0|K||E|1|1|1|1|1|1|1|1|1|", " ", "E"},        // empty tabla_d is one blank
        {"0|K|   | E |1|1|1|1|1|1|1|1|1|", "   ", "E"}, // tabla_d keeps its blanks
        {"0|K| D |  |1|1|1|1|1|1|1|1|1|tail|x", " D ", ""},
    };
    for (const Case &c : cases) {
        const EnvioRow r = parsed(c.line);
        EXPECT_EQ(r.tabla_d, c.tabla_d) << c.line;
        EXPECT_EQ(r.tabla_ext, c.tabla_ext) << c.line;
    }
}

TEST(EnvioLine, NumbersReadLikeThePlatform)
{
    // Surrounding blanks are allowed, halves round to even (2.5 to 2, 3.5 to 4), 255 is the top
    // byte value, and c_doc_id_d keeps its fraction.
    const EnvioRow r = parsed("0|K|D|E| 2.5 |3.5|255|1.25| 7 |0|0|0|0|");
    EXPECT_EQ(r.indice, 2); // halves to even
    EXPECT_EQ(r.obliga, 4);
    EXPECT_EQ(r.c_tip_doc_d, 255);
    EXPECT_DOUBLE_EQ(r.c_doc_id_d, 1.25);
    EXPECT_EQ(r.c_Formulario, 7);
}

TEST(EnvioLine, BadLinesAreRefusedWithTheirReason)
{
    // Every line must be refused with a non-empty reason.
    const char *bad[] = {
        "0|K|D|E|1|1|1|1|1|1|1|1|",     // twelve fields
        "",                             // nothing
        "0|K|D|E||1|1|1|1|1|1|1|1|",    // empty byte
        "0|K|D|E|x|1|1|1|1|1|1|1|1|",   // not a number
        "0|K|D|E|256|1|1|1|1|1|1|1|1|", // out of byte range
        "0|K|D|E|1|1|-1|1|1|1|1|1|1|",  // negative byte
        "0|K|D|E|1|1|1|1|1|1|1|1||",    // empty number
        "0|K|D|E|1|1|1|1|1|abc|1|1|1|",
    };
    for (const char *line : bad) {
        auto r = parseEnvioLine(line);
        ASSERT_TRUE(std::holds_alternative<EnvioLineError>(r)) << line;
        EXPECT_FALSE(std::get<EnvioLineError>(r).reason.empty());
    }
}

TEST(EnvioLines, LineEndsAndLastLine)
{
    using V = std::vector<std::string>;
    // CRLF, lone CR and LF each end a line; a final terminator adds no empty line, but an empty
    // line between terminators is kept.
    EXPECT_EQ(installer::envioLines(""), V{});
    EXPECT_EQ(installer::envioLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(installer::envioLines("a\rb\nc"), (V{"a", "b", "c"}));
    EXPECT_EQ(installer::envioLines("a\r\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_TRUE(installer::isBlankLine("   "));
    EXPECT_FALSE(installer::isBlankLine(" x "));
}

} // namespace

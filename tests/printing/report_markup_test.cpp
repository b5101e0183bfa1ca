/*
 * Tests the report markup from writing to layout. ReportWriter turns each call into one record
 * line ending in CR LF: pPos text, a pCuadro box, a bare tag or pNuevaHoja. It rejects numbers
 * outside 16 bits, and in line mode it counts lines and breaks the page with a header. The reader
 * functions (cutKeyword, readNumber, readBold, readReport) parse those lines back into Elements
 * and stop at the first line they cannot read. layoutPreview and layoutPrint then group the
 * elements into pages by their breaks and an optional 1-based PageRange.
 */
#include "printing/report_markup.h"

#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

using markup::Element;
using markup::Kind;
using markup::ReportWriter;

namespace {

// Splits text at each CR LF; for example "a\r\nb\r\n" gives {"a", "b"} and empty text gives no
// lines.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        // A last piece without CR LF fails the test and is dropped, so a missing terminator cannot
        // pass unnoticed.
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(pos, end - pos));
        // Skips both bytes of the CR LF.
        pos = end + 2;
    }
    return out;
}

// The cases show that text equal to "pNuevaHoja" is written as the bare keyword, and that a tag
// passed to pGrabaPos is written as the bare tag. Empty line-mode text still gets a record at x
// 10, y 175. A "|" inside a text becomes "¦" and CR LF becomes two blanks, so "A|B\r\nC" stays one
// record.
TEST(ReportWriter, WritesEachCallAsOneLine)
{
    const struct {
        const char *what;
        std::function<void(ReportWriter &)> call;
        std::vector<std::string> expected;
    } cases[] = {
        {"plain text",
         [](ReportWriter &w) { w.pGrabaPos(300, 750, "DECLARACION", false, 8, 0); },
         {"pPos|300|750|DECLARACION|False|8|0|"}},
        {"bold text keeps its blanks",
         [](ReportWriter &w) { w.pGrabaPos(8700, 1170, " N° DE TELEFONO ", true, 16, 3); },
         {"pPos|8700|1170| N° DE TELEFONO |True|16|3|"}},
        {"negative coordinates",
         [](ReportWriter &w) { w.pGrabaPos(-50, -1, "x", false, 8, 0); },
         {"pPos|-50|-1|x|False|8|0|"}},
        {"page break ignores the rest",
         [](ReportWriter &w) { w.pGrabaPos(1, 2, "pNuevaHoja", true, 99, 7); },
         {"pNuevaHoja"}},
        {"tag through pGrabaPos",
         [](ReportWriter &w) { w.pGrabaPos(0, 0, markup::kLandscapeTag, false, 8, 0); },
         {"<!Orientacion!>H<!/Orientacion!>"}},
        {"rectangle",
         [](ReportWriter &w) { w.pGrabaCuadro(150, 1700, 11000, 1970, 0); },
         {"pCuadro|150|1700|11000|1970|0|"}},
        {"empty line-mode text",
         [](ReportWriter &w) { w.pGrabaLinea(""); },
         {"pPos|10|175||False|8|0|"}},
        {"tag in line mode",
         [](ReportWriter &w) { w.pGrabaLinea(markup::kFontTag); },
         {"<!font!>Courier New<!/font!>"}},
        {"separator in a text cannot break the record",
         [](ReportWriter &w) { w.pGrabaPos(1, 2, "A|B\r\nC", false, 8, 0); },
         {"pPos|1|2|A¦B  C|False|8|0|"}},
    };
    for (const auto &c : cases) {
        // A fresh writer per case, so the output holds only that case's line.
        ReportWriter w;
        w.begin();
        c.call(w);
        EXPECT_EQ(lines(w.text()), c.expected) << c.what;
    }
}

// 32768 is one above the int16 maximum and -32769 one below the minimum; a rejected call writes
// nothing at all.
TEST(ReportWriter, NumbersOutside16BitsRaiseOverflow)
{
    ReportWriter w;
    w.begin();
    try {
        w.pGrabaPos(0, 32768, "x", false, 8, 0);
        FAIL() << "no overflow";
    } catch (const markup::ReportError &e) {
        EXPECT_EQ(e.number(), markup::errOverflow);
    }
    // The page argument is range-checked like the coordinates.
    EXPECT_THROW(w.pGrabaCuadro(0, 0, 0, 0, -32769), markup::ReportError);
    EXPECT_TRUE(w.text().empty());
}

// Tags are written but never counted: after 200 tag lines lineCount is still 0 and linePage still
// 1.
TEST(ReportWriter, TagsAreDroppedAfterTheFirstLineModePageAndNeverCount)
{
    ReportWriter w;
    w.begin();
    w.lineWidth = 104;
    for (int i = 0; i < 200; ++i)
        w.pGrabaLinea("<!bold!>");
    EXPECT_EQ(w.lineCount, 0);
    EXPECT_EQ(w.linePage, 1);
    EXPECT_EQ(lines(w.text()).size(), 200u);

    // Once linePage is 2, a tag adds no line through either pGrabaLinea or pGrabaPos.
    w.linePage = 2;
    w.pGrabaLinea("<!font!>x<!/font!>");
    w.pGrabaPos(0, 0, "<!font!>x<!/font!>", false, 8, 0);
    EXPECT_EQ(lines(w.text()).size(), 200u);
}

// At width 104 the limit is 83, so 82 lines pass without a break. Line-mode y steps by 175, so the
// 83rd line sits at 83 × 175 = 14525. After it the writer emits pNuevaHoja and a 12-line header
// whose y restarts at 175. The header also sets the page argument to 1, counts 13 lines and
// narrows the width to 82.
TEST(ReportWriter, LineModeBreaksThePageWithItsHeader)
{
    ReportWriter w;
    w.begin();
    w.lineWidth = 104;
    w.leftMargin = "  ";
    w.gsRuc = "20451789032";
    w.gsRaSoc = "INDUSTRIAS ANDINAS DEL SUR S.A.";
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so this is 5 March 2004, printed as
    // 05/03/2004.
    when.tm_year = 104;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    w.headerTime = when;

    for (int i = 1; i <= 82; ++i)
        w.pGrabaLinea("linea");
    EXPECT_EQ(w.lineCount, 82);
    EXPECT_EQ(w.text().find("pNuevaHoja"), std::string::npos);

    w.pGrabaLinea("ultima");
    const auto all = lines(w.text());
    // 83 text lines, one page break and 12 header lines.
    ASSERT_EQ(all.size(), 83u + 1 + 12);
    EXPECT_EQ(all[82], "pPos|10|14525|ultima|False|8|0|");
    EXPECT_EQ(all[83], "pNuevaHoja");
    EXPECT_EQ(all[84], "pPos|10|175||False|8|1|");
    EXPECT_EQ(w.giHojaActual, 1);
    EXPECT_EQ(w.linePage, 2);
    EXPECT_EQ(w.lineCount, 13);
    EXPECT_EQ(w.lineWidth, 82);

    const std::string title = "  Orbana" + std::string(29, ' ') + "ZRV RENTA 2003 - 0863"
                              + std::string(35, ' ');
    // The title reaches 8 + 29 + 21 + 35 = 93 characters and is padded with 7 blanks to column 100
    // before "RPJ010".
    EXPECT_EQ(all[87], "pPos|10|700|" + title + std::string(100 - 93, ' ') + "RPJ010|False|8|1|");
    const std::string date = "  05/03/2004" + std::string(10, ' ')
                             + "REPORTE DE ERRORES DE TRANSFERENCIA - PERIODO /2003"
                             + std::string(14, ' ') + "Pag:2";
    EXPECT_EQ(all[88], "pPos|10|875|" + date + "|False|8|1|");
    EXPECT_EQ(all[89], "pPos|10|1050|  09:07:03" + std::string(79, ' ') + "|False|8|1|");
    const std::string taxpayer = "  CONTRIBUYENTE:  20451789032  INDUSTRIAS ANDINAS DEL SUR S.A.";
    // The taxpayer line is padded to 110 characters.
    EXPECT_EQ(all[92], "pPos|10|1575|" + taxpayer + std::string(110 - taxpayer.size(), ' ')
                           + "|False|8|1|");
    EXPECT_EQ(all[93],
              "pPos|10|1750|" + std::string(15, ' ') + std::string(91, '_') + "|False|8|1|");

    // At the header's width 82 the next break comes after 85 lines.
    for (int i = 0; i < 85 - 13 - 1; ++i)
        w.pGrabaLinea("x");
    // 13 + 71 = 84 counted lines still fit on page 2; the next line is the 85th and breaks.
    EXPECT_EQ(w.linePage, 2);
    w.pGrabaLinea("x");
    EXPECT_EQ(w.linePage, 3);
}

// Widths up to 82 allow 85 lines, widths from 83 to 149 allow 83, and 150 allows 64; begin() is
// not needed to ask the limit.
TEST(ReportWriter, LinePageLimitFollowsTheWidth)
{
    const struct {
        int width;
        int limit;
    } cases[] = {{0, 85}, {82, 85}, {83, 83}, {104, 83}, {149, 83}, {150, 64}};
    for (const auto &c : cases) {
        ReportWriter w;
        w.lineWidth = static_cast<std::int16_t>(c.width);
        EXPECT_EQ(w.linePageLimit(), c.limit) << c.width;
    }
}

// fileBytes encodes ñ as F1 and ó as F3, one byte each, while the other tests compare or read
// text() directly.
TEST(ReportWriter, FileBytesAreWindows1252)
{
    ReportWriter w;
    w.begin();
    w.pGrabaPos(300, 2260, "Año Adquisición", true, 7, 5);
    EXPECT_EQ(w.fileBytes(), "pPos|300|2260|A\xF1o Adquisici\xF3n|True|7|5|\r\n");
}

// ---------------------------------------------------------------------------------------

TEST(MarkupReader, CutsKeywords)
{
    // Leading blanks are skipped. For a pPos record, rest lands just past the "|", so "   pPos|1|"
    // gives 3 + 4 + 1 = 8. For a tag or pNuevaHoja, rest is the keyword's end. A line with no
    // known keyword gives nullopt, and its rest is not checked.
    const struct {
        const char *line;
        std::optional<std::string> keyword;
        std::size_t rest;
    } cases[] = {
        {"pPos|5500|350|Pag. 01/01|False|10|0|", "pPos", 5},
        {"   pPos|1|", "pPos", 8},
        {"<!nHojas!>1<!/nHojas!>", "<!nHojas!>", 10},
        {"pNuevaHoja", "pNuevaHoja", 10},
        {"", std::nullopt, 0},
        {"palabras sin marca", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        std::size_t rest = 0;
        EXPECT_EQ(markup::cutKeyword(c.line, &rest), c.keyword) << c.line;
        if (c.keyword) {
            EXPECT_EQ(rest, c.rest) << c.line;
        }
    }
}

// readNumber reads leading digits and stops at the first other character, and text with no digits
// reads as 0. Halves round to even, so "2.5" gives 2 and "3.5" gives 4. readBold takes True in any
// case or a number, where 0 is false and -1 is true; any other word throws errTypeMismatch.
TEST(MarkupReader, ReadsNumbersAndBoldAsTheViewerDoes)
{
    const struct {
        const char *field;
        int value;
    } numbers[] = {{"350", 350},  {"  -50", -50}, {"", 0},    {"abc", 0},
                   {"12abc", 12}, {"2.5", 2},     {"3.5", 4}, {"32767", 32767}};
    for (const auto &n : numbers)
        EXPECT_EQ(markup::readNumber(n.field), n.value) << n.field;
    EXPECT_THROW(markup::readNumber("32768"), markup::ReportError);

    EXPECT_TRUE(markup::readBold("True"));
    EXPECT_TRUE(markup::readBold("TRUE"));
    EXPECT_FALSE(markup::readBold("false"));
    EXPECT_FALSE(markup::readBold("0"));
    EXPECT_TRUE(markup::readBold("-1"));
    try {
        markup::readBold("quizas");
        FAIL();
    } catch (const markup::ReportError &e) {
        EXPECT_EQ(e.number(), markup::errTypeMismatch);
    }
}

// Nine records are written and all nine read back. A pPos size of 0 reads as 8, and nHojasTag(5)
// reads as the text "5".
TEST(MarkupReader, WhatTheWritersWriteReadsBack)
{
    ReportWriter w;
    w.begin();
    w.pGrabaLinea(markup::kFontTag);
    w.pGrabaPos(300, 350, "Orbana", true, 16, 0);
    w.pGrabaPos(6500, 3620, "          85,000", false, 8, 0);
    w.pGrabaCuadro(150, 300, 1700, 1640, 0);
    w.pGrabaPos(0, 0, "pNuevaHoja", false, 8, 1);
    w.pGrabaLinea(markup::kLandscapeTag);
    w.pGrabaPos(4800, 2260, "Categoría", true, 0, 1);
    w.pGrabaLinea(markup::nHojasTag(5));
    w.pGrabaLinea(markup::kColorTag);

    // The Windows-1252 bytes are turned back into UTF-8 so that "Categoría" compares equal.
    const auto file = markup::readReport(files::cp1252ToUtf8(w.fileBytes()));
    ASSERT_FALSE(file.error);
    ASSERT_EQ(file.elements.size(), 9u);
    const auto &e = file.elements;
    EXPECT_EQ(e[0].kind, Kind::Font);
    EXPECT_EQ(e[0].text, "Courier New");
    EXPECT_EQ(e[1].kind, Kind::Pos);
    EXPECT_EQ(e[1].x, 300);
    EXPECT_EQ(e[1].y, 350);
    EXPECT_EQ(e[1].text, "Orbana");
    EXPECT_TRUE(e[1].bold);
    EXPECT_EQ(e[1].size, 16);
    EXPECT_EQ(e[2].text, "          85,000");
    EXPECT_EQ(e[3].kind, Kind::Cuadro);
    EXPECT_EQ(e[3].x2, 1700);
    EXPECT_EQ(e[3].y2, 1640);
    EXPECT_EQ(e[4].kind, Kind::NuevaHoja);
    EXPECT_EQ(e[5].kind, Kind::Orientacion);
    EXPECT_EQ(e[5].text, "H");
    EXPECT_EQ(e[6].text, "Categoría");
    EXPECT_EQ(e[6].size, 8) << "a size of 0 reads as 8";
    EXPECT_EQ(e[6].page, 1);
    EXPECT_EQ(e[7].kind, Kind::NHojas);
    EXPECT_EQ(e[7].text, "5");
    EXPECT_EQ(e[8].kind, Kind::Color);
    EXPECT_EQ(e[8].color, 0x00FFFFC0u);
}

TEST(MarkupReader, SkipsUnknownLinesAndStopsAtABrokenOne)
{
    // The empty line, the free text and "<!bold!>" produce no element. The sixth line's "quizas"
    // ends reading, so "nunca" is never read.
    const std::string text = "\r\n"
                             "una linea cualquiera\r\n"
                             "<!bold!>\r\n"
                             "  pPos|10|20|ok|false|0|0|\r\n"
                             "pPosVerti|10|20|abc|0|0|0|\r\n"
                             "pPos|10|20|mal|quizas|8|0|\r\n"
                             "pPos|10|40|nunca|False|8|0|\r\n";
    const auto file = markup::readReport(text);
    ASSERT_EQ(file.elements.size(), 2u);
    EXPECT_FALSE(file.elements[0].bold);
    EXPECT_EQ(file.elements[0].size, 8);
    EXPECT_EQ(file.elements[1].kind, Kind::PosVerti);
    EXPECT_EQ(file.elements[1].size, 0) << "vertical text keeps its size";
    ASSERT_TRUE(file.error);
    EXPECT_EQ(file.error->number, markup::errTypeMismatch);
    // The line number is 1-based and counts the empty first line.
    EXPECT_EQ(file.error->lineNumber, 6);

    // A pCuadro missing fields fails with errInvalidCall, and an unclosed tag also sets an error.
    const auto cut = markup::readReport("pCuadro|1|2|3|\r\n");
    ASSERT_TRUE(cut.error);
    EXPECT_EQ(cut.error->number, markup::errInvalidCall);
    const auto openTag = markup::readReport("<!nHojas!>3\r\n");
    ASSERT_TRUE(openTag.error);
}

// A report with pages 0 to 6, a page break between pages, as the printout writes them.
markup::Report sevenPages()
{
    ReportWriter w;
    w.begin();
    w.pGrabaLinea(markup::kFontTag);
    for (int page = 0; page < 7; ++page) {
        // The break comes before every page except the first, giving 7 pages in all.
        if (page > 0)
            w.pGrabaPos(0, 0, "pNuevaHoja", false, 8, page);
        // Put after page 4's break, the tag turns pages 4 to 6 to landscape.
        if (page == 4)
            w.pGrabaLinea(markup::kLandscapeTag);
        w.pGrabaPos(300, 350, "Hoja " + std::to_string(page), false, 8, page);
        w.pGrabaCuadro(290, 1620, 15200, 1890, page);
    }
    w.pGrabaLinea(markup::nHojasTag(7));
    w.pGrabaLinea("<!Color!>&H00FFFFFF&<!/Color!>");
    return markup::readReport(w.text());
}

// The range is 1-based and inclusive: {3, 5} gives the pages holding "Hoja 2" to "Hoja 4", and {1,
// 2} gives pages 0 and 1. firstPageColor comes from the Color tag.
TEST(MarkupLayout, PreviewPlacesRecordsByPageOrRange)
{
    const auto report = sevenPages();
    const auto all = markup::layoutPreview(report);
    ASSERT_EQ(all.pages.size(), 7u);
    EXPECT_EQ(all.pages[4].items[0].text, "Hoja 4");
    EXPECT_EQ(all.pages[4].items[1].kind, Kind::Cuadro);
    EXPECT_EQ(all.firstPageColor, 0x00FFFFFFu);

    const auto range = markup::layoutPreview(report, markup::PageRange{3, 5});
    ASSERT_EQ(range.pages.size(), 3u);
    EXPECT_EQ(range.pages[0].items[0].text, "Hoja 2");
    EXPECT_EQ(range.pages[2].items[0].text, "Hoja 4");

    const auto first = markup::layoutPreview(report, markup::PageRange{1, 2});
    ASSERT_EQ(first.pages.size(), 2u);
    EXPECT_EQ(first.pages[1].items[0].text, "Hoja 1");
}

// Orientation carries forward from the tag, and a range yields exactly its pages as sheets.
TEST(MarkupLayout, PrintSheetsFollowBreaksRangeAndOrientation)
{
    const auto report = sevenPages();
    const auto all = markup::layoutPrint(report);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_FALSE(all[3].landscape);
    EXPECT_TRUE(all[4].landscape);
    EXPECT_TRUE(all[6].landscape);

    const auto range = markup::layoutPrint(report, markup::PageRange{3, 5});
    ASSERT_EQ(range.size(), 3u) << "no empty sheet after the range";
    EXPECT_EQ(range[0].items[0].text, "Hoja 2");
    EXPECT_EQ(range[2].items[0].text, "Hoja 4");
}

} // namespace

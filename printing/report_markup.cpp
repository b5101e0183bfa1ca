/*
 * Writes and reads the report markup. ReportWriter gathers records in memory: pGrabaPos and
 * pGrabaCuadro write positioned records directly, while pGrabaLinea stacks texts 175 twips apart
 * and, once the page limit for lineWidth is reached, writes a page break and calls
 * pCabeceraErrores, which writes its header back through pGrabaLinea. readReport splits text into
 * lines, turns each into an Element through cutKeyword and readLine, and stops at the first
 * ReportError while keeping what was read. layoutPreview and layoutPrint then group the drawing
 * elements into page pictures or printed sheets, optionally limited to a page range.
 */
#include "printing/report_markup.h"

#include "platform/dao/file_layer.h"
#include "platform/format/text.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace markup {

namespace {

// Twips between one line-mode text and the next.
constexpr int kLineStep = 175;

// Narrows to 16 bits and raises errOverflow instead of wrapping: 32767 passes, 40000 throws.
std::int16_t checked16(long long value)
{
    if (value < std::numeric_limits<std::int16_t>::min()
        || value > std::numeric_limits<std::int16_t>::max())
        throw ReportError(errOverflow, "Desbordamiento");
    return static_cast<std::int16_t>(value);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's size, so a text shorter than the prefix compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

int textLength(std::string_view s)
{
    return static_cast<int>(text::length(s));
}

std::string blanks(int n)
{
    // A negative count gives an empty string, so centred still works when the text is wider than
    // the width.
    return std::string(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

// Pads with blanks up to width characters; a longer text is kept whole, never cut.
std::string padTo(std::string text, int width)
{
    const int n = textLength(text);
    if (n < width)
        text += blanks(width - n);
    return text;
}

// Writes `word` over the text from character `column` (1-based), as the platform's Mid
// statement does: the text keeps its length.
void overwrite(std::string &text, int column, std::string_view word)
{
    const int length = textLength(text);
    if (column > length)
        return;
    // Only the part of word that fits before the end is written: "abcdef" at column 5 with "XYZ"
    // gives n = min(3, 2) = 2 and "abcdXY". Offsets are turned into bytes so multibyte characters
    // are replaced whole.
    const int n = std::min(textLength(word), length - column + 1);
    const std::size_t from = text::byteOffset(text, column - 1);
    const std::size_t to = text::byteOffset(text, column - 1 + n);
    const std::string_view part = word.substr(0, text::byteOffset(word, n));
    text.replace(from, to - from, part);
}

// The header's centring: as many blanks on each side as half the free width, and five more
// before the text.
std::string centred(std::string_view text, int width)
{
    // For width 82 and the 21-character title, side = 30, so the line is 30 + 5 + 21 + 30 = 86
    // characters; padTo never shortens, so the result can be wider than width.
    const int side = (width - textLength(text)) / 2;
    std::string line = blanks(side) + blanks(5) + std::string(text) + blanks(side);
    return padTo(std::move(line), width);
}

// A field separator inside a text would end the field early and a line break would start a
// new line: both would corrupt the record, so the text carries look-alikes instead.
std::string fieldText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += "\xC2\xA6"; // broken bar
        else if (c == '\r' || c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// Lower-cases byte by byte, so readBold accepts "True", "TRUE" and "true" alike.
std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::string nHojasTag(int pages)
{
    // 3 gives "<!nHojas!>3<!/nHojas!>", the form readLine reads back through tagValue.
    return "<!nHojas!>" + std::to_string(pages) + "<!/nHojas!>";
}

ReportError::ReportError(int number, const std::string &description)
    : std::runtime_error(description)
    , m_number(number)
    , m_description(description)
{}

std::string textoNoEscrito(const std::string &carpeta, const std::string &path,
                           const files::WriteResult &escrito)
{
    // A missing folder is checked first and reported on its own, without the file's error.
    if (!files::folderExists(carpeta))
        return "No existe la carpeta de reportes " + carpeta;
    // When the database layer has no text for this failure, the system's reason for the error code
    // is used.
    const std::string problema = dao::writeProblemText(path, escrito);
    return "No se pudo escribir el reporte " + path + ": "
           + (problema.empty() ? files::systemReason(escrito.error) : problema);
}

// ---------------------------------------------------------------------------------------
// Writers

ReportWriter::ReportWriter() = default;

void ReportWriter::begin()
{
    // lineWidth, leftMargin, giHojaActual and the header fields keep their values across begin().
    lineCount = 0;
    linePage = 1;
    lineY = 0;
    m_text.clear();
}

void ReportWriter::writeLine(std::string_view line)
{
    m_text += line;
    m_text += "\r\n";
}

std::string ReportWriter::fileBytes() const
{
    return files::utf8ToCp1252(m_text);
}

int ReportWriter::linePageLimit() const
{
    // Below 83 characters a page holds 85 lines, from 83 to 149 it holds 83, wider 64;
    // pCabeceraErrores sets 82, so line-mode pages hold 85.
    if (lineWidth < 83)
        return 85;
    if (lineWidth < 150)
        return 83;
    return 64;
}

void ReportWriter::pGrabaPos(int x, int y, std::string_view text, bool bold, int size, int page)
{
    if (text == kNuevaHoja) {
        writeLine(kNuevaHoja);
        return;
    }
    // Tags ignore x, y and page, and are written only while linePage is 1.
    if (startsWith(text, "<!")) {
        if (linePage <= 1)
            writeLine(text);
        return;
    }
    std::string line = "pPos|";
    // x, y and page are checked while the line is still local, so an overflow leaves the written
    // text unchanged.
    line += std::to_string(checked16(x));
    line += '|';
    line += std::to_string(checked16(y));
    line += '|';
    line += fieldText(text);
    // Spelled "True"/"False", which readBold reads back.
    line += bold ? "|True|" : "|False|";
    line += std::to_string(size);
    line += '|';
    line += std::to_string(checked16(page));
    line += '|';
    writeLine(line);
}

void ReportWriter::pGrabaCuadro(int x1, int y1, int x2, int y2, int page)
{
    std::string line = "pCuadro|";
    // Fields go in the order x1, y1, x2, y2, page, the order readLine reads them for pCuadro.
    for (int v : {x1, y1, x2, y2, page}) {
        line += std::to_string(checked16(v));
        line += '|';
    }
    writeLine(line);
}

void ReportWriter::pGrabaLinea(std::string_view text)
{
    if (startsWith(text, "<!")) {
        // Tag lines take no place on the page, so they neither count nor break it.
        if (linePage <= 1)
            writeLine(text);
        return;
    }
    // Three texts after a reset land at y 175, 350 and 525.
    lineY = checked16(static_cast<long long>(lineY) + kLineStep);
    std::string line = "pPos|10|" + std::to_string(lineY) + "|" + fieldText(text) + "|False|8|"
                       + std::to_string(linePage - 1) + "|";
    writeLine(line);

    ++lineCount;
    // The counters advance before the header is written, so the header shows the new page number
    // and its own lines go on the new page. The header sets lineCount to 1 and then writes 12
    // lines through pGrabaLinea, so the new page resumes at count 13 and y 2100.
    if (lineCount >= linePageLimit()) {
        lineCount = 0;
        giHojaActual = checked16(static_cast<long long>(giHojaActual) + 1);
        linePage = checked16(static_cast<long long>(linePage) + 1);
        writeLine(kNuevaHoja);
        pCabeceraErrores();
    }
}

void ReportWriter::pCabeceraErrores()
{
    // Fixing the width at 82 fixes the line-mode page limit at 85.
    lineWidth = 82;
    lineY = 0;
    lineCount = 1;

    // A set headerTime gives the same date and time on every header; otherwise the local time is
    // read at each call.
    std::tm now{};
    if (headerTime) {
        now = *headerTime;
    } else {
        const std::time_t t = std::time(nullptr);
        localtime_r(&t, &now);
    }
    char date[16];
    char time[16];
    std::strftime(date, sizeof date, "%d/%m/%Y", &now);
    std::strftime(time, sizeof time, "%H:%M:%S", &now);
    const std::string pageText = "Pag:" + std::to_string(linePage);
    const int width = lineWidth;

    for (int i = 0; i < 3; ++i)
        pGrabaLinea("");

    // The report code stands at column 101, past the header's own width.
    std::string title = centred("ZRV RENTA 2003 - 0863", width);
    // The name is written over the first columns, which centring left blank.
    overwrite(title, 1, "Orbana");
    title = padTo(leftMargin + title + blanks(5), 100) + "RPJ010";
    pGrabaLinea(title);

    // The month comes from characters 5 and 6: "200312" gives "12/2003", while the default "2003"
    // gives an empty month and "/2003".
    const std::string periodo = gsPeriodo.size() > 4 ? gsPeriodo.substr(4, 2) : std::string();
    std::string dateLine = centred("REPORTE DE ERRORES DE TRANSFERENCIA - PERIODO " + periodo + "/"
                                       + gsPeriodo.substr(0, 4),
                                   width);
    overwrite(dateLine, 1, date);
    dateLine += blanks(4);
    // For width 82 and "Pag:1" the page text starts at column 86; overwrite ignores a column past
    // the end, so the text shows only if the line reaches that column.
    overwrite(dateLine, width - textLength(pageText) + 9, pageText);
    pGrabaLinea(leftMargin + dateLine);

    // 41 + 5 + 41 = 87 blanks, the time written over the first of them.
    std::string timeLine = blanks(width / 2 + 5 + width / 2);
    overwrite(timeLine, 1, time);
    pGrabaLinea(leftMargin + timeLine);

    pGrabaLinea("");
    pGrabaLinea("");
    pGrabaLinea(padTo(leftMargin + "CONTRIBUYENTE:  " + gsRuc + "  " + gsRaSoc, 110));
    const std::string rule = blanks(15) + std::string(91, '_');
    pGrabaLinea(rule);
    pGrabaLinea(blanks(20) + "PERIODO                  DESCRIPCION DEL ERROR  ");
    pGrabaLinea(rule);
}

// ---------------------------------------------------------------------------------------
// Reader

std::optional<std::string> cutKeyword(std::string_view line, std::size_t *rest)
{
    // Scans one character at a time so the earliest end marker wins: "pPos|1|…" gives "pPos" with
    // rest just past the bar, "<!font!>Arial<!/font!>" gives "<!font!>" with rest at the value,
    // and "pNuevaHoja" ends at its last character.
    std::string keyword;
    for (std::size_t i = 0; i < line.size(); ++i) {
        keyword += line[i];
        bool done = false;
        if (keyword.back() == '|') {
            keyword.pop_back();
            done = true;
        } else if (keyword.ends_with("!>") || keyword.ends_with("aHoja")) {
            done = true;
        }
        if (done) {
            if (rest)
                *rest = i + 1;
            return text::trim(keyword);
        }
    }
    return std::nullopt;
}

std::int16_t readNumber(std::string_view field)
{
    // An empty or all-blank field is 0 without parsing.
    const std::size_t start = field.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return 0;
    // Under the default rounding mode, 2.5 becomes 2 and 3.5 becomes 4.
    const double value = std::nearbyint(numfmt::Val(field.substr(start)));
    // The test is written as "not inside", so a NaN, which fails both comparisons, also raises
    // errOverflow.
    if (!(value >= std::numeric_limits<std::int16_t>::min()
          && value <= std::numeric_limits<std::int16_t>::max()))
        throw ReportError(errOverflow, "Desbordamiento");
    return static_cast<std::int16_t>(value);
}

bool readBold(std::string_view field)
{
    const std::string word = lowered(text::trim(field));
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    // A numeric word counts by its value: "1" is true, "0" false; "yes" falls through to
    // errTypeMismatch.
    if (!word.empty() && numfmt::IsNumeric(word))
        return numfmt::Val(word) != 0;
    throw ReportError(errTypeMismatch, "No coinciden los tipos");
}

namespace {

// Hands out the fields between bars one at a time; every field must be closed by a bar, so a
// record missing its last bar raises errInvalidCall at that field.
class FieldCursor {
public:
    FieldCursor(std::string_view line, std::size_t start) : m_line(line), m_pos(start) {}

    std::string_view next()
    {
        const std::size_t end = m_line.find('|', m_pos);
        if (end == std::string_view::npos)
            throw ReportError(errInvalidCall, "Llamada a procedimiento o argumento no válidos");
        const std::string_view field = m_line.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return field;
    }

private:
    std::string_view m_line;
    std::size_t m_pos;
};

// The closing tag is the keyword with "/" after "<!": "<!Color!>" becomes "<!/Color!>"; the value
// is everything from start up to it.
std::string tagValue(std::string_view line, std::size_t start, std::string_view keyword)
{
    std::string closing(keyword);
    closing.insert(2, "/");
    const std::size_t end = line.find(closing, start);
    if (end == std::string_view::npos)
        throw ReportError(errInvalidCall, "Llamada a procedimiento o argumento no válidos");
    return std::string(line.substr(start, end - start));
}

// The value's last character (the trailing "&") is dropped; "&H"-prefixed text is read as
// hexadecimal, so "&H00FFFFC0&" gives 0x00FFFFC0, and anything else goes through Val with
// negatives clamped to 0.
std::uint32_t colorNumber(std::string_view value)
{
    std::string text(value.substr(0, value.empty() ? 0 : value.size() - 1));
    text = text::trim(text);
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h'))
        return static_cast<std::uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16));
    return static_cast<std::uint32_t>(std::max(0.0, numfmt::Val(text)));
}

void readLine(std::string_view line, int lineNumber, std::vector<Element> &out)
{
    std::size_t rest = 0;
    const std::optional<std::string> keyword = cutKeyword(line, &rest);
    // A line with no keyword at all is skipped without an element or an error.
    if (!keyword)
        return;
    Element e;
    e.lineNumber = lineNumber;
    const std::string &k = *keyword;
    if (k == "<!font!>" || k == "<!nHojas!>" || k == "<!Color!>" || k == "<!Orientacion!>") {
        e.kind = k == "<!font!>"     ? Kind::Font
                 : k == "<!nHojas!>" ? Kind::NHojas
                 : k == "<!Color!>"  ? Kind::Color
                                     : Kind::Orientacion;
        e.text = tagValue(line, rest, k);
        if (e.kind == Kind::Color)
            e.color = colorNumber(e.text);
    } else if (k == "pPos" || k == "pPosVerti") {
        e.kind = k == "pPos" ? Kind::Pos : Kind::PosVerti;
        FieldCursor f(line, rest);
        e.x = readNumber(f.next());
        e.y = readNumber(f.next());
        e.text = std::string(f.next());
        e.bold = readBold(f.next());
        e.size = readNumber(f.next());
        e.page = readNumber(f.next());
        // Only pPos turns a size of 0 into 8; pPosVerti keeps 0.
        if (e.kind == Kind::Pos && e.size == 0)
            e.size = 8;
    } else if (k == "pCuadro") {
        e.kind = Kind::Cuadro;
        FieldCursor f(line, rest);
        e.x = readNumber(f.next());
        e.y = readNumber(f.next());
        e.x2 = readNumber(f.next());
        e.y2 = readNumber(f.next());
        e.page = readNumber(f.next());
    } else if (k == kNuevaHoja) {
        e.kind = Kind::NuevaHoja;
    } else {
        // Unknown keywords are skipped rather than treated as errors.
        return;
    }
    out.push_back(std::move(e));
}

bool inRange(int pageIndex, const PageRange &range)
{
    // pageIndex is 0-based and the range 1-based: page index 0 falls in the range 1 to 1.
    return pageIndex + 1 >= range.first && pageIndex + 1 <= range.last;
}

bool draws(Kind kind)
{
    return kind == Kind::Pos || kind == Kind::PosVerti || kind == Kind::Cuadro;
}

} // namespace

Report readReport(std::string_view text)
{
    Report report;
    std::size_t pos = 0;
    int lineNumber = 0;
    // Lines end at LF with an optional CR before it; a final line without LF is still read, and a
    // trailing LF adds no empty line.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;
        ++lineNumber;
        try {
            readLine(line, lineNumber, report.elements);
        } catch (const ReportError &e) {
            // The failing line's number is kept; elements read before it stay in the report.
            report.error = ReadError{e.number(), e.description(), lineNumber};
            break;
        }
    }
    return report;
}

std::optional<Report> readReportFile(const std::string &path)
{
    // A report this program wrote is read from that very file, never from another that took
    // its name since.
    const std::optional<std::string> text = files::readSettledText(path);
    if (!text)
        return std::nullopt;
    return readReport(*text);
}

Preview layoutPreview(const Report &report, std::optional<PageRange> range)
{
    Preview preview;
    // The first picture exists before any element, so a report with no drawing records still
    // previews one blank page.
    preview.pages.emplace_back();
    int current = 0; // page index of the picture last created
    for (const Element &e : report.elements) {
        // A page-count tag resets current, so the following pages are compared against 0 again.
        if (e.kind == Kind::NHojas) {
            current = 0;
            continue;
        }
        if (e.kind == Kind::Color) {
            preview.firstPageColor = e.color;
            continue;
        }
        if (!draws(e.kind) || e.page < 0)
            continue;
        // Without a range each record goes to the picture at its page index, adding pictures as
        // needed: a first record on page 3 makes four pictures, 0 to 2 empty.
        if (!range) {
            if (e.page > 0 && e.page > current)
                current = e.page;
            if (preview.pages.size() <= static_cast<std::size_t>(e.page))
                preview.pages.resize(static_cast<std::size_t>(e.page) + 1);
            preview.pages[static_cast<std::size_t>(e.page)].items.push_back(e);
            continue;
        }
        if (!inRange(e.page, *range))
            continue;
        // With a range, the first in-range page reuses the preset picture and each higher page
        // index opens a new one. With range 3 to 5, page index 2 lands in picture 0 and index 3
        // opens picture 1; with range 1 to 2, index 0 uses picture 0 and index 1 opens picture 1.
        if (e.page > current) {
            if (range->first <= 1 || current > 0)
                preview.pages.emplace_back();
            current = e.page;
        }
        preview.pages.back().items.push_back(e);
    }
    return preview;
}

std::vector<Sheet> layoutPrint(const Report &report, std::optional<PageRange> range)
{
    // Every tag other than "V" means landscape. The orientation applies to the current sheet only
    // while it has no records; otherwise it takes effect from the next sheet.
    std::vector<Sheet> sheets(1);
    bool landscape = false;
    int lastPage = 0;
    for (const Element &e : report.elements) {
        switch (e.kind) {
        case Kind::Orientacion:
            landscape = text::trim(e.text) != "V";
            if (sheets.back().items.empty())
                sheets.back().landscape = landscape;
            break;
        case Kind::NuevaHoja:
            // With a range, a break opens a new sheet only when the last drawing record before it
            // was on an in-range page.
            if (!range || inRange(lastPage, *range)) {
                Sheet next;
                next.landscape = landscape;
                sheets.push_back(std::move(next));
            }
            break;
        case Kind::Pos:
        case Kind::PosVerti:
        case Kind::Cuadro:
            lastPage = e.page;
            if (!range || inRange(e.page, *range))
                sheets.back().items.push_back(e);
            break;
        default: break;
        }
    }
    // Trailing empty sheets are dropped, so a report with no drawing records in range yields no
    // sheets at all.
    while (!sheets.empty() && sheets.back().items.empty())
        sheets.pop_back();
    return sheets;
}

} // namespace markup

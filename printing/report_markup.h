#pragma once
// The report markup: the line format in which every report is written before the viewer
// draws or prints it. One record or tag a line, lines ended by CR LF, Windows-1252 on disk;
// positions in twips from the page's top-left corner, sizes in points, pages 0-based.
//
//   pPos|x|y|text|bold|size|page|      a text (bold "True"/"False")
//   pPosVerti|x|y|text|bold|size|page| a text written downwards, a character every 190 twips
//   pCuadro|x1|y1|x2|y2|page|          a rectangle outline
//   pNuevaHoja                         a page break on paper
//   <!font!>Courier New<!/font!>, <!nHojas!>n<!/nHojas!>, <!Color!>&H00FFFFC0&<!/Color!>,
//   <!Orientacion!>V<!/Orientacion!>   tags; other lines are ignored by the reader
//
// Texts in memory are UTF-8; the conversion to and from Windows-1252 happens at the file.

#include "platform/files/files.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace markup {

inline constexpr std::string_view kNuevaHoja = "pNuevaHoja";
inline constexpr std::string_view kFontTag = "<!font!>Courier New<!/font!>";
inline constexpr std::string_view kColorTag = "<!Color!>&H00FFFFC0&<!/Color!>";
inline constexpr std::string_view kPortraitTag = "<!Orientacion!>V<!/Orientacion!>";
inline constexpr std::string_view kLandscapeTag = "<!Orientacion!>H<!/Orientacion!>";
std::string nHojasTag(int pages);

// Failures of the writers and the reader, numbered as the platform numbered them so that the
// printout's handlers keep their tables.
enum ErrorNumber : int {
    errInvalidCall = 5, // a record without the separator of a field it needs
    errOverflow = 6,    // a number beyond the 16-bit range
    errTypeMismatch = 13,
    errFileAccess = 75,
};

class ReportError : public std::runtime_error {
public:
    ReportError(int number, const std::string &description);
    int number() const { return m_number; }
    const std::string &description() const { return m_description; }

private:
    int m_number;
    std::string m_description;
};

// Why the report file `path` in `carpeta` could not be written, naming it: a full disk in the
// database layer's words (3026), else the system's reason.
std::string textoNoEscrito(const std::string &carpeta, const std::string &path,
                           const files::WriteResult &escrito);

// The writers of one report (the report module's writer state). A report begins with
// begin(); the lines gather in memory and the caller writes them to the report file whole.
class ReportWriter {
public:
    ReportWriter();
    virtual ~ReportWriter() = default;

    // Line count 0, line-mode page 1, line-mode y 0, no lines written.
    void begin();

    // One positioned text. "pNuevaHoja" writes the bare page break; a text beginning with
    // "<!" is a tag line, written only while the line-mode page is 1. Raises ReportError
    // (errOverflow) when a number lies outside the 16-bit range.
    void pGrabaPos(int x, int y, std::string_view text, bool bold, int size, int page);
    // One rectangle outline.
    void pGrabaCuadro(int x1, int y1, int x2, int y2, int page);
    // Line mode: the text 175 twips below the previous line-mode text at x 10, size 8, with
    // a page break and the page header once the page is full. Tag lines are written as they
    // are while the line-mode page is 1 and take no line.
    void pGrabaLinea(std::string_view text);
    // The line-mode page header (title, date, time, page, taxpayer, column headings).
    void pCabeceraErrores();

    // Lines written so far, UTF-8, each ended by CR LF.
    const std::string &text() const { return m_text; }
    // The same as the file holds them (Windows-1252).
    std::string fileBytes() const;

    // Writer state, kept between calls for the report being written.
    std::int16_t lineWidth = 0;    // characters; decides the line-mode page limit
    std::int16_t lineCount = 0;    // line-mode lines on the current line-mode page
    std::int16_t linePage = 1;     // current line-mode page, from 1
    std::int16_t lineY = 0;        // y of the last line-mode text
    std::string leftMargin;        // before the line-mode header's lines
    std::int16_t giHojaActual = 0; // current page of the report, 0-based

    // What the line-mode page header shows.
    std::string gsRuc;
    std::string gsRaSoc;
    std::string gsPeriodo = "2003";
    // The header's date and time; the current local time when not set.
    std::optional<std::tm> headerTime;

    // Lines a full line-mode page holds at the current line width.
    int linePageLimit() const;

private:
    void writeLine(std::string_view line);

    std::string m_text;
};

// ---------------------------------------------------------------------------------------
// The reader: a report file's lines as the viewer reads them.

enum class Kind {
    Pos,         // pPos
    PosVerti,    // pPosVerti
    Cuadro,      // pCuadro
    NuevaHoja,   // pNuevaHoja
    Font,        // <!font!>
    NHojas,      // <!nHojas!>
    Color,       // <!Color!>
    Orientacion, // <!Orientacion!>
};

struct Element {
    Kind kind = Kind::Pos;
    // Pos and PosVerti: x, y; Cuadro: x, y, x2, y2.
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t x2 = 0;
    std::int16_t y2 = 0;
    std::string text; // Pos and PosVerti: the text exactly; tags: the value
    bool bold = false;
    std::int16_t size = 0; // points; a pPos size of 0 reads as 8
    std::int16_t page = 0;
    std::uint32_t color = 0; // Color: 0x00BBGGRR
    int lineNumber = 0;      // 1-based line of the file
};

// A failure that ended the reading at a line; what was read before it stays.
struct ReadError {
    int number = 0;
    std::string description;
    int lineNumber = 0;
};

struct Report {
    std::vector<Element> elements; // in the order of the file's lines
    std::optional<ReadError> error;
};

// Cuts a line's keyword: characters up to a "|" (dropped), "!>" or "aHoja", trimmed of
// blanks. nullopt for a line without any of them (an empty line included). `rest` receives
// the position after the character that ended the keyword.
std::optional<std::string> cutKeyword(std::string_view line, std::size_t *rest = nullptr);

// Reads a numeric field: blanks skipped, the leading decimal number taken (0 when there is
// none), rounded to a whole number with halves to even. Raises ReportError (errOverflow)
// outside the 16-bit range.
std::int16_t readNumber(std::string_view field);
// "True"/"False" in any letter case, or a number (0 false). Raises ReportError
// (errTypeMismatch) for anything else.
bool readBold(std::string_view field);

// Reads UTF-8 text (lines ended by CR LF or LF). Unknown keywords are skipped.
Report readReport(std::string_view text);
// Reads a report file (Windows-1252); nullopt when it cannot be read, or when this program wrote
// a report under its name and another file stands there now.
std::optional<Report> readReportFile(const std::string &path);

// Pages as the preview lays them out: records that draw (Pos, PosVerti, Cuadro), each on the
// page picture its page index (or, with a range, its place in the range) chooses.
struct PageRange {
    int first = 1; // page numbers, from 1
    int last = 1;
};
struct Page {
    std::vector<Element> items;
};
struct Preview {
    std::vector<Page> pages; // at least one
    std::uint32_t firstPageColor = 0x00FFFFC0;
};
Preview layoutPreview(const Report &report, std::optional<PageRange> range = std::nullopt);

// Sheets as a print pass sends them: a new sheet at each page break (with a range, only after
// a record of a page inside it), the orientation of the tag before the sheet's first record,
// and no empty sheet at the end.
struct Sheet {
    bool landscape = false;
    std::vector<Element> items;
};
std::vector<Sheet> layoutPrint(const Report &report,
                               std::optional<PageRange> range = std::nullopt);

} // namespace markup

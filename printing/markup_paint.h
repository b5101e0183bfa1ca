#pragma once
// Drawing the report markup: a laid-out preview page with a QPainter (in twips), and a print
// pass through the printer layer. No widgets here; the viewer screen only shows the result.

#include "printing/report_markup.h"

#include <optional>

class QPainter;

namespace printer {
class Printer;
}

namespace printing {

// Twips between two characters of a vertical text.
inline constexpr int kPasoVertical = 190;

// Draws the records of one page on a painter whose units are twips. Texts are Courier New
// in their size and weight with the top-left corner at (X, Y); rectangles are four lines
// one device pixel wide.
void pPintaPagina(QPainter &painter, const markup::Page &page);

// Prints a report as a print pass does: a sheet for each page break (with a range, only the
// breaks after a page inside it), each in the orientation its tag chose, no empty sheet at
// the end, and the printer left in portrait. Printer failures raise
// printer::PrintError; the document is ended only when everything was drawn.
void pImprimeHojas(const markup::Report &report, std::optional<markup::PageRange> range,
                   printer::Printer &impresora);

} // namespace printing

#pragma once
// Sends the sheets of a report file to a printer: texts in Courier New at their positions,
// rectangles as four one-pixel lines, vertical texts a character every 190 twips.

#include "printing/report_markup.h"

#include <vector>

namespace printer {
class Printer;
}

namespace markup {

// Draws every sheet in its orientation, starting a new page between sheets, ends the document
// and leaves the printer in portrait. Raises what the printer raises (printer::PrintError).
void printSheets(printer::Printer &target, const std::vector<Sheet> &sheets);

} // namespace markup

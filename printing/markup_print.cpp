/*
 * Sends laid-out sheets to the printer layer, drawing each record the way the preview paints it,
 * one sheet per page in its own orientation, and leaves the printer in portrait afterwards.
 */
#include "printing/markup_print.h"

#include "platform/printer/printer.h"

#include <QString>

namespace markup {

namespace {

void drawElement(printer::Printer &target, const Element &e)
{
    const QString courier = QStringLiteral("Courier New");
    switch (e.kind) {
    case Kind::Pos:
        target.setFont(courier, e.size, e.bold);
        target.printText(e.x, e.y, QString::fromStdString(e.text));
        break;
    case Kind::PosVerti: {
        target.setFont(courier, e.size, e.bold);
        const QString text = QString::fromStdString(e.text);
        for (qsizetype i = 0; i < text.size(); ++i)
            target.printText(e.x, e.y + 190 * static_cast<int>(i), text.mid(i, 1));
        break;
    }
    case Kind::Cuadro:
        target.drawLine(e.x, e.y, e.x, e.y2);
        target.drawLine(e.x2, e.y, e.x2, e.y2);
        target.drawLine(e.x, e.y, e.x2, e.y);
        target.drawLine(e.x, e.y2, e.x2, e.y2);
        break;
    default: break;
    }
}

} // namespace

void printSheets(printer::Printer &target, const std::vector<Sheet> &sheets)
{
    try {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            // Set before the sheet begins: the printer applies it to the next page it starts.
            target.setOrientation(sheets[i].landscape ? printer::Orientation::Landscape
                                                      : printer::Orientation::Portrait);
            // No page break before the first sheet, so the job starts without a blank page.
            if (i > 0)
                target.newPage();
            for (const Element &e : sheets[i].items)
                drawElement(target, e);
        }
        // The document is ended only after every sheet has been drawn.
        target.endDoc();
    } catch (...) {
        // On a failure the printer is put back in portrait and the error is raised again, without
        // ending the document.
        target.setOrientation(printer::Orientation::Portrait);
        throw;
    }
    // The next job starts in portrait, whatever the last sheet was.
    target.setOrientation(printer::Orientation::Portrait);
}

} // namespace markup

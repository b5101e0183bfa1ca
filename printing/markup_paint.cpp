/*
 * Paints laid-out report pages onto a QPainter whose units are twips, for the preview, and sends a
 * report to the printer layer by laying it out and handing the sheets to printSheets.
 */
#include "printing/markup_paint.h"

#include "platform/controls/screen_compat.h"
#include "printing/markup_print.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QString>

namespace printing {

namespace {

QFont fuente(int puntos, bool negrita)
{
    // In twips a point is 20 units.
    QFont f(controls::mapFontFamily(QStringLiteral("Courier New")));
    f.setStyleHint(QFont::TypeWriter);
    // Points become twips, so 8 points give a pixel size of 160; the floor of 1 keeps a zero or
    // negative size valid.
    f.setPixelSize(qMax(1, puntos * 20));
    f.setBold(negrita);
    return f;
}

void texto(QPainter &p, int x, int y, const QString &t)
{
    // A huge rectangle with no clipping, so the text is never wrapped or cut and its top-left
    // corner stays at (x, y).
    p.drawText(QRectF(x, y, 1.0e6, 1.0e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, t);
}

} // namespace

void pPintaPagina(QPainter &painter, const markup::Page &page)
{
    // Saved and restored so that the caller's pen, brush and font survive.
    painter.save();
    QPen pluma(Qt::black);
    pluma.setCosmetic(true); // one device pixel whatever the scale
    pluma.setWidth(1);
    painter.setPen(pluma);
    painter.setBrush(Qt::NoBrush);
    for (const markup::Element &e : page.items) {
        switch (e.kind) {
        case markup::Kind::Pos:
            painter.setFont(fuente(e.size, e.bold));
            texto(painter, e.x, e.y, QString::fromStdString(e.text));
            break;
        case markup::Kind::PosVerti: {
            painter.setFont(fuente(e.size, e.bold));
            const QString t = QString::fromStdString(e.text);
            for (int i = 0; i < t.size(); ++i)
                texto(painter, e.x, e.y + kPasoVertical * i, t.mid(i, 1));
            break;
        }
        case markup::Kind::Cuadro:
            // Four lines rather than a rectangle, drawn the same way as the printed page.
            painter.drawLine(QPointF(e.x, e.y), QPointF(e.x, e.y2));
            painter.drawLine(QPointF(e.x2, e.y), QPointF(e.x2, e.y2));
            painter.drawLine(QPointF(e.x, e.y), QPointF(e.x2, e.y));
            painter.drawLine(QPointF(e.x, e.y2), QPointF(e.x2, e.y2));
            break;
        // Any other kind of record draws nothing.
        default: break;
        }
    }
    painter.restore();
}

void pImprimeHojas(const markup::Report &report, std::optional<markup::PageRange> range,
                   printer::Printer &impresora)
{
    markup::printSheets(impresora, markup::layoutPrint(report, range));
}

} // namespace printing

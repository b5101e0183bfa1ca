/*
 * Draws the printer interface on the system's default printer or, when there is none, on an A4 PDF
 * built in memory and saved when the document ends, under a name that replaces nothing.
 * RecordingPrinter keeps the same calls as items for tests. DefaultPrinter opens its painter
 * lazily: each drawing call, newPage and endDoc first calls begin(), which picks the device,
 * applies the orientation and scales the painter from twips to device pixels. After a successful
 * endDoc any further drawing raises errPrinter.
 */
#include "platform/printer/printer.h"

#include "platform/controls/screen_compat.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>
#include <string_view>

namespace printer {

PrintError::PrintError(int number, const std::string &description)
    : std::runtime_error(description)
    , m_number(number)
{}

namespace {

// Coordinates come in twips; 1440 per inch turns them into device pixels, and a point (1/72 inch)
// is 20 twips.
constexpr double kTwipsPerInch = 1440.0;

} // namespace

struct DefaultPrinter::Impl {
    std::unique_ptr<QPrinter> printer;
    // Without a printer the PDF is made in memory and written whole when it ends: the PDF
    // engine never tells of a write the disk refused, and a PDF cut short must not be left.
    QBuffer pdfBytes;
    std::unique_ptr<QPdfWriter> pdf;
    // Points at printer or pdf, whichever begin() made; resolution is that device's dots per inch.
    QPagedPaintDevice *device = nullptr;
    int resolution = 0;
    QPainter painter;
    QFont font;
    bool ended = false;
};

namespace {

// "<name>-2.pdf", "-3", ... after `pdfFile`: the names a PDF takes past one in the way.
std::function<std::string(const std::string &)> nextPdfName(const std::string &pdfFile)
{
    const std::size_t slash = pdfFile.find_last_of('/');
    const std::size_t dot = pdfFile.find_last_of('.');
    const bool hasExtension = dot != std::string::npos
                              && (slash == std::string::npos || dot > slash);
    const std::string base = hasExtension ? pdfFile.substr(0, dot) : pdfFile;
    const std::string extension = hasExtension ? pdfFile.substr(dot) : std::string();
    // Each call ignores its argument and counts up from 2: "out.pdf" gives "out-2.pdf", then
    // "out-3.pdf". A dot before the last slash is no extension, so "/tmp/a.b/doc" gives
    // "/tmp/a.b/doc-2".
    return [base, extension, n = 1](const std::string &) mutable {
        return base + "-" + std::to_string(++n) + extension;
    };
}

} // namespace

DefaultPrinter::DefaultPrinter(std::string pdfFile, QString documentName)
    : d(std::make_unique<Impl>())
    , m_pdfFile(std::move(pdfFile))
    , m_documentName(std::move(documentName))
{
    setFont(QStringLiteral("Courier New"), 8, false);
}

DefaultPrinter::~DefaultPrinter()
{
    // A document begun but not ended is aborted on a printer before the painter closes. A PDF in
    // memory is only dropped, since only endDoc writes the file.
    if (d->painter.isActive()) {
        if (d->printer)
            d->printer->abort();
        d->painter.end();
    }
}

bool DefaultPrinter::hasSystemPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

void DefaultPrinter::begin()
{
    if (d->ended)
        throw PrintError(errPrinter, "El documento ya fue enviado a la impresora.");
    if (d->painter.isActive())
        return;
    if (hasSystemPrinter()) {
        d->printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(),
                                                QPrinter::HighResolution);
        d->printer->setDocName(m_documentName);
        d->device = d->printer.get();
        d->resolution = d->printer->resolution();
    } else {
        if (m_pdfFile.empty())
            throw PrintError(errPrinter, "No existe una impresora.");
        // The PDF starts from an empty buffer, so no earlier bytes are kept in front of it.
        d->pdfBytes.setData(QByteArray());
        d->pdfBytes.open(QIODevice::WriteOnly);
        d->pdf = std::make_unique<QPdfWriter>(&d->pdfBytes);
        d->pdf->setTitle(m_documentName);
        d->pdf->setPageSize(QPageSize(QPageSize::A4));
        // Positions count from the sheet's corner, as on a printer's printable area.
        d->pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
        d->device = d->pdf.get();
        d->resolution = d->pdf->resolution();
    }
    // The orientation is set before painter.begin, because the first page takes the layout the
    // device has at that moment.
    applyOrientation();
    // On failure the devices are dropped, so the next call starts over instead of drawing on a
    // device that did not open.
    if (!d->painter.begin(d->device)) {
        d->device = nullptr;
        d->printer.reset();
        d->pdf.reset();
        throw PrintError(errPrinter, "La impresora no acepta el documento.");
    }
    // A 1200 dpi printer gives a scale of 1200/1440 ≈ 0.833, so x = 1440 twips lands on pixel
    // 1200, one inch in.
    const double scale = d->resolution / kTwipsPerInch;
    d->painter.scale(scale, scale);
    d->painter.setFont(d->font);
    d->painter.setPen(QPen(Qt::black, 1));
}

void DefaultPrinter::setFont(const QString &family, double points, bool bold)
{
    // In twips a point is 20 units; the painter's scale takes care of the device.
    QFont font(controls::mapFontFamily(family));
    // 8 points gives a pixel size of 160, that is 160 twips, which the scale turns into 8/72 inch
    // on any device. A size under one unit is raised to 1.
    font.setPixelSize(qMax(1, qRound(points * 20)));
    font.setBold(bold);
    // The typewriter hint keeps a fixed-width face for Courier New where the mapped family is not
    // installed.
    if (family.trimmed().compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        font.setStyleHint(QFont::TypeWriter);
    d->font = font;
    if (d->painter.isActive())
        d->painter.setFont(font);
}

void DefaultPrinter::printText(int x, int y, const QString &text)
{
    begin();
    // A rectangle a million twips wide and high puts the text's top-left corner at (x, y) and
    // leaves it room enough not to be cut.
    d->painter.drawText(QRectF(x, y, 1.0e6, 1.0e6), Qt::AlignLeft | Qt::AlignTop, text);
}

void DefaultPrinter::drawLine(int x1, int y1, int x2, int y2, int width)
{
    begin();
    // Widths are screen pixels at 96 per inch: width 1 becomes 15 twips and width 2 becomes 30; 0
    // or less is drawn as 1.
    d->painter.setPen(QPen(Qt::black, qMax(1, width) * kTwipsPerInch / 96.0));
    d->painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void DefaultPrinter::drawRectangle(int left, int top, int right, int bottom, int width)
{
    begin();
    d->painter.setPen(QPen(Qt::black, qMax(1, width) * kTwipsPerInch / 96.0));
    // With no brush only the outline is drawn, whatever brush was set before.
    d->painter.setBrush(Qt::NoBrush);
    d->painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void DefaultPrinter::applyOrientation()
{
    const QPageLayout::Orientation wanted = m_orientation == Orientation::Landscape
                                                ? QPageLayout::Landscape
                                                : QPageLayout::Portrait;
    if (d->device->pageLayout().orientation() == wanted)
        return;
    if (!d->device->setPageOrientation(wanted))
        throw PrintError(errPrinter, "La impresora no acepta la orientación de la página.");
}

void DefaultPrinter::setOrientation(Orientation orientation)
{
    // The device takes a new layout only just before a page begins (begin() or newPage()):
    // drawing between the change and the page would use the wrong page metrics.
    m_orientation = orientation;
}

void DefaultPrinter::newPage()
{
    begin();
    // Applied before device->newPage(), so the page that starts takes the orientation set since
    // the last page.
    applyOrientation();
    if (!d->device->newPage())
        throw PrintError(errPrinter, "La impresora no acepta una página nueva.");
}

void DefaultPrinter::endDoc()
{
    begin(); // an empty document still prints its one page
    if (!d->painter.end())
        throw PrintError(errPrinter, "La impresora no acepta el documento.");
    d->ended = true;
    if (!d->pdf)
        return;
    d->pdf.reset();
    d->pdfBytes.close();
    const QByteArray &bytes = d->pdfBytes.data();
    // The file is written in one call, from the bytes kept in memory; past a taken name it tries
    // the names nextPdfName gives.
    const files::WriteResult written = files::writeBytesPastTaken(
        m_pdfFile, std::string_view(bytes.constData(), std::size_t(bytes.size())),
        nextPdfName(m_pdfFile), files::newFileMode());
    // The buffer's bytes are let go whether or not the write succeeded.
    d->pdfBytes.setData(QByteArray());
    if (!written.written)
        throw PrintError(errFileAccess, "No se pudo guardar el documento en el archivo "
                                            + m_pdfFile + ": "
                                            + files::systemReason(written.error));
    m_pdfWritten = m_pdfFile;
    msg::show("No existe una impresora instalada. El documento se guardó en el archivo "
                  + m_pdfFile,
              msg::Buttons::Ok, msg::Icon::Information, "Impresión");
}

void RecordingPrinter::check()
{
    // A failure set by failWith is raised once and then cleared, so only the next call fails; a
    // number of 0 sets no failure.
    if (m_failNumber != 0) {
        const int number = m_failNumber;
        m_failNumber = 0;
        throw PrintError(number, m_failDescription);
    }
    if (m_ended)
        throw PrintError(errPrinter, "El documento ya fue enviado a la impresora.");
}

// Page 1 takes its orientation at the first drawing, newPage or end, not when the object is made,
// so a setOrientation before any drawing still applies to it.
void RecordingPrinter::startFirstPage()
{
    if (m_pageOrientations.empty())
        m_pageOrientations.push_back(m_orientation);
}

void RecordingPrinter::setOrientation(Orientation orientation)
{
    m_orientation = orientation;
}

Orientation RecordingPrinter::pageOrientation(int page) const
{
    // Pages from 1 up to the number begun answer from the list; 0, a negative number or one past
    // the end gets the current orientation.
    if (page >= 1 && page <= int(m_pageOrientations.size()))
        return m_pageOrientations[std::size_t(page - 1)];
    return m_orientation;
}

void RecordingPrinter::failWith(int number, const std::string &description)
{
    m_failNumber = number;
    m_failDescription = description;
}

void RecordingPrinter::setFont(const QString &family, double points, bool bold)
{
    // Only stored; each text item copies the font that is current when it is printed.
    m_family = family;
    m_points = points;
    m_bold = bold;
}

RecordingPrinter::Item &RecordingPrinter::record(Kind kind)
{
    // check() comes first, so a failed or ended document records no item and begins no page.
    check();
    startFirstPage();
    Item &item = m_items.emplace_back();
    item.kind = kind;
    item.page = m_page;
    return item;
}

void RecordingPrinter::printText(int x, int y, const QString &text)
{
    Item &item = record(Kind::Text);
    item.x = x;
    item.y = y;
    item.text = text;
    item.family = m_family;
    item.points = m_points;
    item.bold = m_bold;
}

void RecordingPrinter::drawLine(int x1, int y1, int x2, int y2, int width)
{
    Item &item = record(Kind::Line);
    item.x = x1;
    item.y = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.width = width;
}

void RecordingPrinter::drawRectangle(int left, int top, int right, int bottom, int width)
{
    Item &item = record(Kind::Rectangle);
    item.x = left;
    item.y = top;
    item.x2 = right;
    item.y2 = bottom;
    item.width = width;
}

void RecordingPrinter::newPage()
{
    check();
    startFirstPage();
    ++m_page;
    // The new page takes the orientation current now: after setOrientation(Landscape) and
    // newPage(), page 2 is Landscape even if page 1 was Portrait.
    m_pageOrientations.push_back(m_orientation);
}

void RecordingPrinter::endDoc()
{
    check();
    startFirstPage();
    m_ended = true;
}

std::vector<RecordingPrinter::Item> RecordingPrinter::texts() const
{
    // Items stay in drawing order; rectangles have no filter of their own and are read through
    // items().
    std::vector<Item> out;
    for (const Item &item : m_items) {
        if (item.kind == Kind::Text)
            out.push_back(item);
    }
    return out;
}

std::vector<RecordingPrinter::Item> RecordingPrinter::lines() const
{
    std::vector<Item> out;
    for (const Item &item : m_items) {
        if (item.kind == Kind::Line)
            out.push_back(item);
    }
    return out;
}

} // namespace printer

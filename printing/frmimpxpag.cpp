/*
 * Shows a report's page total with a memory warning and lets the clerk pick a start and end page
 * before the preview opens. The constructor lays the notice out in a read-only text box and lays a
 * frameless box for the total over the run of spaces in the notice's first line. The opener fills
 * that box and Tag before exec. Preliminar runs fValidaRango; when every check passes, it puts the
 * typed range in force for as long as pAbrePreview runs. Cancelar only closes the dialog.
 */
#include "printing/frmimpxpag.h"

#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "printing/page_range.h"
#include "shell/dispatcher.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

using controls::placeTwips;

namespace {

// The run of spaces in the first line is the gap the total box is moved over, so its length and
// the text before it must match the strings measured in the constructor.
const char kAviso[] = "El reporte generado contiene                  páginas. \r\n"
                      "\r\n"
                      "Si su consulta contiene más de 10 páginas puede\r\n"
                      "ocasionar la caida del programa debido a la saturación de \r\n"
                      "la memoria de la computadora.\r\n"
                      "Se recomienda imprimir en rangos no mayores a 10 páginas.\r\n";

// Rounded with halves to the even neighbour, kept within the 16-bit range.
std::int16_t fPagina(double valor)
{
    // For example, 2.5 gives 2, 3.5 gives 4 and a negative value gives 0. Values above the 16-bit
    // maximum are cut to that maximum rather than wrapping.
    const double r = std::nearbyint(valor);
    return static_cast<std::int16_t>(
        std::clamp(r, 0.0, double(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

// Sizes and positions are in twips; the window is fixed in size and cannot be moved.
frmImpxPag::frmImpxPag(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("frmImpxPag"));
    controls::WindowStyle estilo = controls::fixedDialog();
    estilo.movable = false;
    controls::setWindowStyle(this, estilo);
    controls::moveTwips(this, 2040, 1665);
    controls::resizeTwips(this, 5625, 2880);
    setFixedSize(size());
    const QFont negrita = controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25, true);

    m_Text1 = new QPlainTextEdit(this);
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setReadOnly(true);
    m_Text1->setFrameShape(QFrame::NoFrame);
    m_Text1->setFocusPolicy(Qt::NoFocus);
    m_Text1->setFont(negrita);
    m_Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_Text1->document()->setDocumentMargin(0);
    // Carriage returns are dropped so that the split on '\n' below yields exactly the notice's
    // lines, with no stray '\r' measured in them.
    m_Text1->setPlainText(
        QString::fromUtf8(kAviso).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_Text1->setStyleSheet(QStringLiteral("background: palette(window);"));
    m_Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The notice sits flat on the window colour without scroll bars or wrapping, so a line wider
    // than the box would be cut off; the font fitting below prevents that.
    placeTwips(m_Text1, 120, 120, 5355, 1215);

    m_txtTotPaginas = new controls::TextBox(this);
    m_txtTotPaginas->setObjectName(QStringLiteral("txtTotPaginas"));
    m_txtTotPaginas->setFrame(false);
    m_txtTotPaginas->setFont(negrita);
    m_txtTotPaginas->setAlignment(Qt::AlignCenter);
    m_txtTotPaginas->setFocusPolicy(Qt::NoFocus);
    m_txtTotPaginas->setStyleSheet(QStringLiteral("background: palette(window);"));
    // This placement is provisional; the box is moved and resized once the final font is known.
    placeTwips(m_txtTotPaginas, 2760, 120, 735, 255);

    // Should a font run wider than the one the notice was laid out for, shrink it until the
    // longest line fits, and keep the page total over the gap of the first line.
    QFont ajustada = negrita;
    const QStringList lineas = m_Text1->toPlainText().split(QLatin1Char('\n'));
    // Returns the pixel width of the widest notice line in font f.
    auto ancho = [&lineas](const QFont &f) {
        int mayor = 0;
        for (const QString &l : lineas)
            mayor = std::max(mayor, QFontMetrics(f).horizontalAdvance(l));
        return mayor;
    };
    // Shrinks one pixel at a time while the widest line is wider than the box, and never below 8
    // pixels, so a very wide font can still overflow.
    while (ancho(ajustada) > m_Text1->width() && ajustada.pixelSize() > 8)
        ajustada.setPixelSize(ajustada.pixelSize() - 1);
    m_Text1->setFont(ajustada);
    m_txtTotPaginas->setFont(ajustada);
    // The width of the text before the gap gives the box's left edge, so the total appears where
    // the spaces are.
    const int hueco = QFontMetrics(ajustada).horizontalAdvance(
        QStringLiteral("El reporte generado contiene "));
    const int gap = QFontMetrics(ajustada).horizontalAdvance(QString(17, u' '));
    // On the first line: a frameless box sets its text one pixel below its top edge.
    m_txtTotPaginas->move(m_Text1->x() + hueco, m_Text1->y() - 1);
    // The box is never wider than the gap of spaces, so it cannot cover the word that follows, and
    // it is as tall as one text line plus the two pixels of its inset.
    m_txtTotPaginas->resize(std::min(m_txtTotPaginas->width(), gap),
                            QFontMetrics(ajustada).height() + 2);

    m_Frame1 = new controls::Frame(QStringLiteral("Imprimir"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_Frame1, 180, 1440, 5235, 795);
    auto *desde = new controls::Label(QStringLiteral("&Desde :"), m_Frame1);
    placeTwips(desde, 180, 300, 700, 255);
    m_txtPagDesde = new controls::TextBox(m_Frame1);
    m_txtPagDesde->setObjectName(QStringLiteral("txtPagDesde"));
    placeTwips(m_txtPagDesde, 900, 300, 615, 315);
    desde->setBuddy(m_txtPagDesde);
    auto *hasta = new controls::Label(QStringLiteral("&Hasta :"), m_Frame1);
    placeTwips(hasta, 1980, 300, 640, 255);
    m_txtPagHasta = new controls::TextBox(m_Frame1);
    m_txtPagHasta->setObjectName(QStringLiteral("txtPagHasta"));
    placeTwips(m_txtPagHasta, 2640, 300, 615, 315);
    hasta->setBuddy(m_txtPagHasta);
    // Both page boxes share one key filter, which accepts only digits, Backspace, a point and a
    // space.
    for (controls::TextBox *caja : {m_txtPagDesde, m_txtPagHasta}) {
        connect(caja, &controls::TextBox::KeyPress, this,
                [this](int &KeyAscii) { txtPagina_KeyPress(KeyAscii); });
    }

    const struct {
        const char *texto;
        int left;
    } botones[] = {{"&Preliminar", 2750}, {"&Cancelar", 4100}};
    // Index 0 is Preliminar and index 1 is Cancelar; cmdAccion_Click and the event filter depend
    // on these indexes.
    for (int i = 0; i < 2; ++i) {
        auto *b = new controls::CommandButton(QString::fromUtf8(botones[i].texto), this);
        b->setObjectName(QStringLiteral("cmdAccion_%1").arg(i));
        placeTwips(b, botones[i].left, 2400, 1305, 375);
        connect(b, &controls::CommandButton::Click, this, [this, i] { cmdAccion_Click(i); });
        m_cmdAccion.add(i, b);
    }
    // As the default button, Preliminar is pressed by Enter from the page boxes.
    m_cmdAccion(0)->setDefault_(true);
    // Enter on Cancelar presses Cancelar, not the default button.
    m_cmdAccion(1)->installEventFilter(this);

    setTabOrder(m_txtPagDesde, m_txtPagHasta);
    setTabOrder(m_txtPagHasta, m_cmdAccion(0));
    setTabOrder(m_cmdAccion(0), m_cmdAccion(1));

    // Load.
    m_txtPagDesde->setText(QStringLiteral("1"));
}

frmImpxPag::~frmImpxPag() = default;

bool frmImpxPag::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so the default button never sees this Enter.
    if (watched == m_cmdAccion(1) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_cmdAccion(1)->click();
            return true;
        }
    }
    return controls::Form::eventFilter(watched, event);
}

void frmImpxPag::txtPagina_KeyPress(int &KeyAscii)
{
    // A rejected key is cancelled by setting KeyAscii to 0.
    const bool permitida = (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == controls::sysKeyBack
                           || KeyAscii == '.' || KeyAscii == ' ';
    if (!permitida)
        KeyAscii = 0;
}

double frmImpxPag::fValorPagina(const QString &texto)
{
    QString sinBlancos = texto;
    // Blanks are removed anywhere, so "1 2" reads as 12.
    sinBlancos.remove(QLatin1Char(' '));
    sinBlancos.remove(QLatin1Char('\t'));
    return numfmt::Val(sinBlancos.toStdString());
}

std::optional<frmImpxPag::Rechazo> frmImpxPag::fValidaRango() const
{
    const QString desde = m_txtPagDesde->text();
    const QString hasta = m_txtPagHasta->text();
    if (desde.trimmed().isEmpty())
        return Rechazo{QStringLiteral("Ingrese página de inicio."), m_txtPagDesde};
    const double vDesde = fValorPagina(desde);
    // This also catches text with no leading number, such as "." alone, because the value read is
    // 0.
    if (vDesde <= 0)
        return Rechazo{QStringLiteral("Página inicial debe ser a partir de 1."), m_txtPagDesde};
    // The total is read from its box in the same way, so an empty total counts as 0 and rejects
    // any start page.
    if (fValorPagina(m_txtTotPaginas->text()) < vDesde)
        return Rechazo{QStringLiteral(
                           "Página inicial no debe ser mayor a total de páginas del reporte."),
                       m_txtPagDesde};
    if (hasta.trimmed().isEmpty())
        return Rechazo{QStringLiteral("Ingrese página de Fin."), m_txtPagHasta};
    // The end page is compared only with the start page, by value; for example, a start of 3 and
    // an end of 2 fail here.
    if (fValorPagina(hasta) < vDesde)
        return Rechazo{QStringLiteral("Página final no debe ser menor a la página inicial."),
                       m_txtPagHasta};
    return std::nullopt;
}

void frmImpxPag::cmdAccion_Click(int Index)
{
    // Cancelar closes the dialog without checking the range.
    if (Index == 1) {
        accept();
        return;
    }
    if (const std::optional<Rechazo> rechazo = fValidaRango()) {
        msg::show(rechazo->mensaje.toStdString(), msg::Buttons::Ok, msg::Icon::Critical,
                  windowTitle().toStdString());
        // The keyboard goes where the clerk types the page the note asks for, its text
        // selected also where the box had the keyboard already.
        rechazo->caja->SetFocus();
        // Selecting all the text lets the next keystroke replace the rejected value.
        rechazo->caja->selectAll();
        return;
    }
    // The range object lives until this method returns, so it is in force throughout the
    // pAbrePreview call below. Both ends are rounded by fPagina; for example, 2.5 becomes 2.
    const printing::RangoEnVigor rango(fPagina(fValorPagina(m_txtPagDesde->text())),
                                       fPagina(fValorPagina(m_txtPagHasta->text())));
    pAbrePreview(Tag.toStdString(), "Vprevia");
}

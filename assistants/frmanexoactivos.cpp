/*
 * Provides the shared form behind the 317 and 328 asset annexes. It builds a fixed Frame1 holding
 * the class captions, a wide Frame2 holding the historical grid, which HScroll1 slides under
 * Frame1, and a Frame3 holding one final-balance column for the adjusted view. fAjustado reads
 * sCasilla481 to choose the view, so sCasilla481 must be set before Form_Load. Derived
 * constructors add grid columns through pCreaColumna and m_columnas. Form_Load lays out the form
 * and fills each cell from the engine rows according to its Presentacion. CmdGrabar_Click gathers
 * the same cells back by column key, saves them through the engine and closes the form only if the
 * save succeeds.
 */
#include "assistants/frmanexoactivos.h"

#include "assistants/pagos_layout.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace asistentes {

namespace {

constexpr int kTotalCasExtra = 150;

// Class captions for classes 1 to 9, read at index clase minus one, the same indexing used for
// filaTop and filaAlto.
const char *const kClases[9] = {
    "Terrenos",
    "Edificios y otras construcciones",
    "Maquinaria y equipo y otras unidades de explotación",
    "Unidades de transporte",
    "Muebles y enseres",
    "Equipos diversos",
    "Unidades de reemplazo",
    "Unidades por recibir",
    "Trabajos en curso",
};

} // namespace

// depreciacion picks the 328 or the 317 captions and decides whether the TxtTotal cells are locked
// (328) or disabled (317). The layout table is moved into m_diseno and read by every later
// placement.
FrmAnexoActivos::FrmAnexoActivos(bool depreciacion, DisenoActivos diseno, QWidget *parent)
    : FrmAsistente(parent)
    , m_depreciacion(depreciacion)
    , m_diseno(std::move(diseno))
{
    setWindowTitle(QStringLiteral(" "));
    const QFont titulo = controls::sysFont(QStringLiteral("Arial"), 9, true);
    Label2 = new controls::Label(m_diseno.titulo, this);
    Label2->setFont(titulo);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4 = new controls::Label(m_diseno.tituloAjustado, this);
    Label4->setFont(titulo);
    Label4->setWordWrap(true);
    Label3 = new controls::Label(this);
    Label3->setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25, true));

    // The grid first, so that the class captions lie in front of it when it slides.
    Frame2 = new QWidget(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame1 = new QWidget(this);
    // It covers the grid that slides under it.
    Frame1->setAutoFillBackground(true);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The header above the class captions uses the height from the layout table, so it lines up
    // with the grid headers in Frame2.
    auto *cabecera = fCabecera(Frame1, m_diseno.cabeceraClase, 75, 150, 1965,
                               m_diseno.cabeceraClaseAlto);
    cabecera->setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    for (int clase = 1; clase <= 9; ++clase) {
        const size_t i = static_cast<size_t>(clase - 1);
        fCabecera(Frame1, QString::fromUtf8(kClases[i]), 75, m_diseno.filaTop[i], 1965,
                  m_diseno.filaAlto[i]);
    }
    // Stored as Label1(1). pDiseno shows it only in the adjusted view, where it labels
    // TxtTotalCasA.
    auto *etiquetaAjustada = new controls::Label(m_depreciacion
                                                     ? QStringLiteral("Total casilla 428")
                                                     : QStringLiteral("Total casilla 417"),
                                                 Frame1);
    // Ends at the frame's edge (the design's 840 + 1400 runs past it).
    controls::placeTwips(etiquetaAjustada, 720, m_diseno.etiquetaTotalTop, 1400, 285);
    Label1.add(1, etiquetaAjustada);

    Frame3 = new QWidget(this);
    fCabecera(Frame3, blanks(29) + QStringLiteral("SALDOS FINALES al 31/12/2003"), 120, 150, 1335,
              m_diseno.cabeceraClaseAlto);
    // In the adjusted view, these nine cells are the only inputs. They are white and accept
    // digits, and their sum goes to TxtTotalCasA.
    for (int clase = 1; clase <= 9; ++clase) {
        const size_t i = static_cast<size_t>(clase - 1);
        auto *celda = new controls::TextBox(Frame3);
        celda->setObjectName(QStringLiteral("TxtTotalA_%1").arg(clase));
        celda->setBackColor(controls::sysWhite);
        controls::placeTwips(celda, 120, m_diseno.filaTop[i], 1335, m_diseno.filaAlto[i]);
        pConfiguraCelda(celda, TipoCelda::Ancha, FiltroCelda::Digitos);
        TxtTotalA.add(clase, celda);
    }
    // Always computed by pTotalCasilla, so it is disabled.
    TxtTotalCasA = new controls::TextBox(Frame3);
    TxtTotalCasA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TxtTotalCasA->setEnabled(false);
    TxtTotalCasA->setBackColor(controls::sysButtonFace);
    controls::placeTwips(TxtTotalCasA, 120, m_diseno.totalTop, 1335, 285);

    // Final balances and box total of the historical grid.
    for (int clase = 1; clase <= 9; ++clase) {
        const size_t i = static_cast<size_t>(clase - 1);
        auto *celda = new controls::TextBox(Frame2);
        celda->setObjectName(QStringLiteral("TxtTotal_%1").arg(clase));
        celda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // For depreciation the cells are locked but still enabled, which keeps them in the tab
        // chain the 328 form builds. For 317 they are disabled and grey.
        if (m_depreciacion) {
            celda->setLocked(true);
            celda->setBackColor(controls::sysButtonFace);
            controls::computedCell(celda);
        } else {
            celda->setEnabled(false);
            celda->setBackColor(0xC0C0C0);
        }
        controls::placeTwips(celda, m_diseno.totalLeft, m_diseno.filaTop[i], m_diseno.totalAncho,
                             m_diseno.filaAlto[i]);
        TxtTotal.add(clase, celda);
    }
    TxtTotalCas = new controls::TextBox(Frame2);
    TxtTotalCas->setObjectName(QStringLiteral("TxtTotalCas"));
    TxtTotalCas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TxtTotalCas->setEnabled(false);
    TxtTotalCas->setBackColor(controls::sysButtonFace);
    // Wider than its column by kTotalCasExtra, to the left (the grid's right end is already
    // at the edge of what scrolling shows): the box total of nine classes at their longest
    // shows every digit.
    controls::placeTwips(TxtTotalCas, m_diseno.totalLeft - kTotalCasExtra, m_diseno.totalTop,
                         m_diseno.totalAncho + kTotalCasExtra, 285);
    // Stored as Label1(0). It sits in Frame2 and is shown only while the grid is scrolled; see
    // HScroll1_Change.
    auto *etiqueta = new controls::Label(m_depreciacion ? QStringLiteral("Total casilla 328")
                                                        : QStringLiteral("Total casilla 317"),
                                         Frame2);
    controls::placeTwips(etiqueta, 10095, m_diseno.totalTop + 45, 1700, 285);
    Label1.add(0, etiqueta);

    // The range 0 to 45 with single and page steps of 45 gives exactly two positions, so any step
    // jumps between the left and right halves of the grid.
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    controls::keyboardScrollBar(HScroll1);
    HScroll1->setRange(0, 45);
    HScroll1->setSingleStep(45);
    HScroll1->setPageStep(45);

    CmdGrabar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    cmdCerrar = new controls::CommandButton(QStringLiteral("&Cancelar"), this);

    // The box totals follow a chain: a cell edit makes the derived form rewrite TxtTotal, and that
    // Change makes pTotalCasilla re-add the nine classes.
    connect(&TxtTotal, &controls::TextBoxArray::Change, this,
            [this](int) { pTotalCasilla(TxtTotal, TxtTotalCas); });
    connect(&TxtTotalA, &controls::TextBoxArray::Change, this,
            [this](int) { pTotalCasilla(TxtTotalA, TxtTotalCasA); });
    connect(HScroll1, &QScrollBar::valueChanged, this, &FrmAnexoActivos::HScroll1_Change);
    connect(CmdGrabar, &controls::CommandButton::Click, this, &FrmAnexoActivos::CmdGrabar_Click);
    connect(cmdCerrar, &controls::CommandButton::Click, this, [this] { Unload(); });
}

// Creates nine right-aligned cells in Frame2 named "<nombre>_<clase>", for example
// "TxtSaldoIni_3", and places each at the height of its class row.
void FrmAnexoActivos::pCreaColumna(controls::TextBoxArray &celdas, const QString &nombre, int left,
                                   int width)
{
    for (int clase = 1; clase <= 9; ++clase) {
        const size_t i = static_cast<size_t>(clase - 1);
        auto *celda = new controls::TextBox(Frame2);
        celda->setObjectName(QStringLiteral("%1_%2").arg(nombre).arg(clase));
        celda->setBackColor(controls::sysWhite);
        celda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        controls::placeTwips(celda, left, m_diseno.filaTop[i], width, m_diseno.filaAlto[i]);
        celdas.add(clase, celda);
    }
}

// Headers go into Frame2 so that they scroll with the columns they label.
void FrmAnexoActivos::pCabecera(const QString &caption, int left, int top, int width, int height)
{
    fCabecera(Frame2, caption, left, top, width, height);
}

double FrmAnexoActivos::v(const controls::TextBox *celda)
{
    return fMonto(celda->Text());
}

// True only for a three-character box code starting with '4', such as "417" or "428". Codes such
// as "317", or a code of any other length, give the historical view.
bool FrmAnexoActivos::fAjustado() const
{
    return sCasilla481.size() == 3 && sCasilla481[0] == '4';
}

// A new engine is built on each call from the current sCasilla481, so load and save always use the
// box in effect at that moment.
AnexoActivosEngine FrmAnexoActivos::fEngine() const
{
    if (m_depreciacion)
        return AnexoActivosEngine::Anexo328B(gdbBase(), fContexto(), sCasilla481);
    return AnexoActivosEngine::Anexo317A(gdbBase(), fContexto(), sCasilla481);
}

// The box-328 title at its design font is wider than the whole window: narrowed, not
// cut at both ends.
void FrmAnexoActivos::pEstrechaTitulo()
{
    QFont fuente = Label2->font();
    // Narrows the stretch one percent at a time, from 100 down to 51, and stops at the first width
    // that fits. If nothing fits, the font is left at 51.
    for (int estiramiento = 100; estiramiento > 50; --estiramiento) {
        fuente.setStretch(estiramiento);
        // A bold glyph's overhang past its advance counts too.
        const QFontMetrics medida(fuente);
        if (std::max(medida.horizontalAdvance(m_diseno.titulo),
                     medida.boundingRect(m_diseno.titulo).width())
            <= Label2->width())
            break;
    }
    Label2->setFont(fuente);
}

// The adjusted view uses a narrow 5520-twip window showing only Frame1 and Frame3. The historical
// view uses 9405 twips and shows Frame2 and the scrollbar instead.
void FrmAnexoActivos::pDiseno()
{
    const bool ajustado = fAjustado();
    pTamanoVentana(ajustado ? 5520 : 9405, 6465);
    controls::moveTwips(this, ajustado ? 1700 : 90, 1485);

    // The title's design width runs past the window's right edge; the caption is centred
    // in the part that shows, and a caption wider than that takes the window's width.
    const int interior = controls::pixelsToTwips(width());
    const int anchoTitulo = interior - m_diseno.tituloLeft;
    const int textoTitulo = controls::pixelsToTwips(
        Label2->fontMetrics().horizontalAdvance(m_diseno.titulo));
    // When the title does not fit, the label takes the whole width and pEstrechaTitulo narrows the
    // font to fit it.
    if (textoTitulo > anchoTitulo) {
        controls::placeTwips(Label2, 0, 0, interior, 285);
        pEstrechaTitulo();
    } else {
        controls::placeTwips(Label2, m_diseno.tituloLeft, 0,
                             std::min(m_diseno.tituloAncho, anchoTitulo), 285);
    }
    controls::placeTwips(Label4, m_diseno.tituloAjustadoLeft, 0, m_diseno.tituloAjustadoAncho,
                         m_diseno.tituloAjustadoAlto);
    Label2->setVisible(!ajustado);
    Label4->setVisible(ajustado);
    Label3->setCaption(ajustado ? QStringLiteral("Valor ajustado al 31 de diciembre de 2003")
                                : QStringLiteral("Valor histórico al 31 de diciembre de 2003"));
    controls::placeTwips(Label3, ajustado ? 980 : m_diseno.subtituloLeft,
                         ajustado ? m_diseno.subtituloTopAjustado : 360, 4000, 255);

    // Frame1 moves right in the adjusted view so that it sits beside Frame3.
    controls::placeTwips(Frame1, ajustado ? 740 : 0,
                         ajustado ? m_diseno.frame1TopAjustado : m_diseno.frame1Top, 2120,
                         m_diseno.frameAlto);
    // Frame2's left edge is set again by HScroll1_Change, which Form_Load calls right after this.
    controls::placeTwips(Frame2, 2100, m_diseno.frame1Top, m_diseno.frame2Ancho,
                         m_diseno.frameAlto);
    controls::placeTwips(Frame3, 2900, m_diseno.frame1TopAjustado, 1575, m_diseno.frameAlto);
    controls::placeTwips(HScroll1, 1320, m_diseno.scrollTop, 8040, 225);
    Frame2->setVisible(!ajustado);
    HScroll1->setVisible(!ajustado);
    Frame3->setVisible(ajustado);
    Label1(1)->setVisible(ajustado);
    // Placement may change the stacking order, so Frame1 is raised again to keep the captions
    // above the sliding grid.
    Frame1->raise();

    controls::placeTwips(CmdGrabar, ajustado ? 1800 : 6700, 6045, 1305, 375);
    controls::placeTwips(cmdCerrar, ajustado ? 3135 : 8035, 6045, 1305, 375);
}

// The layout must run first, because fAjustado also decides which cells the loaded rows fill.
void FrmAnexoActivos::Form_Load()
{
    pDiseno();
    controls::setMousePointer(controls::MousePointer::Hourglass);
    // setValue(0) emits no signal when the bar is already at 0, so the handler is called directly
    // to place Frame2 and hide Label1(0).
    HScroll1->setValue(0);
    HScroll1_Change(0);

    bool cargado = true;
    try {
        const bool ajustado = fAjustado();
        // In the adjusted view, only SaldoFin goes into TxtTotalA, and the grid columns are left
        // untouched.
        for (const auto &[clase, fila] : fEngine().Cargar()) {
            if (ajustado) {
                TxtTotalA(clase)->setText(QString::fromStdString(
                    numfmt::Format(std::string_view(fila.at("SaldoFin")), "##,###,###,##0")));
                continue;
            }
            for (const Columna &c : m_columnas) {
                const std::string valor = fila.at(c.columna);
                controls::TextBox *celda = c.celdas->item(clase);
                switch (c.presentacion) {
                case Presentacion::Monto:
                    celda->setText(QString::fromStdString(
                        numfmt::Format(std::string_view(valor), "##,###,###,##0")));
                    break;
                case Presentacion::MontoCorto:
                    celda->setText(QString::fromStdString(
                        numfmt::Format(std::string_view(valor), "#,###,###,##0")));
                    break;
                case Presentacion::Porcentaje:
                    celda->setText(
                        QString::fromStdString(numfmt::Format(std::string_view(valor), "##0.#0")));
                    break;
                case Presentacion::Retiro:
                    // A blank or all-space withdrawal leaves the cell empty. Any other value is
                    // shown as its absolute value in the parenthesised pattern.
                    if (valor.find_first_not_of(' ') != std::string::npos) {
                        celda->setText(QString::fromStdString(
                            numfmt::Format(std::fabs(numfmt::Val(valor)), "(#,###,###,##0)")));
                    }
                    break;
                }
            }
            // The stored final balance is written last, overwriting whatever the derived form's
            // recalculation set while the row was being filled.
            TxtTotal(clase)->setText(QString::fromStdString(
                numfmt::Format(std::string_view(fila.at("SaldoFin")), "##,###,###,##0")));
        }
    } catch (const std::exception &e) {
        controls::setMousePointer(controls::MousePointer::Default);
        pMuestraErrorBD(e);
        cargado = false;
    }
    // On a historical record, or after a failed load, every input cell is locked and Aceptar is
    // hidden, so partial or read-only data cannot be saved.
    if (bHistorico || !cargado) {
        for (const Columna &c : m_columnas) {
            for (int clase : c.celdas->indexes())
                pBloqueaCelda(c.celdas->item(clase));
        }
        for (int clase : TxtTotalA.indexes())
            pBloqueaCelda(TxtTotalA(clase));
        CmdGrabar->setVisible(false);
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

// Adds the nine class cells; a negative sum is shown as 0.
void FrmAnexoActivos::pTotalCasilla(controls::TextBoxArray &celdas, controls::TextBox *total)
{
    double suma = 0;
    for (int clase = 1; clase <= 9; ++clase)
        suma += v(celdas(clase));
    total->setText(QString::fromStdString(numfmt::Format(suma < 0 ? 0 : suma, "##,###,###,##0")));
}

// Moves Frame2 left by value percent of the form width. At 0 the factor is −23, which pushes the
// grid right so that its first columns clear Frame1. Example: for a width of 9405 twips, value 0
// puts Frame2 at x = 2163 and value 45 puts it at x = −4232.
void FrmAnexoActivos::HScroll1_Change(int value)
{
    Label1(0)->setVisible(value != 0);
    const double c = value == 0 ? -23 : value;
    const int W = controls::pixelsToTwips(width());
    controls::moveTwips(Frame2, static_cast<int>(std::lround(-(W * c / 100))),
                        controls::topTwips(Frame2));
}

// dTotal takes the shown box total before the save and gets its old value back if the save throws.
void FrmAnexoActivos::CmdGrabar_Click()
{
    const bool ajustado = fAjustado();
    const double dAnterior = dTotal;
    dTotal = v(ajustado ? TxtTotalCasA : TxtTotalCas);

    // In the adjusted view, each row carries only SaldoFin. In the historical view, it carries
    // every registered column's text as well.
    std::map<int, FilaClase> filas;
    std::map<int, std::string> saldos;
    for (int clase = 1; clase <= 9; ++clase) {
        FilaClase fila;
        if (!ajustado) {
            for (const Columna &c : m_columnas)
                fila[c.columna] = c.celdas->item(clase)->Text().toStdString();
        }
        const std::string saldo
            = (ajustado ? TxtTotalA(clase) : TxtTotal(clase))->Text().toStdString();
        fila["SaldoFin"] = saldo;
        filas[clase] = fila;
        saldos[clase] = saldo;
    }
    try {
        fEngine().Grabar(filas, saldos);
    } catch (const std::exception &e) {
        dTotal = dAnterior;
        pMuestraErrorBD(e);
        return;
    }
    // Closes the form only after a successful save; on error the form stays open with its entries
    // intact.
    Unload();
}

} // namespace asistentes

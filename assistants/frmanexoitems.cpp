/*
 * Builds one amount cell per item in frames of up to 13 rows, with a vertical scroll bar switching
 * between the two frames when the list is longer than one page. Every edit recomputes the shown
 * total from all cells. Form_Load fills the cells through the engine picked by the first box; a
 * historical return or a failed load makes the cells read-only and hides Aceptar. Aceptar hands
 * every cell's text to the engine, keeps the shown total in dTotal and unloads, while Cancelar
 * only unloads. Both leave the hourglass on until done resets it.
 */
#include "assistants/frmanexoitems.h"

#include "assistants/anexo_items_engine.h"
#include "assistants/celda_monto.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"

#include <QFrame>

namespace asistentes {

namespace {

// Rows per frame; a longer list gets the two-page layout and the scroll bar.
constexpr int kItemsPorPagina = 13;

} // namespace

FrmAnexoItems::FrmAnexoItems(const QString &caption, const QString &cabecera,
                             const std::vector<ItemAnexo> &items, int primeraCasilla,
                             const QString &etiquetaTotal, QWidget *parent)
    : FrmAsistente(parent)
    , m_primeraCasilla(primeraCasilla)
    , m_items(static_cast<int>(items.size()))
{
    setWindowTitle(caption);
    // Every layout number below depends on this choice: 7 items keep one page with the headings at
    // 120 twips, while 26 items give two pages with the headings at 60.
    const bool dosPaginas = m_items > kItemsPorPagina;
    const int top = dosPaginas ? 60 : 120;

    auto *cabItem = new controls::Label(cabecera, this);
    cabItem->setAlignment(Qt::AlignCenter);
    cabItem->setFrameShape(QFrame::Box);
    cabItem->setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    controls::placeTwips(cabItem, dosPaginas ? 60 : 45, top, dosPaginas ? 7830 : 7815, 495);
    lbl117.add(9, cabItem);
    auto *cabMonto = new controls::Label(QStringLiteral("      Monto"), this);
    cabMonto->setFrameShape(QFrame::Box);
    cabMonto->setFont(controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    controls::placeTwips(cabMonto, dosPaginas ? 7870 : 7860, top, dosPaginas ? 1280 : 1305, 495);
    lbl117.add(10, cabMonto);

    // Rounds up: 26 items give (26 + 12) / 13 = 2 frames and 7 items give 1; only the first frame
    // starts visible.
    const int paginas = (m_items + kItemsPorPagina - 1) / kItemsPorPagina;
    for (int p = 0; p < paginas; ++p) {
        auto *frame = new QWidget(this);
        // At least as wide as its rows (7800 + 1305), which the design's 9085 is not.
        controls::placeTwips(frame, 60, dosPaginas ? 600 : 660, dosPaginas ? 9105 : 9135,
                             dosPaginas ? 5475 : 2955);
        frame->setVisible(p == 0);
        m_frames.push_back(frame);
    }

    QWidget *previo = nullptr;
    for (int i = 0; i < m_items; ++i) {
        // Item i goes to frame i / 13 at row i % 13, with rows 420 twips apart, so index 13 is the
        // top row of the second frame.
        QWidget *frame = m_frames[static_cast<size_t>(i / kItemsPorPagina)];
        const int r = i % kItemsPorPagina;
        QString texto = QString::fromUtf8(items[static_cast<size_t>(i)].texto);
        const QString base = QString::fromUtf8(items[static_cast<size_t>(i)].baseLegal);
        // A legal basis, when present, becomes a second line of the wrapped label.
        if (!base.isEmpty())
            texto += QLatin1Char('\n') + base;
        auto *label = new controls::Label(texto, frame);
        label->setFrameShape(QFrame::Box);
        label->setWordWrap(true);
        label->setFont(controls::sysFont(QStringLiteral("Times New Roman"), 6.75));
        controls::placeTwips(label, 0, 420 * r, 7815, 405);
        // Item labels are keyed from 100 upward so they stay clear of the heading keys 9 and 10 in
        // the same array.
        lbl117.add(100 + i, label);

        auto *celda = new controls::TextBox(frame);
        controls::placeTwips(celda, 7800, 420 * r, 1305, 405);
        celda->setObjectName(QStringLiteral("TxtMonto_%1").arg(i));
        TxtMonto.add(i, celda);
        // Enter on the last cell of page one turns to page two, and Enter on the last item turns
        // back to page one. Every other cell gets an empty step. The lambdas only read m_scroll
        // when Enter is pressed, after the constructor has created it.
        PasoEnter enter;
        if (dosPaginas && i == kItemsPorPagina - 1)
            enter = [this] { m_scroll->setValue(2); };
        else if (dosPaginas && i == m_items - 1)
            enter = [this] { m_scroll->setValue(1); };
        pConfiguraCelda(celda, TipoCelda::Estandar, FiltroCelda::Utilitario, enter);
        // Tab order runs through the items in index order across both frames, then on to Aceptar
        // and Cancelar.
        if (previo)
            setTabOrder(previo, celda);
        previo = celda;
    }
    connect(&TxtMonto, &controls::TextBoxArray::Change, this, &FrmAnexoItems::TxtMonto_Change);

    const int filaTotal = dosPaginas ? 6120 : 3660;
    auto *label = new controls::Label(etiquetaTotal, this);
    // One line high, so that it stays clear of the buttons under it.
    controls::placeTwips(label, 4980, filaTotal + 60, 2800, 225);
    txtTotal = new controls::TextBox(this);
    txtTotal->setObjectName(dosPaginas ? QStringLiteral("txtTotal") : QStringLiteral("TxtTotal"));
    txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTotal->setEnabled(false);
    txtTotal->setBackColor(controls::sysButtonFace);
    // 30 twips wider to the left than the design: the longest total (26 items of
    // 9,999,999,999) shows every digit.
    controls::placeTwips(txtTotal, 7830, filaTotal, 1335, 345);

    const int filaBotones = dosPaginas ? 6405 : 4185;
    CmdGrabar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    cmdCancelar = new controls::CommandButton(QStringLiteral("&Cancelar"), this);
    controls::placeTwips(CmdGrabar, dosPaginas ? 3555 : 3375, filaBotones, 1305, 375);
    controls::placeTwips(cmdCancelar, dosPaginas ? 4875 : 4695, filaBotones, 1305, 375);
    setTabOrder(previo, CmdGrabar);
    setTabOrder(CmdGrabar, cmdCancelar);
    connect(CmdGrabar, &controls::CommandButton::Click, this, &FrmAnexoItems::CmdGrabar_Click);
    connect(cmdCancelar, &controls::CommandButton::Click, this, &FrmAnexoItems::cmdCancelar_Click);

    if (dosPaginas) {
        m_scroll = new QScrollBar(Qt::Vertical, this);
        m_scroll->setObjectName(QStringLiteral("VScroll1"));
        m_scroll->setFocusPolicy(Qt::StrongFocus);
        // Values 1 and 2 stand for the first and second frame.
        m_scroll->setRange(1, 2);
        // A click on the track turns one page, and the thumb is one of the two.
        m_scroll->setPageStep(1);
        m_scroll->setValue(1);
        controls::placeTwips(m_scroll, 9180, 480, 255, 5715);
        setTabOrder(cmdCancelar, m_scroll);
        connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
            m_frames[0]->setVisible(value == 1);
            m_frames[1]->setVisible(value == 2);
            // Turning the page puts the focus on the top cell of the shown frame, index 0 or 13.
            TxtMonto(value == 1 ? 0 : kItemsPorPagina)->SetFocus();
        });
    }
}

void FrmAnexoItems::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    bool cargado = true;
    try {
        // Loaded values are keyed by cell index; an index without a cell is skipped, and each
        // value is reformatted with thousands separators.
        for (const auto &[index, valor] : fEngine().Cargar()) {
            if (TxtMonto.contains(index)) {
                TxtMonto(index)->setText(QString::fromStdString(
                    numfmt::Format(std::string_view(valor), "#,###,###,##0")));
            }
        }
    } catch (const std::exception &e) {
        // The pointer is restored before the error message rather than left as an hourglass over
        // it.
        controls::setMousePointer(controls::MousePointer::Default);
        pMuestraErrorBD(e);
        cargado = false;
    }
    // A historical return or a failed load leaves every cell locked and Aceptar hidden, so nothing
    // can be stored from this screen.
    if (bHistorico || !cargado) {
        for (int i : TxtMonto.indexes())
            pBloqueaCelda(TxtMonto(i));
        CmdGrabar->setVisible(false);
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

void FrmAnexoItems::TxtMonto_Change(int Index)
{
    double total = 0;
    // The total is summed afresh from every cell on each change, not adjusted by the cell that
    // changed.
    for (int i : TxtMonto.indexes())
        total += fMonto(TxtMonto(i)->Text());
    txtTotal->setText(fMontoMostrado(total));
}

void FrmAnexoItems::CmdGrabar_Click()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    std::vector<std::string> montos;
    // One text per item in index order, empty cells included, passed as typed.
    for (int i = 0; i < m_items; ++i)
        montos.push_back(TxtMonto(i)->Text().toStdString());
    try {
        // On failure the form stays open with the typed amounts, and dTotal is left unchanged.
        fEngine().Grabar(montos);
    } catch (const std::exception &e) {
        controls::setMousePointer(controls::MousePointer::Default);
        pMuestraErrorBD(e);
        return;
    }
    // dTotal is read back from the shown total, and only after a successful save.
    dTotal = fMonto(txtTotal->Text());
    Unload();
}

void FrmAnexoItems::cmdCancelar_Click()
{
    // The hourglass stays on until done resets it.
    controls::setMousePointer(controls::MousePointer::Hourglass);
    Unload();
}

AnexoItemsEngine FrmAnexoItems::fEngine() const
{
    // Box 520 selects the Anexo103 engine, and any other first box selects Anexo105.
    if (m_primeraCasilla == 520)
        return AnexoItemsEngine::Anexo103(gdbBase(), fContexto());
    return AnexoItemsEngine::Anexo105(gdbBase(), fContexto());
}

void FrmAnexoItems::done(int result)
{
    // Unloading ends the hourglass of Aceptar and Cancelar.
    controls::setMousePointer(controls::MousePointer::Default);
    FrmAsistente::done(result);
}

} // namespace asistentes

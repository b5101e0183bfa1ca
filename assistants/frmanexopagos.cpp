/*
 * Keeps a registry of import-screen openers by kind, plus the logic the payment assistants share.
 * Form_Load reads each month's factor and stored row through the engine (Anexo126 for advances,
 * Anexo128 otherwise) and gives the rows to the subclass to show. Aceptar collects every month's
 * row back from the subclass and stores it with the factors. Importar opens the registered screen
 * and, if it imported, blanks every month and loads again. Subclasses supply the grid through
 * pMuestraMes, fFilaMes, fTotalResultado, pBloquea and fPrimerMes.
 */
#include "assistants/frmanexopagos.h"

#include "assistants/celda_monto.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"

#include <QEvent>

namespace asistentes {

namespace {

std::map<std::string, AbridorImportacionPagos> &abridores()
{
    // A function-local static, so the map is constructed on first use, even when registration runs
    // during start-up.
    static std::map<std::string, AbridorImportacionPagos> registered;
    return registered;
}

} // namespace

void pRegistraImportacionPagos(const std::string &sTipoAsist, AbridorImportacionPagos abridor)
{
    // Registering the same kind again replaces the earlier opener.
    abridores()[sTipoAsist] = std::move(abridor);
}

FrmAnexoPagos::FrmAnexoPagos(bool esAnticipo, QWidget *parent)
    : FrmAsistente(parent)
    , m_esAnticipo(esAnticipo)
{}

double FrmAnexoPagos::factor(int Index) const
{
    const auto it = m_factor.find(Index);
    // An index without a loaded factor reads as 0.
    return it == m_factor.end() ? 0 : it->second;
}

AnexoPagosEngine FrmAnexoPagos::fEngine() const
{
    if (m_esAnticipo)
        return AnexoPagosEngine::Anexo126(gdbBase(), fContexto());
    return AnexoPagosEngine::Anexo128(gdbBase(), fContexto());
}

void FrmAnexoPagos::pCreaBotones(int top, int leftImportar, int leftGrabar, int leftCerrar)
{
    CmdImportar = new controls::CommandButton(QStringLiteral("&Importar"), this);
    CmdGrabar = new controls::CommandButton(QStringLiteral("&Aceptar"), this);
    cmdCerrar = new controls::CommandButton(QStringLiteral("&Cancelar"), this);
    controls::placeTwips(CmdImportar, leftImportar, top, 1305, 375);
    controls::placeTwips(CmdGrabar, leftGrabar, top, 1305, 375);
    controls::placeTwips(cmdCerrar, leftCerrar, top, 1305, 375);
    connect(CmdGrabar, &controls::CommandButton::Click, this, &FrmAnexoPagos::CmdGrabar_Click);
    connect(CmdImportar, &controls::CommandButton::Click, this, &FrmAnexoPagos::CmdImportar_Click);
    connect(cmdCerrar, &controls::CommandButton::Click, this, &FrmAnexoPagos::cmdCerrar_Click);
}

void FrmAnexoPagos::Form_Load()
{
    controls::setMousePointer(controls::MousePointer::Hourglass);
    setWindowTitle(m_esAnticipo ? QStringLiteral("Asistente de Cálculo de Casilla 126")
                                : QStringLiteral("Asistente de Cálculo de Casilla 128"));
    bool cargado = true;
    try {
        const AnexoPagosEngine engine = fEngine();
        const std::map<int, double> factores = engine.Factores(sCasilla481, sCasilla483,
                                                               app_state().gsFactorDic);
        // Factors overwrite the stored ones index by index; an index missing from the new result
        // keeps its earlier factor.
        for (const auto &[index, f] : factores)
            m_factor[index] = f;
        for (int i = engine.primerIndice(); i <= engine.ultimoIndice(); ++i) {
            // Months without a stored row are left as they are, which is why Importar blanks them
            // before reloading.
            if (const auto fila = engine.CargarMes(i))
                pMuestraMes(i, *fila);
        }
    } catch (const std::exception &e) {
        controls::setMousePointer(controls::MousePointer::Default);
        pMuestraErrorBD(e);
        cargado = false;
    }
    if (bHistorico || !cargado) {
        pBloquea();
        CmdGrabar->setVisible(false);
        CmdImportar->setVisible(false);
    }
    // Only the advance assistant sets dTotal on load, so it holds the loaded total even when the
    // window closes without Aceptar.
    if (m_esAnticipo)
        dTotal = fMontoTotal();
    controls::setMousePointer(controls::MousePointer::Default);
}

double FrmAnexoPagos::fMontoTotal() const
{
    return fMonto(fTotalResultado()->Text());
}

void FrmAnexoPagos::changeEvent(QEvent *event)
{
    FrmAsistente::changeEvent(event);
    // Every activation, also after the import screen closes, starts at the first month; the
    // keyboard back from another program is no activation and finds the cell it left.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !backFromOutside())
        TxtUtilSaldo(fPrimerMes())->SetFocus();
}

void FrmAnexoPagos::CmdGrabar_Click()
{
    const AnexoPagosEngine engine = fEngine();
    std::map<int, FilaPago> filas;
    // Every month from the first to the last index is collected, empty ones included.
    for (int i = engine.primerIndice(); i <= engine.ultimoIndice(); ++i)
        filas[i] = fFilaMes(i);
    try {
        engine.Grabar(filas, m_factor);
    } catch (const std::exception &e) {
        pMuestraErrorBD(e);
        return;
    }
    dTotal = fMontoTotal();
    Unload();
}

void FrmAnexoPagos::CmdImportar_Click()
{
    // Kind "7" belongs to box 126 and "4" to box 128. A missing or empty opener counts as nothing
    // imported.
    const auto abridor = abridores().find(m_esAnticipo ? "7" : "4");
    bool gbImportado = false;
    if (abridor != abridores().end() && abridor->second)
        gbImportado = abridor->second(sRuc);
    controls::setMousePointer(controls::MousePointer::Default);
    if (!gbImportado)
        return;
    // A month the import removed must not keep its old cells, or Aceptar would write it back;
    // clearing through the cells keeps the totals in step.
    const AnexoPagosEngine engine = fEngine();
    for (int i = engine.primerIndice(); i <= engine.ultimoIndice(); ++i)
        pMuestraMes(i, FilaPago{});
    // Reloading reruns the factors, the months and the locking rules.
    Form_Load();
}

void FrmAnexoPagos::cmdCerrar_Click()
{
    Unload();
}

} // namespace asistentes

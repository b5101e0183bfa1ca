/*
 * Shows, in a fixed dialog, the price-index rows that PARAM holds for the current tax period, in a
 * two-column grid of month and index. The constructor builds a caption label, a data control bound
 * to the grid and a Salir button, then calls Form_Load. Form_Load binds the data control to the
 * shared database with a parameterised query, refreshes both the data control and the grid, and
 * disables the grid when there are no rows. showEvent focuses the grid only when it is enabled.
 * Salir closes the data control before accepting.
 */
#include "shell/frmconsfac.h"

#include "db/names.h"
#include "platform/controls/window_style.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

FrmConsFac::FrmConsFac(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmConsFac"));
    controls::setWindowStyle(this, controls::fixedDialog());
    setWindowTitle(QStringLiteral("Número Indice Base 1994"));
    controls::resizeTwips(this, 5655, 5625);

    auto *lbl = new controls::Label(
        QStringLiteral("Número Indice para el Cálculo de los Factores de Actualización"), this);
    lbl->setObjectName(QStringLiteral("Label1"));
    lbl->setWordWrap(true);
    lbl->setAlignment(Qt::AlignCenter);
    controls::placeTwips(lbl, 120, 120, 5295, 480);

    m_dtaFactores = new controls::DataControl(this);
    m_dtaFactores->setObjectName(QStringLiteral("dtaFactores"));
    m_grdFactores = new controls::DBGrid(this);
    m_grdFactores->setObjectName(QStringLiteral("grdFactores"));
    // The field names PERI and FACTOR must match the aliases in the query in Form_Load.
    m_grdFactores->addColumn(QStringLiteral("PERI"), QStringLiteral("Mes")).setWidth(1500);
    m_grdFactores->addColumn(QStringLiteral("FACTOR"), QStringLiteral("Número Indice"))
        .setWidth(2400);
    m_grdFactores->setDataSource(m_dtaFactores);
    controls::placeTwips(m_grdFactores, 120, 720, 5295, 3660);

    m_cmdSalir = new controls::CommandButton(QStringLiteral("&Salir"), this);
    m_cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    controls::placeTwips(m_cmdSalir, 2100, 4500, 1335, 405);
    connect(m_cmdSalir, &controls::CommandButton::Click, this, &FrmConsFac::cmdSalir_Click);
    // The exit path given to the form clicks Salir, so leaving this way also runs cmdSalir_Click.
    controls::setExitPath(this, [this] { m_cmdSalir->click(); });

    Form_Load();
}

FrmConsFac::~FrmConsFac() = default;

void FrmConsFac::Form_Load()
{
    pCentraFormulario(this);
    controls::setMousePointer(controls::MousePointer::Hourglass);
    m_dtaFactores->setDatabase(app_state().gdbBase.get());
    // PERI puts the last two characters of Argumento before its first four, so "200301" becomes
    // "012003". Only rows whose first four characters equal gsPeriodo are kept. The two values
    // bind to the placeholders in order: Numero, then the period.
    m_dtaFactores->setRecordSource(QStringLiteral(
                                       "SELECT right(Argumento, 2) || left(Argumento, 4) AS PERI,"
                                       " Funcion AS FACTOR FROM PARAM"
                                       " WHERE Numero = ? AND left(Argumento, 4) = ?"),
                                   {dao::Value(db::param::indicePrecios),
                                    dao::Value(app_state().gsPeriodo)});
    m_dtaFactores->Refresh();
    m_grdFactores->Refresh();
    // Goes to the last record and back to the first, so the grid starts on the first row.
    if (m_dtaFactores->Recordset()->RecordCount() > 0) {
        m_dtaFactores->Recordset()->MoveLast();
        m_dtaFactores->Recordset()->MoveFirst();
    } else {
        // With no rows the grid is disabled, and as a result showEvent does not try to focus it.
        m_grdFactores->setEnabled(false);
    }
    // Refreshed again after the cursor moves, so the grid shows the repositioned recordset.
    m_dtaFactores->Refresh();
    m_grdFactores->Refresh();
    controls::setMousePointer(controls::MousePointer::Default);
}

void FrmConsFac::showEvent(QShowEvent *event)
{
    controls::Form::showEvent(event);
    if (m_grdFactores->isEnabled())
        m_grdFactores->SetFocus();
}

void FrmConsFac::cmdSalir_Click()
{
    // The data control is closed before the dialog ends.
    m_dtaFactores->Close();
    accept();
}

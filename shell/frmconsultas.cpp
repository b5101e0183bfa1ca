/*
 * Shows one of three PARAM look-ups in a two-column grid, chosen by app_state().giOpcion when the
 * form loads. consulta maps the option to a window caption, the Numero value to bind and a query
 * with one placeholder. The constructor builds the data-bound grid and the Salir button, then
 * calls Form_Load, which sizes, titles and centres the form, runs the query, and disables the grid
 * when nothing came back. showEvent focuses the grid when it is enabled and sets the help context.
 * Salir closes the data control before accepting.
 */
#include "shell/frmconsultas.h"

#include "db/names.h"
#include "platform/controls/window_style.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

namespace {

// One look-up: window caption, PARAM Numero bound to the single placeholder, and the query text.
struct Consulta {
    const char *caption;
    std::string_view numero;
    const char *sql;
};

// Banks leave out the placeholder code "00" and keep the table's order; countries go by
// name; UIT values newest period first.
Consulta consulta(int opcion)
{
    switch (opcion) {
    case 1:
        return {"Bancos", db::param::bancos,
                "SELECT mid(Argumento, 1, 2) AS codigo, mid(Funcion, 1, 36) AS descrip"
                " FROM PARAM WHERE Numero = ? AND trim(Argumento) <> '00'"};
    case 2:
        return {"Paises", db::param::paises,
                "SELECT mid(Argumento, 1, 4) AS codigo, mid(Funcion, 1, 36) AS descrip"
                " FROM PARAM WHERE Numero = ? ORDER BY 2"};
    case 3:
        return {"UIT", db::param::uit,
                "SELECT mid(Argumento, 1, 8) AS codigo, val(mid(Funcion, 1, 12)) AS descrip"
                " FROM PARAM WHERE Numero = ? ORDER BY 1 DESC"};
    // Any other option gets empty strings, so Form_Load runs no query and leaves an empty title.
    default: return {"", "", ""};
    }
}

} // namespace

FrmConsultas::FrmConsultas(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmConsultas"));
    controls::setWindowStyle(this, controls::fixedDialog());

    m_dtaConsulta = new controls::DataControl(this);
    m_dtaConsulta->setObjectName(QStringLiteral("dtaConsulta"));
    m_grdConsulta = new controls::DBGrid(this);
    m_grdConsulta->setObjectName(QStringLiteral("grdConsulta"));
    m_grdConsulta->addColumn(QStringLiteral("Codigo"), QStringLiteral("Código")).setWidth(1200);
    m_grdConsulta->addColumn(QStringLiteral("descrip"), QStringLiteral("Descripción"))
        .setWidth(5000);
    m_grdConsulta->setDataSource(m_dtaConsulta);
    controls::placeTwips(m_grdConsulta, 120, 120, 6705, 2895);

    m_cmdSalir = new controls::CommandButton(QStringLiteral("&Salir"), this);
    m_cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    controls::placeTwips(m_cmdSalir, 2865, 3135, 1335, 405);
    connect(m_cmdSalir, &controls::CommandButton::Click, this, &FrmConsultas::cmdSalir_Click);
    controls::setExitPath(this, [this] { m_cmdSalir->click(); });

    Form_Load();
}

FrmConsultas::~FrmConsultas() = default;

void FrmConsultas::Form_Load()
{
    // Resized here rather than in the constructor, but before pCentraFormulario, so centring uses
    // the final size.
    controls::resizeTwips(this, 7065, 4140);
    const int opcion = app_state().giOpcion;
    const Consulta c = consulta(opcion);
    setWindowTitle(QString::fromUtf8(c.caption));
    // The UIT look-up relabels both columns as Periodo and Valor.
    if (opcion == 3) {
        m_grdConsulta->Columns(0).setCaption(QStringLiteral("Periodo"));
        m_grdConsulta->Columns(1).setCaption(QStringLiteral("Valor"));
    }
    pCentraFormulario(this);
    controls::setMousePointer(controls::MousePointer::Hourglass);
    // An empty query string skips the database entirely; the grid then has no recordset.
    if (*c.sql) {
        m_dtaConsulta->setDatabase(app_state().gdbBase.get());
        // The one value binds c.numero to the query's only placeholder.
        m_dtaConsulta->setRecordSource(QString::fromUtf8(c.sql), {dao::Value(c.numero)});
        m_dtaConsulta->Refresh();
        m_grdConsulta->Refresh();
    }
    // A null or empty recordset disables the grid. With giOpcion 0 there is no query, so the grid
    // is disabled and showEvent does not focus it.
    if (m_dtaConsulta->Recordset() && m_dtaConsulta->Recordset()->RecordCount() > 0) {
        m_dtaConsulta->Recordset()->MoveLast();
        m_dtaConsulta->Recordset()->MoveFirst();
    } else {
        m_grdConsulta->setEnabled(false);
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

void FrmConsultas::showEvent(QShowEvent *event)
{
    controls::Form::showEvent(event);
    if (m_grdConsulta->isEnabled())
        m_grdConsulta->SetFocus();
    // The help context is set again on every show.
    controls::setHelpContextID(this, 1016);
}

void FrmConsultas::cmdSalir_Click()
{
    // The data control is closed before the dialog ends.
    m_dtaConsulta->Close();
    accept();
}

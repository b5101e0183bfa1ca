/*
 * Holds what the list screens share. A hidden read-only data control feeds a grid built by
 * pCreaGrid; pCreaBotones and pAjustaColumnas lay out the buttons and column widths; pCargaLista
 * binds and reloads a query. Qt events are turned into the screen calls: Form_Load on the first
 * show, Form_Activate on a real return of activation, and close only after pSalir. Row changes put
 * the row's RUC and name in the status bar.
 */
#include "shell/lista_declaraciones_form.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/screen_compat.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>

#include <algorithm>

// The grid does not exist yet. A derived screen must call pCreaGrid before pCargaLista,
// pAjustaColumnas or any row handler, all of which use m_grdContrib.
ListaDeclaracionesForm::ListaDeclaracionesForm(const QString &sDatos, QWidget *parent)
    : controls::Form(parent)
{
    m_datos = new controls::DataControl(this);
    m_datos->setObjectName(sDatos);
    m_datos->setReadOnly(true);
    m_datos->hide();
}

ListaDeclaracionesForm::~ListaDeclaracionesForm() = default;

void ListaDeclaracionesForm::pCreaGrid(QWidget *frame, std::initializer_list<Columna> columnas)
{
    m_grdContrib = new controls::DBGrid(frame);
    m_grdContrib->setObjectName(QStringLiteral("grdContrib"));
    // Columns are added in list order, so a column's index is its place in the list.
    for (const Columna &c : columnas) {
        m_grdContrib->addColumn(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo))
            .setWidth(c.ancho);
    }
    m_grdContrib->setDataSource(m_datos);
    connect(m_grdContrib, &controls::DBGrid::DblClick, this, [this] { grdContrib_DblClick(); });
    connect(m_grdContrib, &controls::DBGrid::RowColChange, this,
            [this](int, int) { grdContrib_RowColChange(); });
}

void ListaDeclaracionesForm::pCreaBotones(controls::ControlArray<controls::CommandButton> &botones,
                                          const QString &sNombre, int top,
                                          std::initializer_list<Boton> lista,
                                          const std::function<void(int)> &click)
{
    // Each button's index is its place in the list. The lambda copies i, so button 1 always calls
    // click(1).
    int i = 0;
    for (const Boton &b : lista) {
        auto *boton = new controls::CommandButton(QString::fromUtf8(b.titulo), this);
        boton->setObjectName(sNombre + QStringLiteral("_%1").arg(i));
        controls::placeTwips(boton, b.left, top, 1335, 375);
        connect(boton, &controls::CommandButton::Click, this, [click, i] { click(i); });
        botones.add(i, boton);
        ++i;
    }
}

void ListaDeclaracionesForm::pAjustaColumnas(std::initializer_list<const char *> muestras,
                                             int iAnchoMinimoNombre)
{
    int i = 0;
    // Column 1 is skipped in both branches; fillWidthWith sizes it from what is left. An empty
    // sample fits the caption alone.
    for (const char *muestra : muestras) {
        // A column with a sample takes just what it needs, leaving the rest to the name.
        if (i != 1 && *muestra != '\0')
            m_grdContrib->Columns(i).fitTextExactly(QString::fromLatin1(muestra));
        else if (i != 1)
            m_grdContrib->Columns(i).fitText(QString());
        ++i;
    }
    m_grdContrib->fillWidthWith(1, iAnchoMinimoNombre);
}

void ListaDeclaracionesForm::pCargaLista(const SqlStatement &s)
{
    // The database and query are set again on every load, so a changed period or form in
    // app_state() is picked up.
    m_datos->setDatabase(app_state().gdbBase.get());
    m_datos->setDatabaseName(QString::fromStdString(app_state().gsBaseDatos));
    m_datos->setRecordSource(QString::fromStdString(s.sql), s.params);
    m_datos->Refresh();
    m_grdContrib->Refresh();
}

void ListaDeclaracionesForm::pVuelveAFila()
{
    // Clamps the row: a remembered row 5 in a list of 3 rows moves to row 2. An empty list or a
    // negative position leaves the row alone.
    if (m_datos->rowCount() > 0 && m_iPosicion >= 0)
        m_datos->setCurrentRow(std::min(m_iPosicion, m_datos->rowCount() - 1));
}

void ListaDeclaracionesForm::pSalir()
{
    m_datos->Close();
    // Set before accept() so that closeEvent lets this close through.
    m_bSaliendo = true;
    accept();
}

bool ListaDeclaracionesForm::filaActual() const
{
    return m_datos->rowCount() > 0 && m_datos->currentRow() >= 0;
}

std::string ListaDeclaracionesForm::fTrim(const QString &s) const
{
    std::string t = s.toStdString();
    // Only spaces are trimmed, not tabs: "  20 " gives "20", and an all-blank cell gives "".
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

void ListaDeclaracionesForm::grdContrib_RowColChange()
{
    // Skipped while the window is disabled, as while a return is open from the list, or when there
    // is no current row.
    if (!isEnabled() || !filaActual())
        return;
    const AppState &st = app_state();
    pBarraEstado(fTrim(m_grdContrib->Columns(0).Value()), fTrim(m_grdContrib->Columns(1).Value()),
                 st.gsPeriodo, st.gsFormulario);
}

void ListaDeclaracionesForm::showEvent(QShowEvent *event)
{
    // Form_Load is virtual and pure here, so it cannot be called from the base constructor; it
    // runs once, on the first show, when the derived screen is complete.
    if (!m_bCargado) {
        m_bCargado = true;
        Form_Load();
    }
    controls::Form::showEvent(event);
}

void ListaDeclaracionesForm::changeEvent(QEvent *event)
{
    controls::Form::changeEvent(event);
    // An activation that reaches a list already closed by Salir would reload it and put its
    // row back in the status bar.
    if (event->type() != QEvent::ActivationChange || !m_bCargado || !isVisible())
        return;
    // Losing activation only records whether a message box took it; that decides how the next
    // return is treated.
    if (!isActiveWindow()) {
        // A message box takes the activation away and gives it back: that is no Activate.
        m_bIgnorarActivacion = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                               != nullptr;
        return;
    }
    // A return after a message box, or one backFromOutside() reports, is skipped and the flag is
    // cleared.
    if (m_bIgnorarActivacion || backFromOutside()) {
        m_bIgnorarActivacion = false;
        return;
    }
    Form_Activate();
}

void ListaDeclaracionesForm::closeEvent(QCloseEvent *event)
{
    // Only Salir closes the list.
    if (!m_bSaliendo)
        event->ignore();
    else
        controls::Form::closeEvent(event);
}

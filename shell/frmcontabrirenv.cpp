/*
 * Lists the sent copies of returns for the current period and form, and acts on the chosen copy
 * according to app_state().giOpcion. The constructor builds the frame, caption label, eight-column
 * grid and two buttons through the ListaDeclaracionesForm helpers. Form_Load sets the captions for
 * option 1 or 3 and runs the first query; Form_Activate reruns it and goes back to the remembered
 * row each time the window returns. CmdOpciones_Click does the work: option 1 opens the row
 * through pAbreDeclaracion, option 3 deletes the copy through pEliminaDeclaracionEnviada, and
 * button 1 leaves through pSalir. Database errors go to pError.
 */
#include "shell/frmcontabrirenv.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/focus.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/lista_declaraciones.h"
#include "shell/shared_helpers.h"

using controls::MousePointer;
using controls::setMousePointer;

// The data control is named "DtaNew", and DtaNew() hands back the one the base class owns.
FrmContAbrirEnv::FrmContAbrirEnv(QWidget *parent)
    : ListaDeclaracionesForm(QStringLiteral("DtaNew"), parent)
{
    setObjectName(QStringLiteral("FrmContAbrirEnv"));
    controls::setWindowStyle(this, controls::fixedDialog());

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Enviadas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    controls::placeTwips(m_Frame1, 120, 60, 8835, 3495);

    auto *label = new controls::Label(m_Frame1);
    label->setObjectName(QStringLiteral("Label1_0"));
    controls::placeTwips(label, 120, 270, 8595, 255);
    m_Label1.add(0, label);

    // Column positions matter: the click handler reads cells by index (0 RUC, 1 name, 4 NORDEN, 6
    // CONTROL, 7 CORREL), so reordering this list breaks those reads.
    pCreaGrid(m_Frame1, {{"DOC_ID_D", "RUC", 1300},
                         {"NOMBRE", "Razón Social", 2900},
                         {"PERIODO", "Periodo", 700},
                         {"FORMULARIO", "Formulario", 900},
                         {"NORDEN", "N. Orden", 1000},
                         {"FEC_ENV", "Fecha Env.", 1000},
                         {"CONTROL", "Control", 900},
                         {"CORREL", "Correl", 600}});
    // The sending date shows its day only.
    m_grdContrib->Columns(5).setNumberFormat(QStringLiteral("FormatText Event"));
    // Cuts the text of column 5 to its first 10 characters, the width of the sample "00/00/0000"
    // below.
    connect(m_grdContrib, &controls::DBGrid::FormatText, this, [](int ColIndex, QString &Value) {
        if (ColIndex == 5)
            Value = Value.left(10);
    });
    controls::placeTwips(m_grdContrib, 120, 570, 8595, 2805);
    // The control number is eight digits. The date and the control number stay in view
    // before a long name.
    pAjustaColumnas(
        {"00000000000", "", "0000", "0000", "00000000", "00/00/0000", "00000000", "000"});

    // Button 0 has no caption until Form_Load names it from giOpcion. Button 1 is Salir, and the
    // handler runs with the button's index.
    pCreaBotones(m_CmdOpciones, QStringLiteral("CmdOpciones"), 3645,
                 {{"", 6225}, {"&Salir", 7620}}, [this](int i) { CmdOpciones_Click(i); });
}

FrmContAbrirEnv::~FrmContAbrirEnv() = default;

// Prefers the message dao knows for the number and falls back to the exception text, with the
// number on a line below. The pointer is reset because every caller sets the hourglass first.
void FrmContAbrirEnv::pError(int numero, const std::string &descripcion)
{
    std::string texto = dao::standardMessage(numero);
    if (texto.empty())
        texto = descripcion;
    msg::show(texto + "\n " + std::to_string(numero), msg::Buttons::Ok, msg::Icon::None, "Error");
    setMousePointer(MousePointer::Default);
}

// Runs the list's query; an empty list disables the grid.
void FrmContAbrirEnv::pConsulta()
{
    pCargaLista(fSqlDeclaracionesEnviadas());
    // pConsulta can disable the grid but never enables it again, so a list that fills later stays
    // greyed.
    if (DtaNew()->rowCount() == 0) {
        // The list emptied by a double click on its last row holds the keyboard: greyed, it
        // would hand it on to the button after it.
        controls::windowTakesFocusFrom(m_grdContrib);
        m_grdContrib->setEnabled(false);
    }
}

void FrmContAbrirEnv::Form_Load()
{
    controls::resizeTwips(this, 9195, 4530);
    setMousePointer(MousePointer::Hourglass);
    pCentraFormulario(this);
    // The option is read from the program-wide state. Any value other than 1 or 3 leaves the label
    // and button 0 without captions and column 7 in view.
    const int giOpcion = app_state().giOpcion;
    if (giOpcion == 1) {
        setWindowTitle(QStringLiteral("Registrar número de orden"));
        m_Label1(0)->setCaption(QStringLiteral(
            "Seleccione la Declaración en la que desea registrar el número de orden asignado"
            " por Orbana :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Registrar"));
        // CORREL is hidden from view, but both click branches still read it from the grid.
        m_grdContrib->Columns(7).setVisible(false);
    } else if (giOpcion == 3) {
        setWindowTitle(QStringLiteral("Eliminar Declaraciones Enviadas"));
        m_Label1(0)->setCaption(QStringLiteral("Seleccione la Declaración que desea eliminar :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Eliminar"));
        m_grdContrib->Columns(7).setVisible(false);
    }
    // A failed first query is reported and the window opens anyway, with an empty list.
    try {
        pConsulta();
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
    }
    setMousePointer(MousePointer::Default);
}

void FrmContAbrirEnv::Form_Activate()
{
    try {
        pConsulta();
        // The focus moves only when the grid is enabled, since pConsulta greys it on an empty
        // list.
        if (m_grdContrib->isEnabled())
            m_grdContrib->SetFocus();
        pVuelveAFila();
        controls::setHelpContextID(this, 1020);
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
        setMousePointer(MousePointer::Default);
    }
}

void FrmContAbrirEnv::CmdOpciones_Click(int Index)
{
    const AppState &st = app_state();
    setMousePointer(MousePointer::Hourglass);
    try {
        if (Index == 0 && st.giOpcion == 1) {
            // With no current row the press does nothing. It only puts the pointer back.
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            // The window stays disabled while the return is open. grdContrib_RowColChange returns
            // early when the window is disabled, so the status bar is not overwritten in that
            // time.
            setEnabled(false);
            // Remembered so that pVuelveAFila can come back to this row after the reload.
            m_iPosicion = DtaNew()->currentRow();
            // Passed in this order: trimmed RUC, trimmed name, the literal "True", CORREL as it
            // stands, and trimmed CONTROL.
            const std::vector<std::string> aDatos{fTrim(m_grdContrib->Columns(0).Value()),
                                                  fTrim(m_grdContrib->Columns(1).Value()), "True",
                                                  m_grdContrib->Columns(7).Value().toStdString(),
                                                  fTrim(m_grdContrib->Columns(6).Value())};
            const std::string sNorden = m_grdContrib->Columns(4).Value().toStdString();
            // Re-enables the window before the error goes on to the outer handlers; without this
            // an error would leave the screen dead.
            try {
                pAbreDeclaracion(1, aDatos, sNorden);
            } catch (...) {
                setEnabled(true);
                throw;
            }
            setEnabled(true);
            setMousePointer(MousePointer::Default);
            // Reloads so the list shows what the return form left, then returns to the same row,
            // or to the last row if the list shrank.
            pConsulta();
            pVuelveAFila();
            m_grdContrib->viewport()->update();
        } else if (Index == 0 && st.giOpcion == 3) {
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            const msg::Answer respuesta = msg::show(
                "¿Confirma que va a eliminar la declaración seleccionada?", msg::Buttons::YesNo,
                msg::Icon::Question, windowTitle().toStdString(), 1);
            // Any answer but Yes cancels the delete without touching the data.
            if (respuesta != msg::Answer::Yes) {
                setMousePointer(MousePointer::Default);
                return;
            }
            // RUC and CORREL pick out one copy, so other copies of the same taxpayer stay.
            // AccesoDenegado derives from std::runtime_error and reaches the std::exception
            // branch.
            pEliminaDeclaracionEnviada(m_grdContrib->Columns(0).Value().toStdString(),
                                       m_grdContrib->Columns(7).Value().toStdString());
            // There is no pVuelveAFila here, so the list reloads at its default row. Deleting the
            // last row greys the grid.
            pConsulta();
        } else if (Index == 1) {
            // Clears the taxpayer from the status bar and keeps the period and form.
            pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
            pSalir();
        }
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
        // Returns at once because pError has already reset the pointer.
        return;
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
    }
    setMousePointer(MousePointer::Default);
}

void FrmContAbrirEnv::grdContrib_DblClick()
{
    // A double click acts like button 0 for the current option; with an option other than 1 or 3
    // it does nothing.
    CmdOpciones_Click(0);
}

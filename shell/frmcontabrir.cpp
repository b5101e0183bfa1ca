/*
 * Lists stored returns in a grid (RUC, name, period, form and state) and lets the user open one
 * for modification or delete one, depending on iOpcion (1 to modify, 3 to delete). It builds on
 * ListaDeclaracionesForm, whose helpers create the grid, the buttons and the data control DtaNew,
 * load rows from fSqlDeclaraciones and go back to the saved row. Form_Load titles the form for the
 * option and loads the list; Form_Activate reloads it and sets the help context. CmdOpciones_Click
 * handles both buttons and reports database, access and standard errors in a message box. A
 * double-click on a row acts like the first button.
 */
#include "shell/frmcontabrir.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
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

#include <QPainter>
#include <QPixmap>

using controls::MousePointer;
using controls::setMousePointer;

namespace {

// Attempts of a failing load before the list is left as it is.
constexpr int kIntentosCarga = 3;

// The state pictures: 1 a saved return, 9 one with inconsistencies.
QIcon iconoEstado(const QColor &color, bool aviso)
{
    // A 16-pixel transparent square: a warning gets a filled triangle with an exclamation stroke
    // and dot, anything else a filled circle, both outlined in black.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(color);
    if (aviso) {
        const QPointF triangulo[] = {{8, 1}, {15, 14}, {1, 14}};
        p.drawPolygon(triangulo, 3);
        p.drawLine(QPointF(8, 5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12));
    } else {
        p.drawEllipse(QRectF(2, 2, 12, 12));
    }
    return QIcon(pm);
}

} // namespace

FrmContAbrir::FrmContAbrir(QWidget *parent)
    : ListaDeclaracionesForm(QStringLiteral("DtaNew"), parent)
{
    setObjectName(QStringLiteral("FrmContAbrir"));
    controls::setWindowStyle(this, controls::fixedDialog());
    setWindowTitle(QStringLiteral("Modificar Declaraciones"));

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Registradas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    controls::placeTwips(m_Frame1, 120, 60, 7395, 3495);

    auto *label = new controls::Label(QStringLiteral(
                                          "Seleccione la Declaración que desea actualizar :"),
                                      m_Frame1);
    label->setObjectName(QStringLiteral("Label1_0"));
    controls::placeTwips(label, 120, 270, 7095, 255);
    m_Label1.add(0, label);

    pCreaGrid(m_Frame1, {{"DOC_ID_D", "RUC", 1300},
                         {"NOMBRE", "Razón Social", 3400},
                         {"PERIODO", "Periodo", 750},
                         {"FORMULARIO", "Formulario", 900},
                         {"ESTADO", "Estado", 600}});
    // Column 4 is ESTADO; only the codes "1" and "9" get pictures, each with empty text.
    controls::GridColumn &estado = m_grdContrib->Columns(4);
    estado.setAlignment(Qt::AlignCenter);
    estado.addValueItem(QStringLiteral("1"), QString(), iconoEstado(QColor(0, 128, 0), false));
    estado.addValueItem(QStringLiteral("9"), QString(), iconoEstado(QColor(255, 204, 0), true));
    estado.setShowUnmatched(false);
    controls::placeTwips(m_grdContrib, 120, 570, 7155, 2805);
    pAjustaColumnas({"00000000000", "", "0000", "0000", ""});

    // Button 0 opens or deletes and button 1 leaves; the callback passes the button index to
    // CmdOpciones_Click.
    pCreaBotones(m_CmdOpciones, QStringLiteral("CmdOpciones"), 3645,
                 {{"&Modificar", 4785}, {"&Salir", 6180}},
                 [this](int i) { CmdOpciones_Click(i); });
}

FrmContAbrir::~FrmContAbrir() = default;

void FrmContAbrir::Form_Load()
{
    pUbicaFormulario(this, 0, 0, 4530, 7755);
    setMousePointer(MousePointer::Hourglass);
    pCentraFormulario(this);
    // Options other than 1 and 3 keep the texts the constructor set.
    if (iOpcion == 1) {
        setWindowTitle(QStringLiteral("Modificar Declaraciones"));
        m_Label1(0)->setCaption(QStringLiteral("Seleccione la Declaración que desea modificar :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Modificar"));
    } else if (iOpcion == 3) {
        setWindowTitle(QStringLiteral("Eliminar Declaraciones"));
        m_Label1(0)->setCaption(QStringLiteral("Seleccione la Declaración que desea eliminar :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Eliminar"));
    }
    pCargadatos();
    setMousePointer(MousePointer::Default);
}

void FrmContAbrir::Form_Activate()
{
    pCargadatos();
    controls::setHelpContextID(this, 1019);
}

void FrmContAbrir::pError(int numero, const std::string &descripcion)
{
    // The message is the number, a line break, then the description; the pointer is reset because
    // callers may have set the hourglass.
    msg::show(std::to_string(numero) + "\n" + descripcion, msg::Buttons::Ok, msg::Icon::None,
              "Error");
    setMousePointer(MousePointer::Default);
}

void FrmContAbrir::pCargadatos()
{
    // Up to kIntentosCarga tries, each failure shown by pError. If the first two fail and the
    // third succeeds, two messages appear and the list loads; after three failures the list is
    // left as it was.
    for (int intento = 1;; ++intento) {
        try {
            pCargaLista(fSqlDeclaraciones());
            // Runs only after a successful load.
            pVuelveAFila();
            return;
        } catch (const dao::DaoError &e) {
            pError(e.number(), e.description());
        } catch (const std::exception &e) {
            pError(dao::errGeneric, e.what());
        }
        if (intento >= kIntentosCarga)
            return;
    }
}

void FrmContAbrir::CmdOpciones_Click(int Index)
{
    const AppState &st = app_state();
    setMousePointer(MousePointer::Hourglass);
    try {
        if (Index == 0 && iOpcion == 1) {
            // With no current row, the pointer is reset and nothing happens.
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            const std::string sRuc = fTrim(m_grdContrib->Columns(0).Value());
            const std::string sRazon = fTrim(m_grdContrib->Columns(1).Value());
            pAbreDeclaracion(1, {sRuc, sRazon, "False"});
            // Stores the data control's current row in m_iPosicion and re-enables the form before
            // the list is reloaded.
            m_iPosicion = DtaNew()->currentRow();
            setEnabled(true);
            setMousePointer(MousePointer::Default);
            pCargadatos();
        } else if (Index == 0 && iOpcion == 3) {
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            const std::string sRazon = fTrim(m_grdContrib->Columns(1).Value());
            const msg::Answer respuesta = msg::show(
                "¿Confirma que va a eliminar la declaración de\r\n\r\n" + sRazon + "?",
                msg::Buttons::YesNo, msg::Icon::Question, windowTitle().toStdString(), 1);
            // Any answer but Yes leaves the return in place.
            if (respuesta != msg::Answer::Yes) {
                setMousePointer(MousePointer::Default);
                return;
            }
            // Deletes by the RUC in column 0, then refreshes the data control and the grid so the
            // row disappears.
            pEliminaDeclaracion(m_grdContrib->Columns(0).Value().toStdString());
            DtaNew()->Refresh();
            m_grdContrib->Refresh();
        } else if (Index == 1) {
            // Clears the first two status-bar fields, keeps the period and the form, then leaves.
            pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
            pSalir();
        }
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
        return;
    } catch (const AccesoDenegado &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
    } catch (const std::exception &e) {
        pError(dao::errGeneric, e.what());
        return;
    }
    setMousePointer(MousePointer::Default);
}

void FrmContAbrir::grdContrib_DblClick()
{
    // A double-click modifies or deletes the selected return, depending on iOpcion, exactly as
    // button 0 does.
    CmdOpciones_Click(0);
}

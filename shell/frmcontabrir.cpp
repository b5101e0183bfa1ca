#include "shell/frmcontabrir.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/lista_declaraciones.h"
#include "shell/shared_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

using controls::MousePointer;
using controls::setMousePointer;

namespace {

// Attempts of a failing load before the list is left as it is.
constexpr int kIntentosCarga = 3;

// The state pictures: 1 a saved return, 9 one with inconsistencies.
QIcon iconoEstado(const QColor &color, bool aviso)
{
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

std::string fTrim(const QString &s)
{
    std::string t = s.toStdString();
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

} // namespace

FrmContAbrir::FrmContAbrir(QWidget *parent)
    : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmContAbrir"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Modificar Declaraciones"));

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Registradas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    controls::placeTwips(m_Frame1, 120, 60, 7395, 3495);

    auto *label = new controls::Label(
        QStringLiteral("Seleccione la Declaración que desea actualizar :"), m_Frame1);
    label->setObjectName(QStringLiteral("Label1_0"));
    controls::placeTwips(label, 120, 270, 7095, 255);
    m_Label1.add(0, label);

    m_DtaNew = new controls::DataControl(this);
    m_DtaNew->setObjectName(QStringLiteral("DtaNew"));
    m_DtaNew->setReadOnly(true);
    m_DtaNew->hide();

    m_grdContrib = new controls::DBGrid(m_Frame1);
    m_grdContrib->setObjectName(QStringLiteral("grdContrib"));
    m_grdContrib->addColumn(QStringLiteral("DOC_ID_D"), QStringLiteral("RUC")).setWidth(1300);
    m_grdContrib->addColumn(QStringLiteral("NOMBRE"), QStringLiteral("Razón Social"))
        .setWidth(3400);
    m_grdContrib->addColumn(QStringLiteral("PERIODO"), QStringLiteral("Periodo")).setWidth(750);
    m_grdContrib->addColumn(QStringLiteral("FORMULARIO"), QStringLiteral("Formulario"))
        .setWidth(900);
    controls::GridColumn &estado = m_grdContrib->addColumn(QStringLiteral("ESTADO"),
                                                           QStringLiteral("Estado"));
    estado.setWidth(600);
    estado.setAlignment(Qt::AlignCenter);
    estado.addValueItem(QStringLiteral("1"), QString(), iconoEstado(QColor(0, 128, 0), false));
    estado.addValueItem(QStringLiteral("9"), QString(), iconoEstado(QColor(255, 204, 0), true));
    estado.setShowUnmatched(false);
    m_grdContrib->setDataSource(m_DtaNew);
    controls::placeTwips(m_grdContrib, 120, 570, 7155, 2805);
    // The design widths cut an 11-digit RUC and some captions in this system's fonts; the
    // name takes what the others leave.
    m_grdContrib->Columns(0).fitText(QStringLiteral("00000000000"));
    m_grdContrib->Columns(2).fitText(QStringLiteral("0000"));
    m_grdContrib->Columns(3).fitText(QStringLiteral("0000"));
    m_grdContrib->Columns(4).fitText(QString());
    m_grdContrib->fillWidthWith(1, 1500);
    connect(m_grdContrib, &controls::DBGrid::DblClick, this,
            &FrmContAbrir::grdContrib_DblClick);
    connect(m_grdContrib, &controls::DBGrid::RowColChange, this,
            [this](int, int) { grdContrib_RowColChange(); });

    const struct {
        const char *caption;
        int left;
    } botones[] = {{"&Modificar", 4785}, {"&Salir", 6180}};
    for (int i = 0; i < 2; ++i) {
        auto *boton = new controls::CommandButton(QString::fromUtf8(botones[i].caption), this);
        boton->setObjectName(QStringLiteral("CmdOpciones_%1").arg(i));
        controls::placeTwips(boton, botones[i].left, 3645, 1335, 375);
        connect(boton, &controls::CommandButton::Click, this, [this, i] { CmdOpciones_Click(i); });
        m_CmdOpciones.add(i, boton);
    }
}

FrmContAbrir::~FrmContAbrir() = default;

void FrmContAbrir::showEvent(QShowEvent *event)
{
    if (!m_bCargado) {
        m_bCargado = true;
        Form_Load();
    }
    controls::Form::showEvent(event);
}

void FrmContAbrir::changeEvent(QEvent *event)
{
    controls::Form::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !m_bCargado)
        return;
    if (!isActiveWindow()) {
        // A message box takes the activation away and gives it back: that is no Activate.
        m_bIgnorarActivacion
            = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        return;
    }
    if (m_bIgnorarActivacion) {
        m_bIgnorarActivacion = false;
        return;
    }
    Form_Activate();
}

void FrmContAbrir::closeEvent(QCloseEvent *event)
{
    // Only Salir closes the list.
    if (!m_bSaliendo)
        event->ignore();
    else
        controls::Form::closeEvent(event);
}

void FrmContAbrir::Form_Load()
{
    pUbicaFormulario(this, 0, 0, 4530, 7755);
    setMousePointer(MousePointer::Hourglass);
    pCentraFormulario(this);
    if (iOpcion == 1) {
        setWindowTitle(QStringLiteral("Modificar Declaraciones"));
        m_Label1(0)->setCaption(
            QStringLiteral("Seleccione la Declaración que desea modificar :"));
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
    msg::show(std::to_string(numero) + "\n" + descripcion, msg::Buttons::Ok, msg::Icon::None,
              "Error");
    setMousePointer(MousePointer::Default);
}

void FrmContAbrir::pCargadatos()
{
    for (int intento = 1;; ++intento) {
        try {
            const SqlStatement s = fSqlDeclaraciones();
            m_DtaNew->setDatabase(app_state().gdbBase.get());
            m_DtaNew->setDatabaseName(QString::fromStdString(app_state().gsBaseDatos));
            m_DtaNew->setRecordSource(QString::fromStdString(s.sql), s.params);
            m_DtaNew->Refresh();
            m_grdContrib->Refresh();
            if (m_DtaNew->rowCount() > 0)
                m_DtaNew->setCurrentRow(std::min(m_iPosicion, m_DtaNew->rowCount() - 1));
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

bool FrmContAbrir::filaActual() const
{
    return m_DtaNew->rowCount() > 0 && m_DtaNew->currentRow() >= 0;
}

void FrmContAbrir::CmdOpciones_Click(int Index)
{
    const AppState &st = app_state();
    setMousePointer(MousePointer::Hourglass);
    try {
        if (Index == 0 && iOpcion == 1) {
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            const std::string sRuc = fTrim(m_grdContrib->Columns(0).Value());
            const std::string sRazon = fTrim(m_grdContrib->Columns(1).Value());
            pAbreDeclaracion(1, {sRuc, sRazon, "False"});
            m_iPosicion = m_DtaNew->currentRow();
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
            if (respuesta != msg::Answer::Yes) {
                setMousePointer(MousePointer::Default);
                return;
            }
            pEliminaDeclaracion(m_grdContrib->Columns(0).Value().toStdString());
            m_DtaNew->Refresh();
            m_grdContrib->Refresh();
        } else if (Index == 1) {
            pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
            m_DtaNew->Close();
            m_bSaliendo = true;
            accept();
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
    CmdOpciones_Click(0);
}

void FrmContAbrir::grdContrib_RowColChange()
{
    if (!isEnabled() || !filaActual())
        return;
    const AppState &st = app_state();
    pBarraEstado(fTrim(m_grdContrib->Columns(0).Value()),
                 fTrim(m_grdContrib->Columns(1).Value()), st.gsPeriodo, st.gsFormulario);
}

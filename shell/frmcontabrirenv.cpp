#include "shell/frmcontabrirenv.h"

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

#include <algorithm>

using controls::MousePointer;
using controls::setMousePointer;

namespace {

std::string fTrim(const QString &s)
{
    std::string t = s.toStdString();
    const size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}

} // namespace

FrmContAbrirEnv::FrmContAbrirEnv(QWidget *parent)
    : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmContAbrirEnv"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Enviadas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    controls::placeTwips(m_Frame1, 120, 60, 8835, 3495);

    auto *label = new controls::Label(m_Frame1);
    label->setObjectName(QStringLiteral("Label1_0"));
    controls::placeTwips(label, 120, 270, 8595, 255);
    m_Label1.add(0, label);

    m_DtaNew = new controls::DataControl(this);
    m_DtaNew->setObjectName(QStringLiteral("DtaNew"));
    m_DtaNew->setReadOnly(true);
    m_DtaNew->hide();

    m_grdContrib = new controls::DBGrid(m_Frame1);
    m_grdContrib->setObjectName(QStringLiteral("grdContrib"));
    const struct {
        const char *field;
        const char *caption;
        int width;
    } columnas[] = {{"DOC_ID_D", "RUC", 1300},        {"NOMBRE", "Razón Social", 2900},
                    {"PERIODO", "Periodo", 700},      {"FORMULARIO", "Formulario", 900},
                    {"NORDEN", "N. Orden", 1000},     {"FEC_ENV", "Fecha Env.", 1000},
                    {"CONTROL", "Control", 900},      {"CORREL", "Correl", 600}};
    for (const auto &c : columnas) {
        m_grdContrib->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption))
            .setWidth(c.width);
    }
    // The sending date shows its day only.
    m_grdContrib->Columns(5).setNumberFormat(QStringLiteral("FormatText Event"));
    connect(m_grdContrib, &controls::DBGrid::FormatText, this, [](int ColIndex, QString &Value) {
        if (ColIndex == 5)
            Value = Value.left(10);
    });
    m_grdContrib->setDataSource(m_DtaNew);
    controls::placeTwips(m_grdContrib, 120, 570, 8595, 2805);
    // The design widths cut an 11-digit RUC and some captions in this system's fonts; the
    // name takes what the others leave.
    m_grdContrib->Columns(0).fitText(QStringLiteral("00000000000"));
    m_grdContrib->Columns(2).fitText(QStringLiteral("0000"));
    m_grdContrib->Columns(3).fitText(QStringLiteral("0000"));
    m_grdContrib->Columns(4).fitText(QStringLiteral("00000000"));
    m_grdContrib->Columns(5).fitText(QStringLiteral("00/00/0000"));
    m_grdContrib->Columns(6).fitText(QStringLiteral("000000"));
    m_grdContrib->Columns(7).fitText(QStringLiteral("000"));
    m_grdContrib->fillWidthWith(1, 1500);
    connect(m_grdContrib, &controls::DBGrid::DblClick, this,
            &FrmContAbrirEnv::grdContrib_DblClick);
    connect(m_grdContrib, &controls::DBGrid::RowColChange, this,
            [this](int, int) { grdContrib_RowColChange(); });

    const int lefts[] = {6225, 7620};
    for (int i = 0; i < 2; ++i) {
        auto *boton = new controls::CommandButton(i == 1 ? QStringLiteral("&Salir") : QString(),
                                                  this);
        boton->setObjectName(QStringLiteral("CmdOpciones_%1").arg(i));
        controls::placeTwips(boton, lefts[i], 3645, 1335, 375);
        connect(boton, &controls::CommandButton::Click, this, [this, i] { CmdOpciones_Click(i); });
        m_CmdOpciones.add(i, boton);
    }
}

FrmContAbrirEnv::~FrmContAbrirEnv() = default;

void FrmContAbrirEnv::showEvent(QShowEvent *event)
{
    if (!m_bCargado) {
        m_bCargado = true;
        Form_Load();
    }
    controls::Form::showEvent(event);
}

void FrmContAbrirEnv::changeEvent(QEvent *event)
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

void FrmContAbrirEnv::closeEvent(QCloseEvent *event)
{
    // Only Salir closes the list.
    if (!m_bSaliendo)
        event->ignore();
    else
        controls::Form::closeEvent(event);
}

void FrmContAbrirEnv::pError(int numero, const std::string &descripcion)
{
    std::string texto = dao::standardMessage(numero);
    if (texto.empty())
        texto = descripcion;
    msg::show(texto + "\n " + std::to_string(numero), msg::Buttons::Ok, msg::Icon::None,
              "Error");
    setMousePointer(MousePointer::Default);
}

// Runs the list's query; an empty list disables the grid.
void FrmContAbrirEnv::pConsulta()
{
    const SqlStatement s = fSqlDeclaracionesEnviadas();
    m_DtaNew->setDatabase(app_state().gdbBase.get());
    m_DtaNew->setDatabaseName(QString::fromStdString(app_state().gsBaseDatos));
    m_DtaNew->setRecordSource(QString::fromStdString(s.sql), s.params);
    m_DtaNew->Refresh();
    m_grdContrib->Refresh();
    if (m_DtaNew->rowCount() == 0)
        m_grdContrib->setEnabled(false);
}

void FrmContAbrirEnv::Form_Load()
{
    controls::resizeTwips(this, 9195, 4530);
    setMousePointer(MousePointer::Hourglass);
    pCentraFormulario(this);
    const int giOpcion = app_state().giOpcion;
    if (giOpcion == 1) {
        setWindowTitle(QStringLiteral("Registrar número de orden"));
        m_Label1(0)->setCaption(QStringLiteral(
            "Seleccione la Declaración en la que desea registrar el número de orden asignado"
            " por Orbana :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Registrar"));
        m_grdContrib->Columns(7).setVisible(false);
    } else if (giOpcion == 3) {
        setWindowTitle(QStringLiteral("Eliminar Declaraciones Enviadas"));
        m_Label1(0)->setCaption(QStringLiteral("Seleccione la Declaración que desea eliminar :"));
        m_CmdOpciones(0)->setCaption(QStringLiteral("&Eliminar"));
        m_grdContrib->Columns(7).setVisible(false);
    }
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
        if (m_grdContrib->isEnabled())
            m_grdContrib->SetFocus();
        if (m_DtaNew->rowCount() > 0)
            m_DtaNew->setCurrentRow(std::min(m_iPosicion, m_DtaNew->rowCount() - 1));
        controls::setHelpContextID(this, 1020);
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
        setMousePointer(MousePointer::Default);
    }
}

bool FrmContAbrirEnv::filaActual() const
{
    return m_DtaNew->rowCount() > 0 && m_DtaNew->currentRow() >= 0;
}

void FrmContAbrirEnv::CmdOpciones_Click(int Index)
{
    const AppState &st = app_state();
    setMousePointer(MousePointer::Hourglass);
    try {
        if (Index == 0 && st.giOpcion == 1) {
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            setEnabled(false);
            m_iPosicion = m_DtaNew->currentRow();
            const std::vector<std::string> aDatos{
                fTrim(m_grdContrib->Columns(0).Value()), fTrim(m_grdContrib->Columns(1).Value()),
                "True", m_grdContrib->Columns(7).Value().toStdString(),
                fTrim(m_grdContrib->Columns(6).Value())};
            const std::string sNorden = m_grdContrib->Columns(4).Value().toStdString();
            try {
                pAbreDeclaracion(1, aDatos, sNorden);
            } catch (...) {
                setEnabled(true);
                throw;
            }
            setEnabled(true);
            setMousePointer(MousePointer::Default);
            pConsulta();
            if (m_DtaNew->rowCount() > 0)
                m_DtaNew->setCurrentRow(std::min(m_iPosicion, m_DtaNew->rowCount() - 1));
            m_grdContrib->viewport()->update();
        } else if (Index == 0 && st.giOpcion == 3) {
            if (!filaActual()) {
                setMousePointer(MousePointer::Default);
                return;
            }
            const msg::Answer respuesta
                = msg::show("¿Confirma que va a eliminar la declaración seleccionada?",
                            msg::Buttons::YesNo, msg::Icon::Question,
                            windowTitle().toStdString(), 1);
            if (respuesta != msg::Answer::Yes) {
                setMousePointer(MousePointer::Default);
                return;
            }
            pEliminaDeclaracionEnviada(m_grdContrib->Columns(0).Value().toStdString(),
                                       m_grdContrib->Columns(7).Value().toStdString());
            pConsulta();
        } else if (Index == 1) {
            pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
            m_DtaNew->Close();
            m_bSaliendo = true;
            accept();
        }
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
        return;
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::None, "Error");
    }
    setMousePointer(MousePointer::Default);
}

void FrmContAbrirEnv::grdContrib_DblClick()
{
    CmdOpciones_Click(0);
}

void FrmContAbrirEnv::grdContrib_RowColChange()
{
    if (!isEnabled() || !filaActual())
        return;
    const AppState &st = app_state();
    pBarraEstado(fTrim(m_grdContrib->Columns(0).Value()),
                 fTrim(m_grdContrib->Columns(1).Value()), st.gsPeriodo, st.gsFormulario);
}

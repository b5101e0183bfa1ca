#include "printing/frmtipprnr.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/msg/msgbox.h"
#include "platform/controls/textbox.h"
#include "printing/frmimpxpag.h"
#include "printing/page_range.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/lista_declaraciones.h"
#include "shell/shared_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>

using controls::MousePointer;
using controls::placeTwips;
using controls::setMousePointer;

namespace {

std::string fTrim(const QString &s)
{
    return s.trimmed().toStdString();
}

} // namespace

FrmTipPrnR::FrmTipPrnR(QWidget *parent)
    : controls::Form(parent)
{
    setObjectName(QStringLiteral("FrmTipPrnR"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Imprimir Declaraciones Enviadas"));
    controls::resizeTwips(this, 8985, 4500);

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Enviadas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_Frame1, 120, 60, 8655, 3435);

    m_Label1 = new controls::Label(
        QStringLiteral("Seleccione la Declaración que desea imprimir :"), m_Frame1);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(m_Label1, 120, 270, 6000, 255);

    m_Dta1 = new controls::DataControl(this);
    m_Dta1->setObjectName(QStringLiteral("Dta1"));
    m_Dta1->setReadOnly(true);
    m_Dta1->hide();

    m_grdContrib = new controls::DBGrid(m_Frame1);
    m_grdContrib->setObjectName(QStringLiteral("grdContrib"));
    const struct {
        const char *campo;
        const char *titulo;
        int ancho;
    } columnas[] = {{"DOC_ID_D", "RUC", 1300},      {"NOMBRE", "Razón Social", 2600},
                    {"PERIODO", "Periodo", 750},     {"FORMULARIO", "Formulario", 900},
                    {"NORDEN", "N.Orden", 1000},     {"FEC_ENV", "Fecha Env.", 1000},
                    {"CONTROL", "Control", 900},     {"CORREL", "Corr", 500}};
    for (const auto &c : columnas) {
        m_grdContrib->addColumn(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo))
            .setWidth(c.ancho);
    }
    m_grdContrib->setDataSource(m_Dta1);
    placeTwips(m_grdContrib, 120, 570, 8415, 2745);
    connect(m_grdContrib, &controls::DBGrid::DblClick, this, &FrmTipPrnR::grdContrib_DblClick);
    connect(m_grdContrib, &controls::DBGrid::RowColChange, this,
            [this](int, int) { grdContrib_RowColChange(); });
    connect(m_grdContrib, &controls::DBGrid::KeyDown, this, [this](int &KeyCode, int) {
        if (KeyCode == controls::sysKeyReturn) {
            KeyCode = 0;
            CmdImprimir_Click(0);
        }
    });
    // The sent date shows as a date, whatever its stored time.
    connect(m_grdContrib, &controls::DBGrid::FormatText, this, [](int ColIndex, QString &Value) {
        if (ColIndex == 5 && Value.size() >= 10 && Value.at(4) == QLatin1Char('-'))
            Value = Value.mid(8, 2) + QLatin1Char('/') + Value.mid(5, 2) + QLatin1Char('/')
                    + Value.left(4);
    });
    m_grdContrib->Columns(5).setNumberFormat(QStringLiteral("FormatText Event"));

    m_ChkAnexo = new QCheckBox(QStringLiteral("Con Anexos"), this);
    m_ChkAnexo->setObjectName(QStringLiteral("ChkAnexo"));
    placeTwips(m_ChkAnexo, 240, 3660, 1500, 255);

    const struct {
        const char *texto;
        int left;
    } botones[] = {{"&Preliminar", 4650}, {"&Imprimir", 5985}, {"&Salir", 7320}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new controls::CommandButton(QString::fromUtf8(botones[i].texto), this);
        b->setObjectName(QStringLiteral("CmdImprimir_%1").arg(i));
        placeTwips(b, botones[i].left, 3600, 1335, 375);
        connect(b, &controls::CommandButton::Click, this, [this, i] { CmdImprimir_Click(i); });
        m_CmdImprimir.add(i, b);
    }
}

FrmTipPrnR::~FrmTipPrnR() = default;

void FrmTipPrnR::showEvent(QShowEvent *event)
{
    if (!m_bCargado) {
        m_bCargado = true;
        Form_Load();
    }
    controls::Form::showEvent(event);
}

void FrmTipPrnR::changeEvent(QEvent *event)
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

void FrmTipPrnR::closeEvent(QCloseEvent *event)
{
    if (!m_bSaliendo)
        event->ignore();
    else
        controls::Form::closeEvent(event);
}

void FrmTipPrnR::pError(int numero, const std::string &descripcion)
{
    setMousePointer(MousePointer::Default);
    msg::show(std::to_string(numero) + "\n" + descripcion, msg::Buttons::Ok,
              msg::Icon::Critical, "Error");
}

void FrmTipPrnR::Form_Load()
{
    if (!bHistorico) {
        controls::resizeTwips(this, 7000, 4500);
        setWindowTitle(QStringLiteral("Imprimir Declaraciones"));
        m_Frame1->setCaption(QStringLiteral("Declaraciones Registradas"));
        placeTwips(m_Frame1, 120, 60, 6600, 3435);
        const int izquierdas[] = {2710, 4045, 5380};
        for (int i = 0; i < 3; ++i)
            placeTwips(m_CmdImprimir(i), izquierdas[i], 3600, 1335, 375);
        placeTwips(m_grdContrib, 120, 570, 6300, 2745);
        m_grdContrib->Columns(1).setWidth(3300);
        for (int i = 4; i <= 7; ++i)
            m_grdContrib->Columns(i).setVisible(false);
    } else {
        setWindowTitle(QStringLiteral("Imprimir Declaraciones Enviadas"));
        m_Frame1->setCaption(QStringLiteral("Declaraciones Enviadas"));
    }
    // The design widths cut an 11-digit RUC and some captions in this system's fonts; the
    // name takes what the others leave.
    const char *const muestras[] = {"00000000000", "", "0000", "0000",
                                    "00000000",    "00/00/0000", "000000", "000"};
    for (int i = 0; i < 8; ++i) {
        if (i != 1)
            m_grdContrib->Columns(i).fitText(QString::fromLatin1(muestras[i]));
    }
    m_grdContrib->fillWidthWith(1, 1500);
    setFixedSize(size());
    pCentraFormulario(this);

    // The lists of returns, restricted to the user's own taxpayers unless the user is of
    // type "0"; every value is bound.
    try {
        const SqlStatement s = bHistorico ? fSqlDeclaracionesEnviadas() : fSqlDeclaraciones();
        m_Dta1->setDatabase(app_state().gdbBase.get());
        m_Dta1->setDatabaseName(QString::fromStdString(app_state().gsBaseDatos));
        m_Dta1->setRecordSource(QString::fromStdString(s.sql), s.params);
        m_Dta1->Refresh();
        m_grdContrib->Refresh();
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
    }
    if (m_Dta1->rowCount() > 0) {
        m_Dta1->setCurrentRow(m_Dta1->rowCount() - 1);
        m_Dta1->setCurrentRow(0);
    } else {
        m_grdContrib->setEnabled(false);
    }
}

void FrmTipPrnR::Form_Activate()
{
    if (!m_grdContrib->isEnabled())
        return;
    try {
        m_Dta1->Refresh();
        m_grdContrib->Refresh();
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
        return;
    }
    m_grdContrib->SetFocus();
    if (m_Dta1->rowCount() > 0 && m_iPosicion >= 0)
        m_Dta1->setCurrentRow(std::min(m_iPosicion, m_Dta1->rowCount() - 1));
}

bool FrmTipPrnR::filaActual() const
{
    return m_grdContrib->isEnabled() && m_Dta1->rowCount() > 0 && m_Dta1->currentRow() >= 0;
}

std::optional<printing::PrintContext> FrmTipPrnR::fContexto() const
{
    if (!filaActual())
        return std::nullopt;
    printing::PrintContext c;
    c.gsRuc = fTrim(m_grdContrib->Columns(0).Value());
    c.gsRaSoc = fTrim(m_grdContrib->Columns(1).Value());
    c.gsPeriodo = fTrim(m_grdContrib->Columns(2).Value());
    c.gsFormulario = fTrim(m_grdContrib->Columns(3).Value());
    if (bHistorico) {
        c.gsControl = fTrim(m_grdContrib->Columns(6).Value());
        c.gsCorrel = fTrim(m_grdContrib->Columns(7).Value());
    }
    c.gbHistorico = bHistorico;
    c.gbConAnexos = m_ChkAnexo->isChecked();
    c.giTipoReporte = 2;
    return c;
}

void FrmTipPrnR::CmdImprimir_Click(int Index)
{
    if (Index == 2) {
        const AppState &st = app_state();
        m_Dta1->Close();
        m_bSaliendo = true;
        accept();
        pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
        return;
    }
    const std::optional<printing::PrintContext> contexto = fContexto();
    if (!contexto)
        return;
    m_iPosicion = m_Dta1->currentRow();
    app_state().gbHistorico = bHistorico;

    setMousePointer(MousePointer::Hourglass);
    printing::ImpRep reporte(*contexto);
    const std::string sArchivo = reporte.pImprimeReporte();
    setMousePointer(MousePointer::Default);
    // Without a report file there is nothing to show or print; the failure was reported.
    if (sArchivo.empty())
        return;

    if (Index == 0) {
        const int total = reporte.giTotalHojas > 0 ? reporte.giTotalHojas : 1;
        frmImpxPag dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Impresión de %1 páginas").arg(total));
        dialogo.txtTotPaginas()->setText(QString::number(total));
        dialogo.Tag = QString::fromStdString(sArchivo);
        dialogo.exec();
        if (m_iPosicion >= 0 && m_Dta1->rowCount() > 0) {
            controls::DoEvents();
            m_Dta1->setCurrentRow(std::min(m_iPosicion, m_Dta1->rowCount() - 1));
        }
    } else {
        printing::rangoPaginas().gbRangoPaginas = false;
        pAbrePreview(sArchivo, "xx");
    }
}

void FrmTipPrnR::grdContrib_DblClick()
{
    CmdImprimir_Click(0);
}

void FrmTipPrnR::grdContrib_RowColChange()
{
    if (!isEnabled() || !filaActual())
        return;
    const AppState &st = app_state();
    pBarraEstado(fTrim(m_grdContrib->Columns(0).Value()),
                 fTrim(m_grdContrib->Columns(1).Value()), st.gsPeriodo, st.gsFormulario);
}

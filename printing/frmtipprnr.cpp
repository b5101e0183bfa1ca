/*
 * Lists returns, either sent ones or registered ones depending on bHistorico, in a grid bound to
 * the data control Dta1 and loaded by Form_Load. Preliminar, Imprimir, Enter on the grid and a
 * double-click all turn the current row into a print context. ImpRep then writes the report file.
 * Preliminar then asks for a page range through frmImpxPag; Imprimir clears the range and passes
 * the file to pAbrePreview. After the range dialog closes, and on activation, the grid returns to
 * the remembered row.
 */
#include "printing/frmtipprnr.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/frame.h"
#include "platform/controls/label.h"
#include "platform/controls/screen_compat.h"
#include "platform/msg/msgbox.h"
#include "platform/controls/textbox.h"
#include "platform/controls/window_style.h"
#include "printing/frmimpxpag.h"
#include "printing/page_range.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/lista_declaraciones.h"
#include "shell/shared_helpers.h"

#include <QCheckBox>
#include <QKeyEvent>

using controls::MousePointer;
using controls::placeTwips;
using controls::setMousePointer;

FrmTipPrnR::FrmTipPrnR(QWidget *parent) : ListaDeclaracionesForm(QStringLiteral("Dta1"), parent)
{
    setObjectName(QStringLiteral("FrmTipPrnR"));
    controls::setWindowStyle(this, controls::fixedDialog());
    setWindowTitle(QStringLiteral("Imprimir Declaraciones Enviadas"));
    controls::resizeTwips(this, 8985, 4500);

    m_Frame1 = new controls::Frame(QStringLiteral("Declaraciones Enviadas"), this);
    m_Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(m_Frame1, 120, 60, 8655, 3435);

    m_Label1 = new controls::Label(QStringLiteral(
                                       "Seleccione la Declaración que desea imprimir :"),
                                   m_Frame1);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(m_Label1, 120, 270, 6000, 255);

    // Each column is given as field, heading and width in twips; column indexes 0 to 7 follow this
    // order and are used by the handlers, fContexto and Form_Load.
    pCreaGrid(m_Frame1, {{"DOC_ID_D", "RUC", 1300},
                         {"NOMBRE", "Razón Social", 2600},
                         {"PERIODO", "Periodo", 750},
                         {"FORMULARIO", "Formulario", 900},
                         {"NORDEN", "N.Orden", 1000},
                         {"FEC_ENV", "Fecha Env.", 1000},
                         {"CONTROL", "Control", 900},
                         {"CORREL", "Corr", 500}});
    placeTwips(m_grdContrib, 120, 570, 8415, 2745);
    // While m_iPosicion is -1, no row is restored after the range dialog.
    m_iPosicion = -1; // no row remembered before the first print
    connect(m_grdContrib, &controls::DBGrid::KeyDown, this, [this](int &KeyCode, int) {
        if (KeyCode == controls::sysKeyReturn) {
            // Zeroing the key code stops the grid from also acting on Enter.
            KeyCode = 0;
            CmdImprimir_Click(0);
        }
    });
    // The sent date shows as a date, whatever its stored time.
    connect(m_grdContrib, &controls::DBGrid::FormatText, this, [](int ColIndex, QString &Value) {
        // Only column 5, the sent date, is rewritten, and values shorter than ten characters pass
        // unchanged.
        if (ColIndex != 5 || Value.size() < 10)
            return;
        // A value such as "1234-56-78..." becomes "78/56/1234"; any other value keeps only its
        // first ten characters.
        if (Value.at(4) == QLatin1Char('-'))
            Value = Value.mid(8, 2) + QLatin1Char('/') + Value.mid(5, 2) + QLatin1Char('/')
                    + Value.left(4);
        else
            Value = Value.left(10);
    });
    // Column 5 gets the FormatText Event format, which makes the handler above apply to it.
    m_grdContrib->Columns(5).setNumberFormat(QStringLiteral("FormatText Event"));

    m_ChkAnexo = new QCheckBox(QStringLiteral("Con Anexos"), this);
    m_ChkAnexo->setObjectName(QStringLiteral("ChkAnexo"));
    placeTwips(m_ChkAnexo, 240, 3660, 1500, 255);

    // Buttons 0, 1 and 2 are Preliminar, Imprimir and Salir, the indexes CmdImprimir_Click
    // switches on.
    pCreaBotones(m_CmdImprimir, QStringLiteral("CmdImprimir"), 3600,
                 {{"&Preliminar", 4650}, {"&Imprimir", 5985}, {"&Salir", 7320}},
                 [this](int i) { CmdImprimir_Click(i); });
}

FrmTipPrnR::~FrmTipPrnR() = default;

void FrmTipPrnR::pError(int numero, const std::string &descripcion)
{
    setMousePointer(MousePointer::Default);
    msg::show(std::to_string(numero) + "\n" + descripcion, msg::Buttons::Ok, msg::Icon::Critical,
              "Error");
}

void FrmTipPrnR::Form_Load()
{
    // Registered returns have no order number, date, control number or correlative, so the form is
    // narrowed, the buttons are moved left and columns 4 to 7 are hidden.
    if (!bHistorico) {
        controls::resizeTwips(this, 7000, 4500);
        setWindowTitle(QStringLiteral("Imprimir Declaraciones"));
        m_Frame1->setCaption(QStringLiteral("Declaraciones Registradas"));
        placeTwips(m_Frame1, 120, 60, 6600, 3435);
        const int izquierdas[] = {2710, 4045, 5380};
        for (int i = 0; i < 3; ++i)
            placeTwips(m_CmdImprimir(i), izquierdas[i], 3600, 1335, 375);
        placeTwips(m_grdContrib, 120, 570, 6300, 2745);
        for (int i = 4; i <= 7; ++i)
            m_grdContrib->Columns(i).setVisible(false);
    } else {
        setWindowTitle(QStringLiteral("Imprimir Declaraciones Enviadas"));
        m_Frame1->setCaption(QStringLiteral("Declaraciones Enviadas"));
    }
    // The name takes what the other columns leave, so that every heading shows whole and
    // the date, the control number and Corr stay in view before a long name.
    pAjustaColumnas(
        {"00000000000", "", "0000", "0000", "00000000", "00/00/0000", "00000000", "000"});
    // The size is fixed only after the bHistorico choice has resized the form.
    setFixedSize(size());
    pCentraFormulario(this);

    // The lists of returns, restricted to the user's own taxpayers unless the user is of
    // type "0"; every value is bound.
    try {
        pCargaLista(bHistorico ? fSqlDeclaracionesEnviadas() : fSqlDeclaraciones());
    } catch (const dao::DaoError &e) {
        // A load error is reported, and the form still opens with whatever rows Dta1 holds.
        pError(e.number(), e.description());
    }
    if (Dta1()->rowCount() > 0) {
        // Moving to the last row and back leaves the first row current.
        Dta1()->setCurrentRow(Dta1()->rowCount() - 1);
        Dta1()->setCurrentRow(0);
    } else {
        // A disabled grid makes filaActual false, so the Preliminar and Imprimir buttons do
        // nothing.
        m_grdContrib->setEnabled(false);
    }
}

void FrmTipPrnR::Form_Activate()
{
    // An activation that arrives after Salir would reopen the list and show its row again.
    if (!isVisible() || !m_grdContrib->isEnabled())
        return;
    try {
        // The data is reloaded on each activation, and the grid then returns to the remembered
        // row.
        Dta1()->Refresh();
        m_grdContrib->Refresh();
    } catch (const dao::DaoError &e) {
        pError(e.number(), e.description());
        return;
    }
    m_grdContrib->SetFocus();
    pVuelveAFila();
}

bool FrmTipPrnR::filaActual() const
{
    // A disabled, empty grid counts as having no current row.
    return m_grdContrib->isEnabled() && ListaDeclaracionesForm::filaActual();
}

std::string FrmTipPrnR::fTrim(const QString &s) const
{
    return s.trimmed().toStdString();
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
    // Columns 6 and 7 are read only for sent returns; they are hidden otherwise.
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
        // The state is read through a reference, so the status bar gets the period and form held
        // in it after pSalir.
        const AppState &st = app_state();
        pSalir();
        pBarraEstado("", "", st.gsPeriodo, st.gsFormulario);
        return;
    }
    const std::optional<printing::PrintContext> contexto = fContexto();
    if (!contexto)
        return;
    // The row is remembered before printing so it can be restored once the range dialog closes.
    m_iPosicion = Dta1()->currentRow();
    // The app state gets this form's bHistorico, so the history flag matches the list.
    app_state().gbHistorico = bHistorico;

    setMousePointer(MousePointer::Hourglass);
    printing::ImpRep reporte(*contexto);
    const std::string sArchivo = reporte.pImprimeReporte();
    setMousePointer(MousePointer::Default);
    // Without a report file there is nothing to show or print; the failure was reported.
    if (sArchivo.empty())
        return;

    if (Index == 0) {
        // A report that reports no pages is still offered as one page.
        const int total = reporte.giTotalHojas > 0 ? reporte.giTotalHojas : 1;
        frmImpxPag dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Impresión de %1 páginas").arg(total));
        dialogo.txtTotPaginas()->setText(QString::number(total));
        dialogo.Tag = QString::fromStdString(sArchivo);
        // The dialog is modal; the page range it sets lasts only while it opens the viewer.
        dialogo.exec();
        if (m_iPosicion >= 0 && Dta1()->rowCount() > 0) {
            // Pending events are processed before the grid returns to the remembered row.
            controls::DoEvents();
            pVuelveAFila();
        }
    } else {
        // Clearing the range flag makes Imprimir print every page of the report.
        printing::rangoPaginas().gbRangoPaginas = false;
        pAbrePreview(sArchivo, "xx");
    }
}

void FrmTipPrnR::grdContrib_DblClick()
{
    // A double-click acts as Preliminar.
    CmdImprimir_Click(0);
}

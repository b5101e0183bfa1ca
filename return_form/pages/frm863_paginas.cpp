// Moving between the pages of the return form (the identification page guards the others),
// the two halves of the balance sheet, the help lines, and the buttons under the pages.

#include "return_form/pages/frm863.h"
#include "platform/format/text.h"

#include "platform/controls/combo.h"
#include "platform/controls/beep.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/frame.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <QApplication>
#include "shell/frmconsist.h"
#include "shell/shared_helpers.h"
#include "shell/mensajes.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <tuple>

namespace ctl = boxcalc::ctl;

namespace {

std::string izquierda(const std::string &s, int n)
{
    return QString::fromStdString(s).left(n).toStdString();
}

} // namespace

std::string Frm863::RucDeclaracion() const
{
    if (m_model.iAccion == 0)
        return text::trim(izquierda(m_model.controlText(ctl::CmbRuc), 11));
    return text::trim(izquierda(m_model.controlText(ctl::TxtNumRuc), 11));
}

void Frm863::defaultsAnexos(bool perdida, bool noDomic)
{
    cmdPerdida->item(0)->setDefault_(perdida);
    cmdNoDomic->item(0)->setDefault_(noDomic);
}

void Frm863::SSTab1_GotFocus()
{
    const QScopedValueRollback<bool> atras(m_bHaciaAtras,
                                           m_bHaciaAtras || SSTab1->enteredBackwards());
    controls::setMousePointer(controls::MousePointer::Hourglass);
    defaultsAnexos(false, false);
    const int pagina = m_model.tab(ctl::SSTab1);
    if (pagina == 0) {
        for (int i : {1, 2, 4})
            m_model.setControlVisible("frame1", i, true);
        m_ls->iTabActual = 0;
        SSTab1->setHelpContextID(1037);
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    if (!m_consist->ValidaContForm1()) {
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    switch (pagina) {
    case 1:
        m_ls->iTabActual = 1;
        controls::DoEvents();
        SSTab1->setHelpContextID(1032);
        controls::DoEvents();
        for (int i : {1, 6, 7}) {
            m_model.setControlVisible("frame1", i, false);
            m_model.setControlVisible("frame1", i, true);
        }
        if (m_bHaciaAtras)
            break;
        if (!Frame26->isHidden())
            m_model.SetFocus(300);
        else if (!Frame34->isHidden())
            m_model.SetFocus(316);
        break;
    case 2:
        m_model.setControlVisible("frame1", 2, true);
        m_ls->iTabActual = 2;
        if (!m_bHaciaAtras)
            m_model.SetFocus(103);
        SSTab1->setHelpContextID(1031);
        break;
    case 3:
        m_ls->iTabActual = 3;
        if (!m_bHaciaAtras && m_model.controlVisible("frame1", 3) && m_model.enabled(123))
            m_model.SetFocus(123);
        SSTab1->setHelpContextID(1029);
        break;
    case 4:
        m_ls->iTabActual = 4;
        if (m_model.enabled(137)) {
            if (!m_bHaciaAtras)
                m_model.SetFocus(137);
        } else {
            for (int n : {140, 141, 144, 145}) {
                if (m_model.enabled(n)) {
                    if (m_bHaciaAtras)
                        break;
                    m_model.SetFocus(n);
                    break;
                }
            }
            if (!m_model.bHistorico)
                ponTexto(137, "");
        }
        SSTab1->setHelpContextID(1030);
        break;
    case 5:
        m_ls->iTabActual = 5;
        controls::DoEvents();
        SSTab1->setHelpContextID(1038);
        controls::DoEvents();
        if (!m_bHaciaAtras)
            SSTab4->SetFocus();
        SSTab4_GotFocus();
        enlazaDistribucion();
        enlazaVehiculos();
        if (!m_bHaciaAtras && TxtNombreA->isEnabled())
            m_model.SetFocus("TxtNombreA");
        break;
    default: break;
    }
    controls::setMousePointer(controls::MousePointer::Default);
}

void Frm863::SSTab1_Click()
{
    // A page chosen while the strip already holds the focus gets no entry, but the
    // identification page's gate holds for it as for a page chosen from anywhere else.
    if (SSTab1->entryFollows() || SSTab1->Tab() == 0)
        return;
    // The strip raises Click before the model hears of the new page.
    m_model.setTab(ctl::SSTab1, SSTab1->Tab());
    controls::setMousePointer(controls::MousePointer::Hourglass);
    m_consist->ValidaContForm1();
    controls::setMousePointer(controls::MousePointer::Default);
}

bool Frm863::hayContribuyente()
{
    if (!text::trim(m_model.sRuc).empty())
        return true;
    // The gate refuses both states; should it ever pass one, the refusal is still heard.
    if (m_consist->ValidaContForm1())
        controls::Beep();
    return false;
}

void Frm863::SSTab2_GotFocus()
{
    SSTab2->setHelpContextID(1037);
}

void Frm863::SSTab3_GotFocus()
{
    const bool atras = m_bHaciaAtras || SSTab3->enteredBackwards();
    switch (m_model.tab(ctl::SSTab3)) {
    case 0:
        m_ls->iTabActual = 0;
        if (atras)
            break;
        if (!Frame26->isHidden()) {
            if (m_model.enabled(300))
                m_model.SetFocus(300);
        } else if (!Frame34->isHidden()) {
            m_model.SetFocus(316);
        }
        break;
    case 1:
        m_ls->iTabActual = 1;
        if (atras)
            break;
        if (!Frame35->isHidden())
            m_model.SetFocus(331);
        else if (!Frame36->isHidden())
            m_model.SetFocus(344);
        break;
    case 2:
        m_ls->iTabActual = 2;
        if (!atras)
            m_model.SetFocus(461);
        break;
    default: break;
    }
    SSTab3->setHelpContextID(1032);
}

void Frm863::SSTab4_GotFocus()
{
    if (m_bEntradaComplementaria)
        return;
    const QScopedValueRollback<bool> enCurso(m_bEntradaComplementaria, true);
    const QScopedValueRollback<bool> atras(m_bHaciaAtras,
                                           m_bHaciaAtras || SSTab4->enteredBackwards());
    defaultsAnexos(false, false);
    switch (m_model.tab(ctl::SSTab4)) {
    case 0:
        m_ls->iTabActual = 0;
        if (!m_bHaciaAtras && TxtNombreA->isEnabled())
            m_model.SetFocus("TxtNombreA");
        SSTab4->setHelpContextID(1038);
        break;
    case 1:
        m_ls->iTabActual = 1;
        SSTab4->setHelpContextID(1041);
        break;
    case 2:
        m_ls->iTabActual = 2;
        enlazaPerdidas();
        controls::DoEvents();
        defaultsAnexos(true, false);
        controls::DoEvents();
        SSTab4->setHelpContextID(1040);
        break;
    case 3:
        if (m_ls->iTabActual != 3)
            SSTab1_GotFocus();
        m_ls->iTabActual = 3;
        enlazaNoDomiciliados();
        controls::DoEvents();
        controls::DoEvents();
        defaultsAnexos(false, true);
        controls::DoEvents();
        SSTab4->setHelpContextID(1036);
        break;
    case 4:
        m_ls->iTabActual = 4;
        SSTab4->setHelpContextID(1042);
        break;
    default: break;
    }
}

void Frm863::SSTab4_Click()
{
    // The strip raises Click before the model hears of the new sub-page.
    m_model.setTab(ctl::SSTab4, SSTab4->Tab());
    for (int i = 0; i < 5; ++i)
        controls::DoEvents();
    SSTab1_GotFocus();
    // Also for a return being prepared: while the strip holds the focus a click raises no
    // GotFocus, and the loss and non-domiciled lists would stay unbound, looking empty.
    pCargaGrillasSSTab4();
}

void Frm863::pCargaGrillasSSTab4()
{
    switch (m_model.tab(ctl::SSTab4)) {
    case 0:
        m_ls->iTabActual = 0;
        if (TxtNombreA->isEnabled())
            m_model.SetFocus("TxtNombreA");
        SSTab4->setHelpContextID(1038);
        break;
    case 2:
        m_ls->iTabActual = 2;
        enlazaPerdidas();
        cmdPerdida->item(0)->setDefault_(true);
        SSTab4->setHelpContextID(1040);
        break;
    case 3:
        m_ls->iTabActual = 3;
        enlazaNoDomiciliados();
        cmdNoDomic->item(0)->setDefault_(true);
        SSTab4->setHelpContextID(1036);
        break;
    default: break;
    }
}

// The balance sheet's two halves share one place: the scroll bar shows one or the other.
void Frm863::pMuestraMitad(QScrollBar *barra, const char *primera, const char *segunda,
                           QWidget *framePrimera, QWidget *frameSegunda)
{
    const bool enPrimera = barra->value() == 1;
    // The focus in the half going out of sight would pass on to the next stop, a button that the
    // box's next keys would press; the bar keeps it, as a click on it gives it.
    const QWidget *sale = enPrimera ? frameSegunda : framePrimera;
    if (sale->isAncestorOf(QApplication::focusWidget()))
        barra->setFocus(Qt::OtherFocusReason);
    m_model.setControlVisible(primera, -1, enPrimera);
    if (!enPrimera)
        controls::moveTwips(frameSegunda, 1080, 120);
    m_model.setControlVisible(segunda, -1, !enPrimera);
}

void Frm863::vistaInicial()
{
    ayudaEnBlanco();
    const std::pair<const char *, controls::TabStrip *> pestanas[] = {{ctl::SSTab1, SSTab1},
                                                                      {ctl::SSTab2, SSTab2},
                                                                      {ctl::SSTab3, SSTab3},
                                                                      {ctl::SSTab4, SSTab4},
                                                                      {ctl::SSTab5, SSTab5}};
    for (const auto &[nombre, s] : pestanas) {
        m_model.setTab(nombre, 0);
        s->setHelpContextID(m_ayudaPestanas.value(s));
    }
    defaultsAnexos(false, false);
    const std::tuple<const char *, QScrollBar *, const char *, const char *> balance[]
        = {{"VScroll1", VScroll1, "Frame26", "Frame34"},
           {"VScroll2", VScroll2, "Frame35", "Frame36"}};
    for (const auto &[nombre, barra, primera, segunda] : balance) {
        {
            // The bar's own Change would also move the focus and the lower half.
            const QSignalBlocker quieta(barra);
            barra->setValue(barra->minimum());
        }
        m_model.setControlNumber(nombre, -1, barra->value());
        m_model.setControlVisible(primera, -1, true);
        m_model.setControlVisible(segunda, -1, false);
    }
}

void Frm863::VScroll1_Change()
{
    pMuestraMitad(VScroll1, "Frame26", "Frame34", Frame26, Frame34);
}

void Frm863::VScroll2_Change()
{
    pMuestraMitad(VScroll2, "Frame35", "Frame36", Frame35, Frame36);
}

// ---------------------------------------------------------------------------------------------
// Buttons

void Frm863::CmdValidar_Click()
{
    // Validar's notes on the amount come before its own check of the taxpayer, and their
    // Cancelar turns the page: the gate speaks first, as for every other way past it.
    if (!hayContribuyente())
        return;
    m_consist->FrmConsist = [this] {
        try {
            FrmConsist dlg(this);
            dlg.exec();
        } catch (const std::exception &e) {
            msg::show(e.what(), msg::Buttons::Ok, msg::Icon::Critical, boxcalc::kFrm863Caption);
        }
    };
    const consistency::ResultadoValidar r = m_consist->CmdValidar_Click();
    app_state().giEstadoDecl = m_model.giEstadoDecl;
    if (r.gotFocusCasilla180) {
        m_model.SetFocus(180);
        TxtValor_GotFocus(180);
    }
    if (r.cerrarFormulario)
        accept();
}

void Frm863::CmdGrabar_Click()
{
    const loadsave::ResultadoGrabar r = m_ls->CmdGrabar_Click();
    controls::setMousePointer(controls::MousePointer::Default);
    if (r.cerrarFormulario)
        accept();
}

void Frm863::CmdCancelar_Click()
{
    AppState &app = app_state();
    m_model.giEstadoDecl = 3;
    app.giEstadoDecl = 3;
    if (m_model.AlgunCambio) {
        const msg::Answer r = msg::show("¿La declaración ha sido modificada, desea guardar los "
                                        "cambios?",
                                        msg::Buttons::YesNo, msg::Icon::Question,
                                        boxcalc::kFrm863Caption);
        if (r == msg::Answer::Yes) {
            CmdGrabar_Click();
            // A save stopped by one of its checks keeps the form open for the correction.
            if (m_model.AlgunCambio)
                return;
            app.gsUbigeo.clear();
            accept();
            return;
        }
    }

    // Every screen of the return wrote only its working copies: leaving without saving has
    // nothing stored to undo.
    pBarraEstado("", "", app.gsPeriodo, app.gsFormulario);
    app.gsUbigeo.clear();
    dtaPerdidaTributaria->Close();
    dtaNoDomiciliados->Close();
    accept();
}

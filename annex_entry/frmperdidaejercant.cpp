/*
 * Builds the earlier-year loss screen, checks the year and amount as they are typed, and stores
 * them with GrabarPerdidaNueva or GrabarPerdidaModifica. The opener sets the mode, RUC, year and
 * amount, then shows the screen modally. Form_Load locks the year in modify mode, and
 * Form_Activate copies the row's year and amount into the boxes. Accept validates with
 * fValidaPerdida. In mode "0" it refuses a year already stored; in mode "1" it rewrites the amount
 * of the year the screen was opened with. Any other button, or a historic return, only closes.
 */
#include "annex_entry/frmperdidaejercant.h"

#include "annex_entry/perdida_reglas.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/window_style.h"
#include "platform/format/numfmt.h"
#include "shell/shared_helpers.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace anexo {

frmPerdidaEjercAnt::frmPerdidaEjercAnt(QWidget *parent) : AnexoForm(parent)
{
    setWindowTitle(QStringLiteral("Pérdida tributaria compensable de Ejercicios anteriores"));
    // Unlike the other entry screens it keeps a resizable border.
    controls::WindowStyle estilo = controls::fixedDialog();
    estilo.fixedBorder = false;
    controls::setWindowStyle(this, estilo);
    // The default constraint makes the layout set only a minimum size from its contents instead of
    // fixing the window size, so the border can actually be dragged.
    cuerpo()->setSizeConstraint(QLayout::SetDefaultConstraint);
    controls::Frame *fra = fFrame(QStringLiteral("Año e Importe"));
    QGridLayout *g = fRejilla(fra);
    MkeAnho = fMascara(QStringLiteral("MkeAnho"), QStringLiteral("####"), fra);
    txtImporte = fTexto(QStringLiteral("txtImporte"), 12, fra);
    g->addWidget(new controls::Label(QStringLiteral("Año :"), fra), 0, 0);
    g->addWidget(MkeAnho, 0, 1);
    g->addWidget(new controls::Label(
                     QStringLiteral("Importe de la pérdida consignada en la DDJJ Anual : "), fra),
                 1, 0);
    g->addWidget(txtImporte, 1, 1);
    cuerpo()->addWidget(fra);
    pCreaBotones(cuerpo(), QStringLiteral("&Aceptar"));
    controls::setHelpContextID(this, 1040);

    pEnterComoTab(MkeAnho);
    connect(MkeAnho, &controls::TextBox::Change, this, [this] {
        const QString texto = MkeAnho->Text();
        // An underscore is an unfilled mask place, so the year is checked only once all four
        // digits are typed; "19__" passes silently.
        if (texto.contains(QLatin1Char('_')))
            return;
        const double anho = numfmt::Val(ss(texto));
        // The bounds are inclusive: "1949" or "2004" shows the message and sends focus back, but
        // the text is not cleared.
        if (anho < 1950 || anho > 2003) {
            pMensajeCritico("El año no es válido.");
            MkeAnho->setFocus(Qt::OtherFocusReason);
        }
    });
    pCajaImporte(this, txtImporte, false);
    pReglaPortapapeles(txtImporte);
    connect(txtImporte, &controls::TextBox::GotFocus, this, [this] {
        // On focus the amount is shown ungrouped for editing. On leaving it is regrouped, e.g.
        // 1234567 becomes "1,234,567"; the length of 15 is the twelve digit places plus three
        // separators of that mask.
        txtImporte->setText(qs(numfmt::Format(ss(txtImporte->Text()), "###########0")));
    });
    connect(txtImporte, &controls::TextBox::LostFocus, this, [this] {
        txtImporte->setMaxLength(15);
        txtImporte->setText(qs(numfmt::Format(ss(txtImporte->Text()), "###,###,###,##0")));
    });
}

void frmPerdidaEjercAnt::Form_Load()
{
    // Centred at the size it shows, which its layout gives; it may grow, never shrink past its
    // controls.
    ensurePolished();
    adjustSize();
    setMinimumSize(size());
    pCentraFormulario(this);
    // In modify mode the stored row is found by gsAnexoTipoDoc, not by the box, so the year box is
    // disabled to keep it matching that row.
    if (gsModoAnexo == "1")
        MkeAnho->setEnabled(false);
    controls::DoEvents();
}

void frmPerdidaEjercAnt::Form_Activate()
{
    if (gsModoAnexo == "1") {
        txtImporte->setFocus(Qt::OtherFocusReason);
        MkeAnho->setText(qs(gsAnexoTipoDoc));
        txtImporte->setText(qs(numfmt::Format(gsAnexoNumDoc, "###########0")));
    } else {
        MkeAnho->setFocus(Qt::OtherFocusReason);
    }
    controls::DoEvents();
}

void frmPerdidaEjercAnt::cmdAccion_Click(int Index)
{
    // Index 0 is the accept button. Every other button, and any historic return, closes without
    // storing.
    if (Index != 0 || bHistorico) {
        Unload();
        return;
    }
    const std::string sAnho = ss(MkeAnho->Text());
    const std::string sImporte = ss(txtImporte->Text());
    // A failed validation returns here and leaves the screen open for correction.
    if (!fMuestra(fValidaPerdida(sAnho, sImporte)))
        return;
    if (gsModoAnexo == "0") {
        bool bGrabado = false;
        // When fIntenta reports failure, the screen stays open with nothing more done.
        if (!fIntenta([&] { bGrabado = GrabarPerdidaNueva(gsRucAnexo, sAnho, sImporte); }))
            return;
        // A false result is treated as a year that already holds an amount. The message names the
        // year and focus goes back to it.
        if (!bGrabado) {
            pMensajeCritico("Ya se registro importe para el año " + sAnho);
            MkeAnho->setFocus(Qt::OtherFocusReason);
            return;
        }
        Unload();
    } else if (gsModoAnexo == "1") {
        // The row is addressed by the year the screen was opened with, and only its amount is
        // rewritten.
        if (fIntenta([&] { GrabarPerdidaModifica(gsRucAnexo, gsAnexoTipoDoc, sImporte); }))
            Unload();
    }
}

// The form lives on the stack and ShowModal blocks until it closes, so every member is set before
// Form_Load runs.
void pAbrePerdidaEjercAnt(const std::string &sRuc, const std::string &sModo,
                          const std::string &sAnho, const std::string &sImporte, bool bHistorico)
{
    frmPerdidaEjercAnt f(screen_state().MDIFrm);
    f.gsRucAnexo = sRuc;
    f.gsModoAnexo = sModo;
    f.gsAnexoTipoDoc = sAnho;
    f.gsAnexoNumDoc = sImporte;
    f.bHistorico = bHistorico;
    f.ShowModal();
}

} // namespace anexo

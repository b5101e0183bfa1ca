/*
 * Gives the dispatcher two openers: one builds a preview window on the main frame, the other
 * records the historic flag in app state and runs the print-type dialog.
 */
#include "printing/registro_impresion.h"

#include "printing/frmpreview.h"
#include "printing/frmtipprnr.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/shared_helpers.h"

void pRegistraImpresion()
{
    pRegistraPreview([] { return std::make_unique<frmPreview>(screen_state().MDIFrm); });
    pRegistraTipoImpresion([](bool bHistorico) {
        app_state().gbHistorico = bHistorico;
        FrmTipPrnR frm(screen_state().MDIFrm);
        frm.bHistorico = bHistorico;
        frm.exec();
    });
}

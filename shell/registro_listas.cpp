/*
 * Registers with the main window the openers for the two lists of returns. Each opener builds its
 * form as a child of the main window and runs it with exec(); only the pending list is handed the
 * chosen option.
 */
#include "shell/dispatcher.h"
#include "shell/frmcontabrir.h"
#include "shell/frmcontabrirenv.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"

void pRegistraListas()
{
    MDIFrm::setAbridor(MDIFrm::Pantalla::ListaPendientes, [](int iOpcion) {
        FrmContAbrir frm(screen_state().MDIFrm);
        frm.iOpcion = iOpcion;
        frm.exec();
    });
    // The list of sent returns reads its action from giOpcion.
    MDIFrm::setAbridor(MDIFrm::Pantalla::ListaEnviadas, [](int) {
        FrmContAbrirEnv frm(screen_state().MDIFrm);
        frm.exec();
    });
}

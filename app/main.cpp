// rentform: the module's return editor. It takes no command line.

#include "annex_entry/frmperdidaejercant.h"
#include "annex_entry/registro.h"
#include "assistants/frmanexopagos.h"
#include "assistants/registro.h"
#include "imports/frmimportar.h"
#include "imports/registro.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/screen_compat.h"
#include "platform/winfind/instance_lock.h"
#include "printing/printed_annexes.h"
#include "printing/registro_impresion.h"
#include "return_form/pages/frm863.h"
#include "shell/aplicacion.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/lock_wait_pointer.h"
#include "shell/main_start.h"
#include "shell/mdifrm.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

namespace {

// Every screen reached through the dispatcher or an opener, before the main window exists:
// the main window enables its menus by what is registered when it is built.
void pRegistraPantallas()
{
    pRegistraListas();
    pRegistraAsistentes();
    anexo::pRegistraAnexos();
    imports::pRegistraImportaciones();
    printing::pRegistraPaginasAnexos();
    pRegistraImpresion();
    pRegistraFrm863();
    // The return form opens the loss entry directly, with the row in the program-wide values.
    Frm863::abreFrmPerdidaEjercAnt() = [] {
        const AppState &st = app_state();
        const bool modifica = st.gsModoAnexo == "1";
        anexo::pAbrePerdidaEjercAnt(st.gsRucAnexo, st.gsModoAnexo,
                                    modifica ? st.gsAnexoTipoDoc : std::string(),
                                    modifica ? st.gsAnexoNumDoc : std::string());
    };
    asistentes::pRegistraImportacionPagos("4", [](const std::string &sRuc) {
        return imports::fImportarPagosACuenta(sRuc);
    });
    asistentes::pRegistraImportacionPagos("7", [](const std::string &sRuc) {
        return imports::fImportarAnticipoAdicional(sRuc);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    Aplicacion app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rentform"));
    controls::installScreenFont();
    controls::installMessageBoxHandler();
    // Event handlers are covered by Aplicacion::notify; this covers start-up and the end.
    try {
        pRelojEnEsperas();
        pRegistraPantallas();

        InstanceLock instancia("rentform");
        std::unique_ptr<MDIFrm> ventana = Main(instancia);
        if (!ventana)
            return 1;
        // The old help format is not shown: F1 hands the help file to the desktop's viewer.
        controls::installHelpKey([w = ventana.get()](int) { w->MostrarHelp(); });
        // For timing the start-up: end as soon as the main window is up.
        if (std::getenv("RENTFORM_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, ventana.get(), &MDIFrm::mnuSalir_Click);
        return app.exec();
    } catch (const std::exception &e) {
        pMuestraExcepcion(e);
    } catch (...) {
        pMuestraExcepcionDesconocida();
    }
    return 1;
}

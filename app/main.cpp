// rentform: the module's return editor. It takes no command line.

#include "app/pantallas.h"
#include "platform/controls/msgbox_qt.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/start_up.h"
#include "platform/look/toolkit_start.h"
#include "platform/runtime/instance_lock.h"
#include "shell/aplicacion.h"
#include "shell/lock_wait_pointer.h"
#include "shell/main_start.h"
#include "shell/mdifrm.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>

int main(int argc, char *argv[])
{
    const std::optional<std::string> plataforma = look::toolkitPlatform("rentform");
    if (!plataforma)
        return 1;
    InstanceLock instancia("rentform");
    instancia.settleFolder();
    look::Toolkit<Aplicacion> toolkit(*plataforma, "rentform", argc > 0 ? argv[0] : nullptr);
    Aplicacion &app = toolkit.application();
    controls::installScreenRules();
    controls::installMessageBoxHandler();
    // Event handlers are covered by Aplicacion::notify; this covers start-up and the end.
    try {
        pRelojEnEsperas();
        pRegistraPantallas();

        std::unique_ptr<MDIFrm> ventana = Main(instancia);
        if (!ventana)
            return 1;
        // The old help format is not shown: F1 hands the help file to the desktop's viewer.
        controls::installHelpKey([w = ventana.get()](int) { w->MostrarHelp(); });
        // For timing the start-up: end as soon as the main window is up.
        if (std::getenv("RENTFORM_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, ventana.get(), &MDIFrm::mnuSalir_Click);
        else
            pPreparaPrimeraApertura(ventana.get());
        return app.exec();
    } catch (const std::exception &e) {
        pMuestraExcepcion(e);
    } catch (...) {
        pMuestraExcepcionDesconocida();
    }
    return 1;
}

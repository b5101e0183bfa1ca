/*
 * Covers three start-up steps that report a failure to the user and then return false or nullptr.
 * Main needs the host window to be running and this program's instance lock, then builds the main
 * window and runs its Form_Load. pLeeConfiguracion checks the settings file and fills SysPath,
 * database path, report path and user in app_state(), making SysPath the working directory.
 * fAbreBaseDatos takes a file lock on the database and opens it through db::openHeld.
 */
#include "shell/main_start.h"

#include "db/connection.h"
#include "platform/controls/datacontrol.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/winfind/cwindows.h"
#include "platform/files/database_lock.h"
#include "platform/runtime/instance_lock.h"
#include "shell/app_state.h"
#include "shell/mdifrm.h"
#include "shell/mensajes.h"

#include <QDir>
#include <QString>

#include <functional>
#include <optional>

std::unique_ptr<MDIFrm> Main(InstanceLock &instancia)
{
    AppState &st = app_state();
    // Resets the utilities object in the program-wide state.
    st.gUtilitarios = Utilitarios();

    const cWindows ventanas;
    // Without the host window, start-up stops before the instance lock is tried.
    if (!ventanas.CorreApp(kHostCaption)) {
        msg::show("Debe ejecutar este módulo desde el Velmorin del ZRV", msg::Buttons::Ok,
                  msg::Icon::Critical, "Error al ejecutar el módulo");
        return nullptr;
    }
    // A failure with error text means the lock could not be set up. An empty error means another
    // copy holds it.
    if (!instancia.acquire()) {
        // A lock that cannot be set up cannot tell whether another copy runs: no start.
        if (!instancia.error().empty())
            msg::show("No se puede comprobar si la Aplicación ya se encuentra en ejecución: "
                          + instancia.error()
                          + ". Revise la carpeta que indica XDG_RUNTIME_DIR (o /tmp) y vuelva a"
                            " intentarlo.",
                      msg::Buttons::Ok, msg::Icon::Critical, mensajes::kTituloModulo);
        else
            msg::show("La Aplicación ya se encuentra en ejecución", msg::Buttons::Ok,
                      msg::Icon::Information, mensajes::kTituloModulo);
        return nullptr;
    }

    auto ventana = std::make_unique<MDIFrm>();
    // If Form_Load fails, the window is destroyed here as the unique_ptr goes out of scope.
    if (!ventana->Form_Load())
        return nullptr;
    return ventana;
}

bool pLeeConfiguracion()
{
    AppState &st = app_state();
    if (const std::string problema = db::settingsFileProblem(); !problema.empty()) {
        msg::show(problema, msg::Buttons::Ok, msg::Icon::Critical, "Error al ejecutar el módulo");
        return false;
    }
    const db::Settings settings = db::readSettings();
    st.gsSysPath = settings.sysPath;
    // The program's files all hang from SysPath: without that folder nothing can work.
    const bool carpeta = !st.gsSysPath.empty() && files::folderExists(st.gsSysPath)
                         && QDir::setCurrent(
                             QString::fromStdString(files::resolvePath(st.gsSysPath)));
    if (!carpeta) {
        msg::show("La carpeta del sistema (SysPath) indicada en Trivox.INI no existe: \""
                      + st.gsSysPath + "\"",
                  msg::Buttons::Ok, msg::Icon::Critical, "Error al ejecutar el módulo");
        return false;
    }
    // The parts are joined with no separator, so dbPath and SysPath must end in one: "/d/" and
    // "b.mdb" give "/d/b.mdb".
    st.gsBaseDatos = settings.dbPath + settings.dbName;
    st.gsRutaRpt = st.gsSysPath + "RPT";
    st.gsUsuario = settings.sysUser;
    return true;
}

bool fAbreBaseDatos(std::unique_ptr<DatabaseLock> &bloqueo, const std::function<void()> &alAbrir)
{
    AppState &st = app_state();
    // The lock goes to the caller through `bloqueo`. It is released below if the open fails.
    bloqueo = std::make_unique<DatabaseLock>(st.gsBaseDatos);
    std::optional<db::LockRefusal> rechazo;
    try {
        // The callback given to openHeld runs alAbrir, then writes the path of the workgroup file
        // under SysPath into the settings file.
        st.gdbBase = db::openHeld(*bloqueo, st.gsSysPath, st.gsBaseDatos, rechazo, [&] {
            alAbrir();
            const std::string workgroup = st.gsSysPath + "Trivox.MDW";
            profile::WritePrivateProfileString("Options", "SystemDB", workgroup, "Trivox.INI");
        });
    } catch (const dao::DaoError &e) {
        // If openHeld throws, the assignment does not happen, and the gdbBase check below decides
        // the result.
        msg::show(db::openFailureText(e), msg::Buttons::Ok, msg::Icon::None, "Error de Conección");
    } catch (const std::exception &e) {
        msg::show(db::openFailureText(dao::errGeneric), msg::Buttons::Ok, msg::Icon::None,
                  "Error de Conección");
    }
    // A refusal is shown on its own: as information when another program holds the database, and
    // as critical otherwise.
    if (rechazo)
        msg::show(rechazo->text, msg::Buttons::Ok,
                  rechazo->heldByAnother ? msg::Icon::Information : msg::Icon::Critical,
                  mensajes::kTituloVentanaPrincipal);
    if (!st.gdbBase) {
        bloqueo.reset();
        return false;
    }
    // Data controls created later use this database by default.
    controls::DataControl::setSharedDatabase(st.gdbBase.get());
    return true;
}

#include "shell/main_start.h"

#include "db/connection.h"
#include "platform/controls/datacontrol.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/winfind/cwindows.h"
#include "platform/files/database_lock.h"
#include "platform/winfind/instance_lock.h"
#include "shell/app_state.h"
#include "shell/mdifrm.h"
#include "shell/mensajes.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdio>

bool fHayPantalla()
{
    const std::string problema = displayProblem();
    if (problema.empty())
        return true;
    std::fprintf(stderr,
                 "rentform necesita una pantalla gráfica: %s. Ejecútelo en una sesión de"
                 " escritorio, o entre a esta máquina con ssh -X desde una que la tenga.\n",
                 problema.c_str());
    return false;
}

std::unique_ptr<MDIFrm> Main(InstanceLock &instancia)
{
    AppState &st = app_state();
    st.gUtilitarios = Utilitarios();

    const cWindows ventanas;
    if (!ventanas.CorreApp(kHostCaption)) {
        msg::show("Debe ejecutar este módulo desde el Velmorin del ZRV", msg::Buttons::Ok,
                  msg::Icon::Critical, "Error al ejecutar el módulo");
        return nullptr;
    }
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
    st.gsBaseDatos = settings.dbPath + settings.dbName;
    st.gsRutaRpt = st.gsSysPath + "RPT";
    st.gsUsuario = settings.sysUser;
    return true;
}

namespace {

// Why the lock could not be taken, and what to do about it.
std::string motivoSinBloqueo(const DatabaseLock &bloqueo, DatabaseLock::Result resultado)
{
    if (resultado == DatabaseLock::Result::Missing)
        return "no se encuentra el archivo. Revise DBPath y DBName en Trivox.INI.";
    if (resultado == DatabaseLock::Result::NotAFile
        || resultado == DatabaseLock::Result::NotADatabase)
        return "no es un archivo de base de datos. Revise DBPath y DBName en Trivox.INI.";
    switch (const int error = bloqueo.systemError()) {
    case EACCES:
    case EPERM:
        return "no tiene permiso para escribir en ella. Pida al administrador permiso de lectura"
               " y escritura sobre el archivo.";
    case EROFS:
        return "está en un disco de solo lectura. Pida al administrador que la ubique en una"
               " carpeta donde se pueda escribir.";
    case ELOOP: return "su nombre es ahora un enlace. Revise DBPath y DBName en Trivox.INI.";
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
        return "su carpeta no admite bloqueos. Pida al administrador que la ubique en una"
               " carpeta que los admita.";
    default: return files::systemReason(error) + ". Consulte al administrador.";
    }
}

} // namespace

bool fBloqueaBase(std::unique_ptr<DatabaseLock> &bloqueo)
{
    if (!bloqueo)
        bloqueo = std::make_unique<DatabaseLock>(app_state().gsBaseDatos);
    const DatabaseLock::Result resultado = bloqueo->acquire();
    // Before the open, a missing file, or one that is no database, is the open's to tell.
    const bool loDiraLaApertura = resultado == DatabaseLock::Result::Missing
                                  || resultado == DatabaseLock::Result::NotADatabase;
    if (resultado == DatabaseLock::Result::Held || (loDiraLaApertura && !app_state().gdbBase))
        return true;
    const std::string &archivo = bloqueo->path();
    if (resultado == DatabaseLock::Result::HeldByAnother) {
        std::string quien;
        if (const auto holder = bloqueo->holder()) {
            if (!holder->user.empty())
                quien += ", del usuario " + holder->user;
            if (!holder->machine.empty())
                quien += " en la máquina " + holder->machine;
            if (!holder->since.empty())
                quien += " desde el " + holder->since;
        }
        msg::show("La base de datos " + archivo + " ya está abierta en otra copia de la Aplicación"
                      + quien
                      + ". Cierre esa copia (si no responde, termínela en su máquina) y vuelva a"
                        " intentarlo.",
                  msg::Buttons::Ok, msg::Icon::Information, mensajes::kTituloVentanaPrincipal);
    } else {
        msg::show("No se puede asegurar que la base de datos " + archivo
                      + " se use en una sola copia de la Aplicación: "
                      + motivoSinBloqueo(*bloqueo, resultado),
                  msg::Buttons::Ok, msg::Icon::Critical, mensajes::kTituloVentanaPrincipal);
    }
    bloqueo.reset();
    return false;
}

bool fAbreBaseDatos()
{
    AppState &st = app_state();
    try {
        const std::string workgroup = st.gsSysPath + "Trivox.MDW";
        profile::WritePrivateProfileString("Options", "SystemDB", workgroup, "Trivox.INI");
        st.gdbBase = db::openShared(st.gsSysPath, st.gsBaseDatos);
        controls::DataControl::setSharedDatabase(st.gdbBase.get());
        return true;
    } catch (const dao::DaoError &e) {
        msg::show(db::openFailureText(e), msg::Buttons::Ok, msg::Icon::None, "Error de Conección");
    } catch (const std::exception &e) {
        msg::show(db::openFailureText(dao::errGeneric), msg::Buttons::Ok, msg::Icon::None,
                  "Error de Conección");
    }
    st.gdbBase.reset();
    return false;
}

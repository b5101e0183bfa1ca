/*
 * Every event goes through QApplication::notify inside a try block, so an exception raised by a
 * handler becomes a Critical message box instead of leaving the event loop. A DaoError shows its
 * number and description. Any other std::exception shows its what() text, and anything else shows
 * a fixed text.
 */
#include "shell/aplicacion.h"

#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "shell/mensajes.h"

Aplicacion::Aplicacion(int &argc, char **argv) : QApplication(argc, argv) {}

bool Aplicacion::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        pMuestraExcepcion(e);
    } catch (...) {
        pMuestraExcepcionDesconocida();
    }
    // Reached only after an exception was shown; false tells Qt the event was not handled.
    return false;
}

void pMuestraExcepcion(const std::exception &e)
{
    if (const auto *dao = dynamic_cast<const dao::DaoError *>(&e)) {
        msg::show("Error Número : " + std::to_string(dao->number()) + "\n" + dao->description(),
                  msg::Buttons::Ok, msg::Icon::Critical, mensajes::kTituloModulo);
        return;
    }
    msg::show(std::string("Error Técnico : ") + e.what(), msg::Buttons::Ok, msg::Icon::Critical,
              mensajes::kTituloModulo);
}

void pMuestraExcepcionDesconocida()
{
    msg::show("Error Técnico : error desconocido", msg::Buttons::Ok, msg::Icon::Critical,
              mensajes::kTituloModulo);
}

// famdb DIR            writes the demo family into DIR
// famdb --annexes DIR  adds the demo annex rows once tabload has installed the module tables;
//                       without them it ends with status 1

#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    const bool annexes = argc == 3 && std::strcmp(argv[1], "--annexes") == 0;
    if (!(argc == 2 && argv[1][0] != '-') && !annexes) {
        std::cerr << "uso: famdb CARPETA | famdb --annexes CARPETA\n";
        return 2;
    }
    const std::string dir = argv[argc - 1];
    try {
        if (!annexes) {
            famdb::createFamily(dir);
            return 0;
        }
        // A step after a tabload that failed must not pass for done.
        if (!famdb::addDemoAnnexes(dir)) {
            std::cerr << "famdb: las tablas del módulo no están instaladas; ejecute tabload\n";
            return 1;
        }
        return 0;
    } catch (const famdb::OpenFailed &e) {
        // Refused at the open, as the module's programs refuse it.
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::Critical, "Error de Conección");
    } catch (const dao::DaoError &e) {
        msg::show("Error " + std::to_string(e.number()) + "\n" + e.description(), msg::Buttons::Ok,
                  msg::Icon::Critical, "famdb");
    } catch (const std::exception &e) {
        msg::show(e.what(), msg::Buttons::Ok, msg::Icon::Critical, "famdb");
    }
    return 1;
}

// tabload: installs the module's tables and reference rows in the family's database.
// Arguments are ignored.

#include "installer/tabload.h"

#include <iostream>

int main()
{
    // A database that fails while it is read (a damaged page) ends the run with its message.
    try {
        installer::Tabload tabload(std::cerr);
        return tabload.Main();
    } catch (const std::exception &e) {
        std::cerr << "tabload: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "tabload: error desconocido\n";
    }
    return 1;
}

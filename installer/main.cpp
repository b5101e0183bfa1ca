// tabload: installs the module's tables and reference rows in the family's database.
// Arguments are ignored.

#include "installer/tabload.h"

#include <iostream>

int main()
{
    installer::Tabload tabload(std::cerr);
    return tabload.Main();
}

#pragma once
// Every screen registered once for the whole test program, as the program does at start.

#include "app/pantallas.h"

namespace app_test {

inline void pantallasRegistradas()
{
    static const bool registradas = [] {
        pRegistraPantallas();
        return true;
    }();
    (void)registradas;
}

} // namespace app_test

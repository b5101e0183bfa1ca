#include "sumprint/espera.h"

#include <memory>
#include <ostream>

namespace sumprint {

dao::LockWaitObserver fAvisoEspera(std::ostream &err)
{
    auto avisado = std::make_shared<bool>(false);
    return [&err, avisado](const dao::LockWait &w) {
        if (w.starting)
            *avisado = false;
        if (*avisado || w.waitedMs < 1000)
            return;
        *avisado = true;
        err << "sumprint: la base de datos está bloqueada por otro programa; esperando...\n";
        err.flush();
    };
}

void pAvisaEsperas(std::ostream &err)
{
    dao::setLockWaitObserver(fAvisoEspera(err));
}

} // namespace sumprint

#include "sumprint/espera.h"

#include "platform/dao/dao.h"

#include <memory>
#include <ostream>

namespace sumprint {

void pAvisaEsperas(std::ostream &err)
{
    auto avisado = std::make_shared<bool>(false);
    dao::setLockWaitObserver([&err, avisado](const dao::LockWait &w) {
        if (w.starting)
            *avisado = false;
        if (*avisado || w.waitedMs < 1000)
            return;
        *avisado = true;
        err << "sumprint: la base de datos está bloqueada por otro programa; esperando...\n";
        err.flush();
    });
}

} // namespace sumprint

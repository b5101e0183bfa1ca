/*
 * Installs the database's lock-wait observer, writing its notices for sumprint to the given
 * stream.
 */
#include "sumprint/espera.h"

#include <ostream>

namespace sumprint {

void pAvisaEsperas(std::ostream &err)
{
    dao::setLockWaitObserver(dao::lockWaitNotice(err, "sumprint"));
}

} // namespace sumprint

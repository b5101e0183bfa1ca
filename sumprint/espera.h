#pragma once
// sumprint has no window: a wait for another program's lock that passes a second is told on
// `err`, one line for each such wait, so that a long silence is never a mystery.

#include "platform/dao/dao.h"

#include <iosfwd>

namespace sumprint {

// The observer that tells `err` of the waits it hears of.
dao::LockWaitObserver fAvisoEspera(std::ostream &err);
// Installs that observer for the process.
void pAvisaEsperas(std::ostream &err);

} // namespace sumprint

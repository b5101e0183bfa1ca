#pragma once
// sumprint has no window: a wait for another program's lock that passes a second is told on
// `err`, one line for each such wait, so that a long silence is never a mystery.

#include "platform/dao/dao.h"

#include <iosfwd>

namespace sumprint {

// Installs the observer that tells `err` of those waits for the process.
void pAvisaEsperas(std::ostream &err);

} // namespace sumprint

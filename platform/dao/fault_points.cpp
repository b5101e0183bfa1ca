#include "platform/dao/fault_points.h"

#ifdef RENTFORM_FAULT_POINTS
namespace dao::faults {

namespace {
Hook gHook = nullptr;
} // namespace

void setStatementHook(Hook hook)
{
    gHook = hook;
}

void atStatement()
{
    if (gHook)
        gHook();
}

} // namespace dao::faults
#endif

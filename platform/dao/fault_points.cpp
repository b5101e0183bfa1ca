/*
 * Keeps one statement hook in a file-wide pointer; atStatement calls it with its arguments only
 * while one is set.
 */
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

void atStatement(std::string_view sql, bool inTransaction)
{
    if (gHook)
        gHook(sql, inTransaction);
}

} // namespace dao::faults
#endif

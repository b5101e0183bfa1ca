#pragma once
// Test builds only: a function called before every statement the layer runs on a connection
// (BEGIN and COMMIT included), so that a test can end a program at any point of its writes
// and see what a later run makes of the file.

#ifdef RENTFORM_FAULT_POINTS
#include <string_view>

namespace dao::faults {

// `inTransaction`: the statement runs inside an open transaction, so stopping before it
// leaves the file as stopping before that transaction's COMMIT would.
using Hook = void (*)(std::string_view sql, bool inTransaction);

// nullptr removes the hook.
void setStatementHook(Hook hook);
void atStatement(std::string_view sql, bool inTransaction);

} // namespace dao::faults
#endif

#pragma once
// Test builds only: a function called before every statement the layer runs on a connection
// (BEGIN and COMMIT included), so that a test can end a program at any point of its writes
// and see what a later run makes of the file.

#ifdef RENTFORM_FAULT_POINTS
namespace dao::faults {

using Hook = void (*)();

// nullptr removes the hook.
void setStatementHook(Hook hook);
void atStatement();

} // namespace dao::faults
#endif

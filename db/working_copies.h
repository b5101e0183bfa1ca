#pragma once
// The detail of a return that its screens edit in working copies of the same columns: the
// assistants' box rows (DET), the asset movements of boxes 317/417 and 328/428, and the
// prior-year losses. The opening of a return fills the copies from the stored rows; only the
// return's save stores them back, so leaving without saving stores nothing.

#include "db/return_key.h"
#include "platform/dao/dao.h"

#include <string>
#include <string_view>
#include <vector>

namespace db {

// One stored table and its working copy ("TMP" + table).
struct WorkingCopy {
    std::string_view table;
    // Leading key columns of the stored row's control number.
    int controlColumns;
    // DET: only the boxes that the assistants own; the rest are the form's boxes.
    bool assistantBoxesOnly;

    std::string copy() const { return "TMP" + std::string(table); }
};

const std::vector<WorkingCopy> &workingCopies();

// The DET boxes whose rows the box assistants write: 520-552 (boxes 103 and 105) and the asset
// class boxes of 317/417 and 328/428.
bool isAssistantBox(int casilla);
// The same for a stored box text ("520"); a text that is no whole number is no such box.
bool isAssistantBox(std::string_view casilla);

// Empties every working copy of this list and copies the rows of the return `key` (a return
// being prepared) into them, as they are stored.
void fillWorkingCopies(dao::Database &db, const ReturnKey &key);

// Empties every working copy of this list.
void emptyWorkingCopies(dao::Database &db);

// Replaces the stored rows of the return `key` by its rows in the working copies, each with
// its control number. Run inside the save's transaction.
void storeWorkingCopies(dao::Database &db, const ReturnKey &key);

} // namespace db

#pragma once
// The detail of a return that its screens edit in working copies: the payments of boxes 126
// and 128 (ACTA), the annex lists, the assistants' box rows (DET), the asset movements of
// boxes 317/417 and 328/428, and the prior-year losses. The opening of a return fills the
// copies from the stored rows; only the return's save stores them back, so leaving without
// saving stores nothing. Rows travel by whole statements, never one by one.

#include "db/return_key.h"
#include "platform/dao/dao.h"

#include <string>
#include <string_view>
#include <vector>

namespace db {

enum class CopyKind {
    Payments,       // ACTA: the copy has no return key, it holds the open return's only
    Annex,          // listed columns, plus the display names that the annex grids show
    AssistantBoxes, // DET: only the boxes that the assistants own; the rest are the form's
    Rows,           // every column the copy shares with its table
};

// One stored table and its working copy.
struct WorkingCopy {
    std::string_view table; // its sent copy is "H" + table
    std::string_view copy;
    CopyKind kind;
    // Leading columns of the stored row's control number.
    int controlColumns;
    // Payments and Annex: the columns copied after the return key.
    std::vector<const char *> columns;
    // Annex: the person blocks ("" or "_fide", "_ben") whose des_nom_razon the copy adds.
    std::vector<const char *> names;
};

// Every working copy, in the order the save stores them.
const std::vector<WorkingCopy> &workingCopies();

// The DET boxes whose rows the box assistants write: 520-552 (boxes 103 and 105) and the asset
// class boxes of 317/417 and 328/428.
bool isAssistantBox(int casilla);
// The same for a stored box text ("520"): a whole number once blanks are trimmed.
bool isAssistantBox(std::string_view casilla);

// The first working copy missing from the database (by one read of its table list), or "".
std::string missingWorkingCopy(const dao::Database &db);

// Empties every working copy and copies the rows of the return `key` into them: a return
// being prepared from its stored rows as they are stored; a sent return (key.correl) only its
// payments and annex lists, from its sent copies.
void fillWorkingCopies(dao::Database &db, const ReturnKey &key);

// Replaces the stored rows of the return `key` by its rows in the working copies, each value
// as a recordset's field of its column holds it and each row with its control number. Run
// inside the save's transaction; a sent return's key is refused.
void storeWorkingCopies(dao::Database &db, const ReturnKey &key);

// Registers on the connection the SQL functions the copies use: casilla_asistente(casilla),
// 1 for an assistant's box text, and numero_control(n, types, value...), the control number
// fNumeroControl gives a row whose fields hold those values as they come (it converts none),
// `types` one digit per value: the number of its field's FieldType.
void registerFunctions(dao::Database &db);

} // namespace db

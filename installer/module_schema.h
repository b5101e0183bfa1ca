#pragma once
// The module's own tables: columns in order, Jet types and sizes, primary keys and their
// constraint names. The one definition that tabload creates from.

#include "platform/dao/dao.h"

#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The 31 module tables: the live, working and sent tables of PTCEA and NODOMIC, the live
// tables of MOV_IME and MOVDA_IME with their working and sent copies, the working copy of the
// assistants' DET rows, then per family CASEF, REDUIT, GNDOMRRTA, INVEXT, FIDEICO, VEHIC the
// live, working and sent tables.
const std::vector<dao::TableDef> &moduleTables();

// One module table, or TMPACTA, by its name (exact upper case). Throws std::out_of_range.
const dao::TableDef &moduleTable(std::string_view name);

// The working copy of the payment rows, re-made on every run.
const dao::TableDef &tmpActaTable();

// The six families that have a live, a working and a sent table.
const std::vector<std::string> &familiesWithWorkingCopy();

// Primary keys that tabload puts on the family's payment tables.
struct CoreKey {
    std::string table;
    std::string constraintName;
    std::vector<std::string> columns;
};
const CoreKey &actaKey();
const CoreKey &hactaKey();

} // namespace installer

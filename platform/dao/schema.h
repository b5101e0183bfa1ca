#pragma once
// Table definitions kept in the database file; internal to the layer.

#include "platform/dao/connection_impl.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dao::detail {

std::string quoteIdent(std::string_view name);

// The declared type of a column and back.
std::string declaredType(const FieldDef &field);
FieldType typeFromDeclared(std::string_view declared, int &size);
int fieldSizeOf(FieldType type, int textSize);

// The table's name as stored, when a table of that name (any case) exists.
std::optional<std::string> storedTableName(Connection &connection, std::string_view table);
std::vector<std::string> tableNames(Connection &connection);
TableDef tableDef(Connection &connection, std::string_view table);

void createTable(Connection &connection, const TableDef &def);
bool madeAs(Connection &connection, const TableDef &def);
void dropTable(Connection &connection, std::string_view table);
void setAllowZeroLength(Connection &connection, std::string_view table, std::string_view field,
                        bool allow);
void addPrimaryKey(Connection &connection, std::string_view table, std::string_view name,
                   const std::vector<std::string> &columns);
void dropConstraint(Connection &connection, std::string_view table, std::string_view name);

// Creates the tables that hold the definitions (a new database file).
void createMetaTables(Connection &connection);

} // namespace dao::detail

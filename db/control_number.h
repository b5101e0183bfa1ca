#pragma once
// The row control number `cnumero`: six digits computed from the values of the row being added
// or edited in a recordset, just before it is stored.

#include "platform/dao/dao.h"

#include <span>
#include <string>

namespace db {

// Three digits from the numeric values of the first n fields, then three digits from the
// characters of the fields after them; the last field (cnumero itself) never counts.
std::string fNumeroControl(const dao::Recordset &recordset, int n);

// The same over the values of fields of the given types, as controlFieldText reads them.
std::string numeroControl(int n, std::span<const dao::FieldType> types,
                          std::span<const dao::Value> values);

// The text of one field value as the control number reads it: plain decimal numbers,
// dates as "yyyymmdd", texts without surrounding blanks, "" for Null.
std::string controlFieldText(dao::FieldType type, const dao::Value &value);

} // namespace db

#pragma once
// The text columns of the module tables that accept the empty text.

#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The tables tabload treats, in its order: each annex table with such columns, its working
// copy and its sent copy.
const std::vector<std::string> &zeroLengthTables();

// The columns of `table` (upper case) that accept the empty text, in the order they are set;
// empty for a table that has none.
const std::vector<std::string> &zeroLengthColumns(std::string_view table);

} // namespace installer

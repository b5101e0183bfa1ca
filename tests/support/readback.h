#pragma once
// What a test reads back: the rows a query gives, the messages shown.

#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"

#include <map>
#include <string>
#include <vector>

namespace test_support {

using Rows = std::vector<std::vector<std::string>>;

// Every row of a query, each column as text and Null as `nullText`.
Rows rows(dao::Database &database, const std::string &sql, const dao::Params &params = {},
          const std::string &nullText = "<null>");
// The same rows as column name to text.
std::vector<std::map<std::string, std::string>>
namedRows(dao::Database &database, const std::string &sql, const dao::Params &params = {});

// The texts of the messages shown so far.
std::vector<std::string> shownTexts(const msg::Script &script);

} // namespace test_support

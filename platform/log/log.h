#pragma once
// The engines' log: what they note and the database errors they catch, one line each on
// standard error, and only when the category "rentform.engine" is enabled at info level
// (QT_LOGGING_RULES="rentform.engine.info=true"); silent otherwise. A line says what happened
// and where: never a return's values nor an account's user or password, so callers pass
// fixed texts, table and box names, and error numbers with the database's own description.

#include <QLoggingCategory>

#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace rlog {

void note(std::string_view where, std::string_view what);
void databaseError(std::string_view where, int number, std::string_view description);

} // namespace rlog

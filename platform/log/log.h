#pragma once
// The engines' log, through Qt's logging categories and its message handler: the database
// errors the engines catch are warnings of the category "rentform.engine", shown by default;
// what they only note is at info level, shown when enabled
// (QT_LOGGING_RULES="rentform.engine.info=true"). A line says what happened and where: never a
// return's values nor an account's user or password, so callers pass fixed texts, table and box
// names, and error numbers with the database's own description.

#include <QLoggingCategory>

#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace rlog {

void note(std::string_view where, std::string_view what);
// Something lost that does not stop the work (a trace line), shown by default.
void warning(std::string_view where, std::string_view what);
void databaseError(std::string_view where, int number, std::string_view description);
// A database error known only by its description.
void databaseError(std::string_view where, std::string_view description);

} // namespace rlog

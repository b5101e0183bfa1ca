#pragma once
// Helpers shared by the files of the database layer; not part of its interface.

#include "platform/dao/dao.h"

#include <cstddef>
#include <string>
#include <string_view>

struct sqlite3;

namespace dao::detail {

// The error with its standard message, `item` naming the object where the text has one.
DaoError error(int number, std::string_view item = {});
// A disk or network failure (3043) on the database `path` (none: the standard text), with the
// system's reason for it where `systemError` gives one (the engine's own is not told: it may
// be that of an earlier call).
DaoError diskError(const std::string &path, int systemError = 0);

// Texts are UTF-8; lengths and positions count characters.
std::string utf8Mid(std::string_view text, std::size_t start, std::size_t count);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
// A hash that agrees with equalsNoCase.
std::size_t hashNoCase(std::string_view text);

// Registers the platform's functions (mid, left, val, format, ...) on a connection.
void registerJetFunctions(sqlite3 *db);

// The busy handler of every open connection: waits for another program's lock and tells
// the lock-wait observer.
int waitForLock(void *unused, int count);

} // namespace dao::detail

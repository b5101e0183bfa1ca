#include "platform/log/log.h"

#include <cstdio>
#include <string>

// Off by default: warnings and above are enabled, and the engines write only at info level.
Q_LOGGING_CATEGORY(lcEngine, "rentform.engine", QtWarningMsg)

namespace rlog {

namespace {

// Straight to standard error: Qt's own handler may send a message to the journal instead.
void write(std::string_view where, const std::string &what)
{
    if (!lcEngine().isInfoEnabled())
        return;
    const std::string line = std::string(lcEngine().categoryName()) + ": " + std::string(where)
                             + ": " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void note(std::string_view where, std::string_view what)
{
    write(where, std::string(what));
}

void databaseError(std::string_view where, int number, std::string_view description)
{
    write(where, "database error " + std::to_string(number) + ": " + std::string(description));
}

} // namespace rlog

/*
 * Each log line is the place, a colon and the text, sent to the engine category at info or warning
 * level. The database-error forms put a fixed prefix, the number when there is one, and the
 * database's description.
 */
#include "platform/log/log.h"

#include <QString>

#include <string>

// Warnings and above are enabled: a caught database error shows, a note does not.
Q_LOGGING_CATEGORY(lcEngine, "rentform.engine", QtWarningMsg)

namespace rlog {

namespace {

QString line(std::string_view where, std::string_view what)
{
    // Each view is converted by its explicit length, so neither needs a terminating null.
    return QString::fromUtf8(where.data(), static_cast<qsizetype>(where.size()))
           + QStringLiteral(": ")
           + QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
}

} // namespace

void note(std::string_view where, std::string_view what)
{
    qCInfo(lcEngine).noquote() << line(where, what);
}

void warning(std::string_view where, std::string_view what)
{
    qCWarning(lcEngine).noquote() << line(where, what);
}

void databaseError(std::string_view where, int number, std::string_view description)
{
    qCWarning(lcEngine).noquote() << line(where, "database error " + std::to_string(number) + ": "
                                                     + std::string(description));
}

void databaseError(std::string_view where, std::string_view description)
{
    qCWarning(lcEngine).noquote() << line(where, "database error: " + std::string(description));
}

} // namespace rlog

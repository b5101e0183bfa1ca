/*
 * Checks how the engine log turns notes and caught database errors into Qt messages under the
 * rentform.engine category. Each case sets filter rules, captures what reaches the message handler
 * while one note and two errors are written, then sets the rules back to empty. The captured
 * messages are flattened to "type category: text" strings and compared as whole lists, so both the
 * order of writes and the exact text count.
 */
#include "platform/log/log.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Message = test_support::LogCapture::Message;

// What reached Qt's message handler, one "type category: text" each.
std::vector<std::string> logged(const std::vector<Message> &messages)
{
    std::vector<std::string> lines;
    for (const Message &m : messages) {
        // Only warning and info are told apart; any other type shows as "other", so an error
        // written at another level fails the comparison.
        const char *type = m.type == QtWarningMsg ? "warning"
                           : m.type == QtInfoMsg  ? "info"
                                                  : "other";
        lines.push_back(std::string(type) + " " + m.category + ": " + m.text);
    }
    return lines;
}

std::vector<std::string> writeBoth(const QString &rules)
{
    // Rules are set before the capture begins and emptied afterwards, so one case's rules do not
    // reach the next.
    QLoggingCategory::setFilterRules(rules);
    test_support::LogCapture capture;
    // One note, then one error with a code and one without; the expected lines show the code as
    // "database error 3078:" and its absence as "database error:".
    rlog::note("detail totals", "no price index for a payment month");
    rlog::databaseError("consistency", 3078, "no such table: CAB");
    rlog::databaseError("box engine", "disk I/O error");
    QLoggingCategory::setFilterRules(QString());
    return logged(capture.shown());
}

const std::vector<std::string> kErrors = {
    "warning rentform.engine: consistency: database error 3078: no such table: CAB",
    "warning rentform.engine: box engine: database error: disk I/O error",
};

} // namespace

// A caught database error is a warning, shown by default; a note only when enabled.
TEST(EngineLog, DatabaseErrorsAreWarningsShownByDefault)
{
    EXPECT_EQ(writeBoth(QString()), kErrors);
    EXPECT_EQ(writeBoth(QStringLiteral("rentform.engine.debug=true")), kErrors);
}

TEST(EngineLog, NotesShowWhenInfoIsEnabled)
{
    std::vector<std::string> all = {
        "info rentform.engine: detail totals: no price index for a payment month"};
    // The note comes first because it was written first; the errors follow in write order.
    all.insert(all.end(), kErrors.begin(), kErrors.end());
    EXPECT_EQ(writeBoth(QStringLiteral("rentform.engine.info=true")), all);
}

TEST(EngineLog, RulesCanSilenceTheErrors)
{
    EXPECT_EQ(writeBoth(QStringLiteral("rentform.engine.warning=false")),
              std::vector<std::string>{});
}

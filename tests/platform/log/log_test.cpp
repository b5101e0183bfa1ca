#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// What `run` writes on standard error.
template<typename F>
std::string standardError(F run)
{
    char path[] = "/tmp/rentform_log_XXXXXX";
    const int file = mkstemp(path);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file, 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    unlink(path);
    return text.str();
}

void writeBoth()
{
    rlog::note("detail totals", "no price index for a payment month");
    rlog::databaseError("consistency", 3078, "no such table: CAB");
}

} // namespace

TEST(EngineLog, SilentUnlessEnabled)
{
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(standardError(writeBoth), "");
    QLoggingCategory::setFilterRules(QStringLiteral("rentform.engine.debug=true"));
    EXPECT_EQ(standardError(writeBoth), "");
}

TEST(EngineLog, EnabledLinesOnStandardError)
{
    QLoggingCategory::setFilterRules(QStringLiteral("rentform.engine.info=true"));
    EXPECT_EQ(standardError(writeBoth),
              "rentform.engine: detail totals: no price index for a payment month\n"
              "rentform.engine: consistency: database error 3078: no such table: CAB\n");
    QLoggingCategory::setFilterRules(QString());
}

// Every test executable works in the build's own home and XDG folders whatever the user's
// session set, in a private runtime folder where the session has none, and without the
// clerk's own family settings.

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folders the probe, a test executable of its own, reports with `session` set on top of
// this process's environment (nullopt: unset); "stderr" holds what it wrote there.
std::map<std::string, std::string> probe(const std::map<QString, std::optional<QString>> &session)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : session) {
        if (value)
            env.insert(name, *value);
        else
            env.remove(name);
    }
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(test_support::builtProgram("tests/support/test_home_probe")),
              {});
    std::map<std::string, std::string> seen;
    if (!run.waitForFinished(30000))
        return seen;
    for (const QByteArray &line : run.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            seen[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    seen["stderr"] = run.readAllStandardError().toStdString();
    return seen;
}

TEST(TestHome, TheBuildsFoldersStandWhateverTheSessionSet)
{
    const std::string home = test_support::builtProgram("test-home");
    const std::string runtime = test_support::builtProgram("test-runtime");
    test_support::TempFolder user("test_home_user");
    ASSERT_EQ(::chmod(user.path().c_str(), 0700), 0);
    const std::string userFolder = user.path().substr(0, user.path().size() - 1);
    const QString mine = QString::fromStdString(userFolder);
    const struct {
        const char *name;
        std::map<QString, std::optional<QString>> session;
        std::string runtime; // the folder the tests then run with
    } cases[] = {
        {"every folder set by the session",
         {{"HOME", mine},
          {"XDG_CONFIG_HOME", mine + "/.config"},
          {"XDG_CACHE_HOME", mine + "/.cache"},
          {"XDG_DATA_HOME", mine + "/.local/share"},
          {"XDG_STATE_HOME", mine + "/.local/state"},
          {"XDG_RUNTIME_DIR", mine},
          {"TRIVOX_WINDIR", mine + "/familia/"},
          {"TRIVOX_DBUSER", QStringLiteral("CAJERO")},
          {"TRIVOX_DBPASSWORD", QStringLiteral("suclave")}},
         userFolder},
        {"none set",
         {{"HOME", std::nullopt},
          {"XDG_CONFIG_HOME", std::nullopt},
          {"XDG_CACHE_HOME", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt},
          {"XDG_STATE_HOME", std::nullopt},
          {"XDG_RUNTIME_DIR", std::nullopt}},
         runtime},
        {"an empty runtime folder", {{"HOME", mine}, {"XDG_RUNTIME_DIR", QString()}}, runtime},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> seen = probe(c.session);
        EXPECT_EQ(seen["HOME"], home);
        EXPECT_EQ(seen["XDG_CONFIG_HOME"], home + "/.config");
        EXPECT_EQ(seen["XDG_CACHE_HOME"], home + "/.cache");
        EXPECT_EQ(seen["XDG_DATA_HOME"], home + "/.local/share");
        EXPECT_EQ(seen["XDG_STATE_HOME"], home + "/.local/state");
        EXPECT_EQ(seen["XDG_RUNTIME_DIR"], c.runtime);
        // The toolkit takes it as it stands and makes nothing of its own in /tmp.
        EXPECT_EQ(seen["toolkit"], c.runtime);
        EXPECT_EQ(seen["stderr"], "");
        // The family's folder and account are the ones each test names, never the clerk's.
        EXPECT_EQ(seen["TRIVOX_WINDIR"], "");
        EXPECT_EQ(seen["TRIVOX_DBUSER"], "");
        EXPECT_EQ(seen["TRIVOX_DBPASSWORD"], "");
    }
    struct stat st;
    ASSERT_EQ(::lstat(runtime.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

} // namespace

// Linked into every test executable: a test run writes its settings, caches and data inside the
// build folder, never under the user's home (the toolkit's file dialog, for one, rewrites its
// settings file there), and never reads the user's family settings. The programs the tests
// start inherit it.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without a runtime folder of the session's, the toolkit would make /tmp/runtime-<user> and
// leave it: the tests get a private one inside the build instead, kept from run to run.
void runtimeInTheBuildFolder(const std::string &folder)
{
    const char *given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given)
        return;
    // Another test process may make it at the same moment.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return;
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return;
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

bool homeInTheBuildFolder()
{
    const char *dir = std::getenv("RENTFORM_BUILD_DIR");
    const std::string build = dir ? dir : RENTFORM_BUILD_DIR_DEFAULT;
    const std::string home = build + "/test-home";
    const struct {
        const char *variable;
        const char *folder;
    } folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_STATE_HOME", "/.local/state"},
    };
    for (const auto &f : folders) {
        const std::string path = home + f.folder;
        std::error_code ignored; // another test process may make it at the same moment
        std::filesystem::create_directories(path, ignored);
        setenv(f.variable, path.c_str(), 1);
    }
    runtimeInTheBuildFolder(build + "/test-runtime");
    // A clerk's own family folder and account are never the tests': each test names its own.
    for (const char *variable : {"TRIVOX_WINDIR", "TRIVOX_DBUSER", "TRIVOX_DBPASSWORD"})
        unsetenv(variable);
    return true;
}

// Before main, so before the toolkit reads any of them.
[[maybe_unused]] const bool g_homeSet = homeInTheBuildFolder();

} // namespace

// Linked into every test executable: a test run writes its settings, caches and data inside the
// build folder, never under the user's home (the toolkit's file dialog, for one, rewrites its
// settings file there). The programs the tests start inherit it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool homeInTheBuildFolder()
{
    const char *dir = std::getenv("RENTFORM_BUILD_DIR");
    const std::string home = std::string(dir ? dir : RENTFORM_BUILD_DIR_DEFAULT) + "/test-home";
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
    return true;
}

// Before main, so before the toolkit reads any of them.
[[maybe_unused]] const bool g_homeSet = homeInTheBuildFolder();

} // namespace

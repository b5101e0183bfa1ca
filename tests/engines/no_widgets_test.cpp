/*
 * Checks that the test program loads Qt Core but not Qt Widgets, Print Support or Gui. It lists
 * each object the dynamic linker has loaded and matches names by substring.
 */
#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> loadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            static_cast<std::vector<std::string> *>(data)->emplace_back(info->dlpi_name);
            // Returning 0 keeps dl_iterate_phdr walking over every loaded object; a nonzero value
            // would stop it early.
            return 0;
        },
        &names);
    return names;
}

bool loaded(const std::vector<std::string> &libraries, const std::string &name)
{
    for (const std::string &library : libraries) {
        // A substring match, so a versioned file such as libQt6Core.so.6 still counts.
        if (library.find(name) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(Engines, LinkQtCoreButNoWidgets)
{
    const std::vector<std::string> libraries = loadedLibraries();
    // Seeing Qt Core proves the look-up sees the linked Qt libraries at all.
    EXPECT_TRUE(loaded(libraries, "libQt6Core.so"));
    for (const char *forbidden : {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Gui.so"})
        EXPECT_FALSE(loaded(libraries, forbidden)) << forbidden;
}

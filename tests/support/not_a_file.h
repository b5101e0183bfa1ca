#pragma once
// What stands in place of a regular file under a name the program opens: a folder, a pipe (a
// reader would wait for ever) and a device (one that never ends, reached through a link).

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test_support {

struct NotAFile {
    const char *name;
    void (*plant)(const std::string &path); // the path must be free
};

inline const std::vector<NotAFile> &notAFileKinds()
{
    static const std::vector<NotAFile> kinds = {
        {"a folder", [](const std::string &path) { std::filesystem::create_directory(path); }},
        {"a pipe", [](const std::string &path) { ::mkfifo(path.c_str(), 0600); }},
        {"a device",
         [](const std::string &path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    return kinds;
}

} // namespace test_support

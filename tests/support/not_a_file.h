#pragma once
// What stands in place of a regular file under a name the program opens: a folder, a pipe (a
// reader would wait for ever) and a device (one that never ends, reached through a link). And
// what someone else may have put under a name the program would take for a file of its own.

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Something of someone else's under a name the program would write to, which it must leave as
// it is: a link (to nothing, or to another file), a folder, a file, a pipe.
struct Taken {
    const char *name;
    std::filesystem::file_type kind;
    std::string pointsAt; // a link's target
};

// `elsewhere` is another file a link may point at; `nothing` a name where nothing is.
inline std::vector<Taken> takenNameKinds(const std::string &elsewhere, const std::string &nothing)
{
    using std::filesystem::file_type;
    return {{"a link to nothing", file_type::symlink, nothing},
            {"a link to a file", file_type::symlink, elsewhere},
            {"a folder", file_type::directory, {}},
            {"a file", file_type::regular, {}},
            {"a pipe", file_type::fifo, {}}};
}

inline const char kTakenFileText[] = "del usuario";

// Puts `taken` under `path`, which must be free.
inline void plantTaken(const Taken &taken, const std::string &path)
{
    using std::filesystem::file_type;
    switch (taken.kind) {
    case file_type::symlink: std::filesystem::create_symlink(taken.pointsAt, path); break;
    case file_type::directory: std::filesystem::create_directory(path); break;
    case file_type::fifo: ::mkfifo(path.c_str(), 0600); break;
    default: std::ofstream(path) << kTakenFileText; break;
    }
}

// Whether `path` still holds what plantTaken() put there, a link's target and a file's text
// included.
inline bool standsAsPlanted(const Taken &taken, const std::string &path)
{
    namespace fs = std::filesystem;
    if (fs::symlink_status(path).type() != taken.kind)
        return false;
    if (taken.kind == fs::file_type::symlink)
        return fs::read_symlink(path) == taken.pointsAt;
    if (taken.kind == fs::file_type::regular) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {}) == kTakenFileText;
    }
    return true;
}

} // namespace test_support

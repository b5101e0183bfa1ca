#include "platform/runtime/toolkit_folder.h"

#include "platform/files/files.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool sameInode(int fd, const std::string &path)
{
    struct stat opened;
    struct stat byName;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &byName) == 0
           && files::sameInode(opened, byName);
}

constexpr size_t kToolkitTail = 6; // mkdtemp's letters

// A copy that crashed or was killed left its toolkit folder: each running copy holds a lock
// on its own, so one of the user's that nobody holds is left over.
void removeLeftToolkitFolders(const std::string &prefix)
{
    DIR *dir = opendir(kRuntimeTempFolder);
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kToolkitTail && name.rfind(prefix, 0) == 0)
            left.push_back(std::string(kRuntimeTempFolder) + "/" + name);
    }
    closedir(dir);
    for (const std::string &folder : left) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0
            && sameInode(fd, folder)) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
        close(fd);
    }
}

// The toolkit folder of this copy, for the signals that end it without its destructor: logout
// and shutdown (SIGHUP, SIGTERM) and Ctrl+C in its terminal.
char g_ownToolkitFolder[PATH_MAX];
constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGTERM};
std::array<struct sigaction, kEndingSignals.size()> g_previousActions;
std::array<bool, kEndingSignals.size()> g_handled{};

// What a folder holds, removed with system calls alone: it runs in a signal handler.
void removeInside(int folderFd, int depth)
{
    alignas(struct dirent64) char buffer[2048];
    for (bool removed = true; removed;) {
        removed = false;
        lseek(folderFd, 0, SEEK_SET);
        for (ssize_t n; (n = getdents64(folderFd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + at);
                at += entry->d_reclen;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (unlinkat(folderFd, name, 0) == 0) {
                    removed = true;
                    continue;
                }
                const int inner = depth < 8
                                      ? openat(folderFd, name,
                                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                      : -1;
                if (inner >= 0) {
                    removeInside(inner, depth + 1);
                    close(inner);
                }
                removed = unlinkat(folderFd, name, AT_REMOVEDIR) == 0 || removed;
            }
        }
    }
}

void removeOwnToolkitFolder(int signal)
{
    const int fd = open(g_ownToolkitFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeInside(fd, 0);
        close(fd);
        rmdir(g_ownToolkitFolder);
    }
    // Ends as the signal would have, for whoever waits on the copy; it is blocked until the
    // handler returns.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

// Only signals that would end the copy as they stand: one ignored (nohup) stays ignored.
void removeOnEndingSignals(const std::string &folder)
{
    // The name is /tmp/, a program name of at most 64 characters and the folder's tail.
    std::memcpy(g_ownToolkitFolder, folder.c_str(), folder.size() + 1);
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = removeOwnToolkitFolder;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals)
            sigaddset(&action.sa_mask, other);
        g_handled[i] = sigaction(kEndingSignals[i], nullptr, &g_previousActions[i]) == 0
                       && g_previousActions[i].sa_handler == SIG_DFL
                       && sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void keepOnEndingSignals()
{
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (g_handled[i])
            sigaction(kEndingSignals[i], &g_previousActions[i], nullptr);
        g_handled[i] = false;
    }
    g_ownToolkitFolder[0] = '\0';
}

// A new private folder under `prefix`, locked through `fd` for as long as it is in use; empty
// when none can be made and locked.
std::string makeToolkitFolder(const std::string &prefix, int &fd)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string folder = std::string(kRuntimeTempFolder) + "/" + prefix
                             + std::string(kToolkitTail, 'X');
        if (!mkdtemp(folder.data()))
            return {};
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Another start that found it before the lock took it for a leftover.
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && sameInode(fd, folder))
            return folder;
        if (fd >= 0)
            close(fd);
        fd = -1;
        rmdir(folder.c_str());
    }
    return {};
}

} // namespace

ToolkitFolder::ToolkitFolder(std::string program) : m_program(std::move(program)) {}

ToolkitFolder::~ToolkitFolder()
{
    if (!m_folder.empty()) {
        if (m_folder == g_ownToolkitFolder)
            keepOnEndingSignals();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
    if (m_given)
        setenv("XDG_RUNTIME_DIR", m_given->c_str(), 1);
    else if (m_runtimeSet)
        unsetenv("XDG_RUNTIME_DIR");
}

std::optional<std::string> ToolkitFolder::namedFolder(std::string &why)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return std::nullopt;
    const std::string named = "la carpeta que indica XDG_RUNTIME_DIR (\"" + std::string(runtime)
                              + "\")";
    struct stat st;
    if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = named + " no existe o no es una carpeta";
        return std::string();
    }
    if (st.st_uid != geteuid()) {
        why = named + " es de otro usuario: debe ser suya";
        return std::string();
    }
    // The toolkit refuses any other and works in a folder of its own that it leaves.
    if ((st.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = named + " tiene permisos " + mode + ": debe ser solo suya (permisos 0700)";
        return std::string();
    }
    std::string folder = runtime;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

void ToolkitFolder::settle()
{
    // Where the variable names no folder of the user's, the toolkit would make one of its own
    // (and leave it), or the same command would start the next time: it works in a private
    // folder of this run instead.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string why;
    const std::optional<std::string> named = namedFolder(why);
    const bool usable = named && !named->empty();
    const std::string prefix = m_program + "-toolkit-";
    removeLeftToolkitFolders(prefix);
    if (usable || !m_folder.empty())
        return;
    if (!m_runtimeSet) {
        m_runtimeSet = true;
        if (runtime)
            m_given = runtime;
    }
    m_folder = makeToolkitFolder(prefix, m_fd);
    if (!m_folder.empty() && g_ownToolkitFolder[0] == '\0')
        removeOnEndingSignals(m_folder);
    // Nowhere private for it: a folder that can never be made, rather than the one named.
    setenv("XDG_RUNTIME_DIR", m_folder.empty() ? "/dev/null/ninguna" : m_folder.c_str(), 1);
}

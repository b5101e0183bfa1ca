#include "platform/runtime/instance_lock.h"

#include "platform/files/files.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Fixed, not $TMPDIR: every copy of the user's must look in the same place, and a start must
// find the folders that copies run with another TMPDIR left behind.
constexpr const char *kTempFolder = "/tmp";

bool isSafeName(const std::string &name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// Opens `path` and takes its flock without waiting. -1 when another holds it (error left
// empty) or when it cannot be done (error says why, naming the file). Only a regular file of
// this user's with one name is taken: a pipe, a device or a folder is never opened or written
// into, and a file of anyone else's, or one reached by a hard link, keeps what it holds.
int lockFile(const std::string &path, std::string &error)
{
    const std::string named = "el archivo de bloqueo \"" + path + "\"";
    const std::string notAFile
        = named
          + " no es un archivo común (es una carpeta, un enlace, una tubería o un dispositivo)";
    const std::string othersFile = named + " es de otro usuario: debe ser suyo";
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) {
        // Told before the open, which another user's file refuses with no better reason.
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            error = S_ISREG(st.st_mode) ? othersFile : notAFile;
            return -1;
        }
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                        0600);
    if (fd < 0) {
        error = errno == ELOOP ? notAFile
                               : "no se puede abrir " + named + ": " + files::systemReason(errno);
        return -1;
    }
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || st.st_uid != geteuid() || st.st_nlink != 1) {
        if (!regular)
            error = notAFile;
        else if (st.st_uid != geteuid())
            error = othersFile;
        else
            error = named + " tiene otro nombre (un enlace duro): debe tener uno solo";
        close(fd);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            error = "no se puede bloquear " + named + ": " + files::systemReason(errno);
        close(fd);
        return -1;
    }
    return fd;
}

void unlockFile(int &fd)
{
    if (fd >= 0) {
        flock(fd, LOCK_UN);
        close(fd);
        fd = -1;
    }
}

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
    DIR *dir = opendir(kTempFolder);
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kToolkitTail && name.rfind(prefix, 0) == 0)
            left.push_back(std::string(kTempFolder) + "/" + name);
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
        std::string folder = std::string(kTempFolder) + "/" + prefix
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

InstanceLock::InstanceLock(std::string program) : m_program(std::move(program)) {}

InstanceLock::~InstanceLock()
{
    release();
    if (!m_toolkitFolder.empty()) {
        if (m_toolkitFolder == g_ownToolkitFolder)
            keepOnEndingSignals();
        std::error_code ec;
        std::filesystem::remove_all(m_toolkitFolder, ec);
    }
    unlockFile(m_toolkitFd);
    if (m_given)
        setenv("XDG_RUNTIME_DIR", m_given->c_str(), 1);
    else if (m_runtimeSet)
        unsetenv("XDG_RUNTIME_DIR");
}

std::string InstanceLock::runtimeFolder(const std::string &program)
{
    std::string why;
    return findFolder(program, why);
}

std::string InstanceLock::findFolder(const std::string &program, std::string &why)
{
    // A runtime folder named but not there is no reason to look elsewhere: a copy that locked
    // somewhere else would start beside the one that holds the lock in the folder named.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string named = "la carpeta que indica XDG_RUNTIME_DIR (\""
                                  + std::string(runtime) + "\")";
        struct stat st;
        if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode)) {
            why = named + " no existe o no es una carpeta";
            return {};
        }
        if (st.st_uid != geteuid()) {
            why = named + " es de otro usuario: debe ser suya";
            return {};
        }
        // The toolkit refuses any other and works in a folder of its own that it leaves.
        if ((st.st_mode & 0777) != 0700) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            why = named + " tiene permisos " + mode + ": debe ser solo suya (permisos 0700)";
            return {};
        }
        std::string folder = runtime;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    // A shared /tmp: the folder must be ours and private, never a link planted by another.
    const std::string folder = std::string(kTempFolder) + "/" + program + "-"
                               + std::to_string(getuid());
    const std::string named = "la carpeta de ejecución \"" + folder + "\"";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "no se puede crear " + named + ": " + files::systemReason(errno);
        return {};
    }
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0) {
        why = "no se puede examinar " + named + ": " + files::systemReason(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        why = named
              + " no es una carpeta (es un archivo, un enlace, una tubería o un dispositivo)";
        return {};
    }
    if (st.st_uid != getuid() || (st.st_mode & 077) != 0) {
        why = named + " no es privada del usuario: debe ser suya y solo suya (permisos 0700)";
        return {};
    }
    return folder + "/";
}

void InstanceLock::settleFolder()
{
    m_folderError.clear();
    m_folder = isSafeName(m_program) ? findFolder(m_program, m_folderError) : std::string();
    // Where the variable names no folder of the user's, the toolkit would make one of its own
    // (and leave it), or the same command would start the next time: it works in a private
    // folder of this run instead.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool usable = runtime && *runtime && !m_folder->empty();
    const std::string prefix = (isSafeName(m_program) ? m_program : std::string("programa"))
                               + "-toolkit-";
    removeLeftToolkitFolders(prefix);
    if (usable || !m_toolkitFolder.empty())
        return;
    if (!m_runtimeSet) {
        m_runtimeSet = true;
        if (runtime)
            m_given = runtime;
    }
    m_toolkitFolder = makeToolkitFolder(prefix, m_toolkitFd);
    if (!m_toolkitFolder.empty() && g_ownToolkitFolder[0] == '\0')
        removeOnEndingSignals(m_toolkitFolder);
    // Nowhere private for it: a folder that can never be made, rather than the one named.
    setenv("XDG_RUNTIME_DIR",
           m_toolkitFolder.empty() ? "/dev/null/ninguna" : m_toolkitFolder.c_str(), 1);
}

bool InstanceLock::acquire()
{
    if (held())
        return true;
    m_error.clear();
    if (!isSafeName(m_program)) {
        m_error = "nombre de programa no válido";
        return false;
    }
    std::string why = m_folderError;
    const std::string folder = m_folder ? *m_folder : findFolder(m_program, why);
    if (folder.empty()) {
        m_error = why.empty() ? "no hay carpeta de ejecución privada" : why;
        return false;
    }
    const std::string path = folder + m_program + ".lock";
    const int fd = lockFile(path, m_error);
    if (fd < 0)
        return false;
    // The holder's process id, for whoever looks at the file.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        const ssize_t written = write(fd, pid.data(), pid.size());
        (void)written;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release()
{
    unlockFile(m_fd);
}

#include "platform/winfind/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

bool isOwnPrivateFolder(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Opens `path` (never through a link) and takes its flock without waiting. -1 when another
// holds it (error left empty) or when it cannot be done (error says why).
int lockFile(const std::string &path, int flags, mode_t mode, std::string &error)
{
    const int fd = open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            error = std::strerror(errno);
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

} // namespace

InstanceLock::InstanceLock(std::string program) : m_program(std::move(program)) {}

InstanceLock::~InstanceLock()
{
    release();
}

std::string InstanceLock::runtimeFolder(const std::string &program)
{
    // A runtime folder named but not there is no reason to look elsewhere: a copy that locked
    // somewhere else would start beside the one that holds the lock in the folder named.
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st;
        if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
        std::string folder = runtime;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    }
    // A shared /tmp: the folder must be ours and private, never a link planted by another.
    const std::string folder = "/tmp/" + program + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isOwnPrivateFolder(folder))
        return {};
    return folder + "/";
}

void InstanceLock::settleFolder()
{
    m_folder = isSafeName(m_program) ? runtimeFolder(m_program) : std::string();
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
    const std::string folder = m_folder ? *m_folder : runtimeFolder(m_program);
    if (folder.empty()) {
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        m_error = runtime && *runtime
                      ? "la carpeta que indica XDG_RUNTIME_DIR (\"" + std::string(runtime)
                            + "\") no existe o no es una carpeta"
                      : "no hay carpeta de ejecución privada";
        return false;
    }
    const std::string path = folder + m_program + ".lock";
    const int fd = lockFile(path, O_RDWR, 0600, m_error);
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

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

} // namespace

InstanceLock::InstanceLock(std::string program) : m_program(std::move(program)) {}

InstanceLock::~InstanceLock()
{
    release();
}

std::string InstanceLock::runtimeFolder(const std::string &program)
{
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st;
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string folder = runtime;
            if (folder.back() != '/')
                folder += '/';
            return folder;
        }
    }
    // A shared /tmp: the folder must be ours and private, never a link planted by another.
    const std::string folder = "/tmp/" + program + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isOwnPrivateFolder(folder))
        return {};
    return folder + "/";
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
    const std::string folder = runtimeFolder(m_program);
    if (folder.empty()) {
        m_error = "no hay carpeta de ejecución privada";
        return false;
    }
    const std::string path = folder + m_program + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            m_error = std::strerror(errno);
        close(fd);
        return false;
    }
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
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
}

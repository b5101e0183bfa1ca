#include "platform/runtime/instance_lock.h"

#include "platform/files/files.h"

#include <cerrno>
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

} // namespace

InstanceLock::InstanceLock(std::string program)
    : m_program(std::move(program))
    , m_toolkit(isSafeName(m_program) ? m_program : std::string("programa"))
{}

InstanceLock::~InstanceLock()
{
    release();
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
    if (std::optional<std::string> named = ToolkitFolder::namedFolder(why))
        return *named;
    // A shared /tmp: the folder must be ours and private, never a link planted by another.
    const std::string folder = std::string(kRuntimeTempFolder) + "/" + program + "-"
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
    m_toolkit.settle();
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

#include "platform/files/database_lock.h"

#include "platform/files/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The engine locks bytes 0x40000000 to 0x400001FF of the database; this byte lies past them
// and past the largest page that holds them, so the two never meet. Locking a byte beyond the
// end of the file is allowed and changes nothing in it.
constexpr off_t kLockByte = 0x40010000;

int lockByte(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &fl);
}

std::string fileId(const struct stat &st)
{
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string hostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string userName()
{
    struct passwd pw {};
    struct passwd *found = nullptr;
    char buffer[1024];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return std::to_string(geteuid());
}

// The engine's files begin with its sixteen-byte mark.
bool isDatabase(int fd)
{
    static constexpr char kMark[] = "SQLite format 3";
    char head[sizeof kMark] = {};
    return pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head)
           && std::memcmp(head, kMark, sizeof kMark) == 0;
}

// A small regular file read without following a link and without waiting on a pipe.
std::optional<std::string> readSmallFile(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    std::string data;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 4096) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n >= 0)
            data.assign(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (data.empty())
        return std::nullopt;
    return data;
}

} // namespace

DatabaseLock::DatabaseLock(const std::string &databaseFile)
{
    const std::string found = files::resolvePath(databaseFile);
    char *real = found.empty() ? nullptr : realpath(found.c_str(), nullptr);
    m_path = real ? std::string(real) : found;
    std::free(real);
}

DatabaseLock::~DatabaseLock()
{
    release();
}

DatabaseLock::Result DatabaseLock::acquire()
{
    if (held())
        return Result::Held;
    m_errno = 0;
    struct stat st;
    if (m_path.empty() || stat(m_path.c_str(), &st) != 0) {
        if (m_path.empty() || errno == ENOENT || errno == ENOTDIR)
            return Result::Missing;
        m_errno = errno;
        return Result::Failed;
    }
    // A folder is no database, which the open says; a pipe or a device is never opened, since
    // opening one alone can wait or act on it.
    if (S_ISDIR(st.st_mode))
        return Result::Missing;
    if (!S_ISREG(st.st_mode))
        return Result::NotAFile;
    // For writing, which every user who may edit the database can do and a lock on a network
    // folder needs; the name is resolved already, so a link put in its place now is refused.
    const int fd = open(m_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Result::Missing;
        m_errno = errno;
        return Result::Failed;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Result::NotAFile;
    }
    // Nothing is locked, written or removed beside a file that is not the database (a name
    // that leads to some other file).
    if (!isDatabase(fd)) {
        close(fd);
        return Result::NotADatabase;
    }
    if (lockByte(fd, F_WRLCK) != 0) {
        const int error = errno;
        close(fd);
        if (error == EAGAIN || error == EACCES)
            return Result::HeldByAnother;
        m_errno = error;
        return Result::Failed;
    }
    m_fd = fd;
    recordHolder(st);
    return Result::Held;
}

void DatabaseLock::recordHolder(const struct stat &database)
{
    char since[32] = {};
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local))
        std::strftime(since, sizeof since, "%d/%m/%Y %H:%M", &local);
    const std::string text = "archivo=" + fileId(database) + "\nusuario=" + userName()
                             + "\nmaquina=" + hostName() + "\nproceso=" + std::to_string(getpid())
                             + "\ndesde=" + since + "\n";
    // Readable by whoever may open the database. Where it cannot be written, an older one
    // must not name a copy that is gone.
    const std::string info = m_path + ".lock";
    if (!files::writeBytesAtomic(info, files::utf8ToCp1252(text), database.st_mode & 0666)
             .written) {
        // Only a record: any other file under that name is not the program's to remove.
        if (const auto old = readSmallFile(info); old && old->rfind("archivo=", 0) == 0)
            unlink(info.c_str());
        return;
    }
    m_recordFd = open(info.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

std::optional<DatabaseLock::Holder> DatabaseLock::holder() const
{
    struct stat database;
    if (stat(m_path.c_str(), &database) != 0)
        return std::nullopt;
    const auto bytes = readSmallFile(m_path + ".lock");
    if (!bytes)
        return std::nullopt;
    std::map<std::string, std::string> fields;
    std::istringstream lines(files::cp1252ToUtf8(*bytes));
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Another file's record, or that of a copy on this machine that is gone, tells nothing.
    if (fields["archivo"] != fileId(database))
        return std::nullopt;
    if (fields["maquina"] == hostName()) {
        const int pid = std::atoi(fields["proceso"].c_str());
        if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH))
            return std::nullopt;
    }
    return Holder{fields["usuario"], fields["maquina"], fields["desde"]};
}

void DatabaseLock::release()
{
    if (m_fd < 0)
        return;
    // Still held while its record goes, so that it never removes the next holder's; a file put
    // in its place since is not the program's to remove.
    const std::string info = m_path + ".lock";
    struct stat byName;
    struct stat written;
    if (m_recordFd >= 0 && lstat(info.c_str(), &byName) == 0 && fstat(m_recordFd, &written) == 0
        && byName.st_dev == written.st_dev && byName.st_ino == written.st_ino)
        unlink(info.c_str());
    if (m_recordFd >= 0)
        close(m_recordFd);
    m_recordFd = -1;
    lockByte(m_fd, F_UNLCK);
    close(m_fd);
    m_fd = -1;
}

#include "platform/files/database_lock.h"

#include "platform/files/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The engine locks bytes 0x40000000 to 0x400001FF of the database; this byte lies past them
// and past the largest page that holds them, so the two never meet. Locking a byte beyond the
// end of the file is allowed and changes nothing in it.
constexpr off_t kLockByte = 0x40010000;

// An open-file lock from `start` on, `length` bytes (0: to the end, however far it grows).
int lockRange(int fd, short type, off_t start, off_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fcntl(fd, F_OFD_SETLK, &fl);
}

int lockByte(int fd, short type)
{
    return lockRange(fd, type, kLockByte, 1);
}

// The note's writer keeps a lock on it for as long as it holds the database, and only then: a
// note that nobody holds was left by a copy that is gone, where the copy that holds the
// database now could not put its own.
bool writerHoldsNote(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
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

// A small regular file read from its descriptor.
std::optional<std::string> readSmallFile(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 4096)
        return std::nullopt;
    char buffer[4096];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
}

bool allDigits(std::string_view text)
{
    return !text.empty()
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "dd/mm/yyyy hh:mm", or empty where the clock could not be read.
bool isSince(std::string_view text)
{
    static constexpr std::string_view kShape = "00/00/0000 00:00";
    if (text.empty())
        return true;
    if (text.size() != kShape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i])
            return false;
    }
    return true;
}

// A program's name as a note gives it: lower-case letters, digits and hyphens.
bool isProgramName(std::string_view text)
{
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// The holder's note exactly as recordHolder() writes it, field by field and in that order (a
// note of an earlier version ends before "programa": the program was rentform); anything else
// under its name is somebody else's file.
std::optional<DatabaseLock::Holder> parseHolderNote(const std::string &bytes,
                                                    std::string *fileId = nullptr)
{
    static constexpr const char *kKeys[] = {"archivo", "usuario", "maquina",
                                            "proceso", "desde",   "programa"};
    std::string values[std::size(kKeys)];
    size_t pos = 0;
    size_t read = 0;
    for (; read < std::size(kKeys) && pos < bytes.size(); ++read) {
        const std::string key = std::string(kKeys[read]) + "=";
        const size_t end = bytes.find('\n', pos);
        if (end == std::string::npos || bytes.compare(pos, key.size(), key) != 0)
            return std::nullopt;
        values[read] = bytes.substr(pos + key.size(), end - pos - key.size());
        if (values[read].find_first_of(std::string_view("\r\0", 2)) != std::string::npos)
            return std::nullopt;
        pos = end + 1;
    }
    const std::string &archivo = values[0];
    const size_t colon = archivo.find(':');
    if (pos != bytes.size() || read < std::size(kKeys) - 1 || colon == std::string::npos
        || !allDigits(std::string_view(archivo).substr(0, colon))
        || !allDigits(std::string_view(archivo).substr(colon + 1)) || values[1].empty()
        || !allDigits(values[3]) || values[3].size() > 9 || !isSince(values[4])
        || (read == std::size(kKeys) && !isProgramName(values[5])))
        return std::nullopt;
    if (fileId)
        *fileId = archivo;
    return DatabaseLock::Holder{files::cp1252ToUtf8(values[1]), files::cp1252ToUtf8(values[2]),
                                values[4],
                                read == std::size(kKeys) ? values[5] : DatabaseLock::kEditor};
}

bool isHolderNote(int fd)
{
    const auto bytes = readSmallFile(fd);
    return bytes && parseHolderNote(*bytes);
}

// The open file holds exactly `bytes`.
bool readsAs(int fd, const std::string &bytes)
{
    std::string data(bytes.size() + 1, '\0');
    const ssize_t n = pread(fd, data.data(), data.size(), 0);
    return n == static_cast<ssize_t>(bytes.size()) && data.compare(0, bytes.size(), bytes) == 0;
}

} // namespace

DatabaseLock::DatabaseLock(const std::string &databaseFile, std::string program)
    : m_program(std::move(program))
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
                             + "\ndesde=" + since + "\nprograma=" + m_program + "\n";
    const std::string bytes = files::utf8ToCp1252(text);
    const std::string info = m_path + ".lock";
    // A copy that ended while its note stood aside left it there: now that this copy holds
    // the database, no other is removing a note.
    files::removeLeftAside(info, [](int fd) { return isHolderNote(fd) && !writerHoldsNote(fd); });
    // Nor is any copy writing one: a note cut short, where the name had to be created anew,
    // goes with its mark.
    files::withdrawWrite(info);
    // The note goes only where the name is free or holds an older note: a file of the clerk's,
    // a link, a folder or a pipe there stays as it is, and the lock goes on without its note.
    struct stat byName {};
    if (lstat(info.c_str(), &byName) == 0) {
        if (!files::removeIfOurs(info, isHolderNote))
            return;
    } else if (errno != ENOENT) {
        return;
    }
    // Readable by whoever may open the database; a file put there meanwhile is kept.
    if (!files::writeBytesAtomic(info, bytes, database.st_mode & 0666, files::Existing::Keep)
             .written)
        return;
    const int fd = open(info.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && readsAs(fd, bytes) && lockRange(fd, F_RDLCK, 0, 0) == 0) {
        m_recordFd = fd;
        m_record = bytes;
    } else if (fd >= 0) {
        close(fd);
    }
}

std::optional<DatabaseLock::Holder> DatabaseLock::holder() const
{
    struct stat database;
    if (stat(m_path.c_str(), &database) != 0)
        return std::nullopt;
    const int fd = open((m_path + ".lock").c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto bytes = readSmallFile(fd);
    std::string archivo;
    auto found = bytes ? parseHolderNote(*bytes, &archivo) : std::nullopt;
    // Another file's note, or one that no running copy holds, tells nothing.
    if (found && (archivo != fileId(database) || !writerHoldsNote(fd)))
        found.reset();
    close(fd);
    return found;
}

void DatabaseLock::release()
{
    if (m_fd < 0)
        return;
    // Still held while its note goes, so that it never removes the next holder's; a file put
    // in its place since, or the note written over, is not the program's to remove.
    struct stat written;
    if (m_recordFd >= 0 && fstat(m_recordFd, &written) == 0) {
        files::removeIfOurs(m_path + ".lock", [&](int fd) {
            struct stat st;
            return fstat(fd, &st) == 0 && files::sameInode(st, written) && readsAs(fd, m_record);
        });
    }
    if (m_recordFd >= 0)
        close(m_recordFd);
    m_recordFd = -1;
    m_record.clear();
    lockByte(m_fd, F_UNLCK);
    close(m_fd);
    m_fd = -1;
}

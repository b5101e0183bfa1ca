#include "platform/files/files.h"

#include "platform/format/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace files {

namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their own number.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character of a Windows-1252 byte beyond ASCII.
char32_t fromCp1252(unsigned char b)
{
    return b < 0xA0 ? kHigh[b - 0x80] : b;
}

} // namespace

bool nextCodePoint(std::string_view s, size_t &i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    if (i + len > s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

int toCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == cp)
            return 0x80 + k;
    }
    return -1;
}

namespace {

// Names match without regard to case by the one case rule of every text ("AÑO" and "año" are
// one name, as on the original platform).
std::string foldName(std::string_view name)
{
    return text::fold(name);
}

// The marks of this program's pending writes, held open and locked from before the file takes
// its name until it is settled or withdrawn (or the program ends): a sweep takes a mark for a
// leftover only where it can lock it. By the pending file's resolved path.
std::mutex heldMutex;
std::map<std::string, int> heldMarks;
// The report files this program wrote and settled, by resolved path: a read of one of those
// names reads that very file, never another put under the name since.
std::map<std::string, std::pair<dev_t, ino_t>> ownFiles;

// False when this program settled a file under `path` and `st` is another one.
bool isOwnFile(const std::string &path, const struct stat &st)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    const auto it = ownFiles.find(path);
    return it == ownFiles.end()
           || (it->second.first == st.st_dev && it->second.second == st.st_ino);
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Folding changes ASCII letters alone into ASCII letters, so the names that match a name of
// ASCII characters differ from it only in the case of its letters. With few letters (a report's
// "00000042.PRN") those few names are looked at one by one, at the same cost in a folder of any
// size, in byte order (capitals first) as the listing below sorts them. False when the name
// holds too many letters, or any character beyond ASCII.
bool findByCase(const std::string &folder, std::string_view name,
                std::optional<std::string> &found)
{
    constexpr size_t kMostLetters = 5;
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80)
            return false;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            letters.push_back(i);
    }
    if (letters.size() > kMostLetters)
        return false;
    std::string candidate(name);
    const unsigned variants = 1u << letters.size();
    for (unsigned v = 0; v < variants; ++v) {
        for (size_t k = 0; k < letters.size(); ++k) {
            const bool lower = (v >> (letters.size() - 1 - k)) & 1u;
            const char c = candidate[letters[k]];
            candidate[letters[k]] = lower ? static_cast<char>(text::lowerLetter(c))
                                          : static_cast<char>(text::upperLetter(c));
        }
        if (exists(folder + candidate)) {
            found = candidate;
            return true;
        }
    }
    found.reset();
    return true;
}

// One component of a folder, matched without regard to case; the exact name wins.
std::optional<std::string> findInFolder(const std::string &folder, std::string_view name)
{
    if (std::optional<std::string> found; findByCase(folder, name, found))
        return found;
    const std::string dir = folder.empty() ? "." : folder;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
        return std::nullopt;
    const std::string wanted = foldName(name);
    std::vector<std::string> matches;
    for (const auto &entry : it) {
        const std::string candidate = entry.path().filename().string();
        if (foldName(candidate) == wanted)
            matches.push_back(candidate);
    }
    if (matches.empty())
        return std::nullopt;
    // Several names differing only in case: take the same one every time.
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

bool writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII go over whole.
        size_t fin = i;
        while (fin < bytes.size() && static_cast<unsigned char>(bytes[fin]) < 0x80)
            ++fin;
        out.append(bytes.substr(i, fin - i));
        if (fin == bytes.size())
            break;
        i = fin + 1;
        appendUtf8(out, fromCp1252(static_cast<unsigned char>(bytes[fin])));
    }
    return out;
}

DecodedText decodeText(std::string_view bytes)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The bytes that go over as they are, whatever the encoding: printable ASCII, the tab and
    // the line ends. Every other byte below 0x80 is a control character, no text.
    static constexpr auto kPlain = [] {
        std::array<bool, 256> plain{};
        for (int b = 0x20; b < 0x7F; ++b)
            plain[b] = true;
        plain['\t'] = plain['\r'] = plain['\n'] = true;
        return plain;
    }();
    enum class Encoding { Undecided, Utf8, Cp1252 };
    DecodedText d;
    Encoding encoding = Encoding::Undecided;
    size_t i = 0;
    if (bytes.starts_with(kByteOrderMark)) {
        encoding = Encoding::Utf8;
        i = kByteOrderMark.size();
    }
    std::string &out = d.text;
    out.reserve(bytes.size() + bytes.size() / 8);
    while (i < bytes.size()) {
        // Runs of plain ASCII go over whole: most of any file.
        size_t fin = i;
        while (fin < bytes.size() && kPlain[static_cast<unsigned char>(bytes[fin])])
            ++fin;
        out.append(bytes.data() + i, fin - i);
        i = fin;
        if (i == bytes.size())
            break;
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            if (!d.notText)
                d.notText = out.size();
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A UTF-8 letter begins with a lead byte followed by a continuation byte; most letters
        // of a Windows-1252 text are told apart here without decoding.
        size_t next = i;
        char32_t cp = 0;
        const bool letter = b >= 0xC2 && b <= 0xF4 && i + 1 < bytes.size()
                            && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80
                            && nextCodePoint(bytes, next, cp);
        if (encoding == Encoding::Undecided)
            encoding = letter ? Encoding::Utf8 : Encoding::Cp1252;
        if (letter != (encoding == Encoding::Utf8)) {
            d.broken = i;
            break;
        }
        if (!letter) {
            cp = fromCp1252(b);
            next = i + 1;
        }
        // The control characters of 0x80 to 0x9F (the five undefined bytes among them), and a
        // letter the code page has not.
        if (!d.notText && (cp < 0xA0 || (letter && toCp1252(cp) < 0)))
            d.notText = out.size();
        if (letter)
            out.append(bytes.data() + i, next - i);
        else
            appendUtf8(out, cp);
        i = next;
    }
    d.utf8 = encoding == Encoding::Utf8;
    return d;
}

std::string utf8ToCp1252(std::string_view text, bool *lossy, std::size_t *firstLost)
{
    std::string out;
    out.reserve(text.size());
    std::optional<size_t> lost;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const int b = nextCodePoint(text, i, cp) ? toCp1252(cp) : -1;
        if (b < 0 && !lost)
            lost = out.size();
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    if (lossy)
        *lossy = lost.has_value();
    if (firstLost)
        *firstLost = lost.value_or(out.size());
    return out;
}

std::string resolvePath(std::string_view path)
{
    if (path.empty())
        return {};
    std::string result;
    size_t pos = 0;
    if (path.front() == '/') {
        result = "/";
        pos = 1;
    }
    bool resolving = true;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos)
            next = path.size();
        const std::string_view part = path.substr(pos, next - pos);
        if (!part.empty()) {
            if (!result.empty() && result.back() != '/')
                result += '/';
            std::string candidate = result + std::string(part);
            if (resolving && part != "." && part != ".." && !exists(candidate)) {
                if (const auto found = findInFolder(result, part))
                    candidate = result + *found;
                else
                    resolving = false;
            }
            result = candidate;
        }
        if (next == path.size()) {
            if (!part.empty() || path.back() != '/')
                break;
            if (result.empty() || result.back() != '/')
                result += '/';
            break;
        }
        pos = next + 1;
    }
    return result;
}

bool fileExists(std::string_view path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(resolvePath(path), ec);
}

bool folderExists(std::string_view path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(resolvePath(path), ec);
}

bool nameInTheWay(std::string_view path)
{
    struct stat st;
    return !path.empty() && ::lstat(resolvePath(path).c_str(), &st) == 0;
}

bool isSpecialFile(std::string_view path)
{
    struct stat st;
    return !path.empty() && ::stat(resolvePath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string notAFileText(std::string_view what, std::string_view path)
{
    return std::string(what) + " " + std::string(path)
           + " no es un archivo común (es una carpeta, una tubería o un dispositivo).";
}

FilePtr openFile(std::string_view path, const char *mode)
{
    if (path.empty())
        return FilePtr();
    const std::string resolved = resolvePath(path);
    const bool update = std::string_view(mode).find('+') != std::string_view::npos;
    const auto wrap = [mode](int fd) {
        std::FILE *f = ::fdopen(fd, mode);
        if (!f)
            ::close(fd);
        return FilePtr(f);
    };
    if (mode[0] == 'r') {
        // Only a regular file is read: a pipe would hold the reader for ever, and opening a
        // device can act on it.
        struct stat st;
        if (::stat(resolved.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
            return FilePtr();
        }
        const int access = update ? O_RDWR | O_NOFOLLOW : O_RDONLY;
        const int fd = ::open(resolved.c_str(), access | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return FilePtr();
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            errno = ENODEV;
            return FilePtr();
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return wrap(fd);
    }
    // A file opened for writing or appending is never written through a link: a link under
    // its name, symbolic or hard, is removed and the file made anew (its target or other name
    // stays as it was), and one planted again in between is found the same way on the file
    // actually opened. An appended file keeps its lines in the file made anew, and never
    // grants more than it did. Anything else planted there (a pipe, a device) is made anew too:
    // writing into it would lose what is written, or wait for ever.
    const bool append = mode[0] == 'a';
    const int access = (update ? O_RDWR : O_WRONLY) | (append ? O_APPEND : 0);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::open(resolved.c_str(), (append ? O_RDWR : access) | flags);
        if (fd < 0 && append && errno == EACCES)
            fd = ::open(resolved.c_str(), access | flags);
        const auto create = [&](mode_t permissions) {
            return ::open(resolved.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          permissions);
        };
        if (fd < 0) {
            if (errno == ELOOP || errno == ENXIO) {
                ::unlink(resolved.c_str());
                continue;
            }
            if (errno != ENOENT)
                return FilePtr();
            fd = create(0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            return fd < 0 ? FilePtr() : wrap(fd);
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return FilePtr();
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            ::unlink(resolved.c_str());
            continue;
        }
        if (st.st_nlink == 1) {
            if (mode[0] == 'w' && ::ftruncate(fd, 0) != 0) {
                ::close(fd);
                return FilePtr();
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return wrap(fd);
        }
        std::string kept;
        if (append) {
            // Lines that cannot be read (a file its owner may only write) cannot be kept: the
            // append is refused, and the file stays as it was.
            char buf[65536];
            ssize_t n = 0;
            while ((n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(kept.size()))) > 0)
                kept.append(buf, static_cast<size_t>(n));
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                errno = error;
                return FilePtr();
            }
        }
        ::close(fd);
        ::unlink(resolved.c_str());
        fd = create(append ? (st.st_mode & 0777) : 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return FilePtr();
        if (!writeAll(fd, kept)) {
            ::close(fd);
            return FilePtr();
        }
        return wrap(fd);
    }
    return FilePtr();
}

namespace {

std::optional<std::string> readWhole(std::string_view path, bool settled)
{
    FilePtr f = openFile(path, "rb");
    if (!f)
        return std::nullopt;
    struct stat st;
    if (settled && (::fstat(::fileno(f.get()), &st) != 0 || !isOwnFile(resolvePath(path), st))) {
        errno = ESTALE;
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data.append(buf, n);
    if (std::ferror(f.get()))
        return std::nullopt;
    return data;
}

} // namespace

std::optional<std::string> readBytes(std::string_view path)
{
    return readWhole(path, false);
}

std::optional<std::string> readSettledText(std::string_view path)
{
    const auto bytes = readWhole(path, true);
    if (!bytes)
        return std::nullopt;
    return cp1252ToUtf8(*bytes);
}

std::optional<std::string> readText(std::string_view path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return cp1252ToUtf8(*bytes);
}

unsigned newFileMode()
{
    // Read, never set: setting the mask for a moment would race any thread creating a file.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0600;
}

namespace {

constexpr std::string_view kTemporaryMark = ".rentform-";
constexpr std::string_view kAsideMark = ".aparte-";
constexpr size_t kTemporaryTail = 6;

// ".<name>" and `mark` and six letters or digits, as temporaryName() makes them; with `base`
// given, of that name only.
bool isHiddenName(std::string_view name, std::string_view mark, std::string_view base = {})
{
    if (name.size() < 1 + mark.size() + kTemporaryTail || name.front() != '.')
        return false;
    const std::string_view tail = name.substr(name.size() - kTemporaryTail);
    const size_t markAt = name.size() - kTemporaryTail - mark.size();
    return name.substr(markAt, mark.size()) == mark
           && (base.empty() || name.substr(1, markAt - 1) == base)
           && std::all_of(tail.begin(), tail.end(),
                          [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A file of ours being written.
bool isOurTemporary(std::string_view name)
{
    return isHiddenName(name, kTemporaryMark);
}

std::string temporaryName(std::string_view base, std::string_view mark = kTemporaryMark)
{
    static constexpr char kLetters[]
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kTemporaryTail] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No randomness yet: the process and a count; a name taken is tried again anyway.
        static unsigned counter = 0;
        unsigned long seed = (static_cast<unsigned long>(::getpid()) << 16) ^ ++counter;
        for (unsigned char &r : random) {
            r = static_cast<unsigned char>(seed);
            seed = seed * 6364136223846793005UL + 1442695040888963407UL;
        }
    }
    std::string name = "." + std::string(base) + std::string(mark);
    for (unsigned char r : random)
        name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

bool sameFile(int folder, const std::string &name, int fd)
{
    struct stat byName, opened;
    return ::fstatat(folder, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(fd, &opened) == 0 && sameInode(byName, opened);
}

// Removes each regular file of `folder` whose name `named` accepts and that `left` accepts,
// looked at through a descriptor of its own; a file put under its name meanwhile stays.
void removeLeftFiles(int folder, const std::function<bool(std::string_view)> &named,
                     const std::function<bool(int fd)> &left)
{
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    std::vector<std::string> found;
    while (const dirent *entry = ::readdir(dir)) {
        if (named(entry->d_name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string &name : found) {
        const int fd = ::openat(folder, name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && left(fd) && sameFile(folder, name, fd))
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
}

// A write that ended before its rename (a crash, a kill) leaves its temporary file. Each
// writer holds a lock on its own while it has a name, so one nobody holds is left over.
void removeLeftTemporaries(int folder)
{
    removeLeftFiles(folder, isOurTemporary,
                    [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; });
}

// The file system keeps no flock (some network and user-space file systems). A write then goes
// on without the lock; no other writer's sweep removes its temporary either, since the sweep
// removes only what it can lock.
bool locksUnavailable(int error)
{
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

// Held while the temporary file has a name, so that no other writer takes it for a leftover.
bool lockTemporary(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || locksUnavailable(errno);
}

int lastError()
{
    return errno != 0 ? errno : EIO;
}

// A locked temporary file under a name of ours, new in `folder`; -1 when none can be made.
int namedTemporary(int folder, std::string_view base, mode_t permissions, std::string &name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(base);
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        // Another writer that found it before the lock took it for a leftover and removes it.
        if (lockTemporary(fd) && sameFile(folder, name, fd))
            return fd;
        ::close(fd);
    }
    name.clear();
    return -1;
}

// Gives the unnamed file `fd` a name of ours in `folder`; false where the system cannot.
bool nameTemporary(int folder, int fd, std::string_view base, std::string &name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(base);
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

constexpr std::string_view kPendingMark = ".pendiente";

// The mark of a pending file: ".NAME.pendiente" beside it.
std::string pendingMarkOf(std::string_view base)
{
    return "." + std::string(base) + std::string(kPendingMark);
}

// A file's identity as a mark holds it: device and inode, ended by a newline (a mark cut short
// holds none).
std::string identityText(const struct stat &st)
{
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n";
}

// The mark holds the identity of the file that stands, or is about to stand, under the name,
// then its owner's line; an empty one (or one cut short) holds neither yet.
bool recordPending(int mark, int fd, std::string_view owner)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || ::ftruncate(mark, 0) != 0)
        return false;
    const std::string text = identityText(st) + std::string(owner) + "\n";
    return ::pwrite(mark, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())
           && ::fsync(mark) == 0;
}

void holdMark(const std::string &target, int mark)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (const auto it = heldMarks.find(target); it != heldMarks.end())
        ::close(it->second);
    heldMarks[target] = mark;
}

void releaseMark(const std::string &target)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (const auto it = heldMarks.find(target); it != heldMarks.end()) {
        ::close(it->second);
        heldMarks.erase(it);
    }
}

// A file this program settled, written anew under its name by the program: the read of the
// name reads the new one.
void noteRewrite(const std::string &target, int folder, const std::string &base)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    const auto it = ownFiles.find(target);
    struct stat st;
    if (it != ownFiles.end() && ::fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        it->second = {st.st_dev, st.st_ino};
}

// A new mark under `name`, locked before anyone can take it for a leftover: a sweep that locked
// it first, between its creation and the lock, found it empty and may have removed it, so the
// name counts as taken (EEXIST) then. Where the file system keeps no locks it goes unlocked;
// no sweep removes it either, since a sweep removes only what it can lock.
int newMark(int folder, const std::string &name)
{
    const int mark = ::openat(folder, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark < 0)
        return -1;
    const bool locked = ::flock(mark, LOCK_EX | LOCK_NB) == 0 || locksUnavailable(errno);
    if (locked && sameFile(folder, name, mark))
        return mark;
    ::close(mark);
    errno = EEXIST;
    return -1;
}

// The last way onto a free name, where the file system has neither a rename that keeps what is
// there nor a second name (some shared-folder, 9p and FUSE mounts): the name is created anew,
// only where it is free, and the whole bytes written into it. Until they are, a pending mark
// stands beside it: the caller's, or one of its own that goes once the file is whole, so that a
// write ended part way leaves a cut file the folder's next sweep removes, never one that passes
// for whole. A failure removes the file only when it is the one made here.
bool createInto(int folder, const std::string &base, const std::function<bool(int)> &whole,
                mode_t permissions, int mark, std::string_view owner)
{
    const bool ownMark = mark < 0;
    if (ownMark) {
        // Whatever stands under the mark's name is someone else's: the name counts as taken.
        // Held like a pending file's, so no sweep takes the copy under way for a leftover.
        mark = newMark(folder, pendingMarkOf(base));
        if (mark < 0)
            return false;
    }
    // Until the new file's identity is in the mark, an empty file under the name is all a crash
    // can leave there.
    const int fd = ::ftruncate(mark, 0) == 0
                       ? ::openat(folder, base.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  permissions)
                       : -1;
    const bool written = fd >= 0 && recordPending(mark, fd, owner) && whole(fd);
    const int error = written ? 0 : lastError();
    if (!written && fd >= 0 && sameFile(folder, base, fd))
        ::unlinkat(folder, base.c_str(), 0);
    if (fd >= 0)
        ::close(fd);
    if (ownMark) {
        if (sameFile(folder, pendingMarkOf(base), mark))
            ::unlinkat(folder, pendingMarkOf(base).c_str(), 0);
        ::close(mark);
    }
    errno = error;
    return written;
}

// Gives the whole temporary file its name; with Existing::Keep never in place of another.
bool renameInto(int folder, const std::string &temp, const std::string &base, Existing existing,
                const std::function<bool(int)> &whole, mode_t permissions, int mark,
                std::string_view owner)
{
    if (existing == Existing::Replace)
        return ::renameat(folder, temp.c_str(), folder, base.c_str()) == 0;
    if (::renameat2(folder, temp.c_str(), folder, base.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a second name fails the same way on one taken.
    if (::linkat(folder, temp.c_str(), folder, base.c_str(), 0) == 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (!createInto(folder, base, whole, permissions, mark, owner))
        return false;
    ::unlinkat(folder, temp.c_str(), 0);
    return true;
}

void removeLeftCopies(int folder);

} // namespace

bool WriteResult::diskFull() const
{
    return error == ENOSPC || error == EDQUOT;
}

WriteResult writeBytesAtomic(std::string_view path, std::string_view bytes,
                             std::optional<unsigned> mode, Existing existing,
                             std::string_view owner)
{
    WriteResult result;
    const std::string target = resolvePath(path);
    if (target.empty() || target.back() == '/') {
        result.error = EISDIR;
        return result;
    }
    const size_t slash = target.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        result.error = lastError();
        return result;
    }

    // Keep the permissions of the file it replaces (or those asked), set-id bits aside; a new
    // file gets those an open that creates it gives. A link under the name is replaced like a
    // file, and its target's permissions not taken.
    struct stat st;
    const bool replaces = ::fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                          && S_ISREG(st.st_mode);
    std::optional<mode_t> kept;
    if (mode)
        kept = static_cast<mode_t>(*mode & 0777);
    else if (replaces)
        kept = st.st_mode & 0777;
    const mode_t permissions = kept ? 0600 : 0666;
    const auto whole = [&](int file) {
        return writeAll(file, bytes) && (!kept || ::fchmod(file, *kept) == 0)
               && ::fsync(file) == 0;
    };
    int error = 0;
    std::string temp;
    // Unnamed until it is whole, where the file system allows: a crash leaves nothing.
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    if (fd >= 0 && !whole(fd))
        error = lastError();
    // A pending file's mark is whole, and held, before the file stands under its name. Whatever
    // stands under the mark's name is another writer's, live or left: the name is taken
    // (EEXIST), and nothing there is written through.
    int mark = -1;
    const auto markFor = [&](int file) {
        if (mark < 0)
            mark = newMark(folder, pendingMarkOf(base));
        if (mark < 0 || !recordPending(mark, file, owner))
            error = lastError();
    };
    if (error == 0 && fd >= 0 && existing == Existing::Pending)
        markFor(fd);
    // A file that must not go in place of another takes the name straight from its unnamed
    // state, where links allow: a second name fails on one taken, and no temporary name is ever
    // left, so the write needs no look through the folder.
    bool named = false;
    if (error == 0 && fd >= 0 && existing != Existing::Replace) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), folder, base.c_str(), AT_SYMLINK_FOLLOW) == 0)
            named = true;
        else if (errno == EEXIST)
            error = EEXIST;
    }
    if (error == 0 && !named) {
        // The folder is looked through where a temporary is named (every write, where the file
        // system has no hard links, the only one where a copy can be cut short).
        removeLeftTemporaries(folder);
        removeLeftCopies(folder);
        // Where the system cannot name the unnamed file, it is written again under a name.
        if (fd >= 0 && !lockTemporary(fd)) {
            error = lastError();
        } else if (fd >= 0 && !nameTemporary(folder, fd, base, temp)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0 && error == 0) {
            fd = namedTemporary(folder, base, permissions, temp);
            if (fd < 0 || !whole(fd))
                error = lastError();
            else if (existing == Existing::Pending)
                markFor(fd);
        }
        if (error == 0
            && !renameInto(folder, temp, base, existing, whole, permissions, mark, owner))
            error = lastError();
    }
    if (error != 0) {
        // A failed write takes its own temporary file with it, and its mark.
        if (!temp.empty() && fd >= 0 && sameFile(folder, temp, fd))
            ::unlinkat(folder, temp.c_str(), 0);
        if (mark >= 0 && sameFile(folder, pendingMarkOf(base), mark))
            ::unlinkat(folder, pendingMarkOf(base).c_str(), 0);
        if (mark >= 0)
            ::close(mark);
    } else {
        result.written = true;
        if (mark >= 0)
            holdMark(target, mark);
        noteRewrite(target, folder, base);
        // The new name itself lasts once the folder is on the disk.
        if (::fsync(folder) != 0)
            error = lastError();
    }
    result.error = error;
    if (fd >= 0)
        ::close(fd);
    ::close(folder);
    return result;
}

WriteResult writeTextAtomic(std::string_view path, std::string_view text)
{
    return writeBytesAtomic(path, utf8ToCp1252(text));
}

WriteResult writeBytesPastTaken(std::string &path, std::string_view bytes,
                                const std::function<std::string(const std::string &)> &next,
                                std::optional<unsigned> mode, Existing existing,
                                std::string_view owner)
{
    // A name taken between the look and the rename is stepped past too, a bounded number of
    // times: a folder where every name is taken at once is a fault, not a race.
    constexpr int kRaces = 64;
    for (int race = 0;; ++race) {
        while (nameInTheWay(path))
            path = next(path);
        const WriteResult written = writeBytesAtomic(path, bytes, mode, existing, owner);
        if (written.written || written.error != EEXIST || race == kRaces)
            return written;
        path = next(path);
    }
}

namespace {

// The folder of `path`, opened, and the name in it; -1 when there is none.
int openFolderOf(std::string_view path, std::string &base)
{
    const std::string target = resolvePath(path);
    const size_t slash = target.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty())
        return -1;
    return ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Renames `from` to `to` only where nothing stands under `to`. A file system without the rename
// that refuses a taken name (some shared-folder, 9p and FUSE mounts) has only the rename that
// replaces: `to` is looked at just before it, and a file put there in that moment is lost.
bool renameToFree(int folder, const std::string &from, const std::string &to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st;
    if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

} // namespace

bool removeIfOurs(std::string_view path, const std::function<bool(int fd)> &ours)
{
    std::string base;
    const int folder = openFolderOf(path, base);
    if (folder < 0)
        return false;
    bool removed = false;
    const int fd = ::openat(folder, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ours(fd)) {
        // Not swept as a writer's leftover: a file that cannot go back stays under this name.
        std::string aside;
        bool moved = false;
        for (int attempt = 0; attempt < 16 && !moved; ++attempt) {
            aside = temporaryName(base, kAsideMark);
            moved = renameToFree(folder, base, aside);
            if (!moved && errno != EEXIST)
                break;
        }
        if (moved) {
            if (sameFile(folder, aside, fd) && ours(fd))
                removed = ::unlinkat(folder, aside.c_str(), 0) == 0;
            else
                renameToFree(folder, aside, base);
        }
    }
    if (fd >= 0)
        ::close(fd);
    ::close(folder);
    return removed;
}

void removeLeftAside(std::string_view path, const std::function<bool(int fd)> &ours)
{
    std::string base;
    const int folder = openFolderOf(path, base);
    if (folder < 0)
        return;
    removeLeftFiles(
        folder, [&](std::string_view name) { return isHiddenName(name, kAsideMark, base); }, ours);
    ::close(folder);
}

namespace {

// The pending file `base` goes when it is the one its mark names (an empty mark: when it is an
// empty file, all a write can have left before the mark held its identity); the mark goes too.
// Another user's mark, and all it names, stay; so does another user's file under the name.
void withdrawPending(int folder, const std::string &base)
{
    const std::string markName = pendingMarkOf(base);
    std::string text;
    // Only a mark of ours, a regular file, says anything of the file under the name.
    bool ours = false;
    if (const int mark = ::openat(folder, markName.c_str(),
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        mark >= 0) {
        struct stat st;
        const bool read = ::fstat(mark, &st) == 0;
        if (read && st.st_uid != ::geteuid()) {
            ::close(mark);
            return;
        }
        ours = read && S_ISREG(st.st_mode);
        char buffer[512] = {};
        const ssize_t n = ours ? ::read(mark, buffer, sizeof buffer - 1) : 0;
        if (n > 0)
            text.assign(buffer, static_cast<size_t>(n));
        ::close(mark);
    }
    const int fd = ours ? ::openat(folder, base.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                        : -1;
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        // The identity is its first line, whole or not there.
        const size_t first = text.find('\n');
        const bool marked = first == std::string::npos
                                ? st.st_size == 0
                                : text.substr(0, first + 1) == identityText(st);
        if (marked && sameFile(folder, base, fd))
            ::unlinkat(folder, base.c_str(), 0);
    }
    if (fd >= 0)
        ::close(fd);
    ::unlinkat(folder, markName.c_str(), 0);
}

} // namespace

void settleWrite(std::string_view path)
{
    std::string base;
    const int folder = openFolderOf(path, base);
    if (folder < 0)
        return;
    const std::string target = resolvePath(path);
    struct stat st;
    if (::fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const std::lock_guard<std::mutex> lock(heldMutex);
        ownFiles[target] = {st.st_dev, st.st_ino};
    }
    ::unlinkat(folder, pendingMarkOf(base).c_str(), 0);
    releaseMark(target);
    ::close(folder);
}

void withdrawWrite(std::string_view path)
{
    std::string base;
    const int folder = openFolderOf(path, base);
    if (folder < 0)
        return;
    withdrawPending(folder, base);
    releaseMark(resolvePath(path));
    ::close(folder);
}

void leaveWrite(std::string_view path)
{
    releaseMark(resolvePath(path));
}

namespace {

// The mark beside `base` in `folder`, judged as removeUnsettled() says.
void sweepMark(int folder, const std::string &base,
               const std::function<bool(const std::string &name)> &recorded,
               std::string_view owner)
{
    const std::string markName = pendingMarkOf(base);
    struct stat st;
    if (::fstatat(folder, markName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || st.st_uid != ::geteuid())
        return;
    // A mark is a leftover only when no running writer holds it: locked here, it is the one
    // under its name still, and no writer can take it meanwhile.
    const int mark = ::openat(folder, markName.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool left = false;
    std::string text;
    if (mark < 0) {
        // Not a file (a link, say): it marks nothing, and holds nothing back.
        left = errno == ELOOP;
    } else if (::fstat(mark, &st) == 0 && S_ISREG(st.st_mode)
               && ::flock(mark, LOCK_EX | LOCK_NB) == 0 && sameFile(folder, markName, mark)) {
        char buffer[512] = {};
        const ssize_t n = ::pread(mark, buffer, sizeof buffer - 1, 0);
        if (n > 0)
            text.assign(buffer, static_cast<size_t>(n));
        // A whole mark of two lines names its owner; another owner's is not this one's to judge.
        const size_t first = text.find('\n');
        const bool named = !text.empty() && text.back() == '\n' && first + 1 < text.size();
        left = !named || text.substr(first + 1) == std::string(owner) + "\n";
    }
    try {
        if (left && recorded(base))
            ::unlinkat(folder, markName.c_str(), 0);
        else if (left)
            withdrawPending(folder, base);
    } catch (...) {
        if (mark >= 0)
            ::close(mark);
        throw;
    }
    if (mark >= 0)
        ::close(mark);
}

// A copy into a name created anew that a kill cut short left its mark, which names no owner:
// no record ever knows such a file, so it goes with its mark, unless its writer still runs.
void removeLeftCopies(int folder)
{
    std::vector<std::string> marked;
    // A descriptor of its own: a dup would share the place where an earlier listing ended.
    if (const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        listing >= 0) {
        if (DIR *dir = ::fdopendir(listing)) {
            while (const dirent *entry = ::readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name.size() > 1 + kPendingMark.size() && name.front() == '.'
                    && name.ends_with(kPendingMark))
                    marked.emplace_back(name.substr(1, name.size() - 1 - kPendingMark.size()));
            }
            ::closedir(dir);
        } else {
            ::close(listing);
        }
    }
    for (const std::string &base : marked)
        sweepMark(folder, base, [](const std::string &) { return false; }, {});
}

} // namespace

void removeUnsettled(std::string_view path,
                     const std::function<bool(const std::string &name)> &recorded,
                     std::string_view owner)
{
    std::string base;
    const int folder = openFolderOf(path, base);
    if (folder < 0)
        return;
    try {
        sweepMark(folder, base, recorded, owner);
    } catch (...) {
        ::close(folder);
        throw;
    }
    ::close(folder);
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "no tiene permiso";
    case ENOENT: return "no existe";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case EISDIR: return "es una carpeta";
    case EEXIST: return "ya existe";
    case EROFS: return "el disco es de solo lectura";
    case ENOSPC: return "el disco está lleno";
    case EDQUOT: return "se agotó su cuota de disco";
    case EIO: return "falla de lectura o escritura en el disco";
    case ELOOP: return "la ruta tiene demasiados enlaces";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case ENOMEM: return "falta memoria";
    case EBUSY: return "está en uso";
    case ENOLCK: return "el sistema de archivos no admite bloqueos";
    case EOPNOTSUPP:
    case ENOSYS: return "el sistema no admite esta operación";
    default: return "error del sistema " + std::to_string(error);
    }
}

std::optional<std::string> joinInside(std::string_view folder, std::string_view name)
{
    std::string clean(name);
    std::replace(clean.begin(), clean.end(), '\\', '/');
    if (clean.empty() || clean.front() == '/')
        return std::nullopt;
    if (clean.size() >= 2 && clean[1] == ':')
        return std::nullopt;
    if (clean.find('\0') != std::string::npos)
        return std::nullopt;
    std::string parts;
    size_t pos = 0;
    while (pos <= clean.size()) {
        size_t next = clean.find('/', pos);
        if (next == std::string::npos)
            next = clean.size();
        const std::string part = clean.substr(pos, next - pos);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".") {
            if (!parts.empty())
                parts += '/';
            parts += part;
        }
        pos = next + 1;
    }
    if (parts.empty())
        return std::nullopt;
    std::string result(folder);
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result + parts;
}

} // namespace files

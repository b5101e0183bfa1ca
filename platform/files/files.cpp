#include "platform/files/files.h"

#include "platform/format/text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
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

// Decodes one UTF-8 sequence at `i`; returns false (and moves one byte) when it is broken.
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

// Names match without regard to case by the one case rule of every text ("AÑO" and "año" are
// one name, as on the original platform).
std::string foldName(std::string_view name)
{
    return text::fold(name);
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// One component of a folder, matched without regard to case; the exact name wins.
std::optional<std::string> findInFolder(const std::string &folder, std::string_view name)
{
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
        const auto b = static_cast<unsigned char>(bytes[fin]);
        i = fin + 1;
        if (b < 0xA0)
            appendUtf8(out, kHigh[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

std::string utf8ToCp1252(std::string_view text, bool *lossy)
{
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        if (!nextCodePoint(text, i, cp)) {
            out += '?';
            lost = true;
            continue;
        }
        const int b = toCp1252(cp);
        if (b < 0) {
            out += '?';
            lost = true;
        } else {
            out += static_cast<char>(b);
        }
    }
    if (lossy)
        *lossy = lost;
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

FilePtr openFile(std::string_view path, const char *mode)
{
    if (path.empty())
        return FilePtr();
    const std::string resolved = resolvePath(path);
    const bool update = std::string_view(mode).find('+') != std::string_view::npos;
    if (mode[0] == 'r' && !update)
        return FilePtr(std::fopen(resolved.c_str(), mode));
    // A file opened for writing or appending is never written through a link: a link planted
    // under its name, symbolic or hard, is removed first (its target or other name stays as it
    // was, or is never created), and a symbolic one planted again in between makes the open
    // fail.
    int flags = (update ? O_RDWR : O_WRONLY) | O_NOFOLLOW | O_CLOEXEC;
    if (mode[0] != 'r') {
        struct stat st;
        if (::lstat(resolved.c_str(), &st) == 0
            && (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)))
            ::unlink(resolved.c_str());
        flags |= O_CREAT | (mode[0] == 'a' ? O_APPEND : O_TRUNC);
    }
    const int fd = ::open(resolved.c_str(), flags, 0666);
    if (fd < 0)
        return FilePtr();
    std::FILE *f = ::fdopen(fd, mode);
    if (!f)
        ::close(fd);
    return FilePtr(f);
}

std::optional<std::string> readBytes(std::string_view path)
{
    FilePtr f = openFile(path, "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        data.append(buf, n);
    if (std::ferror(f.get()))
        return std::nullopt;
    return data;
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeBytesAtomic(std::string_view path, std::string_view bytes, std::optional<unsigned> mode)
{
    const std::string target = resolvePath(path);
    if (target.empty() || target.back() == '/')
        return false;
    std::string temp = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // Keep the permissions of the file it replaces; a new file gets those of newFileMode().
    // A link under the name is replaced like a file, and its target's permissions not taken.
    struct stat st;
    if (mode) {
        ::fchmod(fd, *mode & 07777);
    } else if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, newFileMode());
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool writeTextAtomic(std::string_view path, std::string_view text)
{
    return writeBytesAtomic(path, utf8ToCp1252(text));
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

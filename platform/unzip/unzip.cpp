#include "platform/unzip/unzip.h"

#include "platform/files/files.h"

#include <zip.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace unzip {

namespace {

struct ArchiveCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Null when it cannot be opened as an archive; `notAFile` then tells whether something other
// than a regular file stands under the name.
Archive openArchive(const std::string &path, bool *notAFile = nullptr)
{
    // Through the one file helper, so that a pipe or a device there is refused, never waited on.
    const files::FilePtr file = files::openFile(path, "rb");
    if (!file) {
        if (notAFile)
            *notAFile = files::isSpecialFile(path);
        return Archive();
    }
    const int fd = ::fcntl(::fileno(file.get()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return Archive();
    int error = 0;
    // Without the strict consistency check: it refuses an archive that stores a name twice,
    // which unpacked flat is an ordinary archive. Damaged data still fails its checksum.
    zip_t *z = zip_fdopen(fd, 0, &error);
    if (!z)
        ::close(fd);
    return Archive(z);
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool isUnsafeEntryName(std::string_view name)
{
    if (name.empty())
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return true;
    if (name.size() >= 2 && name[1] == ':')
        return true;
    if (name.find('\0') != std::string_view::npos)
        return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

int entryCount(const std::string &archivePath)
{
    Archive z = openArchive(archivePath);
    if (!z)
        return -1;
    return static_cast<int>(zip_get_num_entries(z.get(), 0));
}

Result readOne(const std::string &archivePath, std::string_view entryName, std::uint64_t maxBytes)
{
    Result result;
    // Entries count by their last name part: a caller's name with a folder part names none.
    if (entryName.empty() || entryName.find_first_of("/\\") != std::string_view::npos
        || isUnsafeEntryName(entryName)) {
        result.status = Status::Missing;
        return result;
    }
    bool notAFile = false;
    Archive z = openArchive(archivePath, &notAFile);
    if (!z) {
        if (notAFile)
            result.status = Status::NotAFile;
        return result;
    }

    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    result.entryCount = static_cast<int>(count);
    if (count <= 0) {
        result.status = Status::Empty;
        return result;
    }

    zip_int64_t found = -1;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            result.status = Status::CannotOpen;
            return result;
        }
        const std::string_view name(raw);
        // Unpacked flat, an entry lands under its last name part and a later copy replaces an
        // earlier one. A name with a drive, an absolute path or ".." is never taken.
        const size_t slash = name.find_last_of("/\\");
        const std::string_view last = slash == std::string_view::npos ? name
                                                                      : name.substr(slash + 1);
        if (isUnsafeEntryName(name) || !sameName(last, entryName))
            continue;
        found = i;
        result.entryName = std::string(name);
    }
    if (found < 0) {
        result.status = Status::Missing;
        return result;
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(found), 0, &st) == 0
        && (st.valid & ZIP_STAT_SIZE) && st.size > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }

    Entry entry(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(found), 0));
    if (!entry) {
        result.status = Status::ReadFailed;
        return result;
    }
    // The stored size is not trusted: reading stops one byte past the limit.
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
        if (n < 0) {
            result.bytes.clear();
            result.status = Status::ReadFailed;
            return result;
        }
        if (n == 0)
            break;
        result.bytes.append(buffer, static_cast<size_t>(n));
        if (result.bytes.size() > maxBytes) {
            result.bytes.clear();
            result.status = Status::TooLarge;
            return result;
        }
    }
    result.status = Status::Ok;
    return result;
}

} // namespace unzip

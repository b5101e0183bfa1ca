#pragma once
// The reader of the payment archives, zip files. Only the one entry the caller names is read,
// and into memory: nothing is written, so no taxpayer's text is left on disk, however the
// program ends. The archive is read as if unpacked flat: an entry stored under a folder counts
// by its last name part. Entries naming an absolute path, a drive or a ".." component are never
// taken.

#include <cstdint>
#include <string>
#include <string_view>

namespace unzip {

// Larger entries are refused: the payment files hold a few dozen short lines.
inline constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{4} * 1024 * 1024;

enum class Status {
    Ok,
    CannotOpen, // missing, unreadable, not a zip archive or damaged
    NotAFile,   // a folder, a pipe or a device under the archive's name
    Empty,      // no entry at all
    Missing,    // no entry of the expected name (a name with a folder part is none)
    TooLarge,   // the expected entry is larger than the limit
    ReadFailed, // the entry could not be read (encrypted, damaged data)
};

struct Result {
    Status status = Status::CannotOpen;
    int entryCount = 0;    // entries in the archive, when it could be opened
    std::string entryName; // the name of the entry that matched, as stored
    std::string bytes;     // the entry's content, on success

    bool ok() const { return status == Status::Ok; }
};

// The entries of `archivePath`; -1 when it cannot be opened as an archive.
int entryCount(const std::string &archivePath);

// Reads the entry named `entryName` (compared without regard to case, whatever folder it is
// stored under; the last of several such) into `bytes`, writing nothing anywhere.
Result readOne(const std::string &archivePath, std::string_view entryName,
               std::uint64_t maxBytes = kMaxEntryBytes);

// True for a stored name that would lead out of the folder it is unpacked into.
bool isUnsafeEntryName(std::string_view name);

} // namespace unzip

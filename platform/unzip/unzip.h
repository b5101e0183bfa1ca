#pragma once
// Unpacking of the payment archives. Only the one file the caller names is ever written, into
// the folder the caller names and under the name the caller gives: names stored in the
// archive never choose a path. The archive is read as if unpacked flat: an entry stored under
// a folder counts by its last name part. Entries naming an absolute path, a drive or a ".."
// component are never taken.

#include <cstdint>
#include <string>
#include <string_view>

namespace unzip {

// Larger entries are refused: the payment files hold a few dozen short lines.
inline constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{4} * 1024 * 1024;

enum class Status {
    Ok,
    CannotOpen,  // missing, unreadable, not a zip archive or damaged
    NotAFile,    // a folder, a pipe or a device under the archive's name
    Empty,       // no entry at all
    Missing,     // no entry of the expected name
    TooLarge,    // the expected entry is larger than the limit
    ReadFailed,  // the entry could not be read (encrypted, damaged data)
    WriteFailed, // the target file could not be written
};

struct Result {
    Status status = Status::CannotOpen;
    int entryCount = 0;    // entries in the archive, when it could be opened
    std::string path;      // the file written, on success
    std::string entryName; // the name of the entry that matched, as stored

    bool ok() const { return status == Status::Ok; }
};

// The entries of `archivePath`; -1 when it cannot be opened as an archive.
int entryCount(const std::string &archivePath);

// Writes the entry named `entryName` (compared without regard to case, whatever folder it is
// stored under; the last of several such) as `folder`/`entryName`, replacing a file of that
// name.
// Other entries are left in the archive, whatever their names.
Result extractOne(const std::string &archivePath, std::string_view entryName,
                  const std::string &folder, std::uint64_t maxBytes = kMaxEntryBytes);

// True for a stored name that would lead out of the folder it is unpacked into.
bool isUnsafeEntryName(std::string_view name);

} // namespace unzip

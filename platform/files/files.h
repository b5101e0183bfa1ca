#pragma once
// Files as the original platform saw them: text on disk is Windows-1252 (texts in memory are
// UTF-8, converted here and nowhere else), names match without regard to case, and a name
// that comes from outside never leads out of the folder it is meant for.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace files {

// The text of a file that a Linux program may have written as well, as decodeText reads it.
struct DecodedText {
    // UTF-8; only up to `broken` where the file breaks its encoding.
    std::string text;
    // The file began as UTF-8: with the byte-order mark (dropped), or with a UTF-8 letter as its
    // first character beyond ASCII. Else Windows-1252.
    bool utf8 = false;
    // Where (a byte of the file) the file leaves the encoding it began with: a byte that is no
    // UTF-8 in a file begun as UTF-8, or a UTF-8 letter in one begun as Windows-1252. Such a
    // file is neither, and no reading of it is right.
    std::optional<size_t> broken;
    // Where (a byte of `text`) the first character stands that is no text of a Windows-1252
    // file: a control character other than the tab and the line ends (the five bytes the code
    // page leaves undefined read as such), or a letter the code page cannot hold.
    std::optional<size_t> notText;
};
// Decided and converted in one pass over the bytes.
DecodedText decodeText(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined map to the
// control characters of the same number, as the platform converts them, so nothing is lost.
std::string cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252. A character the code page cannot hold, or a broken UTF-8 sequence,
// becomes "?"; `lossy` (when given) tells whether that happened, and `firstLost` where: the
// position in the result of the first such "?" (the result's size when none).
std::string utf8ToCp1252(std::string_view text, bool *lossy = nullptr,
                         std::size_t *firstLost = nullptr);
// Decodes the UTF-8 character at `i` into `cp` and moves past it; a broken sequence returns
// false and moves one byte.
bool nextCodePoint(std::string_view s, size_t &i, char32_t &cp);
// The Windows-1252 byte of a code point, or -1 where the code page has none.
int toCp1252(char32_t cp);

// The path of an existing file or folder that matches `path` without regard to case, one
// component at a time (the exact name wins when present). Components that match nothing are
// kept as written, so the result also names a file about to be created in a found folder.
std::string resolvePath(std::string_view path);

bool fileExists(std::string_view path);   // a regular file, found without regard to case
bool folderExists(std::string_view path); // a folder, found without regard to case
// Something stands under the name, whatever it is: a file, a folder, a pipe, or a link, even
// one to nothing. A new file whose name is the program's to choose steps past it.
bool nameInTheWay(std::string_view path);
// Something other than a regular file under the name, links followed (a folder, a pipe, a
// device): nothing the program reads or writes as a file.
bool isSpecialFile(std::string_view path);
// The refusal of such a name, `what` being the file's role ("El archivo de configuración").
std::string notAFileText(std::string_view what, std::string_view path);

struct FileCloser {
    void operator()(std::FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The one place that opens files: the path is resolved without regard to case first.
// `mode` is that of fopen ("rb", "wb", "ab"); null when the file cannot be opened (errno says
// why). Only a regular file is read: a pipe, a device or a folder under the name is refused at
// once (ENODEV, EISDIR), never waited on. A mode that writes never writes through a link: a
// symbolic or hard link, or a pipe, under the name is replaced by the file; an appended file
// keeps its lines in the file made anew, or the append is refused when they cannot be read.
FilePtr openFile(std::string_view path, const char *mode);

// Whole file as bytes / as text decoded from Windows-1252; nullopt when it cannot be read
// (missing, not a regular file, not readable: errno says which).
std::optional<std::string> readBytes(std::string_view path);
std::optional<std::string> readText(std::string_view path);
// readText of a report the program itself wrote (settleWrite): that very file, or nullopt
// (ESTALE) where another file stands under its name now.
std::optional<std::string> readSettledText(std::string_view path);

// The permissions of a new file: 0666 less the umask, as an open that creates it gives. A
// temporary file made private and renamed into place takes them.
unsigned newFileMode();

// How a whole write ended.
struct WriteResult {
    // The new file stands whole under its name: every reader sees it.
    bool written = false;
    // The errno of what failed (0: nothing). Without `written` nothing changed on the disk;
    // with it, the folder's flush after the rename failed, so the file is there but may not
    // outlast a crash: the caller says it was written, then the error.
    int error = 0;
    explicit operator bool() const { return written && error == 0; }
    bool diskFull() const; // ENOSPC or EDQUOT
};

// Writes bytes whole under `path`: into a temporary file in the same folder, flushed, then
// renamed over the name, then the folder flushed; a reader sees the old file or the new one,
// never half of it, and a link under the name is replaced, never written through. The
// temporary file has no name until it is whole where the file system allows (O_TMPFILE);
// else it is ".NAME.rentform-XXXXXX", locked while it is written where the file system keeps
// locks. A failed write removes its own temporary file; one left by a crash is removed by the
// next write in the folder that names one. With Existing::Keep or Pending the unnamed file
// takes its name at once where the file system has hard links: no temporary is named, and the
// write looks at no other name in the folder, whatever its size. `mode`, when given, is the
// new file's permissions; else a
// replaced file keeps its own, set-id bits aside, and a new one takes newFileMode().
// With Existing::Keep the file is written only where the name is free: whatever stands under
// it (even a link to nothing) stays, and the write fails with EEXIST. Where the file system has
// neither a rename that keeps what is there nor hard links, the name is created anew, only
// where it is free, and the bytes written into it, a pending mark beside it until they are all
// there (a write ended part way leaves a cut file that the next write in the folder naming a
// temporary, or removeUnsettled(), removes). Existing::
// Pending is Keep for a file that is the program's only once the caller has recorded it (a
// register row committed after the write): until settleWrite() or withdrawWrite(), a mark beside
// it (".NAME.pendiente") holds its identity and `owner` (the record it waits for, one line).
// The program holds every such mark locked while it stands, so no sweep of any program takes
// it, or a copy under way, for a leftover while the program runs.
enum class Existing { Replace, Keep, Pending };
WriteResult writeBytesAtomic(std::string_view path, std::string_view bytes,
                             std::optional<unsigned> mode = std::nullopt,
                             Existing existing = Existing::Replace, std::string_view owner = {});
WriteResult writeTextAtomic(std::string_view path, std::string_view text);
// A writeBytesAtomic under a name of the program's choosing: where anything stands under `path`
// (nameInTheWay), or appears under it before the rename, the file goes under the name `next`
// gives for the one taken, and so on; nothing that stands in the folder is replaced or
// written through. `path` ends as the name tried last, the one written when the write is.
// `existing` is Keep or Pending.
WriteResult writeBytesPastTaken(std::string &path, std::string_view bytes,
                                const std::function<std::string(const std::string &)> &next,
                                std::optional<unsigned> mode = std::nullopt,
                                Existing existing = Existing::Keep, std::string_view owner = {});

// The pending file under `path` is recorded: it stays, and its mark goes; readSettledText()
// reads that very file from then on.
void settleWrite(std::string_view path);
// The pending file under `path` could not be recorded: it goes, when it still is the one
// written, and its mark too.
void withdrawWrite(std::string_view path);
// Whether the pending file under `path` is recorded cannot be told (the record's commit may
// stand): file and mark stay for the next sweep to judge by the record, and the program holds
// the mark no longer.
void leaveWrite(std::string_view path);
// A write of `owner` under `path` ended (a crash, a kill) between its file and the record: when
// the mark beside `path` is one no running program holds and it names `owner` (or no owner), the
// file goes unless `recorded` knows its name, and only when it is still the one written; the mark
// goes. A mark a running writer holds, another owner's or another user's stays with its file.
// Runs under the record's lock, so no writer of `owner` is between its file and its record.
void removeUnsettled(std::string_view path,
                     const std::function<bool(const std::string &name)> &recorded,
                     std::string_view owner = {});

// Removes the file under `path` only when `ours` accepts it, looking at it through a descriptor
// of its own (a regular file, never through a link). The file is moved aside under a name of
// ours first, never over another, and looked at again there: a file put under `path` in the
// meantime stays, and one that is not ours goes back under its name (where that is still
// free). Where the file system has no rename that refuses a taken name, the name is looked at
// just before each rename. False when nothing was removed.
bool removeIfOurs(std::string_view path, const std::function<bool(int fd)> &ours);
// A removeIfOurs that ended between its two steps (a crash) left the file under its name
// aside: each such file of `path` that `ours` accepts now goes.
void removeLeftAside(std::string_view path, const std::function<bool(int fd)> &ours);

// The two are one file: the same inode of the same device.
bool sameInode(const struct stat &a, const struct stat &b);

// The reason of a failed system call (its errno) in the user's words, to follow a colon.
std::string systemReason(int error);

// `folder` joined with a name supplied from outside (settings, command line, archive):
// nullopt when the name is empty, absolute, carries a drive letter or has a ".." component,
// so the result always lies inside `folder`. "\" counts as a separator too; "." parts drop.
std::optional<std::string> joinInside(std::string_view folder, std::string_view name);

} // namespace files

#pragma once
// The file layer every connection of the database layer opens its files through, and the
// words for a whole file write that did not end well.

#include "platform/files/files.h"

#include <sqlite3.h>

#include <string>

namespace dao {

// What a whole write that did not end well says, after the file's own words: a full disk in
// the database layer's words (3026); a file that stands written but whose folder the disk did
// not flush says so, then the error (3043), as a stored return's save does. Empty when the
// write ended well, or failed otherwise (each caller has its own words for that).
std::string writeProblemText(const std::string &file, const files::WriteResult &result);

} // namespace dao

namespace dao::detail {

// A file of a layer over another one: each call goes on to the file underneath, `real`.
struct PassingFile {
    sqlite3_file base;
    sqlite3_file *real;
};
// The file underneath `f`, a PassingFile.
inline sqlite3_file *below(sqlite3_file *f)
{
    return reinterpret_cast<PassingFile *>(f)->real;
}
// Version 3 methods of a PassingFile that pass every call on unchanged; a layer replaces the
// ones it changes.
sqlite3_io_methods passingMethods();

// The name to give sqlite3_open_v2. The engine's default file layer at each file's open does
// the work; a read the system fails (EIO and the like) comes back as a failed read, where the
// default layer gives it as a damaged file and keeps the error number until its next failure,
// so that a damaged page met after it would be told as a disk error.
const char *fileLayerName();

} // namespace dao::detail

/*
 * Registers, once, an engine file layer that hands each call on to whatever layer is the engine's
 * default at that moment, changing only two: a close also frees the separately allocated file
 * underneath, and a read that the layer underneath reports as a damaged file system comes back as
 * a plain read error. xOpen allocates and opens the file underneath, hangs it on `real`, and only
 * then sets this layer's methods. passingMethods builds the forwarding table that kMethods starts
 * from. writeProblemText turns a files::WriteResult into the layer's message for a write that did
 * not end well.
 */
#include "platform/dao/file_layer.h"

#include "platform/dao/dao.h"
#include "platform/dao/field_value.h"

#include <sqlite3.h>

#include <mutex>

namespace dao::detail {

namespace {

// The file of the layer underneath is allocated at the open: that layer is the default one at
// the moment (a test may put its own in place), so its size is not known in advance.
using File = PassingFile;

// Looked up on every call rather than kept; this layer is registered as not the default, so a null
// name never finds this layer itself and the calls do not come back here.
sqlite3_vfs *underneath()
{
    return sqlite3_vfs_find(nullptr);
}

int xClose(sqlite3_file *f)
{
    // Closes the file underneath only if its open got as far as setting its methods, then frees
    // the block xOpen allocated and clears `real` so nothing reaches the freed block.
    sqlite3_file *r = below(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    reinterpret_cast<File *>(f)->real = nullptr;
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    const int rc = below(f)->pMethods->xRead(below(f), p, n, at);
    // Only SQLITE_IOERR_CORRUPTFS is changed; success, a short read and every other code go up as
    // the layer underneath gave them.
    return rc == SQLITE_IOERR_CORRUPTFS ? SQLITE_IOERR_READ : rc;
}

// Built once from the forwarding table with close and read replaced; every open file of this layer
// shares it.
const sqlite3_io_methods kMethods = [] {
    sqlite3_io_methods m = passingMethods();
    m.xClose = xClose;
    m.xRead = xRead;
    return m;
}();

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    // Cleared first: the engine calls xClose only on a file whose pMethods is set, so a failed
    // open leaves nothing for the engine to close.
    file->base.pMethods = nullptr;
    sqlite3_vfs *vfs = underneath();
    // The file underneath has the size of whichever layer is the default right now, so it gets its
    // own block here, freed in xClose.
    file->real = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    // Cleared so that, after a failed open, a set pMethods shows that the layer underneath still
    // wants its file closed.
    file->real->pMethods = nullptr;
    const int rc = vfs->xOpen(vfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    // Set only after the open below succeeded, which is what lets xClose and the forwarding
    // methods assume `real` points at an open file.
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // The remaining layer calls go straight to the layer underneath, looked up afresh each time.
    return underneath()->xDelete(underneath(), name, syncDir);
}
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return underneath()->xAccess(underneath(), name, flags, out);
}
int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return underneath()->xFullPathname(underneath(), name, n, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name)
{
    return underneath()->xDlOpen(underneath(), name);
}
void xDlError(sqlite3_vfs *, int n, char *out)
{
    underneath()->xDlError(underneath(), n, out);
}
void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return underneath()->xDlSym(underneath(), handle, symbol);
}
void xDlClose(sqlite3_vfs *, void *handle)
{
    underneath()->xDlClose(underneath(), handle);
}
int xRandomness(sqlite3_vfs *, int n, char *out)
{
    return underneath()->xRandomness(underneath(), n, out);
}
int xSleep(sqlite3_vfs *, int microseconds)
{
    return underneath()->xSleep(underneath(), microseconds);
}
int xCurrentTime(sqlite3_vfs *, double *out)
{
    return underneath()->xCurrentTime(underneath(), out);
}
int xGetLastError(sqlite3_vfs *, int n, char *out)
{
    return underneath()->xGetLastError(underneath(), n, out);
}
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return underneath()->xCurrentTimeInt64(underneath(), out);
}

constexpr const char *kName = "rentform_files";

} // namespace

sqlite3_io_methods passingMethods()
{
    sqlite3_io_methods m = {};
    // Version 3 declares the shared-memory and fetch slots, and all of them are forwarded as well.
    m.iVersion = 3;
    m.xClose = [](sqlite3_file *f) { return below(f)->pMethods->xClose(below(f)); };
    m.xRead = [](sqlite3_file *f, void *p, int n, sqlite3_int64 at) {
        return below(f)->pMethods->xRead(below(f), p, n, at);
    };
    m.xWrite = [](sqlite3_file *f, const void *p, int n, sqlite3_int64 at) {
        return below(f)->pMethods->xWrite(below(f), p, n, at);
    };
    m.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
        return below(f)->pMethods->xTruncate(below(f), size);
    };
    m.xSync = [](sqlite3_file *f, int flags) {
        return below(f)->pMethods->xSync(below(f), flags);
    };
    m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
        return below(f)->pMethods->xFileSize(below(f), size);
    };
    m.xLock = [](sqlite3_file *f, int level) {
        return below(f)->pMethods->xLock(below(f), level);
    };
    m.xUnlock = [](sqlite3_file *f, int level) {
        return below(f)->pMethods->xUnlock(below(f), level);
    };
    m.xCheckReservedLock = [](sqlite3_file *f, int *out) {
        return below(f)->pMethods->xCheckReservedLock(below(f), out);
    };
    m.xFileControl = [](sqlite3_file *f, int op, void *arg) {
        return below(f)->pMethods->xFileControl(below(f), op, arg);
    };
    m.xSectorSize = [](sqlite3_file *f) { return below(f)->pMethods->xSectorSize(below(f)); };
    m.xDeviceCharacteristics = [](sqlite3_file *f) {
        return below(f)->pMethods->xDeviceCharacteristics(below(f));
    };
    m.xShmMap = [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
        return below(f)->pMethods->xShmMap(below(f), region, size, extend, out);
    };
    m.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
        return below(f)->pMethods->xShmLock(below(f), offset, n, flags);
    };
    m.xShmBarrier = [](sqlite3_file *f) { below(f)->pMethods->xShmBarrier(below(f)); };
    m.xShmUnmap = [](sqlite3_file *f, int deleteFlag) {
        return below(f)->pMethods->xShmUnmap(below(f), deleteFlag);
    };
    m.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **out) {
        return below(f)->pMethods->xFetch(below(f), at, n, out);
    };
    m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) {
        return below(f)->pMethods->xUnfetch(below(f), at, p);
    };
    return m;
}

const char *fileLayerName()
{
    // call_once keeps the registration to one even when several threads open connections at once;
    // the structure is static because the engine keeps the pointer after registration.
    static std::once_flag once;
    std::call_once(once, [] {
        static sqlite3_vfs vfs = {};
        // Version 2 so that the engine can use xCurrentTimeInt64 as well as xCurrentTime.
        vfs.iVersion = 2;
        // Only the PassingFile itself: the engine allocates this many bytes per open file, and the
        // file underneath lives in the block xOpen allocates.
        vfs.szOsFile = static_cast<int>(sizeof(File));
        // Taken from the default layer as it is at the first call.
        vfs.mxPathname = underneath()->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 keeps this from becoming the default layer, so connections reach it only through
        // this name and underneath() keeps finding the other one.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

} // namespace dao::detail

namespace dao {

std::string writeProblemText(const std::string &file, const files::WriteResult &result)
{
    // A write that stands on disk but reports any non-zero error is checked first, so a full disk
    // is named only when nothing was written; written with an error gives the "quedó grabado"
    // text, not written with diskFull() true gives the full-disk message alone.
    if (result.written && result.error != 0)
        return "El archivo " + file + " quedó grabado, pero el disco no confirmó la grabación: "
               + numberedMessage(errDisk);
    if (!result.written && result.diskFull())
        return numberedMessage(errDiskFull);
    return {};
}

} // namespace dao

#include "platform/dao/file_layer.h"

#include <sqlite3.h>

#include <mutex>

namespace dao::detail {

namespace {

// The file of the layer underneath, allocated at the open: that layer is the default one at
// the moment (a test may put its own in place), so its size is not known in advance.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

sqlite3_vfs *underneath()
{
    return sqlite3_vfs_find(nullptr);
}

int xClose(sqlite3_file *f)
{
    sqlite3_file *r = real(f);
    const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    reinterpret_cast<File *>(f)->real = nullptr;
    return rc;
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    const int rc = real(f)->pMethods->xRead(real(f), p, n, at);
    return rc == SQLITE_IOERR_CORRUPTFS ? SQLITE_IOERR_READ : rc;
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 at, int n, void **out)
{
    return real(f)->pMethods->xFetch(real(f), at, n, out);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 at, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), at, p);
}

// Version 3 throughout: the layers underneath (the system's, a test's) all are.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    file->base.pMethods = nullptr;
    sqlite3_vfs *vfs = underneath();
    file->real = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    if (!file->real)
        return SQLITE_NOMEM;
    file->real->pMethods = nullptr;
    const int rc = vfs->xOpen(vfs, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (file->real->pMethods)
            file->real->pMethods->xClose(file->real);
        sqlite3_free(file->real);
        file->real = nullptr;
        return rc;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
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

const char *fileLayerName()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static sqlite3_vfs vfs = {};
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(File));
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
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

} // namespace dao::detail

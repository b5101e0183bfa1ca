#include "disk_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/types.h>

namespace {

int g_failure = 0;
int g_readFailure = 0;
int g_syncFailure = 0;
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;

struct File {
    sqlite3_file base;
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

sqlite3_file *real(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real();
}

int xClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}
int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    if (g_readFailure)
        return g_readFailure;
    return real(f)->pMethods->xRead(real(f), p, n, at);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    if (g_failure)
        return g_failure;
    return real(f)->pMethods->xWrite(real(f), p, n, at);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file *f, int flags)
{
    if (g_syncFailure)
        return g_syncFailure;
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

const sqlite3_io_methods g_methods = {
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
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (rc == SQLITE_OK)
        file->base.pMethods = &g_methods;
    return rc;
}

} // namespace

DiskFaults::DiskFaults() : m_previous(sqlite3_vfs_find(nullptr))
{
    g_real = m_previous;
    g_failure = 0;
    g_readFailure = 0;
    g_syncFailure = 0;
    g_vfs = *g_real;
    g_vfs.zName = "disk_faults";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

DiskFaults::~DiskFaults()
{
    sqlite3_vfs_register(m_previous, 1);
    sqlite3_vfs_unregister(&g_vfs);
    g_failure = 0;
    g_readFailure = 0;
    g_syncFailure = 0;
}

void DiskFaults::failWrites(int code)
{
    g_failure = code;
}

void DiskFaults::failReads(int code)
{
    g_readFailure = code;
}

void DiskFaults::failSyncs(int code)
{
    g_syncFailure = code;
}

namespace {

// The read calls the unix file layer makes, as it names them; one build uses some of them.
const char *const kReadCalls[] = {"pread", "pread64", "read"};
sqlite3_syscall_ptr g_realCalls[3] = {};
std::atomic<int> g_readsLeft{-1};
std::atomic<bool> g_readFailed{false};

bool letRead()
{
    int left = g_readsLeft.load();
    while (left > 0 && !g_readsLeft.compare_exchange_weak(left, left - 1)) {}
    if (left != 0)
        return true;
    g_readFailed = true;
    errno = EIO;
    return false;
}

ssize_t failingPread(int fd, void *buf, size_t n, off_t at)
{
    if (!letRead())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(g_realCalls[0])(fd, buf, n,
                                                                                     at);
}
ssize_t failingPread64(int fd, void *buf, size_t n, off_t at)
{
    if (!letRead())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(g_realCalls[1])(fd, buf, n,
                                                                                     at);
}
ssize_t failingRead(int fd, void *buf, size_t n)
{
    if (!letRead())
        return -1;
    return reinterpret_cast<ssize_t (*)(int, void *, size_t)>(g_realCalls[2])(fd, buf, n);
}

sqlite3_vfs *unixVfs()
{
    return sqlite3_vfs_find("unix");
}

} // namespace

FailingOsReads::FailingOsReads(int after)
{
    sqlite3_vfs *vfs = unixVfs();
    const sqlite3_syscall_ptr replacements[]
        = {reinterpret_cast<sqlite3_syscall_ptr>(failingPread),
           reinterpret_cast<sqlite3_syscall_ptr>(failingPread64),
           reinterpret_cast<sqlite3_syscall_ptr>(failingRead)};
    for (int i = 0; i < 3; ++i) {
        g_realCalls[i] = vfs->xGetSystemCall(vfs, kReadCalls[i]);
        if (g_realCalls[i])
            vfs->xSetSystemCall(vfs, kReadCalls[i], replacements[i]);
    }
    failAfter(after);
}

FailingOsReads::~FailingOsReads()
{
    sqlite3_vfs *vfs = unixVfs();
    for (int i = 0; i < 3; ++i) {
        if (g_realCalls[i])
            vfs->xSetSystemCall(vfs, kReadCalls[i], nullptr);
    }
}

void FailingOsReads::failAfter(int after)
{
    g_readFailed = false;
    g_readsLeft = after;
}

bool FailingOsReads::failed() const
{
    return g_readFailed;
}

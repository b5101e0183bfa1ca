/*
 * Injects disk faults into SQLite at two levels. DiskFaults registers a file layer named
 * "disk_faults" as the default. The layer copies the previous default and wraps each file it
 * opens: read, write and sync either return the code held in the globals or pass the call to the
 * real file. That real file lives inline, right after the wrapper, in the same allocation.
 * FailingOsReads swaps the unix layer's pread, pread64 and read for versions that count down a
 * shared counter and fail with EIO once it reaches zero. Both keep their state in file-level
 * globals, which every instance shares.
 */
#include "disk_faults.h"

#include "platform/dao/file_layer.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/types.h>

namespace {

// Each nonzero value is a SQLite result code returned in place of the real call; 0 lets the call
// through.
int g_failure = 0;
int g_readFailure = 0;
int g_syncFailure = 0;
bool g_skipSyncs = false;
sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;

// The file underneath lies right after this layer's own.
struct File {
    dao::detail::PassingFile passing;
    // szOsFile is set to sizeof(File) plus the real layer's size, so the bytes just past this
    // object hold the real file.
    sqlite3_file *inlineReal() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

using dao::detail::below;

int xRead(sqlite3_file *f, void *p, int n, sqlite3_int64 at)
{
    if (g_readFailure)
        return g_readFailure;
    return below(f)->pMethods->xRead(below(f), p, n, at);
}
int xWrite(sqlite3_file *f, const void *p, int n, sqlite3_int64 at)
{
    if (g_failure)
        return g_failure;
    return below(f)->pMethods->xWrite(below(f), p, n, at);
}
// A set failure code takes precedence over skipSyncs.
int xSync(sqlite3_file *f, int flags)
{
    if (g_syncFailure)
        return g_syncFailure;
    if (g_skipSyncs)
        return SQLITE_OK;
    return below(f)->pMethods->xSync(below(f), flags);
}

// Starts from passingMethods, so every other method passes through; only these three are replaced.
const sqlite3_io_methods g_methods = [] {
    sqlite3_io_methods m = dao::detail::passingMethods();
    m.xRead = xRead;
    m.xWrite = xWrite;
    m.xSync = xSync;
    return m;
}();

// pMethods stays null until the real open succeeds: SQLite calls xClose only when pMethods is set,
// so a failed open leaves nothing to close.
int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *file = reinterpret_cast<File *>(f);
    file->passing.base.pMethods = nullptr;
    file->passing.real = file->inlineReal();
    const int rc = g_real->xOpen(g_real, name, file->passing.real, flags, outFlags);
    if (rc == SQLITE_OK)
        file->passing.base.pMethods = &g_methods;
    return rc;
}

} // namespace

// The copy of the previous default keeps all of its methods except xOpen, and grows szOsFile;
// registering it with makeDflt=1 makes every connection opened without a named layer use it. The
// globals are reset first.
DiskFaults::DiskFaults() : m_previous(sqlite3_vfs_find(nullptr))
{
    g_real = m_previous;
    g_failure = 0;
    g_readFailure = 0;
    g_syncFailure = 0;
    g_skipSyncs = false;
    g_vfs = *g_real;
    g_vfs.zName = "disk_faults";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = xOpen;
    sqlite3_vfs_register(&g_vfs, 1);
}

// The previous default is registered as default again before this layer is unregistered, and every
// fault is cleared.
DiskFaults::~DiskFaults()
{
    sqlite3_vfs_register(m_previous, 1);
    sqlite3_vfs_unregister(&g_vfs);
    g_failure = 0;
    g_readFailure = 0;
    g_syncFailure = 0;
    g_skipSyncs = false;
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

void DiskFaults::skipSyncs()
{
    g_skipSyncs = true;
}

namespace {

// The read calls the unix file layer makes, as it names them; one build uses some of them.
const char *const kReadCalls[] = {"pread", "pread64", "read"};
// Filled at construction, in the same order as kReadCalls; an entry stays null where the build
// lacks that call.
sqlite3_syscall_ptr g_realCalls[3] = {};
// A negative value never fails, 0 fails every read, and n>0 lets n more reads through.
std::atomic<int> g_readsLeft{-1};
std::atomic<bool> g_readFailed{false};

// Decrements only while the count is positive. With after=2, the first two reads see 2 and then 1
// and go through, leaving 0. The third sees 0, sets g_readFailed and errno to EIO, and its caller
// returns -1. The compare-exchange retries whenever another thread changed the count in between.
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
        // xGetSystemCall gives null for names the build lacks; only calls it finds are replaced,
        // and the destructor restores only those.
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
    // The flag is cleared before the count is set, so failed() reports only reads made after this
    // call.
    g_readFailed = false;
    g_readsLeft = after;
}

bool FailingOsReads::failed() const
{
    return g_readFailed;
}

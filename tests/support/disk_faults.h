#pragma once
// A file system stand-in for the database engine that fails every write, or every read, as a
// full or a failing disk would: installed as the engine's default while it lives.

struct sqlite3_vfs;

class DiskFaults {
public:
    DiskFaults();
    ~DiskFaults();
    DiskFaults(const DiskFaults &) = delete;
    DiskFaults &operator=(const DiskFaults &) = delete;

    // The engine's result code that every write gives from now on; 0 lets writes through.
    void failWrites(int code);
    // The same for every read of a file's bytes (the shared-memory index is not a read).
    void failReads(int code);
    // The same for every flush of a file to the disk (fsync).
    void failSyncs(int code);
    // Every flush is told done without reaching the disk: the files stand as a process killed
    // leaves them either way, and only a power cut would tell the difference.
    void skipSyncs();

private:
    sqlite3_vfs *m_previous;
};

// A device that fails reads underneath the engine's own file layer: the operating system's
// read calls of its default file system fail with EIO once `after` of them went through, as
// a failing disk's do. The engine then sorts the failure itself (often as a damaged file).
class FailingOsReads {
public:
    explicit FailingOsReads(int after);
    ~FailingOsReads();
    FailingOsReads(const FailingOsReads &) = delete;
    FailingOsReads &operator=(const FailingOsReads &) = delete;

    // Reads from now on: `after` more go through, then every one fails; -1 lets all through.
    void failAfter(int after);
    // Whether a read failed since the last failAfter.
    bool failed() const;
};

#pragma once
// One running copy of a program per user: the running copy holds an flock on a lock file in
// the user's runtime folder. The kernel drops the lock when the process ends, however it
// ends, so a file left behind by a copy that crashed never blocks the next start.

#include <optional>
#include <string>

struct stat;

class InstanceLock {
public:
    // `program` names the lock ("rentform", "sumprint"): letters, digits, '-' and '_'.
    explicit InstanceLock(std::string program);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock for this copy. False when another running copy holds it, or when the
    // lock cannot be set up at all (then error() says why).
    bool acquire();
    bool held() const { return m_fd >= 0; }
    void release();

    const std::string &error() const { return m_error; }

    // $XDG_RUNTIME_DIR when it is a folder, else /tmp/<program>-<uid> kept private (0700).
    static std::string runtimeFolder(const std::string &program);

private:
    std::string m_program;
    std::string m_error;
    int m_fd = -1;
};

// One copy of rentform edits a database at a time, whoever runs it and whichever name reaches
// the file: the copy holds a lock on the database file itself, from a descriptor kept open for
// its whole life. It is an open-file lock on one byte past those the engine locks, so it never
// meets the engine's own locks. Every user who may write the database can take it, every link
// and folder that leads to the file meets it, a file planted beside the database changes
// nothing, and the kernel drops it when the copy ends, however it ends.
// Beside the database, "<file>.lock" tells who holds it (user, machine, since when); the lock
// never depends on that file.
class DatabaseLock {
public:
    enum class Result {
        Held,          // this copy holds it
        HeldByAnother, // another copy edits the database
        Missing,       // no file under that name: nothing to lock yet
        NotAFile,      // a folder, a pipe, a device...
        Failed,        // it cannot be taken: systemError() says why
    };

    // Who holds the lock, as the holder wrote it down; empty texts when unknown.
    struct Holder {
        std::string user;
        std::string machine;
        std::string since; // "dd/mm/yyyy hh:mm"
    };

    // `databaseFile` as the settings name it; links and the case of its name are resolved.
    explicit DatabaseLock(const std::string &databaseFile);
    // Closes the descriptor: only once the engine has closed the database, since closing any
    // descriptor of the file drops the locks the engine holds on it in this process.
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    Result acquire();
    bool held() const { return m_fd >= 0; }
    void release();

    // The errno of Failed.
    int systemError() const { return m_errno; }
    // The database file, every link resolved (the name as given when it cannot be).
    const std::string &path() const { return m_path; }
    // After HeldByAnother: who holds it, when the holder could write it down.
    std::optional<Holder> holder() const;

private:
    void recordHolder(const struct stat &database) const;

    std::string m_path;
    int m_errno = 0;
    int m_fd = -1;
};

#pragma once
// One running copy of a program per user: the running copy holds an flock on a lock file in
// the user's runtime folder. The kernel drops the lock when the process ends, however it
// ends, so a file left behind by a copy that crashed never blocks the next start.

#include <string>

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

// One copy of rentform edits a database at a time, whoever runs it: the copy holds an flock on
// a lock file beside the database ("familia.db" -> "familia.db.lock") for its whole life. The
// file is never written, and it is opened read-only, so users who share the database folder
// share the lock whoever created it.
class DatabaseLock {
public:
    // `databaseFile` as the settings name it; links and the case of its name are resolved,
    // so every path to one database names one lock.
    explicit DatabaseLock(const std::string &databaseFile);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // False when another copy holds the lock, or when it cannot be set up (then error() says
    // why; a database that is not there has no lock to take).
    bool acquire();
    bool held() const { return m_fd >= 0; }
    void release();

    const std::string &error() const { return m_error; }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
};

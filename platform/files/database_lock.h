#pragma once

#include <optional>
#include <string>

struct stat;

// One copy of rentform edits a database at a time, whoever runs it and whichever name reaches
// the file: the copy holds a lock on the database file itself, from a descriptor kept open for
// its whole life. It is an open-file lock on one byte past those the engine locks, so it never
// meets the engine's own locks. Every user who may write the database can take it, every link
// and folder that leads to the file meets it, a file planted beside the database changes
// nothing, and the kernel drops it when the copy ends, however it ends.
// Beside the database (beside the file itself when a link names it), "<file>.lock" tells who
// holds it (program, user, machine, since when); the lock never depends on that note. The note
// is written only where that name is free or holds an older note, never over a file of anyone
// else's, and it goes at the end only while it is still the one this copy wrote. Its writer
// keeps a lock on it while it holds the database, so a note left by a copy that is gone, which
// the holder could not replace (another user's in a shared folder), is never taken for its.
class DatabaseLock {
public:
    enum class Result {
        Held,          // this copy holds it
        HeldByAnother, // another copy edits the database
        Missing,       // no file under that name: nothing to lock yet
        NotAFile,      // a folder, a pipe, a device...
        NotADatabase,  // a regular file that is no database: nothing is written beside it
        Failed,        // it cannot be taken: systemError() says why
    };

    // Who holds the lock, as the holder wrote it down; empty texts when unknown.
    struct Holder {
        std::string user;
        std::string machine;
        std::string since;   // "dd/mm/yyyy hh:mm"
        std::string program; // "rentform", "tabload", "famdb"
    };

    // The editor, whose copies a refusal names as copies of the program.
    static constexpr const char *kEditor = "rentform";

    // `databaseFile` as the settings name it; links and the case of its name are resolved.
    // `program` is the one that takes the lock, as its note names it.
    explicit DatabaseLock(const std::string &databaseFile, std::string program = kEditor);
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
    void recordHolder(const struct stat &database);

    std::string m_path;
    std::string m_program;
    int m_errno = 0;
    int m_fd = -1;
    // The holder's note this copy wrote, kept open so that only that file is removed (its
    // inode cannot be another file's meanwhile), and what it wrote there.
    int m_recordFd = -1;
    std::string m_record;
};

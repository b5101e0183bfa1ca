#pragma once
// One running copy of a program per runtime folder: the running copy holds an flock on a lock
// file in the folder $XDG_RUNTIME_DIR names (else the user's own one in the temporary folder),
// so copies given folders of their own run side by side. The kernel drops the lock when the
// process ends, however it ends, so a file left behind by a copy that crashed never blocks the
// next start. Only a regular file of the user's own is taken as the lock: anything else under
// its name refuses the start, and nothing is written into it.

#include <optional>
#include <string>

class InstanceLock {
public:
    // `program` names the lock ("rentform", "sumprint"): letters, digits, '-' and '_'.
    explicit InstanceLock(std::string program);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Looks at the runtime folder now, for acquire() to lock there: the toolkit makes a
    // missing $XDG_RUNTIME_DIR as it starts, so a program with one calls this before. Where
    // the variable names no private folder of the user's (mode 0700), or none at all, it then
    // names a private folder made for the toolkit in /tmp and removed with this object, or
    // when a hang-up, an interrupt or a termination ends the process; the variable is put back
    // as it was, so that a refused start leaves nothing behind. The folders of copies that
    // crashed are removed by every call.
    void settleFolder();
    // Takes the lock for this copy. False when another running copy holds it, or when the
    // lock cannot be set up at all (then error() says why).
    bool acquire();
    bool held() const { return m_fd >= 0; }
    void release();

    const std::string &error() const { return m_error; }

    // $XDG_RUNTIME_DIR when it is set (empty when it names no private folder of the user's:
    // the copy does not start), else /tmp/<program>-<uid> kept private (0700), whatever $TMPDIR
    // says.
    static std::string runtimeFolder(const std::string &program);

private:
    // runtimeFolder(), and when it is empty `why`, naming the folder.
    static std::string findFolder(const std::string &program, std::string &why);

    std::string m_program;
    std::optional<std::string> m_folder; // as settleFolder() found it
    std::string m_folderError;           // why it found none
    std::string m_toolkitFolder;         // made by settleFolder() for the toolkit
    int m_toolkitFd = -1;                // its lock, held while this copy runs
    bool m_runtimeSet = false;           // XDG_RUNTIME_DIR was changed for the toolkit
    std::optional<std::string> m_given;  // what it was before (nullopt: unset)
    std::string m_error;
    int m_fd = -1;
};

#pragma once
// One running copy of a program per runtime folder: the running copy holds an flock on a lock
// file in the folder $XDG_RUNTIME_DIR names (else the user's own one in the temporary folder),
// so copies given folders of their own run side by side. The kernel drops the lock when the
// process ends, however it ends, so a file left behind by a copy that crashed never blocks the
// next start. Only a regular file of the user's own is taken as the lock: anything else under
// its name refuses the start, and nothing is written into it.

#include "platform/runtime/toolkit_folder.h"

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
    // missing $XDG_RUNTIME_DIR as it starts, so a program with one calls this before. The
    // toolkit's folder is settled with it (ToolkitFolder::settle), and goes with this object.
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
    ToolkitFolder m_toolkit;
    std::string m_error;
    int m_fd = -1;
};

#pragma once
// The toolkit's runtime folder. The toolkit makes a missing $XDG_RUNTIME_DIR as it starts and
// leaves it, and without the variable it says so in English and works in a shared folder of
// /tmp: a program that settles its folder first works in a private one of its run instead.

#include <optional>
#include <string>

// Fixed, not $TMPDIR: every copy of the user's must look in the same place, and a start must
// find the folders that copies run with another TMPDIR left behind.
inline constexpr const char *kRuntimeTempFolder = "/tmp";

class ToolkitFolder {
public:
    // `program` names the folders ("rentform"): letters, digits, '-' and '_'.
    explicit ToolkitFolder(std::string program);
    ~ToolkitFolder();
    ToolkitFolder(const ToolkitFolder &) = delete;
    ToolkitFolder &operator=(const ToolkitFolder &) = delete;

    // Looks at $XDG_RUNTIME_DIR now, before the toolkit starts. Where it names no private
    // folder of the user's (mode 0700), or none at all, it then names a private folder made
    // for the toolkit in /tmp and removed with this object, or when a hang-up, an interrupt or
    // a termination ends the process; the variable is put back as it was, so that the run
    // leaves nothing behind. The folders of copies that crashed are removed by every call.
    void settle();

    // The folder $XDG_RUNTIME_DIR names, with a separator after it, when it is a private
    // folder of the user's; "" (and `why`, naming it) when it is not; nullopt when the
    // variable is unset or empty.
    static std::optional<std::string> namedFolder(std::string &why);

private:
    std::string m_program;
    std::string m_folder;               // made by settle()
    int m_fd = -1;                      // its lock, held while this copy runs
    bool m_runtimeSet = false;          // XDG_RUNTIME_DIR was changed for the toolkit
    std::optional<std::string> m_given; // what it was before (nullopt: unset)
};

#pragma once
// Folders for cases that may run into ctest's time limit, inside the build folder. ctest ends
// such a case with SIGKILL, so it cannot remove what it made: each process keeps its folders in
// one of its own under build/test-scratch, marked by a lock that it holds until it ends, and
// the next process to make one there removes those whose process has gone.

#include "tests/support/program_run.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace test_support {

namespace scratch_detail {

constexpr const char *kHeld = "/.held";

// Removes the folders under `root` whose process has ended (their lock is free). A folder
// without its lock file is one being made; a process killed in that instant leaves it.
inline void removeFoldersOfEndedProcesses(const std::filesystem::path &root)
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string held = entry.path().string() + kHeld;
        const int fd = ::open(held.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
        ::close(fd);
    }
}

// This process's folder, made (and the ended processes' removed) on first use, removed as the
// process ends. Its children share the lock while they run.
class ProcessFolder {
public:
    ProcessFolder()
    {
        const std::filesystem::path root = builtProgram("test-scratch");
        std::filesystem::create_directories(root);
        removeFoldersOfEndedProcesses(root);
        std::string pattern
            = (root / (std::string(program_invocation_short_name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder " + pattern);
        m_lock = ::open((pattern + kHeld).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0)
            throw std::runtime_error("no lock in the scratch folder " + pattern);
        m_path = pattern;
    }
    ~ProcessFolder()
    {
        // A child that ends through exit() leaves its parent's folder alone.
        if (::getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        ::close(m_lock);
    }
    ProcessFolder(const ProcessFolder &) = delete;
    ProcessFolder &operator=(const ProcessFolder &) = delete;

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
    int m_lock = -1;
    pid_t m_owner = ::getpid();
};

} // namespace scratch_detail

// A fresh folder whose name starts with `prefix`, inside this process's scratch folder; the
// caller removes it (what a killed process leaves, the next one removes). Without a "/" at
// the end; raises std::runtime_error when none is made.
inline std::string scratchFolder(const std::string &prefix)
{
    static const scratch_detail::ProcessFolder process;
    std::string pattern = process.path() + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder " + pattern);
    return pattern;
}

} // namespace test_support

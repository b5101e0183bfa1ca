#include "platform/runtime/instance_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A child that outlives this never holds the run up: it is killed and the case fails.
constexpr std::chrono::seconds kDeadline(30);

// What a child wrote into its end of a pipe, once it closed it; the parent's end is closed.
std::string readToEnd(int fd)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    std::string said;
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return said;
}

// Whether `child` ended within the deadline; one that did not is killed, and reaped either way.
bool reaped(pid_t child, int *status = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    int ended = 0;
    pid_t got = 0;
    while ((got = waitpid(child, &ended, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (got == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ADD_FAILURE() << "process " << child << " still running after " << kDeadline.count()
                      << " s: killed";
        return false;
    }
    if (status)
        *status = ended;
    return got == child;
}

// A copy started plainly, whatever this run was started to ignore or block (nohup, a script's
// background job): the copy rightly keeps an ignored signal, and would never end by it.
void startAsAPlainCopy()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        std::signal(signal, SIG_DFL);
        sigaddset(&ending, signal);
    }
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

// Runs `say` in a child process of its own (`child`) and returns what it said, once the child
// has closed its end of the pipe; the child then runs `afterwards`, which may wait or crash,
// and ends.
std::string sayInChild(
    pid_t &child, const std::function<std::string()> &say,
    const std::function<void()> &afterwards = [] {})
{
    int answer[2];
    if (pipe(answer) != 0)
        return {};
    child = fork();
    if (child == 0) {
        close(answer[0]);
        startAsAPlainCopy();
        const std::string said = say();
        (void)!write(answer[1], said.data(), said.size());
        close(answer[1]);
        afterwards();
        _exit(0);
    }
    close(answer[1]);
    return readToEnd(answer[0]);
}

// Each case works in a runtime folder of its own.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char *r = std::getenv("XDG_RUNTIME_DIR"))
            m_saved = r;
        char pattern[] = "/tmp/instance_lock_testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("XDG_RUNTIME_DIR", m_saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_folder);
        // What the cases' copies make in /tmp under this process's test name, also when a case
        // stopped half-way or a copy it ended left it.
        const std::string ours = "rentform_prueba_" + std::to_string(getpid()) + "-";
        for (const auto &entry : fs::directory_iterator("/tmp")) {
            if (entry.path().filename().string().rfind(ours, 0) == 0)
                fs::remove_all(entry.path());
        }
    }

    std::string m_folder;
    std::optional<std::string> m_saved;
};

TEST_F(InstanceLockTest, SecondCopyIsRefusedUntilTheFirstEnds)
{
    InstanceLock first("rentform");
    ASSERT_TRUE(first.acquire());
    InstanceLock second("rentform");
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.error().empty()); // refused because of the other copy, not a fault
    first.release();
    EXPECT_TRUE(second.acquire());
}

TEST_F(InstanceLockTest, ProgramsLockIndependently)
{
    InstanceLock rentform("rentform");
    InstanceLock sumprint("sumprint");
    EXPECT_TRUE(rentform.acquire());
    EXPECT_TRUE(sumprint.acquire());
}

TEST_F(InstanceLockTest, LockFileLeftByACrashedCopyDoesNotBlock)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock crashed("rentform");
        if (!crashed.acquire())
            _exit(2);
        std::abort(); // ends without releasing anything
    }
    int status = 0;
    ASSERT_TRUE(reaped(child, &status));
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(m_folder + "/rentform.lock"));

    InstanceLock next("rentform");
    EXPECT_TRUE(next.acquire());
}

TEST_F(InstanceLockTest, CopyRunningInAnotherProcessBlocks)
{
    pid_t child = -1;
    std::optional<InstanceLock> running;
    const std::string held = sayInChild(
        child,
        [&] {
            running.emplace("rentform");
            return std::string(running->acquire() ? "1" : "0");
        },
        [] {
            for (;;)
                pause();
        });
    ASSERT_GE(child, 0);
    const bool blocked = held == "1" && !InstanceLock("rentform").acquire();

    kill(child, SIGKILL);
    ASSERT_TRUE(reaped(child));
    ASSERT_EQ(held, "1");
    EXPECT_TRUE(blocked);
    InstanceLock second("rentform");
    EXPECT_TRUE(second.acquire());
}

TEST_F(InstanceLockTest, NameThatWouldLeaveTheFolderIsRefused)
{
    InstanceLock bad("../rentform");
    EXPECT_FALSE(bad.acquire());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_FALSE(fs::exists(fs::path(m_folder).parent_path() / "rentform.lock"));
}

// A runtime folder named but missing, or a file, refuses the start: a copy that looked
// elsewhere would start beside the one holding the lock in the folder named.
TEST_F(InstanceLockTest, ARuntimeFolderNamedButNotThereRefuses)
{
    const std::string file = m_folder + "/archivo";
    close(open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    for (const std::string &runtime : {m_folder + "/no_existe", file}) {
        SCOPED_TRACE(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        EXPECT_EQ(InstanceLock::runtimeFolder("rentform"), "");
        InstanceLock copy("rentform");
        EXPECT_FALSE(copy.acquire());
        EXPECT_EQ(copy.error(), "la carpeta que indica XDG_RUNTIME_DIR (\"" + runtime
                                    + "\") no existe o no es una carpeta");
    }
}

// The user's own runtime folder is taken only when private to the user (mode 0700), as the
// toolkit takes it: it would refuse any other and make a folder of its own that it leaves.
TEST_F(InstanceLockTest, AUsersRuntimeFolderThatIsNotPrivateIsRefusedNamingItsMode)
{
    const std::string folder = m_folder + "/ejecucion";
    fs::create_directory(folder);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const struct {
        mode_t mode;
        const char *said; // nullptr: taken
    } cases[] = {
        {0755, "0755"}, {0750, "0750"},  {0711, "0711"},  {0701, "0701"},
        {0500, "0500"}, {01755, "1755"}, {0700, nullptr}, {01700, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        InstanceLock copy("rentform");
        if (!c.said) {
            EXPECT_EQ(InstanceLock::runtimeFolder("rentform"), folder + "/");
            EXPECT_TRUE(copy.acquire()) << copy.error();
            continue;
        }
        EXPECT_EQ(InstanceLock::runtimeFolder("rentform"), "");
        EXPECT_FALSE(copy.acquire());
        EXPECT_EQ(copy.error(), "la carpeta que indica XDG_RUNTIME_DIR (\"" + folder
                                    + "\") tiene permisos " + c.said
                                    + ": debe ser solo suya (permisos 0700)");
        EXPECT_FALSE(fs::exists(folder + "/rentform.lock"));
    }
}

TEST_F(InstanceLockTest, WithoutRuntimeFolderAPrivateTmpFolderIsUsed)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = InstanceLock::runtimeFolder("rentform_test_lock");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, "/tmp/rentform_test_lock-" + std::to_string(getuid()) + "/");
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(folder);
}

// Without $XDG_RUNTIME_DIR, whatever else stands under the private folder's name in /tmp is
// refused by its name, and nothing is locked or made through it.
TEST_F(InstanceLockTest, AnUnusableFallbackFolderIsNamedInTheRefusal)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    const std::string folder = "/tmp/" + program + "-" + std::to_string(getuid());
    const std::string named = "la carpeta de ejecución \"" + folder + "\"";
    const std::string notAFolder
        = named + " no es una carpeta (es un archivo, un enlace, una tubería o un dispositivo)";
    const std::string notPrivate
        = named + " no es privada del usuario: debe ser suya y solo suya (permisos 0700)";
    const std::string target = m_folder + "/privada";
    const struct {
        const char *name;
        std::function<void()> plant;
        std::string error;
    } cases[] = {
        {"a file", [&] { close(open(folder.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)); },
         notAFolder},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(folder.c_str(), 0600), 0); }, notAFolder},
        {"a link to a private folder",
         [&] {
             fs::create_directory(target);
             fs::permissions(target, fs::perms::owner_all);
             fs::create_symlink(target, folder);
         },
         notAFolder},
        {"a folder others may read",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read
                                         | fs::perms::group_exec | fs::perms::others_read
                                         | fs::perms::others_exec);
         },
         notPrivate},
        {"another user's private folder",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all);
             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         },
         notPrivate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "another user's private folder" && geteuid() != 0) {
            std::printf("skipped \"%s\": giving a folder away needs root\n", c.name);
            continue;
        }
        c.plant();
        EXPECT_EQ(InstanceLock::runtimeFolder(program), "");
        for (bool settled : {false, true}) {
            InstanceLock copy(program);
            if (settled)
                copy.settleFolder();
            EXPECT_FALSE(copy.acquire());
            EXPECT_EQ(copy.error(), c.error);
        }
        EXPECT_FALSE(fs::exists(target + "/" + program + ".lock"));
        fs::remove_all(folder);
        fs::remove_all(target);
    }
}

// Whatever else stands under the lock file's name refuses the start by that name, and
// nothing is written into it or through it.
TEST_F(InstanceLockTest, ALockFileThatIsNoFileOfTheUsersIsNamedAndLeftAsItWas)
{
    const std::string lock = m_folder + "/rentform.lock";
    const std::string named = "el archivo de bloqueo \"" + lock + "\"";
    const std::string notAFile
        = named
          + " no es un archivo común (es una carpeta, un enlace, una tubería o un dispositivo)";
    const std::string elsewhere = m_folder + "/otro.txt";
    const std::string kept = "no es del programa\n";
    const auto writeElsewhere = [&](const std::string &path) {
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, kept.data(), kept.size()), static_cast<ssize_t>(kept.size()));
        close(fd);
    };
    const struct {
        const char *name;
        bool needsRoot;
        std::function<void()> plant;
        std::string error;
        std::string readBack; // the file whose bytes must stay `kept`
    } cases[] = {
        {"a folder", false, [&] { fs::create_directory(lock); }, notAFile, ""},
        {"a pipe", false, [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }, notAFile, ""},
        {"a device", true,
         [&] { ASSERT_EQ(mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }, notAFile, ""},
        {"a link to a file elsewhere", false,
         [&] {
             writeElsewhere(elsewhere);
             fs::create_symlink(elsewhere, lock);
         },
         notAFile, elsewhere},
        {"a hard link to a file of the user's", false,
         [&] {
             writeElsewhere(elsewhere);
             fs::create_hard_link(elsewhere, lock);
         },
         named + " tiene otro nombre (un enlace duro): debe tener uno solo", elsewhere},
        {"another user's file", true,
         [&] {
             writeElsewhere(lock);
             ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
         },
         named + " es de otro usuario: debe ser suyo", lock},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("skipped \"%s\": it needs root\n", c.name);
            continue;
        }
        c.plant();
        struct stat before {};
        ASSERT_EQ(lstat(lock.c_str(), &before), 0);
        InstanceLock copy("rentform");
        EXPECT_FALSE(copy.acquire());
        EXPECT_EQ(copy.error(), c.error);
        struct stat after {};
        ASSERT_EQ(lstat(lock.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (!c.readBack.empty()) {
            std::string bytes(64, '\0');
            const int fd = open(c.readBack.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            bytes.resize(static_cast<size_t>(std::max<ssize_t>(0, read(fd, bytes.data(), 64))));
            close(fd);
            EXPECT_EQ(bytes, kept);
        }
        fs::remove_all(lock);
        fs::remove(elsewhere);
    }
}

// A folder or lock file of someone else's is refused by its name in the user's words, whoever
// runs the copy: root, or a user whom the system itself refuses the file.
TEST_F(InstanceLockTest, SomeoneElsesFolderOrLockFileIsRefusedWithItsReason)
{
    if (geteuid() != 0) {
        std::printf("skipped: giving files away and running as another user need root\n");
        return;
    }
    constexpr uid_t kOther = 65534;
    const std::string others = m_folder + "/ajena";
    const std::string usersOwn = m_folder + "/propia";
    fs::create_directory(others);
    ASSERT_EQ(chown(others.c_str(), kOther, kOther), 0);
    fs::create_directory(usersOwn);
    fs::permissions(usersOwn, fs::perms::owner_all);
    ASSERT_EQ(chown(usersOwn.c_str(), kOther, kOther), 0);
    close(open((usersOwn + "/rentform.lock").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    // The other user reaches the folders inside, not what they hold.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::others_exec);
    const auto folderNamed = [](const std::string &folder) {
        return "la carpeta que indica XDG_RUNTIME_DIR (\"" + folder
               + "\") es de otro usuario: debe ser suya";
    };
    const struct {
        const char *name;
        uid_t runAs;
        std::string runtime;
        std::string error;
    } cases[] = {
        {"another user's folder, to root", 0, others, folderNamed(others)},
        {"root's folder, to another user", kOther, m_folder, folderNamed(m_folder)},
        {"root's lock file in the user's folder", kOther, usersOwn,
         "el archivo de bloqueo \"" + usersOwn
             + "/rentform.lock\" es de otro usuario: debe ser"
               " suyo"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t child = -1;
        const std::string said = sayInChild(child, [&c] {
            if (c.runAs != 0 && (setgid(c.runAs) != 0 || setuid(c.runAs) != 0))
                _exit(2);
            setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
            InstanceLock copy("rentform");
            return copy.acquire() ? std::string("held") : copy.error();
        });
        ASSERT_GE(child, 0);
        ASSERT_TRUE(reaped(child));
        EXPECT_EQ(said, c.error);
    }
    EXPECT_FALSE(fs::exists(others + "/rentform.lock"));
}

// Where $XDG_RUNTIME_DIR names no folder of the user's, the toolkit would make its own in the
// temporary folder and leave it: it is given a private one of this run in /tmp, whatever
// $TMPDIR says, which goes with the copy, and the variable is put back as it was.
TEST_F(InstanceLockTest, TheToolkitGetsAPrivateFolderWhereTheRuntimeFolderIsNotTheUsers)
{
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    const std::string prefix = "/tmp/" + program + "-toolkit-";
    const std::string others = m_folder + "/ajena";
    fs::create_directory(others);
    const std::string shared = m_folder + "/abierta";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                | fs::perms::others_read | fs::perms::others_exec);
    const std::string temporal = m_folder + "/temporal";
    fs::create_directory(temporal);
    setenv("TMPDIR", temporal.c_str(), 1);
    const struct {
        const char *name;
        std::optional<std::string> runtime; // nullopt: unset
        bool privateFolder;                 // else the variable is left as it is
    } cases[] = {
        {"unset", std::nullopt, true},
        {"empty", std::string(), true},
        {"a folder that is not there", m_folder + "/no_existe", true},
        {"another user's folder", others, true},
        {"the user's own folder open to others (0755)", shared, true},
        {"the user's own folder", m_folder, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtime == others) {
            if (geteuid() != 0) {
                std::printf("skipped \"%s\": giving a folder away needs root\n", c.name);
                continue;
            }
            ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
        }
        if (c.runtime)
            setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string given;
        {
            InstanceLock copy(program);
            copy.settleFolder();
            const char *now = std::getenv("XDG_RUNTIME_DIR");
            ASSERT_NE(now, nullptr);
            given = now;
            if (c.privateFolder) {
                EXPECT_EQ(given.rfind(prefix, 0), 0u) << given;
                struct stat st {};
                ASSERT_EQ(lstat(given.c_str(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(st.st_uid, geteuid());
                EXPECT_EQ(st.st_mode & 07777, 0700u);
            } else {
                EXPECT_EQ(given, *c.runtime);
            }
            copy.acquire();
        }
        const char *after = std::getenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.runtime);
        if (c.privateFolder) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(given)));
        }
        EXPECT_TRUE(fs::is_empty(temporal));
    }
    unsetenv("TMPDIR");
    fs::remove_all("/tmp/" + program + "-" + std::to_string(getuid()));
}

// A copy that crashed leaves its toolkit folder: the next start removes it, and keeps the
// folder of a copy still running.
TEST_F(InstanceLockTest, AToolkitFolderLeftByACrashedCopyIsRemovedByTheNextStart)
{
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    unsetenv("XDG_RUNTIME_DIR");
    // A copy in a process of its own: its toolkit folder, once it has one.
    const auto startCopy = [&](bool crash, pid_t &child) {
        std::optional<InstanceLock> copy;
        return sayInChild(
            child,
            [&] {
                copy.emplace(program);
                copy->settleFolder();
                const char *folder = std::getenv("XDG_RUNTIME_DIR");
                return std::string(folder ? folder : "");
            },
            [crash] {
                if (crash)
                    std::abort(); // ends without removing anything
                pause();
            });
    };
    pid_t crashed = -1;
    pid_t running = -1;
    // The crashed copy starts after the running one, which would have removed its folder.
    const std::string runningFolder = startCopy(false, running);
    const std::string crashedFolder = startCopy(true, crashed);
    const bool crashedEnded = reaped(crashed);
    const bool bothMade = fs::is_directory(crashedFolder) && fs::is_directory(runningFolder);
    if (bothMade) {
        InstanceLock next(program);
        next.settleFolder();
        EXPECT_FALSE(fs::exists(crashedFolder));
        EXPECT_TRUE(fs::is_directory(runningFolder));
    }
    kill(running, SIGKILL);
    ASSERT_TRUE(reaped(running));
    ASSERT_TRUE(crashedEnded);
    ASSERT_TRUE(bothMade) << "\"" << crashedFolder << "\", \"" << runningFolder << "\"";
    {
        InstanceLock next(program);
        next.settleFolder();
        EXPECT_FALSE(fs::exists(runningFolder));
    }
    fs::remove_all("/tmp/" + program + "-" + std::to_string(getuid()));
}

// A copy that crashed leaves its toolkit folder; every later start removes it, also one whose
// runtime folder needs none.
TEST_F(InstanceLockTest, EveryStartRemovesTheToolkitFolderOfACrashedCopy)
{
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    const struct {
        const char *name;
        std::optional<std::string> runtime; // nullopt: unset
    } starts[] = {
        {"a start with a runtime folder of its own", m_folder},
        {"a start without one", std::nullopt},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        unsetenv("XDG_RUNTIME_DIR");
        pid_t crashed = -1;
        std::optional<InstanceLock> copy;
        const std::string left = sayInChild(
            crashed,
            [&] {
                copy.emplace(program);
                copy->settleFolder();
                const char *folder = std::getenv("XDG_RUNTIME_DIR");
                return std::string(folder ? folder : "");
            },
            [] { std::abort(); });
        ASSERT_TRUE(reaped(crashed));
        ASSERT_TRUE(fs::is_directory(left)) << "\"" << left << "\"";
        if (start.runtime)
            setenv("XDG_RUNTIME_DIR", start.runtime->c_str(), 1);
        InstanceLock next(program);
        next.settleFolder();
        EXPECT_FALSE(fs::exists(left));
    }
    fs::remove_all("/tmp/" + program + "-" + std::to_string(getuid()));
}

// A copy ended by a hang-up (logout), an interrupt (Ctrl+C) or a termination (shutdown) runs no
// destructor: its toolkit folder goes all the same, with what the toolkit put in it, and the
// copy ends by that signal. A signal that the copy was started to ignore (nohup) stays ignored.
TEST_F(InstanceLockTest, ACopyEndedByASignalRemovesItsToolkitFolder)
{
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    unsetenv("XDG_RUNTIME_DIR");
    const struct {
        const char *name;
        std::vector<int> sent;
        int ignored; // 0: none
        int endedBy;
    } cases[] = {
        {"a hang-up", {SIGHUP}, 0, SIGHUP},
        {"an interrupt", {SIGINT}, 0, SIGINT},
        {"a termination", {SIGTERM}, 0, SIGTERM},
        {"a hang-up ignored, then a termination", {SIGHUP, SIGTERM}, SIGHUP, SIGTERM},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t child = -1;
        std::optional<InstanceLock> copy;
        const std::string folder = sayInChild(
            child,
            [&] {
                if (c.ignored)
                    std::signal(c.ignored, SIG_IGN);
                copy.emplace(program);
                copy->settleFolder();
                const char *made = std::getenv("XDG_RUNTIME_DIR");
                const std::string inner = std::string(made ? made : "") + "/dconf/sub";
                fs::create_directories(inner);
                close(open((inner + "/user").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
                return std::string(made ? made : "");
            },
            [] {
                for (;;)
                    pause();
            });
        const bool made = fs::is_directory(folder + "/dconf/sub");
        if (!made)
            kill(child, SIGKILL);
        for (const int signal : c.sent)
            kill(child, signal);
        int status = 0;
        ASSERT_TRUE(reaped(child, &status));
        ASSERT_TRUE(made) << "\"" << folder << "\"";
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.endedBy);
        EXPECT_FALSE(fs::exists(folder));
        fs::remove_all(folder);
    }
    fs::remove_all("/tmp/" + program + "-" + std::to_string(getuid()));
}

// Once the copy's toolkit folder has gone, those signals do again what they did before; with
// two copies in one process too, each with a toolkit folder, whichever ends first.
TEST_F(InstanceLockTest, TheSignalsAreHandedBackWithTheToolkitFolder)
{
    const std::string program = "rentform_prueba_" + std::to_string(getpid());
    unsetenv("XDG_RUNTIME_DIR");
    constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
    const auto handler = [](int signal) {
        struct sigaction action {};
        sigaction(signal, nullptr, &action);
        return action.sa_handler;
    };
    // The run's own dispositions go back as they were: under nohup a hang-up stays ignored.
    struct sigaction before[std::size(kSignals)]{};
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &before[i]);
        std::signal(kSignals[i], SIG_DFL);
    }
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first copy ends first" : "the second ends first");
        std::optional<InstanceLock> first(std::in_place, program);
        first->settleFolder();
        // The first named its toolkit folder in the variable; the second starts without one.
        unsetenv("XDG_RUNTIME_DIR");
        std::optional<InstanceLock> second(std::in_place, program);
        second->settleFolder();
        for (const int signal : kSignals)
            EXPECT_NE(handler(signal), SIG_DFL) << signal;
        if (firstEndsFirst)
            first.reset();
        second.reset();
        first.reset();
        for (const int signal : kSignals)
            EXPECT_EQ(handler(signal), SIG_DFL) << signal;
    }
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &before[i], nullptr);
    fs::remove_all("/tmp/" + program + "-" + std::to_string(getuid()));
}

} // namespace

#include "platform/files/database_lock.h"

#include "tests/support/no_hard_links.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace watch { // files_test.cpp
extern std::function<void()> onUnlink;
extern std::function<void()> onRename;
extern std::function<void()> duringWrite;
extern bool killHalfWay;
} // namespace watch

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The folder of the database as most file systems give it, and as one without hard links gives
// it (some shared-folder, 9p and FUSE mounts).
const std::pair<const char *, bool> kFileSystems[] = {{"", false}, {", no hard links", true}};

class DatabaseLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The engine's mark is all the lock looks at.
        put(dir() + "familia.db", std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
    }
    std::string dir() const { return m_dir.path().toStdString() + "/"; }
    // A note of the database as a copy on another machine, gone since, left it.
    std::string staleNote() const
    {
        struct stat database {};
        EXPECT_EQ(::stat((dir() + "familia.db").c_str(), &database), 0);
        return "archivo=" + std::to_string(database.st_dev) + ":" + std::to_string(database.st_ino)
               + "\nusuario=CONTADOR\nmaquina=pc-caja2\nproceso=4242\ndesde=01/02/2026 08:30\n";
    }
    QTemporaryDir m_dir;
};

// A name that leads to some other file: nothing is locked, written or removed beside it.
TEST_F(DatabaseLockTest, NothingIsWrittenBesideAFileThatIsNotTheDatabase)
{
    put(dir() + "notas.txt", "del usuario");
    put(dir() + "notas.txt.lock", "también del usuario");
    fs::create_symlink(dir() + "notas.txt", dir() + "base.db");
    for (const std::string &name : {dir() + "base.db", dir() + "notas.txt"}) {
        SCOPED_TRACE(name);
        {
            DatabaseLock lock(name);
            EXPECT_EQ(lock.acquire(), DatabaseLock::Result::NotADatabase);
            EXPECT_FALSE(lock.held());
        }
        EXPECT_EQ(bytesOf(dir() + "notas.txt"), "del usuario");
        EXPECT_EQ(bytesOf(dir() + "notas.txt.lock"), "también del usuario");
        EXPECT_FALSE(fs::exists(dir() + "base.db.lock"));
    }
}

// The holder's record goes with the lock, but a file put in its place since is not the
// program's to remove.
TEST_F(DatabaseLockTest, OnlyTheRecordThisCopyWroteIsRemoved)
{
    const std::string record = dir() + "familia.db.lock";
    for (const auto &[system, noHardLinks] : kFileSystems) {
        SCOPED_TRACE(system);
        const test_support::no_hard_links::Scope folder(noHardLinks);
        for (int copy = 1; copy <= 2; ++copy) {
            {
                DatabaseLock lock(dir() + "familia.db");
                ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
                EXPECT_EQ(bytesOf(record).rfind("archivo=", 0), 0u) << "copy " << copy;
            }
            EXPECT_FALSE(fs::exists(record)) << "copy " << copy;
        }
        {
            DatabaseLock lock(dir() + "familia.db");
            ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
            fs::remove(record);
            put(record, "del usuario");
        }
        EXPECT_EQ(bytesOf(record), "del usuario");
        fs::remove(record);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
    }
}

// What stands under "<database>.lock" before the lock is taken. The note is written only where
// the name is free or holds an older note, beside the file itself when a link names the
// database, and nothing but the note this copy wrote is ever removed.
TEST_F(DatabaseLockTest, TheNoteGoesOnlyWhereTheNameIsFreeOrHoldsAnOlderNote)
{
    const std::string note = dir() + "familia.db.lock";
    const std::string clerks = dir() + "recordatorio.txt";
    const std::string olderNote = "archivo=2049:131\nusuario=nobody\nmaquina=otra\nproceso=4242"
                                  "\ndesde=01/02/2026 08:30\n";
    const auto planted = [&](const std::string &bytes) {
        return [&, bytes] { put(note, bytes); };
    };
    const struct {
        const char *name;
        std::function<void()> plant;
        bool noteWritten; // else what was planted stays as it was, and after the close too
    } cases[] = {
        {"nothing", [] {}, true},
        {"an older note of a copy that is gone", planted(olderNote), true},
        {"an older note without its date",
         planted("archivo=1:2\nusuario=ana\nmaquina=m\n"
                 "proceso=7\ndesde=\n"),
         true},
        {"an older note naming its program", planted(olderNote + "programa=tabload\n"), true},
        {"the clerk's note", planted("no borrar: copia del 12/12\n"), false},
        {"a note naming no program", planted(olderNote + "programa=\n"), false},
        {"a note whose program is no name", planted(olderNote + "programa=Tab Load\n"), false},
        {"an empty file", planted(""), false},
        {"a note cut short", planted("archivo=1:2\nusuario=ana\n"), false},
        {"a note with a line more", planted(olderNote + "clave=1\n"), false},
        {"a note with its fields in another order",
         planted("usuario=ana\narchivo=1:2\nmaquina=m\nproceso=7\ndesde=\n"), false},
        {"a note whose process is no number",
         planted("archivo=1:2\nusuario=ana\nmaquina=m\nproceso=siete\ndesde=\n"), false},
        {"a note with carriage returns",
         planted("archivo=1:2\r\nusuario=ana\r\nmaquina=m\r\nproceso=7\r\ndesde=\r\n"), false},
        {"a link to the clerk's file",
         [&] {
             put(clerks, olderNote);
             fs::create_symlink(clerks, note);
         },
         false},
        {"a link to nothing", [&] { fs::create_symlink(dir() + "nada", note); }, false},
        {"a folder", [&] { fs::create_directory(note); }, false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0); }, false},
    };
    fs::create_directory(dir() + "enlace");
    fs::create_symlink(dir() + "familia.db", dir() + "enlace/base.db");
    for (const auto &[system, noHardLinks] : kFileSystems) {
        for (const std::string &name : {dir() + "familia.db", dir() + "enlace/base.db"}) {
            for (const auto &c : cases) {
                SCOPED_TRACE(name + ": " + c.name + system);
                const test_support::no_hard_links::Scope folder(noHardLinks);
                c.plant();
                const auto kindOf = [](const std::string &path) {
                    return fs::symlink_status(path).type();
                };
                const fs::file_type kind = kindOf(note);
                const std::string before = kind == fs::file_type::regular ? bytesOf(note) : "";
                {
                    DatabaseLock lock(name);
                    ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
                    if (c.noteWritten) {
                        const std::string ours = bytesOf(note);
                        EXPECT_EQ(ours.rfind("archivo=", 0), 0u) << ours;
                        EXPECT_NE(ours.find("\nproceso=" + std::to_string(::getpid()) + "\n"),
                                  std::string::npos)
                            << ours;
                        DatabaseLock other(dir() + "familia.db");
                        EXPECT_EQ(other.acquire(), DatabaseLock::Result::HeldByAnother);
                        const auto holder = other.holder();
                        ASSERT_TRUE(holder.has_value()) << "the note is not read back";
                        EXPECT_EQ(holder->program, "rentform");
                    } else {
                        EXPECT_EQ(kindOf(note), kind);
                        if (kind == fs::file_type::regular) {
                            EXPECT_EQ(bytesOf(note), before);
                        }
                    }
                    EXPECT_FALSE(fs::exists(fs::symlink_status(dir() + "enlace/base.db.lock")));
                }
                if (c.noteWritten) {
                    EXPECT_FALSE(fs::exists(fs::symlink_status(note)));
                } else {
                    EXPECT_EQ(kindOf(note), kind);
                    if (kind == fs::file_type::regular) {
                        EXPECT_EQ(bytesOf(note), before);
                    }
                }
                if (fs::exists(clerks)) {
                    EXPECT_EQ(bytesOf(clerks), olderNote);
                }
                EXPECT_FALSE(fs::exists(dir() + "nada"));
                EXPECT_FALSE(fs::exists(dir() + ".familia.db.lock.pendiente"));
                fs::remove_all(note);
                fs::remove(clerks);
            }
        }
    }
}

// The note is removed at the end only while it still holds what this copy wrote.
TEST_F(DatabaseLockTest, ANoteWrittenOverInItsPlaceIsKept)
{
    const std::string note = dir() + "familia.db.lock";
    {
        DatabaseLock lock(dir() + "familia.db");
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        ASSERT_TRUE(fs::exists(note));
        std::ofstream(note, std::ios::binary | std::ios::trunc) << "del usuario";
    }
    EXPECT_EQ(bytesOf(note), "del usuario");
}

// A file put under the note's name while the note goes (at the start an older one, at the close
// this copy's) is never the one removed: the note is taken aside first, and anything else that
// was taken goes back.
TEST_F(DatabaseLockTest, AFileRenamedOverTheNoteAsItGoesIsKept)
{
    const std::string note = dir() + "familia.db.lock";
    const std::string clerks = dir() + "recordatorio.txt";
    const std::string olderNote = "archivo=2049:131\nusuario=nobody\nmaquina=otra\nproceso=4242"
                                  "\ndesde=01/02/2026 08:30\n";
    const auto renameOverNote = [&] {
        put(clerks, "del usuario");
        ASSERT_EQ(::rename(clerks.c_str(), note.c_str()), 0);
    };
    const struct {
        const char *name;
        bool atStart; // else at the close
        std::function<void()> &hook;
    } cases[] = {
        {"older note, renamed over before its removal", true, watch::onUnlink},
        {"older note, renamed over before it is taken aside", true, watch::onRename},
        {"own note, renamed over before its removal", false, watch::onUnlink},
        {"own note, renamed over before it is taken aside", false, watch::onRename},
    };
    for (const auto &[system, noHardLinks] : kFileSystems) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + std::string(system));
            const test_support::no_hard_links::Scope folder(noHardLinks);
            if (c.atStart) {
                put(note, olderNote);
                c.hook = renameOverNote;
            }
            {
                DatabaseLock lock(dir() + "familia.db");
                ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
                if (!c.atStart) {
                    ASSERT_EQ(bytesOf(note).rfind("archivo=", 0), 0u);
                    c.hook = renameOverNote;
                }
            }
            EXPECT_FALSE(c.hook) << "the note was never taken";
            c.hook = nullptr;
            EXPECT_EQ(bytesOf(note), "del usuario");
            std::vector<std::string> names;
            for (const auto &entry : fs::directory_iterator(dir()))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"familia.db", "familia.db.lock"}));
            fs::remove(note);
        }
    }
}

// What was taken aside in the note's place goes back only where the note's name is still free:
// a file put there meanwhile stays, and the one taken aside stays under its hidden name.
TEST_F(DatabaseLockTest, WhatWasTakenAsideGoesBackOnlyWhereTheNameIsStillFree)
{
    const std::string note = dir() + "familia.db.lock";
    const std::string first = dir() + "primero.txt";
    const std::string second = dir() + "segundo.txt";
    for (const auto &[system, noHardLinks] : kFileSystems) {
        SCOPED_TRACE(system);
        const test_support::no_hard_links::Scope folder(noHardLinks);
        put(first, "del usuario");
        put(second, "otro del usuario");
        {
            DatabaseLock lock(dir() + "familia.db");
            ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
            // One file takes the note's name before the note is taken aside, another before
            // the first can go back.
            watch::onRename = [&] {
                ASSERT_EQ(::rename(first.c_str(), note.c_str()), 0);
                watch::onRename = [&] { ASSERT_EQ(::rename(second.c_str(), note.c_str()), 0); };
            };
        }
        EXPECT_FALSE(watch::onRename) << "nothing went back";
        watch::onRename = nullptr;
        EXPECT_EQ(bytesOf(note), "otro del usuario");
        std::vector<std::string> aside;
        for (const auto &entry : fs::directory_iterator(dir())) {
            const std::string name = entry.path().filename().string();
            if (name != "familia.db" && name != "familia.db.lock")
                aside.push_back(name);
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].rfind(".familia.db.lock.aparte-", 0), 0u) << aside[0];
        EXPECT_EQ(bytesOf(dir() + aside[0]), "del usuario");
        fs::remove(note);
        fs::remove(dir() + aside[0]);
    }
}

// Without hard links the note's name is created anew and its bytes copied in: a copy killed
// part way leaves a cut note beside its mark, which the next holder removes before it writes
// its own.
TEST_F(DatabaseLockTest, ANoteCutShortByAKillGoesWithTheNextHolder)
{
    const std::string note = dir() + "familia.db.lock";
    const std::string mark = dir() + ".familia.db.lock.pendiente";
    const test_support::no_hard_links::Scope folder;
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The second write into a file is the copy into the note's name.
        watch::duringWrite = [] { watch::duringWrite = [] { watch::killHalfWay = true; }; };
        DatabaseLock lock(dir() + "familia.db");
        lock.acquire();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    const std::string cut = bytesOf(note);
    ASSERT_EQ(cut.rfind("archivo=", 0), 0u);
    ASSERT_EQ(cut.find("programa="), std::string::npos);
    ASSERT_TRUE(fs::exists(mark));
    {
        DatabaseLock lock(dir() + "familia.db");
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        EXPECT_FALSE(fs::exists(mark));
        DatabaseLock other(dir() + "familia.db");
        ASSERT_EQ(other.acquire(), DatabaseLock::Result::HeldByAnother);
        const auto holder = other.holder();
        ASSERT_TRUE(holder.has_value()) << bytesOf(note);
        EXPECT_EQ(holder->program, "rentform");
    }
    EXPECT_FALSE(fs::exists(note));
}

// The holder's note tells who holds the database, each program by its name; a note that no
// running copy holds tells nothing: one left on this machine or another, by a copy that is gone,
// or one the holder could not replace.
TEST_F(DatabaseLockTest, OnlyTheHoldersOwnNoteTellsWhoHoldsIt)
{
    const std::string stale = staleNote();
    for (const char *program : {"rentform", "tabload", "famdb"}) {
        SCOPED_TRACE(program);
        DatabaseLock lock(dir() + "familia.db", program);
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        DatabaseLock other(dir() + "familia.db");
        ASSERT_EQ(other.acquire(), DatabaseLock::Result::HeldByAnother);
        const auto holder = other.holder();
        ASSERT_TRUE(holder.has_value());
        EXPECT_EQ(holder->program, program);
        EXPECT_FALSE(holder->user.empty());
    }
    // The stale note stands under the name once the holder's goes (as where the holder could
    // not remove it): it names nobody.
    for (const std::string &note : {stale, stale + "programa=tabload\n"}) {
        DatabaseLock lock(dir() + "familia.db");
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        fs::remove(dir() + "familia.db.lock");
        put(dir() + "familia.db.lock", note);
        DatabaseLock other(dir() + "familia.db");
        ASSERT_EQ(other.acquire(), DatabaseLock::Result::HeldByAnother);
        EXPECT_FALSE(other.holder().has_value()) << note;
    }
}

// In a folder shared with the sticky bit, another user's stale note cannot be replaced by the
// copy that takes the lock: that copy goes without a note, and no refusal names the stale one.
TEST_F(DatabaseLockTest, AStaleNoteTheHolderCouldNotReplaceNamesNobody)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's copy needs root to change its uid";
    constexpr uid_t kHolder = 65534;
    constexpr uid_t kNoteWriter = 65533;
    const std::string note = dir() + "familia.db.lock";
    ASSERT_EQ(::chmod(dir().c_str(), 01777), 0);
    ASSERT_EQ(::chmod((dir() + "familia.db").c_str(), 0666), 0);
    const std::string stale = staleNote();
    put(note, stale);
    ASSERT_EQ(::chown(note.c_str(), kNoteWriter, kNoteWriter), 0);
    int told[2];
    int done[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::close(told[0]);
        ::close(done[1]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kHolder) != 0 || ::setuid(kHolder) != 0)
            ::_exit(2);
        DatabaseLock lock(dir() + "familia.db");
        const char held = lock.acquire() == DatabaseLock::Result::Held ? '1' : '0';
        if (::write(told[1], &held, 1) != 1)
            ::_exit(3);
        char c;
        while (::read(done[0], &c, 1) > 0) {}
        ::_exit(0);
    }
    ::close(told[1]);
    ::close(done[0]);
    char held = 0;
    EXPECT_EQ(::read(told[0], &held, 1), 1);
    EXPECT_EQ(held, '1');
    EXPECT_EQ(bytesOf(note), stale) << "the stale note was replaced";
    DatabaseLock other(dir() + "familia.db");
    EXPECT_EQ(other.acquire(), DatabaseLock::Result::HeldByAnother);
    EXPECT_FALSE(other.holder().has_value());
    ::close(done[1]);
    ::close(told[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A copy that ended while a note stood aside, before its removal, left it under a hidden name:
// the next copy that takes the lock removes it, and nothing else of that shape.
TEST_F(DatabaseLockTest, ANoteLeftAsideByACopyThatEndedIsSwept)
{
    const std::string olderNote = "archivo=2049:131\nusuario=nobody\nmaquina=otra\nproceso=4242"
                                  "\ndesde=01/02/2026 08:30\n";
    const struct {
        const char *name;
        std::string file;
        std::string bytes;
        bool heldOpen; // a running copy keeps its lock on it
        bool swept;
    } cases[] = {
        {"a note aside", ".familia.db.lock.aparte-Ab12Cd", olderNote, false, true},
        {"a note of the program's aside", ".familia.db.lock.aparte-000000",
         olderNote + "programa=tabload\n", false, true},
        {"a note a running copy holds", ".familia.db.lock.aparte-Zz9Yy8", olderNote, true, false},
        {"the clerk's file aside", ".familia.db.lock.aparte-Qq1Ww2", "del usuario", false, false},
        {"another database's note aside", ".otra.db.lock.aparte-Ab12Cd", olderNote, false, false},
        {"a longer hidden name", ".familia.db.lock.aparte-Ab12Cde", olderNote, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir() + c.file;
        put(path, c.bytes);
        int fd = -1;
        if (c.heldOpen) {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct flock fl {};
            fl.l_type = F_RDLCK;
            fl.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &fl), 0);
        }
        {
            DatabaseLock lock(dir() + "familia.db");
            ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
            EXPECT_NE(fs::exists(path), c.swept);
        }
        if (fd >= 0)
            ::close(fd);
        if (!c.swept) {
            EXPECT_EQ(bytesOf(path), c.bytes);
        }
        fs::remove(path);
    }
}

} // namespace

#include "platform/files/files.h"

#include "tests/support/next_call.h"
#include "tests/support/no_hard_links.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plazo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The system calls the writers make, watched: the program's calls reach these first. Each
// passes the call on to the C library.
namespace watch {
bool recording = false;
std::vector<std::string> syncs;    // "file" or "folder", with " cloexec" when so
int maskChanges = 0;               // umask calls that changed the mask
bool endAtFileSync = false;        // the process ends at the first file sync (a crash)
std::string plantAfterUnlink;      // a hard link to `plantTarget` made right after
std::string plantTarget;           // the name is unlinked, once
bool noTmpFile = false;            // the file system makes no unnamed files (O_TMPFILE)
bool noLocks = false;              // the file system keeps no flock
int failWriteNumber = 0;           // the write into a regular file that fails, counted from 1
int failFileWrites = 0;            // errno of every write into a regular file, 0: none
bool failFolderSync = false;       // a folder's flush fails
std::function<void()> duringWrite; // run once, at the first write into a regular file
bool killHalfWay = false;          // the next write into a regular file is cut by a kill -9
std::string pipeAfterStat;         // a pipe takes this name's place right after its stat, once
std::function<void()> onUnlink;    // run once, before the next unlink of any name
std::function<void()> onRename;    // run once, before the next renameat2
} // namespace watch

namespace {

void runOnce(std::function<void()> &hook)
{
    if (hook) {
        const std::function<void()> once = std::move(hook);
        hook = nullptr;
        once();
    }
}

} // namespace

using test_support::nextCall;

extern "C" int fsync(int fd)
{
    struct stat st;
    if (watch::endAtFileSync && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        ::_exit(0);
    if (watch::failFolderSync && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    if (watch::recording && ::fstat(fd, &st) == 0) {
        std::string what = S_ISDIR(st.st_mode) ? "folder" : "file";
        if (::fcntl(fd, F_GETFD) & FD_CLOEXEC)
            what += " cloexec";
        watch::syncs.push_back(what);
    }
    return nextCall<int (*)(int)>("fsync")(fd);
}

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (watch::noTmpFile && (flags & __O_TMPFILE) == __O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (test_support::no_hard_links::refusesOpen(flags))
        return -1;
    return nextCall<int (*)(int, const char *, int, mode_t)>("openat")(folder, path, flags, mode);
}

extern "C" int flock(int fd, int operation)
{
    if (watch::noLocks) {
        errno = ENOLCK;
        return -1;
    }
    return nextCall<int (*)(int, int)>("flock")(fd, operation);
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    struct stat st;
    if ((watch::failFileWrites || watch::duringWrite) && ::fstat(fd, &st) == 0
        && S_ISREG(st.st_mode)) {
        if (watch::duringWrite) {
            const std::function<void()> once = std::move(watch::duringWrite);
            watch::duringWrite = nullptr;
            once();
        }
        if (watch::failFileWrites) {
            errno = watch::failFileWrites;
            return -1;
        }
    }
    if (watch::failWriteNumber > 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && --watch::failWriteNumber == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (watch::killHalfWay && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        nextCall<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size / 2);
        ::kill(::getpid(), SIGKILL);
    }
    return nextCall<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

extern "C" mode_t umask(mode_t mask)
{
    const mode_t before = nextCall<mode_t (*)(mode_t)>("umask")(mask);
    if (watch::recording && before != mask)
        ++watch::maskChanges;
    return before;
}

extern "C" int stat(const char *path, struct stat *st)
{
    const int rc = nextCall<int (*)(const char *, struct stat *)>("stat")(path, st);
    if (!watch::pipeAfterStat.empty() && watch::pipeAfterStat == path) {
        watch::pipeAfterStat.clear();
        const std::string pipe = std::string(path) + ".pipe";
        if (::mkfifo(pipe.c_str(), 0600) != 0 || ::rename(pipe.c_str(), path) != 0)
            ::_exit(4);
    }
    return rc;
}

extern "C" int unlinkat(int folder, const char *path, int flags)
{
    runOnce(watch::onUnlink);
    return nextCall<int (*)(int, const char *, int)>("unlinkat")(folder, path, flags);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    runOnce(watch::onRename);
    if (test_support::no_hard_links::refusesRename(flags))
        return -1;
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    return nextCall<Renameat2>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    if (test_support::no_hard_links::refusesLink())
        return -1;
    using Linkat = int (*)(int, const char *, int, const char *, int);
    return nextCall<Linkat>("linkat")(fromFolder, from, toFolder, to, flags);
}

extern "C" int unlink(const char *path)
{
    runOnce(watch::onUnlink);
    const int rc = nextCall<int (*)(const char *)>("unlink")(path);
    if (!watch::plantAfterUnlink.empty() && watch::plantAfterUnlink == path) {
        watch::plantAfterUnlink.clear();
        ::link(watch::plantTarget.c_str(), path);
    }
    return rc;
}

namespace {

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Codec, AccentsRoundTrip)
{
    const std::string text = "Declaración Año Pequeño ÁÉÍÓÚÜÑ áéíóúüñ ¿¡ º € “x” — ™";
    bool lossy = true;
    const std::string bytes = files::utf8ToCp1252(text, &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(files::utf8ToCp1252("ñÑ€—"), "\xF1\xD1\x80\x97");
    EXPECT_EQ(static_cast<unsigned char>(files::utf8ToCp1252("ó")[0]), 0xF3);
    EXPECT_EQ(static_cast<unsigned char>(files::utf8ToCp1252("€")[0]), 0x80);
    EXPECT_EQ(files::cp1252ToUtf8(bytes), text);
}

TEST(Codec, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    bool lossy = true;
    EXPECT_EQ(files::utf8ToCp1252(files::cp1252ToUtf8(all), &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a→b", "a?b"},                           // outside the code page
        {"日本", "??"},          {"x\xC3", "x?"}, // truncated sequence
        {"\xC0\x80", "??"},                       // overlong form
        {"\xED\xA0\x80", "???"},                  // surrogate
    };
    for (const auto &[in, expected] : cases) {
        bool lossy = false;
        EXPECT_EQ(files::utf8ToCp1252(in, &lossy), expected) << in;
        EXPECT_TRUE(lossy) << in;
    }
}

// A file is read as UTF-8 only when all of it is UTF-8 and something says so (a letter beyond
// ASCII, or the byte-order mark, which goes); a file with no UTF-8 letter is Windows-1252. A
// file that leaves the encoding it began with is neither: where it breaks is told, and the text
// stops there.
TEST(Codec, AFileIsReadInTheOneEncodingItBeganWith)
{
    constexpr size_t kNone = static_cast<size_t>(-1);
    const struct {
        std::string bytes;
        std::string text;
        bool utf8;
        size_t broken; // kNone: whole
    } cases[] = {
        {"PE\xC3\x91"
         "A \xC3\x89",
         "PEÑA É", true, kNone},
        {"COMPA\xC3\x91\xC3\x8D"
         "A",
         "COMPAÑÍA", true, kNone},
        {"PE\xD1"
         "A \xC9",
         "PEÑA É", false, kNone},
        {"\xEF\xBB\xBFPENA|\r\n", "PENA|\r\n", true, kNone},
        {"\xEF\xBB\xBF\xC3\x91", "Ñ", true, kNone},
        {"PENA|\r\n", "PENA|\r\n", false, kNone},
        {"", "", false, kNone},
        {"\x80\x8A\x9F\xA0\xFF", "€ŠŸ ÿ", false, kNone},
        {"\xC0\x80", "À€", false, kNone},      // overlong form
        {"\xED\xA0\x80", "í €", false, kNone}, // surrogate
        {"\xC3", "Ã", false, kNone},           // cut sequence
        // UTF-8, then a byte that is none: nothing after it is read.
        {"PE\xC3\x91"
         "A\r\nPE\xD1"
         "A",
         "PEÑA\r\nPE", true, 9},
        {"\xEF\xBB\xBF\xD1", "", true, 3},
        {"\xEF\xBB\xBF"
         "A\r\n\xC3",
         "A\r\n", true, 6},
        // Windows-1252, then a UTF-8 letter.
        {"PE\xD1"
         "A\r\nPE\xC3\x91"
         "A",
         "PEÑA\r\nPE", false, 8},
        {"\xD1\xC3\x91", "Ñ", false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const files::DecodedText d = files::decodeText(c.bytes);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.utf8, c.utf8);
        EXPECT_EQ(d.broken.value_or(kNone), c.broken);
        EXPECT_FALSE(d.notText);
    }
}

// The first character that is no text of a Windows-1252 file is found in the same pass, in
// either encoding, at its place in the text: a control character but the tab and the line
// ends, one of the five bytes the code page leaves undefined, a letter it has not.
TEST(Codec, TheFirstCharacterThatIsNoTextIsFoundWhereItStands)
{
    constexpr size_t kNone = static_cast<size_t>(-1);
    const std::pair<std::string, size_t> cases[] = {
        {"A\tB\r\nC\rD\n", kNone},
        {"AB\x01\x02", 2},
        {std::string("A\0", 2), 1},
        {"\x7F", 0},
        {"\xD1-\x81", 3},                // Windows-1252: Ñ, then an undefined byte
        {"\xD1-\x80\x9D", 6},            // after Ñ (2 bytes in the text), "-" and € (3)
        {"\xC3\x91\xC2\x85", 2},         // UTF-8: Ñ, then a control character
        {"\xC3\x91\xC5\x81", 2},         // UTF-8: Ñ, then Ł
        {"\xE2\x82\xAC\xC5\xA0", kNone}, // € and Š: in the code page
        {"\xEF\xBB\xBF\xE2\x86\x92", 0}, // →, after the mark
    };
    for (const auto &[bytes, notText] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(files::decodeText(bytes).notText.value_or(kNone), notText);
    }
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string dir() const { return m_dir.path().toStdString() + "/"; }
    QTemporaryDir m_dir;
};

TEST_F(FilesTest, ResolvesNamesWithoutRegardToCase)
{
    std::filesystem::create_directories(dir() + "tmp/Sub");
    put(dir() + "trivox.ini", "x");
    put(dir() + "tmp/Sub/env863.TXT", "y");

    EXPECT_EQ(files::resolvePath(dir() + "Trivox.INI"), dir() + "trivox.ini");
    EXPECT_EQ(files::resolvePath(dir() + "TMP/sub/ENV863.txt"), dir() + "tmp/Sub/env863.TXT");
    // A missing tail keeps its spelling inside the found folder.
    EXPECT_EQ(files::resolvePath(dir() + "TMP/new.txt"), dir() + "tmp/new.txt");
    EXPECT_EQ(files::resolvePath(dir() + "TMP/"), dir() + "tmp/");
    EXPECT_TRUE(files::fileExists(dir() + "TRIVOX.ini"));
    EXPECT_FALSE(files::fileExists(dir() + "tmp"));
    EXPECT_TRUE(files::folderExists(dir() + "Tmp"));
    EXPECT_FALSE(files::fileExists(dir() + "absent.ini"));
    EXPECT_FALSE(files::fileExists(""));
    EXPECT_EQ(files::readBytes(dir() + "TMP/SUB/Env863.txt"), "y");
}

// A name of few letters (a report's) is looked up by its case variants alone, not through the
// folder: it finds what the folder's listing finds, the first in byte order where several
// differ only in case, and so does a name beyond ASCII, looked up through the listing.
TEST_F(FilesTest, ANameIsFoundInAnyCaseWithoutRegardToHowItIsLookedUp)
{
    put(dir() + "00000004.pRn", "x");
    put(dir() + "00000005.prn", "x");
    put(dir() + "00000005.Prn", "x");
    put(dir() + "00000005.pRN", "x");
    put(dir() + "ñandú.TXT", "x");
    put(dir() + "12345678", "x");
    const std::pair<std::string, std::string> cases[] = {
        {"00000004.PRN", "00000004.pRn"}, {"00000005.PRN", "00000005.Prn"},
        {"00000005.prn", "00000005.prn"}, {"00000006.PRN", "00000006.PRN"},
        {"ÑANDÚ.txt", "ñandú.TXT"},       {"12345678", "12345678"},
    };
    for (const auto &[asked, found] : cases) {
        EXPECT_EQ(files::resolvePath(dir() + asked), dir() + found) << asked;
        EXPECT_EQ(files::nameInTheWay(dir() + asked), asked != "00000006.PRN") << asked;
    }
}

TEST_F(FilesTest, TheExactNameWinsOverAnotherCase)
{
    put(dir() + "A.txt", "upper");
    put(dir() + "a.txt", "lower");
    EXPECT_EQ(files::readBytes(dir() + "a.txt"), "lower");
    EXPECT_EQ(files::readBytes(dir() + "A.txt"), "upper");
}

TEST_F(FilesTest, TextIsWindows1252OnDisk)
{
    ASSERT_TRUE(files::writeTextAtomic(dir() + "t.txt", "Año"));
    EXPECT_EQ(bytesOf(dir() + "t.txt"), "A\xF1o");
    EXPECT_EQ(files::readText(dir() + "T.TXT"), "Año");
    EXPECT_FALSE(files::readText(dir() + "missing.txt"));
    EXPECT_FALSE(files::writeTextAtomic(dir() + "no/such/folder/t.txt", "x"));
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary)
{
    put(dir() + "Data.txt", "old content that is longer");
    ASSERT_TRUE(files::writeTextAtomic(dir() + "data.txt", "nuevo ñ"));
    EXPECT_EQ(bytesOf(dir() + "Data.txt"), "nuevo \xF1");
    EXPECT_FALSE(std::filesystem::exists(dir() + "data.txt"));
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir()))
        ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(files::writeTextAtomic(dir() + "no/such/x.txt", "x"));
}

// Every way the program writes a file.
const std::pair<const char *, std::function<bool(const std::string &)>> kWriters[] = {
    {"writeTextAtomic",
     [](const std::string &p) { return static_cast<bool>(files::writeTextAtomic(p, "nuevo")); }},
    {"writeBytesAtomic",
     [](const std::string &p) { return static_cast<bool>(files::writeBytesAtomic(p, "nuevo")); }},
    {"openFile wb",
     [](const std::string &p) {
         files::FilePtr f = files::openFile(p, "wb");
         return f && std::fputs("nuevo", f.get()) >= 0;
     }},
    {"openFile ab",
     [](const std::string &p) {
         files::FilePtr f = files::openFile(p, "ab");
         return f && std::fputs("nuevo", f.get()) >= 0;
     }},
};

// A link planted under a name being written is replaced by the file; its target is untouched.
TEST_F(FilesTest, WritersNeverWriteThroughALink)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string target = dir() + "target_" + name;
        put(target, "secreto");
        const std::string link = dir() + "REPORTE.PRN";
        fs::remove(link);
        fs::create_symlink(target, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_FALSE(fs::is_symlink(link)) << name;
        EXPECT_EQ(bytesOf(link), "nuevo") << name;
        EXPECT_EQ(bytesOf(target), "secreto") << name;

        // A link to a file that does not exist does not create it.
        const std::string missing = dir() + "missing_" + name;
        fs::remove(link);
        fs::create_symlink(missing, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_FALSE(fs::exists(missing)) << name;
        EXPECT_EQ(bytesOf(link), "nuevo") << name;
    }
}

// A hard link planted under a name being written is replaced too: its other name keeps its
// bytes, never truncated nor added to.
TEST_F(FilesTest, WritersNeverWriteThroughAHardLink)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string other = dir() + "other_" + name;
        put(other, "secreto");
        const std::string link = dir() + "REPORTE.PRN";
        fs::remove(link);
        fs::create_hard_link(other, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_EQ(fs::hard_link_count(link), 1u) << name;
        // An appended file keeps its lines.
        EXPECT_EQ(bytesOf(link), std::string(name) == "openFile ab" ? "secretonuevo" : "nuevo")
            << name;
        EXPECT_EQ(bytesOf(other), "secreto") << name;
    }
}

// A pipe planted under the name would swallow what is written, or hold the writer for ever: it
// is made anew as a file, as a link is.
TEST_F(FilesTest, WritersNeverWriteIntoAPipe)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string pipe = dir() + "Trace.txt";
        fs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // A writer held on the pipe fails the case by name; a reader then lets it go on.
        int reader = -1;
        bool escrito = false;
        {
            const test_support::Plazo plazo(
                name + std::string(" writing into the pipe"), std::chrono::seconds(10),
                [&] { reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); },
                test_support::Plazo::AlVencer::Seguir);
            escrito = write(pipe);
        }
        if (reader >= 0)
            ::close(reader);
        ASSERT_TRUE(escrito) << name;
        // Reading a pipe still there would wait in its turn.
        ASSERT_TRUE(fs::is_regular_file(pipe)) << name;
        EXPECT_EQ(bytesOf(pipe), "nuevo") << name;
    }
}

// A hard link planted between the removal of the name and the open of the new file is found
// on the file opened, and never written through either.
TEST_F(FilesTest, AHardLinkPlantedAfterTheRemovalIsNotWrittenThrough)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string first = dir() + "first_" + name;
        const std::string victim = dir() + "victim_" + name;
        put(first, "primero");
        put(victim, "secreto");
        const std::string link = dir() + "Trace.txt";
        fs::remove(link);
        fs::create_hard_link(first, link);
        watch::plantTarget = victim;
        watch::plantAfterUnlink = link;
        const bool written = write(link);
        watch::plantAfterUnlink.clear();
        ASSERT_TRUE(written) << name;
        EXPECT_EQ(fs::hard_link_count(link), 1u) << name;
        EXPECT_EQ(bytesOf(victim), "secreto") << name;
        EXPECT_EQ(bytesOf(first), "primero") << name;
        const std::string now = bytesOf(link);
        EXPECT_EQ(now.substr(now.size() - 5), "nuevo") << name;
    }
}

// The replaced file's permissions are kept, but not its set-id bits.
TEST_F(FilesTest, AReplacedFileKeepsItsModeButNotItsSetIdBits)
{
    namespace fs = std::filesystem;
    const auto octal = [](unsigned mode) { return QString::number(mode, 8).toStdString(); };
    const std::pair<mode_t, const char *> cases[]
        = {{04755, "755"}, {02750, "750"}, {06711, "711"}, {0640, "640"}};
    for (const auto &[before, after] : cases) {
        for (const auto &[name, write] : kWriters) {
            if (std::string(name).rfind("write", 0) != 0)
                continue;
            const std::string path = dir() + "programa";
            put(path, "viejo");
            ASSERT_EQ(::chmod(path.c_str(), before), 0);
            ASSERT_TRUE(write(path)) << name;
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(octal(st.st_mode & 07777), after) << name << " " << octal(before);
        }
    }
}

// A file written whole: flushed, renamed into place, and the folder flushed after the rename;
// the descriptor is not inherited by a program started meanwhile; the process's umask is
// never changed on the way.
TEST_F(FilesTest, AWholeWriteFlushesTheFileAndThenItsFolder)
{
    for (const bool exists : {false, true}) {
        if (exists)
            put(dir() + "a.ini", "viejo");
        watch::syncs.clear();
        watch::maskChanges = 0;
        watch::recording = true;
        const bool written = static_cast<bool>(files::writeBytesAtomic(dir() + "a.ini", "nuevo"));
        const unsigned mode = files::newFileMode();
        watch::recording = false;
        ASSERT_TRUE(written);
        EXPECT_EQ(watch::syncs, (std::vector<std::string>{"file cloexec", "folder cloexec"}))
            << exists;
        EXPECT_EQ(watch::maskChanges, 0) << exists;
        const mode_t mask = ::umask(022);
        ::umask(mask);
        EXPECT_EQ(mode, 0666 & ~mask);
    }
}

// A write ended before its rename (the process killed) leaves no file that a later write in
// the folder does not remove; temporary files of a write under way, and files not ours, stay.
TEST_F(FilesTest, AWriteEndedMidwayLeavesNothingBehind)
{
    namespace fs = std::filesystem;
    put(dir() + "datos.txt", "viejo");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        watch::endAtFileSync = true;
        files::writeBytesAtomic(dir() + "datos.txt", "nuevo");
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write did not reach its sync";
    EXPECT_EQ(bytesOf(dir() + "datos.txt"), "viejo");

    // Left by earlier crashes, whatever the file system did then; one still being written
    // (its writer holds its lock); and names that are not ours.
    put(dir() + ".otro.txt.rentform-Ab12Cd", "resto");
    put(dir() + ".datos.txt.rentform-Zz99zz", "resto");
    const std::string busy = dir() + ".datos.txt.rentform-Busy01";
    put(busy, "en curso");
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const std::vector<std::string> notOurs = {"datos.txt.rentform-Ab12Cd", ".datos.txt.tmpAb12Cd",
                                              ".datos.txt.rentform-Ab12", "notas.rentform"};
    for (const std::string &name : notOurs)
        put(dir() + name, "del usuario");

    ASSERT_TRUE(files::writeBytesAtomic(dir() + "datos.txt", "nuevo"));
    ::close(held);
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = notOurs;
    expected.push_back("datos.txt");
    expected.push_back(".datos.txt.rentform-Busy01");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bytesOf(dir() + "datos.txt"), "nuevo");
}

// A new file is readable and writable as far as the umask lets it, as a file a shell makes.
TEST_F(FilesTest, ANewFileTakesItsModeFromTheUmask)
{
    namespace fs = std::filesystem;
    const auto octal = [](unsigned mode) { return QString::number(mode, 8).toStdString(); };
    const std::pair<mode_t, const char *> cases[] = {{0, "666"}, {002, "664"}, {027, "640"}};
    for (const bool noTmpFile : {false, true}) {
        watch::noTmpFile = noTmpFile;
        for (const auto &[mask, mode] : cases) {
            const mode_t before = ::umask(mask);
            for (const auto &[name, write] : kWriters) {
                const std::string path = dir() + "nuevo_" + name;
                fs::remove(path);
                EXPECT_TRUE(write(path)) << name;
                EXPECT_EQ(octal(static_cast<unsigned>(fs::status(path).permissions())), mode)
                    << name << " under umask " << octal(mask) << (noTmpFile ? ", named" : "");
            }
            ::umask(before);
        }
    }
    watch::noTmpFile = false;
}

// The mode itself, as the printer gives its PDF: 0666 less the umask of the moment, whatever
// the umask was when the program started.
TEST_F(FilesTest, TheModeOfANewFileFollowsTheUmaskOfTheMoment)
{
    const auto octal = [](unsigned mode) { return QString::number(mode, 8).toStdString(); };
    const std::pair<mode_t, unsigned> cases[] = {{002, 0664}, {022, 0644}, {027, 0640},
                                                 {0, 0666},   {077, 0600}, {0777, 0}};
    for (const auto &[mask, mode] : cases) {
        const mode_t before = ::umask(mask);
        const unsigned taken = files::newFileMode();
        ::umask(before);
        EXPECT_EQ(octal(taken), octal(mode)) << "under umask " << octal(mask);
    }
}

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Only a regular file is read: a pipe, a folder or a device under the name is refused at once
// with the reason of what stands there, never waited on (a child process, so that a reader that
// waits fails the case by its alarm).
TEST_F(FilesTest, OnlyARegularFileIsRead)
{
    ASSERT_EQ(::mkfifo((dir() + "Trivox.INI").c_str(), 0600), 0);
    std::filesystem::create_directory(dir() + "Carpeta.txt");
    constexpr int kRead = 255;
    const struct {
        std::string path;
        int error;
    } cases[] = {{dir() + "trivox.ini", ENODEV},
                 {dir() + "carpeta.txt", EISDIR},
                 {"/dev/null", ENODEV}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            errno = 0;
            const bool read = files::readBytes(c.path).has_value();
            ::_exit(read ? kRead : errno);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the reader waited";
        const int error = WEXITSTATUS(status);
        EXPECT_EQ(error, c.error) << (error == kRead ? "read" : std::strerror(error));
    }
}

// A pipe put in the file's place between the look at its name and the open is refused all the
// same, by the file actually opened: read, it would end the read as empty, or hold the reader
// for ever where something writes into it (a child process, so that a reader that waits fails
// the case by its alarm).
TEST_F(FilesTest, APipeSwappedInBeforeTheOpenIsNotRead)
{
    enum Outcome { Refused, Opened, OtherError, NotSwapped };
    const char *const said[] = {"refused", "the pipe was opened", "refused for another reason",
                                "the pipe was never swapped in"};
    for (const char *mode : {"rb", "r+b"}) {
        const std::string path = dir() + "Trivox.INI";
        std::filesystem::remove(path);
        put(path, "[Trivox]\r\n");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            watch::pipeAfterStat = path;
            errno = 0;
            const files::FilePtr f = files::openFile(path, mode);
            const int error = errno;
            if (!watch::pipeAfterStat.empty())
                ::_exit(NotSwapped);
            ::_exit(f ? Opened : error == ENODEV ? Refused : OtherError);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << mode << ": the open waited on the pipe";
        const int outcome = WEXITSTATUS(status);
        EXPECT_EQ(outcome, Refused)
            << mode << ": " << (outcome <= NotSwapped ? said[outcome] : "the swap failed");
    }
}

// An appended file with a second name that its owner may only write: its lines cannot be read
// into the file made anew, so the append is refused and both names keep their bytes. Run as
// another user where the tests run as root, whom no mode stops.
TEST_F(FilesTest, AnAppendThatCannotKeepTheLinesIsRefused)
{
    namespace fs = std::filesystem;
    const std::string trace = dir() + "Trace.txt";
    put(trace, "linea 1\r\n");
    fs::create_hard_link(trace, dir() + "otro.txt");
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(trace.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(dir().c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod(trace.c_str(), 0200), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        files::FilePtr f = files::openFile(trace, "ab");
        ::_exit(f ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the append was not refused";
    EXPECT_EQ(fs::hard_link_count(trace), 2u);
    // Readable again, so that the bytes are read back under any user's account.
    ASSERT_EQ(::chmod(trace.c_str(), 0600), 0);
    EXPECT_EQ(bytesOf(trace), "linea 1\r\n");
    EXPECT_EQ(bytesOf(dir() + "otro.txt"), "linea 1\r\n");
}

// A whole write that fails (a full disk) keeps the old file, says the disk is full and takes
// its temporary file with it, unnamed or named.
TEST_F(FilesTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    for (const bool noTmpFile : {false, true}) {
        SCOPED_TRACE(noTmpFile ? "named temporary" : "unnamed temporary");
        put(dir() + "datos.txt", "viejo");
        watch::noTmpFile = noTmpFile;
        watch::failFileWrites = ENOSPC;
        const files::WriteResult written = files::writeBytesAtomic(dir() + "datos.txt", "nuevo");
        watch::failFileWrites = 0;
        watch::noTmpFile = false;
        EXPECT_FALSE(written.written);
        EXPECT_TRUE(written.diskFull());
        EXPECT_EQ(bytesOf(dir() + "datos.txt"), "viejo");
        EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"datos.txt"});
    }
}

// Where the file system keeps no locks, a write still writes whole and leaves nothing behind;
// where it keeps them, a named temporary is locked, so another writer's sweep of leftovers in
// the same folder never removes it mid-write.
TEST_F(FilesTest, TemporariesWithAndWithoutLocks)
{
    for (const bool noTmpFile : {false, true}) {
        SCOPED_TRACE(noTmpFile ? "named temporary" : "unnamed temporary");
        put(dir() + "datos.txt", "viejo");
        watch::noTmpFile = noTmpFile;
        watch::noLocks = true;
        const bool written = static_cast<bool>(files::writeBytesAtomic(dir() + "datos.txt", "a"));
        watch::noLocks = false;

        files::WriteResult other;
        watch::duringWrite = [&] { other = files::writeBytesAtomic(dir() + "otro.txt", "b"); };
        const bool again = static_cast<bool>(files::writeBytesAtomic(dir() + "datos.txt", "c"));
        watch::duringWrite = nullptr;
        watch::noTmpFile = false;
        EXPECT_TRUE(written);
        EXPECT_TRUE(again) << "the temporary was removed mid-write";
        EXPECT_TRUE(other);
        EXPECT_EQ(bytesOf(dir() + "datos.txt"), "c");
        EXPECT_EQ(namesIn(dir()), (std::vector<std::string>{"datos.txt", "otro.txt"}));
        std::filesystem::remove(dir() + "otro.txt");
    }
}

// A folder the disk does not flush after the rename: the file stands written, and the result
// says so with the error, so that the caller tells both.
TEST_F(FilesTest, AFolderNotFlushedAfterTheRenameLeavesTheFileWritten)
{
    put(dir() + "datos.txt", "viejo");
    watch::failFolderSync = true;
    const files::WriteResult written = files::writeBytesAtomic(dir() + "datos.txt", "nuevo");
    watch::failFolderSync = false;
    EXPECT_TRUE(written.written);
    EXPECT_EQ(written.error, EIO);
    EXPECT_FALSE(static_cast<bool>(written));
    EXPECT_EQ(bytesOf(dir() + "datos.txt"), "nuevo");
}

TEST(JoinInside, RefusesNamesThatEscapeTheFolder)
{
    const std::pair<const char *, const char *> accepted[] = {
        {"report.prn", "/base/report.prn"},
        {"sub/report.prn", "/base/sub/report.prn"},
        {"sub\\report.prn", "/base/sub/report.prn"},
        {"./report.prn", "/base/report.prn"},
        {"a..b.txt", "/base/a..b.txt"},
    };
    for (const auto &[name, expected] : accepted)
        EXPECT_EQ(files::joinInside("/base", name), std::optional<std::string>(expected)) << name;
    const char *refused[] = {"",      "/etc/passwd", "../x", "sub/../../x",      "..\\x",
                             "C:\\x", "sub/..",      ".",    "\\\\server\\share"};
    for (const char *name : refused)
        EXPECT_FALSE(files::joinInside("/base/", name)) << name;
    EXPECT_EQ(files::joinInside("/base/", "x"), std::optional<std::string>("/base/x"));
}

// Each reason in the user's words; a number only for what has no words of its own.
TEST(SystemReason, SaysWhatFailedInTheUsersWords)
{
    const std::pair<int, const char *> cases[] = {
        {EACCES, "no tiene permiso"},
        {EPERM, "no tiene permiso"},
        {ENOENT, "no existe"},
        {EISDIR, "es una carpeta"},
        {ENOTDIR, "una parte de la ruta no es una carpeta"},
        {EROFS, "el disco es de solo lectura"},
        {ENOSPC, "el disco está lleno"},
        {ENOLCK, "el sistema de archivos no admite bloqueos"},
        {EXDEV, "error del sistema 18"},
    };
    for (const auto &[error, reason] : cases)
        EXPECT_EQ(files::systemReason(error), reason) << std::strerror(error);
}

// The file systems a write meets: the usual one, one without unnamed files, one with neither a
// rename that keeps the name's file nor hard links (some shared-folder, 9p and FUSE mounts).
struct FileSystem {
    const char *name;
    std::function<void(bool)> set;
};

std::vector<FileSystem> fileSystems()
{
    return {{"", [](bool) {}},
            {", named temporary", [](bool on) { watch::noTmpFile = on; }},
            {", no hard links", [](bool on) { test_support::no_hard_links::on = on; }}};
}

// A write that keeps what stands under the name writes only where it is free: whatever is there
// stays as it was, a link to nothing is not followed to make its target, and no temporary
// file is left behind.
TEST_F(FilesTest, AWriteThatKeepsWhatIsThereWritesOnlyUnderAFreeName)
{
    namespace fs = std::filesystem;
    const std::string name = dir() + "nota.lock";
    const struct {
        const char *name;
        std::function<void()> plant;
        bool written;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a file", [&] { put(name, "del usuario"); }, false},
        {"a link to nothing", [&] { fs::create_symlink(dir() + "nada", name); }, false},
        {"a folder", [&] { fs::create_directory(name); }, false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }, false},
    };
    for (const FileSystem &system : fileSystems()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + system.name);
            c.plant();
            const fs::file_type kind = fs::symlink_status(name).type();
            system.set(true);
            const files::WriteResult w = files::writeBytesAtomic(name, "nuevo", 0600,
                                                                 files::Existing::Keep);
            system.set(false);
            EXPECT_EQ(w.written, c.written);
            if (c.written) {
                EXPECT_EQ(bytesOf(name), "nuevo");
            } else {
                EXPECT_EQ(w.error, EEXIST);
                EXPECT_EQ(fs::symlink_status(name).type(), kind);
                if (kind == fs::file_type::regular) {
                    EXPECT_EQ(bytesOf(name), "del usuario");
                }
            }
            EXPECT_FALSE(fs::exists(dir() + "nada"));
            EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"nota.lock"});
            fs::remove_all(name);
        }
    }
}

// A file under a name of the program's choosing steps past whatever stands under it, or lands
// there while it is written: nothing planted is replaced or written through, and no link's
// target is made or touched.
TEST_F(FilesTest, AWriteUnderANameOfItsChoosingStepsPastWhateverIsThere)
{
    namespace fs = std::filesystem;
    const std::string first = dir() + "00000001.PRN";
    const std::string target = dir() + "ajeno.txt";
    const std::string missing = dir() + "nada";
    const auto next = [](const std::string &taken) {
        return taken.substr(0, taken.size() - 5) + "2.PRN";
    };
    for (const bool meanwhile : {false, true}) {
        for (const FileSystem &system : fileSystems()) {
            for (const test_support::Taken &c : test_support::takenNameKinds(target, missing)) {
                SCOPED_TRACE(std::string(c.name) + (meanwhile ? ", planted while written" : "")
                             + system.name);
                put(target, "secreto");
                const auto plant = [&c, &first] { test_support::plantTaken(c, first); };
                if (meanwhile)
                    watch::duringWrite = plant;
                else
                    plant();
                std::string path = first;
                system.set(true);
                const files::WriteResult w = files::writeBytesPastTaken(path, "nuevo", next);
                system.set(false);
                watch::duringWrite = nullptr;
                EXPECT_TRUE(w);
                EXPECT_EQ(path, dir() + "00000002.PRN");
                EXPECT_EQ(bytesOf(dir() + "00000002.PRN"), "nuevo");
                EXPECT_TRUE(test_support::standsAsPlanted(c, first));
                EXPECT_EQ(bytesOf(target), "secreto");
                EXPECT_FALSE(fs::exists(missing));
                EXPECT_EQ(namesIn(dir()),
                          (std::vector<std::string>{"00000001.PRN", "00000002.PRN", "ajeno.txt"}));
                for (const std::string &name : namesIn(dir()))
                    fs::remove_all(dir() + name);
            }
        }
    }
}

// Runs `step` at the second write into a file, the copy into the file made under the name where
// the file system has no hard links (the first fills the named temporary).
void atTheCopy(const std::function<void()> &step)
{
    watch::duringWrite = [step] { watch::duringWrite = step; };
}

// Without hard links a write that fails part way through the file it made under the name takes
// that file away, and only that one: another renamed over the name meanwhile keeps its place.
TEST_F(FilesTest, WithoutHardLinksAFailedWriteRemovesOnlyTheFileItMade)
{
    namespace fs = std::filesystem;
    const std::string name = dir() + "00000001.PRN";
    for (const bool renamedOver : {false, true}) {
        SCOPED_TRACE(renamedOver ? "another file renamed over the name" : "the copy cut short");
        // Written before, since the writes that count include those of the test.
        const std::string other = dir() + "otro.txt";
        if (renamedOver)
            put(other, "del usuario");
        bool copying = false;
        atTheCopy([&] {
            copying = fs::exists(name) && bytesOf(name).empty()
                      && fs::exists(dir() + ".00000001.PRN.pendiente");
            if (renamedOver)
                fs::rename(other, name);
        });
        watch::failWriteNumber = 2;
        test_support::no_hard_links::on = true;
        const files::WriteResult w = files::writeBytesAtomic(name, "nuevo", 0600,
                                                             files::Existing::Keep);
        test_support::no_hard_links::on = false;
        watch::failWriteNumber = 0;
        watch::duringWrite = nullptr;
        EXPECT_TRUE(copying) << "the write that failed was not the copy into the name";
        EXPECT_FALSE(w.written);
        EXPECT_TRUE(w.diskFull());
        if (renamedOver) {
            EXPECT_EQ(bytesOf(name), "del usuario");
            EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"00000001.PRN"});
        } else {
            EXPECT_TRUE(namesIn(dir()).empty());
        }
        fs::remove(name);
    }
}

// Without hard links a write killed while it copies into the name it made leaves the cut file
// beside its mark: the folder's next sweep removes it, and a file written whole the same way
// stays, with no mark.
TEST_F(FilesTest, WithoutHardLinksACopyKilledPartWayGoesAtTheNextSweep)
{
    namespace fs = std::filesystem;
    const std::string whole = dir() + "00000001.pdf";
    const std::string cut = dir() + "00000002.pdf";
    const std::string bytes = "%PDF-1.4\n" + std::string(4096, 'x') + "\n%%EOF\n";
    test_support::no_hard_links::on = true;
    ASSERT_TRUE(files::writeBytesAtomic(whole, bytes, std::nullopt, files::Existing::Keep));
    test_support::no_hard_links::on = false;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        test_support::no_hard_links::on = true;
        atTheCopy([] { watch::killHalfWay = true; });
        files::writeBytesAtomic(cut, bytes, std::nullopt, files::Existing::Keep);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(bytesOf(cut), bytes.substr(0, bytes.size() / 2));
    EXPECT_TRUE(fs::exists(dir() + ".00000002.pdf.pendiente"));

    files::removeUnsettled(cut, [](const std::string &) { return false; });
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_EQ(bytesOf(whole), bytes);
    // The named temporary the kill left goes at the next write in the folder that names one.
    test_support::no_hard_links::on = true;
    ASSERT_TRUE(files::writeBytesAtomic(cut, bytes, std::nullopt, files::Existing::Keep));
    test_support::no_hard_links::on = false;
    EXPECT_EQ(namesIn(dir()), (std::vector<std::string>{"00000001.pdf", "00000002.pdf"}));
}

// Without hard links the copy under way into the name is its writer's: a sweep of the name
// meanwhile, as another program registering at that moment runs, finds its mark held and
// leaves file and mark, and the copy ends whole.
TEST_F(FilesTest, WithoutHardLinksACopyUnderWayIsNoLeftoverToAnotherSweep)
{
    namespace fs = std::filesystem;
    const std::string name = dir() + "00000003.pdf";
    const std::string bytes = "%PDF-1.4\n" + std::string(4096, 'x') + "\n%%EOF\n";
    for (const files::Existing existing : {files::Existing::Keep, files::Existing::Pending}) {
        SCOPED_TRACE(existing == files::Existing::Keep ? "kept" : "pending");
        bool marked = false;
        bool asked = false;
        atTheCopy([&] {
            marked = fs::exists(dir() + ".00000003.pdf.pendiente");
            files::removeUnsettled(
                name,
                [&](const std::string &) {
                    asked = true;
                    return false;
                },
                "familia A");
        });
        test_support::no_hard_links::on = true;
        const files::WriteResult w = files::writeBytesAtomic(name, bytes, std::nullopt, existing,
                                                             "familia A");
        test_support::no_hard_links::on = false;
        watch::duringWrite = nullptr;
        EXPECT_TRUE(marked) << "the sweep did not run during the copy";
        EXPECT_FALSE(asked);
        EXPECT_TRUE(w);
        EXPECT_EQ(bytesOf(name), bytes);
        if (existing == files::Existing::Pending)
            files::settleWrite(name);
        EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"00000003.pdf"});
        fs::remove(name);
    }
}

// A pending write of "familia A" by a program that ends right after it, as a kill before its
// record would end it: its mark is held no longer.
bool pendingWriteOfAnEndedRun(const std::string &name)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::string path = name;
        const files::WriteResult w = files::writeBytesPastTaken(
            path, "reporte", [](const std::string &) { return std::string(); }, std::nullopt,
            files::Existing::Pending, "familia A");
        ::_exit(w ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

// A pending file whose record was never made goes at the next sweep while it is still the file
// written; whatever else stands under its name stays, and every mark goes.
TEST_F(FilesTest, APendingFileWithoutItsRecordIsRemovedOnlyWhileItIsTheOneWritten)
{
    namespace fs = std::filesystem;
    const std::string name = dir() + "00000007.PRN";
    const std::string mark = dir() + ".00000007.PRN.pendiente";
    const struct {
        const char *name;
        std::function<void()> after; // what happened after the write ended
        bool recorded;
        bool stays;
    } cases[] = {
        {"not recorded", [] {}, false, false},
        {"recorded", [] {}, true, true},
        {"another file put in its place",
         [&] {
             put(name + ".otro", "ajeno");
             fs::rename(name + ".otro", name);
         },
         false, true},
        {"a link put in its place",
         [&] {
             fs::remove(name);
             fs::create_symlink(dir() + "nada", name);
         },
         false, true},
        // A write ended before its mark held the file: an empty file is all it can have left.
        {"an empty mark, an empty file",
         [&] {
             put(mark, "");
             put(name, "");
         },
         false, false},
        {"an empty mark, a file with bytes", [&] { put(mark, ""); }, false, true},
        {"a mark cut short", [&] { put(mark, "2049 12"); }, false, true},
        {"a link under the mark's name, an empty file",
         [&] {
             fs::remove(mark);
             fs::create_symlink(dir() + "nada", mark);
             put(name, "");
         },
         false, true},
    };
    for (const FileSystem &system : fileSystems()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + system.name);
            system.set(true);
            ASSERT_TRUE(pendingWriteOfAnEndedRun(name));
            system.set(false);
            EXPECT_TRUE(fs::exists(mark));
            c.after();
            std::vector<std::string> asked;
            files::removeUnsettled(
                name,
                [&](const std::string &base) {
                    asked.push_back(base);
                    return c.recorded;
                },
                "familia A");
            EXPECT_EQ(asked, std::vector<std::string>{"00000007.PRN"});
            EXPECT_EQ(fs::is_symlink(name) || fs::exists(name), c.stays);
            EXPECT_FALSE(fs::exists(mark));
            for (const std::string &left : namesIn(dir()))
                fs::remove_all(dir() + left);
        }
    }

    // Its writer still at work (before its record), or another owner's: file and mark stay, and
    // no record is asked for.
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "a running writer's" : "another owner's");
        std::string path = name;
        if (live)
            ASSERT_TRUE(files::writeBytesPastTaken(
                path, "reporte", [](const std::string &) { return std::string(); }, std::nullopt,
                files::Existing::Pending, "familia A"));
        else
            ASSERT_TRUE(pendingWriteOfAnEndedRun(name));
        bool asked = false;
        files::removeUnsettled(
            name,
            [&](const std::string &) {
                asked = true;
                return false;
            },
            live ? "familia A" : "familia B");
        EXPECT_FALSE(asked);
        EXPECT_EQ(bytesOf(name), "reporte");
        EXPECT_TRUE(fs::exists(mark));
        if (live)
            files::withdrawWrite(name);
        for (const std::string &left : namesIn(dir()))
            fs::remove_all(dir() + left);
    }

    // Settled, the file stays and its mark goes; withdrawn, both go.
    for (const bool settled : {true, false}) {
        std::string path = name;
        ASSERT_TRUE(files::writeBytesPastTaken(
            path, "reporte", [](const std::string &) { return std::string(); }, std::nullopt,
            files::Existing::Pending));
        if (settled)
            files::settleWrite(name);
        else
            files::withdrawWrite(name);
        EXPECT_EQ(namesIn(dir()),
                  settled ? std::vector<std::string>{"00000007.PRN"} : std::vector<std::string>{});
        fs::remove_all(name);
    }
}

} // namespace

// A settled report is read back from the very file written: another file put under its name
// since is not read for it, while a plain read reads whatever stands there.
TEST_F(FilesTest, ASettledFileIsReadBackOnlyAsTheFileWritten)
{
    namespace fs = std::filesystem;
    const std::string name = dir() + "00000003.PRN";
    std::string path = name;
    ASSERT_TRUE(files::writeBytesPastTaken(
        path, "propio", [](const std::string &) { return std::string(); }, std::nullopt,
        files::Existing::Pending));
    files::settleWrite(name);
    EXPECT_EQ(files::readSettledText(name), "propio");
    put(dir() + "otro", "ajeno");
    fs::rename(dir() + "otro", name);
    errno = 0;
    EXPECT_EQ(files::readSettledText(name), std::nullopt);
    EXPECT_EQ(errno, ESTALE);
    EXPECT_EQ(files::readText(name), "ajeno");
    // Written anew by the program itself, it is the program's file again.
    ASSERT_TRUE(files::writeBytesAtomic(name, "propio otra vez"));
    EXPECT_EQ(files::readSettledText(name), "propio otra vez");
}

// The sweep trusts only a mark the program's own user wrote, and removes only a file of that
// user: a mark another user put in a shared folder, naming the identity of a file of ours, or a
// mark of ours beside another user's file, removes nothing, and another user's mark stays.
TEST_F(FilesTest, ThePendingSweepRemovesOnlyWhatItsOwnUserWrote)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    namespace fs = std::filesystem;
    constexpr uid_t kClerk = 1001;
    const std::string name = dir() + "notas.txt";
    const std::string mark = dir() + ".notas.txt.pendiente";
    const struct {
        const char *name;
        bool foreignMark;
        bool foreignFile;
        bool recorded;
    } cases[] = {
        {"another user's mark", true, false, false},
        {"another user's mark beside a recorded file", true, false, true},
        {"another user's file", false, true, false},
        {"both another user's", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        put(name, "del usuario");
        struct stat st;
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        put(mark, std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + "\n");
        if (c.foreignMark) {
            ASSERT_EQ(::chown(mark.c_str(), kClerk, kClerk), 0);
        }
        if (c.foreignFile) {
            ASSERT_EQ(::chown(name.c_str(), kClerk, kClerk), 0);
        }
        files::removeUnsettled(name, [&](const std::string &) { return c.recorded; });
        EXPECT_EQ(bytesOf(name), "del usuario");
        files::withdrawWrite(name);
        EXPECT_EQ(bytesOf(name), "del usuario");
        EXPECT_EQ(fs::exists(mark), c.foreignMark);
        fs::remove(name);
        fs::remove(mark);
    }
}

// Whatever stands under the mark's name of a pending file's name is not the program's: the
// file goes under the next name, and what was there stays as it was, never written through.
TEST_F(FilesTest, APendingWriteStepsPastWhateverStandsUnderItsMarksName)
{
    namespace fs = std::filesystem;
    const std::string first = dir() + "00000001.PRN";
    const std::string mark = dir() + ".00000001.PRN.pendiente";
    const std::string target = dir() + "ajeno.txt";
    const std::string missing = dir() + "nada";
    const auto next = [](const std::string &taken) {
        return taken.substr(0, taken.size() - 5) + "2.PRN";
    };
    for (const test_support::Taken &c : test_support::takenNameKinds(target, missing)) {
        SCOPED_TRACE(c.name);
        put(target, "secreto");
        test_support::plantTaken(c, mark);
        std::string path = first;
        const files::WriteResult w = files::writeBytesPastTaken(path, "nuevo", next, std::nullopt,
                                                                files::Existing::Pending);
        EXPECT_TRUE(w);
        EXPECT_EQ(path, dir() + "00000002.PRN");
        EXPECT_EQ(bytesOf(dir() + "00000002.PRN"), "nuevo");
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(test_support::standsAsPlanted(c, mark));
        EXPECT_EQ(bytesOf(target), "secreto");
        EXPECT_FALSE(fs::exists(missing));
        for (const std::string &left : namesIn(dir()))
            fs::remove_all(dir() + left);
    }
}

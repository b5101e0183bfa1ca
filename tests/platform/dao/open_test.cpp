#include "dao_fixture.h"
#include "tests/support/disk_faults.h"
#include "tests/support/not_a_file.h"
#include "tests/support/other_user.h"
#include "tests/support/plazo.h"
#include "tests/support/plain_sqlite.h"
#include "tests/support/read_only_disk.h"

#include "platform/format/text.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

class OpenTest : public DaoTest {
protected:
    // A database with one table and some rows, closed again.
    void makeDatabase(int rows = 200)
    {
        auto db = create();
        db->CreateTable({"T", {{"a", dao::FieldType::Text, 200}}, "", {}});
        dao::Transaction t(*db);
        for (int i = 0; i < rows; ++i)
            db->Execute("INSERT INTO T (a) VALUES (?)", {std::string(150, 'x')});
        t.commit();
    }
    // The open's refusal of a log, index or journal beside the database that the user may not
    // write.
    std::string companionRefusal(const char *suffix) const
    {
        return "3051 No tiene permiso para escribir en la base de datos '" + dbPath()
               + "': no puede escribir en el archivo " + fs::canonical(m_dir).string() + "/base.db"
               + suffix
               + ", que la base de datos usa a su lado. Pida al administrador permiso de lectura"
                 " y escritura sobre ese archivo.";
    }
    // What opening `opened` and writing a row into it says, for a step in a child process.
    std::string openAndWriteSays(const std::string &opened)
    {
        try {
            dao::Database::OpenDatabase(opened, workgroupPath(), account())
                ->Execute("INSERT INTO T (a) VALUES ('nuevo')");
            return "written";
        } catch (const dao::NotWritable &e) {
            return std::to_string(e.number()) + " " + e.description();
        } catch (const dao::DaoError &e) {
            return "another error: " + std::to_string(e.number()) + " " + e.description();
        }
    }
};

TEST_F(OpenTest, OpensAnExistingDatabaseInWalMode)
{
    makeDatabase();
    auto db = open();
    auto rs = db->OpenRecordset("PRAGMA journal_mode");
    EXPECT_EQ(rs->field(0).toString(), "wal");
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 200);
    EXPECT_EQ(db->Name(), dbPath());
}

// Every connection has a number of its own: to the same file at once, or one after another
// closed, where a new connection may well take the memory of the last.
TEST_F(OpenTest, EachConnectionHasASerialOfItsOwn)
{
    makeDatabase(1);
    std::set<std::uint64_t> serials;
    {
        auto first = open();
        auto second = open();
        serials.insert({first->Serial(), second->Serial()});
    }
    for (int i = 0; i < 3; ++i)
        serials.insert(open()->Serial());
    EXPECT_EQ(serials.size(), 5U);
}

TEST_F(OpenTest, MissingFileIsNotCreated)
{
    try {
        open();
        FAIL() << "opened a missing file";
    } catch (const dao::DaoError &e) {
        EXPECT_EQ(e.number(), dao::errCouldNotOpen);
        EXPECT_EQ(e.description(), "No se encuentra el archivo '" + dbPath() + "'.");
    }
    EXPECT_FALSE(fs::exists(dbPath()));
}

// A file without tables its program requires is refused naming those it lacks, in the order
// asked, the names matched without regard to case; what such a file is, the program says.
TEST_F(OpenTest, ATableRequiredAndMissingIsNamedAndTheFileLeftAsItWas)
{
    makeDatabase(1);
    const std::string before = readFile(dbPath());
    const struct {
        std::vector<std::string> required;
        std::vector<std::string> missing;
    } cases[] = {
        {{"Uno", "T", "dos"}, {"Uno", "dos"}},
        {{"tt"}, {"tt"}},
        {{"t"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.required.front());
        try {
            dao::Database::OpenDatabase(dbPath(), workgroupPath(), account(), c.required);
            EXPECT_TRUE(c.missing.empty());
        } catch (const dao::MissingTables &e) {
            ASSERT_FALSE(c.missing.empty()) << "refused with every table there";
            EXPECT_EQ(e.missing(), c.missing);
            EXPECT_EQ(e.path(), dbPath());
            EXPECT_EQ(e.number(), dao::errNoSuchTable);
            EXPECT_EQ(e.description(), dao::standardMessage(dao::errNoSuchTable, c.missing[0]));
            EXPECT_EQ(readFile(dbPath()), before);
            EXPECT_FALSE(fs::exists(dbPath() + "-wal"));
        }
    }
}

TEST_F(OpenTest, FolderInPlaceOfFileIsNotFound)
{
    EXPECT_EQ(errorOf([&] {
                  dao::Database::OpenDatabase(m_dir.string(), workgroupPath(), account());
              }),
              dao::errCouldNotOpen);
}

TEST_F(OpenTest, ReadOnlyOrUnreadableFileIsLocked)
{
    makeDatabase();
    for (const fs::perms perms :
         {fs::perms::owner_read | fs::perms::group_read, fs::perms::none}) {
        fs::permissions(dbPath(), perms);
        try {
            open();
            ADD_FAILURE() << "opened with permissions " << static_cast<int>(perms);
        } catch (const dao::DaoError &e) {
            EXPECT_EQ(e.number(), dao::errLocked);
            EXPECT_NE(e.description().find(dbPath()), std::string::npos);
        }
    }
}

TEST_F(OpenTest, FileHeldExclusivelyByAnotherConnectionIsLocked)
{
    makeDatabase();
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(errorOf([&] { open(); }), dao::errLocked);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(errorOf([&] { open(); }), 0);
}

TEST_F(OpenTest, OtherFormatsAndCutFilesAreRefused)
{
    makeDatabase();
    const std::string good = readFile(dbPath());
    ASSERT_GT(good.size(), 8192u);
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "CodRep;Secuencia\r\nRPJ011;000001\r\n"},
        {"header only", good.substr(0, 100)},
        {"cut at a page", good.substr(0, good.size() - 4096)},
        {"cut inside a page", good.substr(0, good.size() - 100)},
    };
    for (const auto &c : cases) {
        writeFile(dbPath(), c.bytes);
        EXPECT_EQ(errorOf([&] { open(); }), dao::errNotADatabase) << c.name;
    }
}

// Another program's connection that writes in WAL mode and copies the log back only when
// told to, so that a test chooses where a checkpoint stands.
class Writer {
public:
    explicit Writer(const std::string &path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        exec("PRAGMA busy_timeout=10000; PRAGMA wal_autocheckpoint=0");
    }
    ~Writer() { sqlite3_close(m_db); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // Adds rows of about 2 KB each, so the file grows at the next checkpoint.
    int addRows(int count)
    {
        exec("BEGIN IMMEDIATE");
        for (int i = 0; i < count; ++i)
            exec("INSERT INTO T (a) VALUES (hex(randomblob(90)))");
        return exec("COMMIT");
    }

private:
    sqlite3 *m_db = nullptr;
};

std::uint32_t bigEndian(const std::string &bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

TEST_F(OpenTest, OpeningNeverRacesAnotherProgramsCheckpoint)
{
    makeDatabase();
    std::atomic<bool> stop{false};
    std::atomic<int> writerFailures{0};
    std::thread writer([&] {
        Writer w(dbPath());
        while (!stop) {
            if (w.addRows(8) != SQLITE_OK || w.exec("PRAGMA wal_checkpoint(PASSIVE)") != SQLITE_OK)
                ++writerFailures;
        }
    });
    std::vector<std::string> failures;
    for (int i = 0; i < 300; ++i) {
        try {
            auto db = open();
            db->OpenRecordset("SELECT count(*) FROM T")->field(0);
        } catch (const dao::DaoError &e) {
            failures.push_back(std::to_string(e.number()) + " " + e.description());
        }
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << failures[0];
    EXPECT_EQ(writerFailures, 0);
}

TEST_F(OpenTest, HeaderAheadOfTheFileDuringACheckpointIsHealthy)
{
    makeDatabase();
    const auto sizeBefore = fs::file_size(dbPath());
    Writer w(dbPath());
    ASSERT_EQ(w.addRows(200), SQLITE_OK);

    // Stand where a checkpoint has copied the new first page (with the larger page count)
    // into the file but has not yet written the pages that make the file grow.
    const std::string wal = readFile(dbPath() + "-wal");
    const std::size_t pageSize = bigEndian(wal, 8);
    std::string firstPage;
    for (std::size_t at = 32; at + 24 + pageSize <= wal.size(); at += 24 + pageSize) {
        if (bigEndian(wal, at) == 1)
            firstPage = wal.substr(at + 24, pageSize);
    }
    ASSERT_EQ(firstPage.size(), pageSize);
    ASSERT_GT(bigEndian(firstPage, 28) * pageSize, sizeBefore);
    {
        std::fstream file(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        file.write(firstPage.data(), static_cast<std::streamsize>(pageSize));
    }
    ASSERT_EQ(fs::file_size(dbPath()), sizeBefore);

    auto db = open();
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 400);
}

TEST_F(OpenTest, AccountIsCheckedAgainstTheWorkgroupFile)
{
    makeDatabase();
    const struct {
        dao::Account account;
        int expected;
    } cases[] = {
        {account(), 0},
        {{"ADMIN", account().password}, 0}, // names without regard to case
        {{"Admin", "CLAVE;'SECRETA"}, dao::errNotWorkgroupAccount},
        {{"Admin", ""}, dao::errNotWorkgroupAccount},
        {{"otro", account().password}, dao::errNotWorkgroupAccount},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(
                      [&] { dao::Database::OpenDatabase(dbPath(), workgroupPath(), c.account); }),
                  c.expected)
            << c.account.user << "/" << c.account.password;

    EXPECT_EQ(errorOf([&] { dao::Database::OpenDatabase(dbPath(), path("none.mdw"), account()); }),
              dao::errReservedWorkgroup);
}

TEST_F(OpenTest, WorkgroupFileHoldsNoPassword)
{
    const std::string text = readFile(workgroupPath());
    EXPECT_EQ(text.find("clave"), std::string::npos);
    EXPECT_EQ(text.find("Admin"), std::string::npos);
    EXPECT_TRUE(dao::workgroup::check(workgroupPath(), account()));
}

TEST_F(OpenTest, CreateRefusesAnExistingFile)
{
    writeFile(dbPath(), "datos");
    EXPECT_EQ(errorOf([&] { create(); }), dao::errDatabaseExists);
    EXPECT_EQ(readFile(dbPath()), "datos");
}

// Files the layer creates are never written through a link planted under their names.
TEST_F(OpenTest, CreatingNeverFollowsALink)
{
    const std::string elsewhere = path("elsewhere.db");
    fs::create_symlink(elsewhere, dbPath());
    EXPECT_EQ(errorOf([&] { create(); }), dao::errDatabaseExists);
    EXPECT_FALSE(fs::exists(elsewhere));

    const std::string outside = path("outside.txt");
    writeFile(outside, "no tocar");
    const std::string group = path("nuevo.mdw");
    fs::create_symlink(outside, group);
    dao::workgroup::createFile(group, {account()});
    EXPECT_FALSE(fs::is_symlink(group));
    EXPECT_TRUE(dao::workgroup::check(group, account()));
    EXPECT_EQ(readFile(outside), "no tocar");
}

// The engine's log, index and journal are written beside the file under fixed names, beside
// the file itself when a symbolic link names it: a link planted under one of them, symbolic
// or hard, refuses the open, and whatever it leads to is neither read nor written.
TEST_F(OpenTest, ALinkUnderTheLogIndexOrJournalNameRefusesTheOpen)
{
    makeDatabase(10);
    const std::string victim = path("victima.txt");
    const std::string text = "no tocar";
    fs::create_directory(m_dir / "otra");
    const std::string throughLink = path("otra/enlace.db");
    fs::create_symlink(dbPath(), throughLink);
    const struct {
        const char *suffix;
        bool hard;
    } cases[] = {{"-wal", false}, {"-wal", true},      {"-shm", false},
                 {"-shm", true},  {"-journal", false}, {"-journal", true}};
    for (const std::string &opened : {dbPath(), throughLink}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(opened + c.suffix + (c.hard ? " hard" : " symbolic"));
            writeFile(victim, text);
            const std::string name = dbPath() + c.suffix;
            if (c.hard)
                fs::create_hard_link(victim, name);
            else
                fs::create_symlink(victim, name);
            const auto openAndWrite = [&] {
                dao::Database::OpenDatabase(opened, workgroupPath(), account())
                    ->Execute("INSERT INTO T (a) VALUES ('nuevo')");
            };
            EXPECT_EQ(errorOf(openAndWrite), dao::errDisk);
            EXPECT_NE(descriptionOf(openAndWrite).find("'" + name + "'"), std::string::npos)
                << "the refusal does not name " << name;
            EXPECT_TRUE(readFile(victim) == text) << "written through the link";
            fs::remove(name);
            fs::remove(victim);
            EXPECT_EQ(errorOf(openAndWrite), 0);
        }
    }
}

// A folder, a pipe or a device under the log's or the index's name is named in the refusal,
// and never opened.
TEST_F(OpenTest, NoFileUnderTheLogOrIndexNameIsNamedInTheRefusal)
{
    makeDatabase(10);
    for (const char *suffix : {"-wal", "-shm"}) {
        for (const auto &c : test_support::notAFileKinds()) {
            const std::string name = dbPath() + suffix;
            SCOPED_TRACE(name + " " + c.name);
            c.plant(name);
            test_support::Plazo plazo(c.name);
            const auto openIt = [&] { open(); };
            EXPECT_EQ(errorOf(openIt), dao::errDisk);
            EXPECT_NE(descriptionOf(openIt).find("'" + name + "'"), std::string::npos)
                << descriptionOf(openIt);
            fs::remove_all(name);
        }
    }
}

// Where the engine cannot make or write its log and index it opens the file read-only, and the
// first write fails naming nothing: a user who may write the file but not its folder, or not a
// log, index or journal already there, is refused at the open, which names the file and what to
// ask for. The folder is the real file's, beside which the engine keeps them.
TEST_F(OpenTest, ADatabaseWhoseFolderOrLogTheUserMayNotWriteIsRefused)
{
    makeDatabase(10);
    ASSERT_EQ(::chmod(dbPath().c_str(), 0666), 0);
    const std::string folder = fs::canonical(m_dir).string() + "/";
    fs::create_directory(m_dir / "abierta");
    ASSERT_EQ(::chmod(path("abierta").c_str(), 0777), 0);
    const std::string throughLink = path("abierta/enlace.db");
    fs::create_symlink(dbPath(), throughLink);
    const std::string refused = "3051 No tiene permiso para escribir en la base de datos '";
    const auto inFolder = [&](const std::string &opened) {
        return refused + opened + "': no puede crear en su carpeta " + folder
               + " los archivos -wal y -shm, donde se guardan sus cambios. Pida al administrador"
                 " permiso de escritura sobre la carpeta.";
    };
    const auto companion = [this](const char *suffix) { return companionRefusal(suffix); };
    const struct {
        const char *name;
        std::string opened;
        mode_t folderMode;
        const char *planted; // a log, index or journal of root's, mode 0644
        std::string said;
    } cases[] = {
        {"a folder the user may not write", dbPath(), 0755, nullptr, inFolder(dbPath())},
        {"reached by a link from a folder of the user's", throughLink, 0755, nullptr,
         inFolder(throughLink)},
        {"a log the user may not write", dbPath(), 0777, "-wal", companion("-wal")},
        {"an index the user may not write", dbPath(), 0777, "-shm", companion("-shm")},
        {"a journal the user may not write", dbPath(), 0777, "-journal", companion("-journal")},
        {"all the user's to write", dbPath(), 0777, nullptr, "written"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(m_dir.c_str(), c.folderMode), 0);
        if (c.planted) {
            writeFile(dbPath() + c.planted, "");
            ASSERT_EQ(::chmod((dbPath() + c.planted).c_str(), 0644), 0);
        }
        const auto said = test_support::asAnotherUser([&] { return openAndWriteSays(c.opened); });
        if (!said)
            GTEST_SKIP() << "another user's open needs root to change its uid";
        EXPECT_EQ(*said, c.said);
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            fs::remove(dbPath() + suffix);
    }
}

// On a disk mounted read-only no permission would let the database be written: the open says
// that the disk is read-only, and asks for no permission.
TEST_F(OpenTest, ADatabaseOnAReadOnlyDiskIsToldAsSuch)
{
    makeDatabase(10);
    ASSERT_EQ(::chmod(dbPath().c_str(), 0666), 0);
    std::string why;
    const auto said = test_support::onReadOnlyDisk(
        m_dir.string(), [&] { return openAndWriteSays(dbPath()); }, why);
    if (!said)
        GTEST_SKIP() << "no read-only disk can be mounted here: " << why;
    EXPECT_EQ(*said, "3051 No se puede escribir en la base de datos '" + dbPath()
                         + "': el disco es de solo lectura. Consulte al administrador.");
    EXPECT_EQ(openAndWriteSays(dbPath()), "written");
}

// A read-only log, index or journal of the user's own is refused as another user's is.
TEST_F(OpenTest, AReadOnlyLogIndexOrJournalOfTheUsersOwnIsRefused)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a read-only file of its own; another user's are tested";
    makeDatabase(10);
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        const std::string name = dbPath() + suffix;
        writeFile(name, "");
        ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
        EXPECT_EQ(openAndWriteSays(dbPath()), companionRefusal(suffix));
        fs::remove(name);
    }
    EXPECT_EQ(openAndWriteSays(dbPath()), "written");
}

// Two programs that open one file by two of its names each keep their own log beside the name
// they used, and one loses the other's changes: a file with a second name is not opened by
// either, and nothing is written.
TEST_F(OpenTest, ADatabaseWithASecondNameIsNotOpened)
{
    makeDatabase(10);
    fs::create_directory(m_dir / "otra");
    const std::string bytes = readFile(dbPath());
    for (const std::string &second : {path("segunda.db"), path("otra/base.db")}) {
        fs::create_hard_link(dbPath(), second);
        for (const std::string &opened : {dbPath(), second}) {
            SCOPED_TRACE(opened + " with " + second);
            try {
                dao::Database::OpenDatabase(opened, workgroupPath(), account());
                ADD_FAILURE() << "opened a file with two names";
            } catch (const dao::DaoError &e) {
                EXPECT_EQ(e.number(), dao::errDisk);
                EXPECT_NE(e.description().find("'" + opened + "'"), std::string::npos)
                    << e.description();
            }
            EXPECT_FALSE(fs::exists(opened + "-wal"));
        }
        EXPECT_TRUE(readFile(dbPath()) == bytes) << "written";
        fs::remove(second);
        EXPECT_EQ(errorOf([&] { open()->Execute("INSERT INTO T (a) VALUES ('nuevo')"); }), 0);
        fs::remove(dbPath() + "-wal");
        fs::remove(dbPath() + "-shm");
        writeFile(dbPath(), bytes);
    }
}

// A full or failing disk is told as such, at the open and at a commit; a lock stays a lock.
TEST_F(OpenTest, AFullOrFailingDiskIsToldAsADiskError)
{
    const struct {
        int code;
        int number;
    } cases[] = {{SQLITE_FULL, dao::errDiskFull}, {SQLITE_IOERR_WRITE, dao::errDisk}};
    for (const auto &c : cases) {
        fs::remove_all(m_dir / "base.db");
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            fs::remove(dbPath() + suffix);
        makeDatabase(10);
        DiskFaults disk;
        {
            // A database another program left in rollback mode is written while opening.
            sqlite3 *other = nullptr;
            ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(other);
        }
        disk.failWrites(c.code);
        EXPECT_EQ(errorOf([&] { open(); }), c.number) << c.code;

        disk.failWrites(0);
        auto db = open();
        db->BeginTrans();
        db->Execute("INSERT INTO T (a) VALUES ('nuevo')");
        disk.failWrites(c.code);
        try {
            db->CommitTrans();
            ADD_FAILURE() << "committed on a failing disk";
        } catch (const dao::DaoError &e) {
            EXPECT_EQ(e.number(), c.number);
            // A failing disk names the file it failed on.
            EXPECT_EQ(e.description(),
                      c.number == dao::errDisk
                          ? "Error de disco o de red en el archivo '" + dbPath() + "'."
                          : dao::standardMessage(c.number));
        }
        disk.failWrites(0);
        EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 10);
    }
}

// A failing read is a disk error too, whether it comes with the open's first read of the
// file or with a later statement; it is never told as a lock or as another format.
TEST_F(OpenTest, AFailingReadIsToldAsADiskError)
{
    makeDatabase(300);
    DiskFaults disk;
    disk.failReads(SQLITE_IOERR_READ);
    EXPECT_EQ(errorOf([&] { open(); }), dao::errDisk);

    disk.failReads(0);
    auto db = open();
    disk.failReads(SQLITE_IOERR_READ);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("SELECT count(*) FROM T"); }), dao::errDisk);
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO T (a) VALUES ('nuevo')"); }), dao::errDisk);
    disk.failReads(0);
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 300);
}

namespace {

ssize_t fullPwrite(int, const void *, size_t, off_t)
{
    errno = ENOSPC;
    return -1;
}

// The system's writes fail as on a full disk: the engine's own growth of its index included.
class FullOsWrites {
public:
    FullOsWrites()
    {
        m_vfs = sqlite3_vfs_find("unix");
        for (const char *call : {"pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, call, reinterpret_cast<sqlite3_syscall_ptr>(fullPwrite));
    }
    ~FullOsWrites()
    {
        for (const char *call : {"pwrite", "pwrite64"})
            m_vfs->xSetSystemCall(m_vfs, call, nullptr);
    }
    FullOsWrites(const FullOsWrites &) = delete;
    FullOsWrites &operator=(const FullOsWrites &) = delete;

private:
    sqlite3_vfs *m_vfs;
};

} // namespace

// Whatever write meets the full disk, the index's at the open or the log's at a statement, it
// is told as a full disk.
TEST_F(OpenTest, AFullDiskIsToldAsFullWhereverTheWriteFalls)
{
    makeDatabase(30);
    {
        FullOsWrites full;
        EXPECT_EQ(errorOf([&] { open(); }), dao::errDiskFull);
    }
    auto db = open();
    FullOsWrites full;
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO T (a) VALUES ('nuevo')"); }),
              dao::errDiskFull);
}

// A new database, its log and its index follow the umask as every other new file does, and the
// workgroup file too.
TEST_F(OpenTest, ANewDatabaseTakesItsModeFromTheUmask)
{
    const auto mode = [](const std::string &file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return std::string("missing");
        std::ostringstream octal;
        octal << std::oct << (st.st_mode & 0777);
        return octal.str();
    };
    const std::pair<mode_t, const char *> cases[] = {{002, "664"}, {022, "644"}, {027, "640"}};
    for (const auto &[mask, expected] : cases) {
        SCOPED_TRACE(mask);
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(dbPath() + suffix);
        fs::remove(workgroupPath());
        const mode_t before = ::umask(mask);
        {
            auto db = create();
            db->CreateTable({"T", {{"a", dao::FieldType::Text, 20}}, "", {}});
            for (const char *suffix : {"", "-wal", "-shm"})
                EXPECT_EQ(mode(dbPath() + suffix), expected) << suffix;
        }
        dao::workgroup::createFile(workgroupPath(), {account()});
        ::umask(before);
        EXPECT_EQ(mode(workgroupPath()), expected);
        EXPECT_NO_THROW(open());
    }
}

// A read the operating system fails (a failing disk) is a disk error wherever it falls, though
// the engine often takes the page it could not read for a damaged one; the file itself is
// whole, and a file that is truly damaged is still another format (above).
TEST_F(OpenTest, AReadTheSystemFailedIsADiskErrorWhereverItFalls)
{
    makeDatabase(300);
    FailingOsReads disk(-1);
    std::map<int, int> told; // error number -> runs
    for (int after = 0; after < 80; ++after) {
        disk.failAfter(after);
        const int number = errorOf([&] {
            auto db = open();
            db->OpenRecordset("SELECT max(a) FROM T WHERE a <> ''");
            db->Execute("INSERT INTO T (a) VALUES ('nuevo')");
            db->Execute("DELETE FROM T WHERE a = 'nuevo'");
        });
        // Some failed reads the engine gets over (it reads again, or did not need them).
        if (disk.failed() && number != 0)
            ++told[number];
        else
            EXPECT_EQ(number, 0) << after;
    }
    disk.failAfter(-1);
    EXPECT_EQ(told, (std::map<int, int>{{dao::errDisk, told[dao::errDisk]}}));
    EXPECT_GT(told[dao::errDisk], 20);
    EXPECT_EQ(test_support::integrityCheck(dbPath()), "ok\n");
    EXPECT_EQ(open()->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 300);
}

// The header the layer reads itself before the engine opens the file: a read the system fails
// there is a disk error too, never another format. /proc/self/mem is a regular file whose
// first bytes the kernel refuses with EIO (nothing is mapped at address 0).
TEST_F(OpenTest, AFailingReadOfTheHeaderIsADiskError)
{
    ASSERT_TRUE(fs::is_regular_file("/proc/self/mem"));
    EXPECT_EQ(errorOf([&] {
                  dao::Database::OpenDatabase("/proc/self/mem", workgroupPath(), account());
              }),
              dao::errDisk);
}

// A read the system failed once does not stay with the connection: a page truly damaged
// later is another format, on that connection as on a fresh one.
TEST_F(OpenTest, ADamagedPageAfterAFailedReadIsStillADamagedFile)
{
    makeDatabase(300);
    {
        auto db = open();
        db->CreateTable({"U", {{"a", dao::FieldType::Text, 200}}, "", {}});
        dao::Transaction t(*db);
        for (int i = 0; i < 50; ++i)
            db->Execute("INSERT INTO U (a) VALUES (?)", {std::string(150, 'u')});
        t.commit();
    }
    // The last connection is closed: the log is folded into the file, and U's first page of
    // rows is overwritten as a damaged disk would.
    const std::string root
        = test_support::plainSql(dbPath(), "SELECT rootpage FROM sqlite_master WHERE name='U'");
    const std::string pageSize = test_support::plainSql(dbPath(), "PRAGMA page_size");
    ASSERT_FALSE(fs::exists(dbPath() + "-wal"));
    {
        std::fstream f(dbPath(), std::ios::in | std::ios::out | std::ios::binary);
        const long size = std::stol(pageSize);
        f.seekp((std::stol(root) - 1) * size);
        const std::string garbage(static_cast<std::size_t>(size), '\xFF');
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    FailingOsReads disk(-1);
    auto db = open();
    disk.failAfter(0);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("SELECT max(a) FROM T"); }), dao::errDisk);
    ASSERT_TRUE(disk.failed());
    disk.failAfter(-1);
    EXPECT_EQ(errorOf([&] { db->OpenRecordset("SELECT count(*) FROM U"); }), dao::errNotADatabase);
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 300);
    EXPECT_EQ(errorOf([&] { open()->OpenRecordset("SELECT count(*) FROM U"); }),
              dao::errNotADatabase);
}

// A commit whose flush the disk fails has its changes whole in the log already: the layer
// undoes it on its connection but says that it cannot tell, since a program that opens the
// file after a crash finds it stored.
TEST_F(OpenTest, ACommitTheDiskFailsToFlushIsToldAsUncertain)
{
    makeDatabase(10);
    DiskFaults disk;
    const auto commitWithFailingSync = [&](dao::Database &db) {
        db.BeginTrans();
        db.Execute("INSERT INTO T (a) VALUES ('nuevo')");
        disk.failSyncs(SQLITE_IOERR_FSYNC);
        try {
            db.CommitTrans();
            disk.failSyncs(0);
            return std::string("committed");
        } catch (const dao::CommitUncertain &e) {
            disk.failSyncs(0);
            return "uncertain " + std::to_string(e.number()) + " " + e.description();
        } catch (const dao::DaoError &e) {
            disk.failSyncs(0);
            return "failed " + std::to_string(e.number());
        }
    };
    const std::string told = "uncertain 3043 Error de disco o de red en el archivo '" + dbPath()
                             + "'.";
    {
        auto db = open();
        EXPECT_EQ(commitWithFailingSync(*db), told);
        EXPECT_EQ(errorOf([&] { db->Rollback(); }), 0);
        EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 10);
    }
    // The same in a program that then ends without closing the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = open();
        // A log already under way: the next commit's frames follow its header.
        db->Execute("INSERT INTO T (a) VALUES ('previo')");
        std::_Exit(commitWithFailingSync(*db) == told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(open()->OpenRecordset("SELECT count(*) FROM T")->field(0).toInt(), 12);
}

// A file whose keys an older build ordered by the wider case rule, under a collation of its
// own named NOCASE, is reindexed at its first open; any SQLite client then finds it whole.
TEST_F(OpenTest, KeysOrderedByTheOlderCaseRuleAreReindexedOnce)
{
    {
        sqlite3 *older = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath().c_str(), &older), SQLITE_OK);
        sqlite3_create_collation(older, "NOCASE", SQLITE_UTF8, nullptr,
                                 [](void *, int n1, const void *a, int n2, const void *b) {
                                     return text::compareFolded(
                                         std::string_view(static_cast<const char *>(a), n1),
                                         std::string_view(static_cast<const char *>(b), n2));
                                 });
        ASSERT_EQ(sqlite3_exec(older,
                               "CREATE TABLE T (a TEXT COLLATE NOCASE PRIMARY KEY);"
                               "INSERT INTO T VALUES ('ŠA'), ('ÑB'), ('ÉC'), ('ŸD'), ('éa'),"
                               " ('Éb'), ('ÉD'), ('Ña'), ('ñc'), ('Z')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(older);
    }
    ASSERT_NE(test_support::integrityCheck(dbPath()), "ok\n");

    open()->Close();
    EXPECT_EQ(test_support::integrityCheck(dbPath()), "ok\n");
    EXPECT_EQ(test_support::plainSql(dbPath(), "SELECT count(*) FROM T WHERE a >= 'A'"), "10\n");
    // Once: the next open finds the file current.
    EXPECT_EQ(test_support::plainSql(dbPath(), "PRAGMA user_version"), "1\n");
    const auto modified = fs::last_write_time(dbPath());
    open()->Close();
    EXPECT_EQ(fs::last_write_time(dbPath()), modified);
}

// Something else planted under the workgroup file's name is refused by its name, never read
// or waited on.
TEST_F(OpenTest, AWorkgroupFileThatIsNoFileIsRefusedByItsName)
{
    ASSERT_TRUE(create());
    const std::string group = path("Trivox.MDW");
    for (const auto &c : test_support::notAFileKinds()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(group);
        c.plant(group);
        test_support::Plazo plazo(c.name);
        try {
            dao::Database::OpenDatabase(dbPath(), group, account());
            ADD_FAILURE() << "opened";
        } catch (const dao::DaoError &e) {
            EXPECT_EQ(e.number(), dao::errReservedWorkgroup);
            EXPECT_EQ(e.description(),
                      "El archivo de información del grupo de trabajo " + group
                          + " no es un archivo común (es una carpeta, una tubería o un"
                            " dispositivo).");
        }
    }
}

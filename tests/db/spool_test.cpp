#include "db/connection.h"
#include "db/spool.h"
#include "famdb/famdb.h"
#include "tests/support/disk_faults.h"
#include "tests/support/kill_steps.h"
#include "tests/support/next_call.h"
#include "tests/support/no_hard_links.h"
#include "tests/support/temp_folder.h"

#include "platform/dao/fault_points.h"
#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The calls that write, name or remove a file, watched: the program's calls reach these first.
namespace pasos {
bool discoLleno = false;   // every write into a file of the report folder meets a full disk
bool trasElCommit = false; // the commit ran: the removal of a pending mark ends the process
} // namespace pasos

using test_support::nextCall;

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    test_support::kill_steps::stepIn(fd);
    if (pasos::discoLleno && test_support::kill_steps::inReportFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return nextCall<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    test_support::kill_steps::stepIn(fd);
    return nextCall<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, data, size,
                                                                             offset);
}

extern "C" int fsync(int fd)
{
    test_support::kill_steps::stepIn(fd);
    return nextCall<int (*)(int)>("fsync")(fd);
}

extern "C" int ftruncate(int fd, off_t length)
{
    test_support::kill_steps::stepIn(fd);
    return nextCall<int (*)(int, off_t)>("ftruncate")(fd, length);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    test_support::kill_steps::stepIn(toFolder);
    if (test_support::no_hard_links::refusesRename(flags))
        return -1;
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    return nextCall<Renameat2>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    test_support::kill_steps::stepIn(toFolder);
    if (test_support::no_hard_links::refusesLink())
        return -1;
    using Linkat = int (*)(int, const char *, int, const char *, int);
    return nextCall<Linkat>("linkat")(fromFolder, from, toFolder, to, flags);
}

extern "C" int unlinkat(int folder, const char *path, int flags)
{
    test_support::kill_steps::stepIn(folder);
    if (pasos::trasElCommit && std::string_view(path).ends_with(".pendiente"))
        ::kill(::getpid(), SIGKILL);
    return nextCall<int (*)(int, const char *, int)>("unlinkat")(folder, path, flags);
}

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

dao::TableDef spoolTable()
{
    for (const auto &def : famdb::familyTables()) {
        if (def.name == "SPOOL")
            return def;
    }
    throw std::runtime_error("no SPOOL");
}

class Spool : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            auto database = dao::Database::CreateDatabase(file());
            database->CreateTable(spoolTable());
            database->Close();
        }
        dao::workgroup::createFile(folder.path() + "Trivox.MDW", {db::workgroupAccount()});
        database = open();
    }
    void TearDown() override { database->Close(); }

    std::string file() const { return folder.path() + "familia.db"; }
    std::unique_ptr<dao::Database> open() const { return db::openShared(folder.path(), file()); }

    void addRow(const char *code, const char *secuencia, const char *archivo)
    {
        database->Execute("INSERT INTO SPOOL (CodRep, Secuencia, Archivo, Fecha, Usuario,"
                          " TIP_DOC_D, Doc_id_d) VALUES (?, ?, ?, ?, ?, ?, ?)",
                          {code, secuencia, archivo, "2004-01-05 09:00:00", "ADMIN", 6,
                           "20451789032"});
    }
    int rowCount() const
    {
        auto rs = database->OpenRecordset("SELECT count(*) FROM SPOOL");
        return static_cast<int>(rs->field(0).toInt());
    }
    std::string secuenciaOf(const std::string &archivo) const
    {
        auto rs = database->OpenRecordset("SELECT Secuencia FROM SPOOL WHERE Archivo = ?",
                                          {archivo});
        return rs->EOF_() ? std::string("(none)") : rs->field(0).toString();
    }

    ScopedEnv user{"TRIVOX_DBUSER", nullptr};
    ScopedEnv password{"TRIVOX_DBPASSWORD", nullptr};
    TempFolder folder;
    std::unique_ptr<dao::Database> database;
};

TEST_F(Spool, EmptyRegisterStartsAtOne)
{
    const std::string name = db::fRegistraSpool(*database, "RPJ010", 6, "20451789032 ", "ADMIN");
    EXPECT_EQ(name, "00000001.PRN");

    auto rs = database->OpenRecordset("SELECT * FROM SPOOL");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field("CodRep").toString(), "RPJ010");
    EXPECT_EQ(rs->field("Secuencia").toString(), "000001");
    EXPECT_EQ(rs->field("Archivo").toString(), "00000001.PRN");
    EXPECT_EQ(rs->field("Usuario").toString(), "ADMIN");
    EXPECT_EQ(rs->field("TIP_DOC_D").toInt(), 6);
    EXPECT_EQ(rs->field("Doc_id_d").toString(), "20451789032 ");
    EXPECT_EQ(rs->field("Fecha").toString().size(), 19u);
}

TEST_F(Spool, SequencePerCodeAndFileNumberAcrossCodes)
{
    for (int i = 1; i <= 7; ++i) {
        const std::string n = std::to_string(i);
        addRow("RPJ010", ("00000" + n).c_str(), ("0000010" + n + ".PRN").c_str());
    }
    addRow("RPJ013", "000001", "00000123.PRN");
    addRow("RPJ011", "000004", "00000045.PRN");

    EXPECT_EQ(db::fRegistraSpool(*database, "RPJ012", 6, "20451789032", "ADMIN"), "00000124.PRN");
    EXPECT_EQ(secuenciaOf("00000124.PRN"), "000001");

    EXPECT_EQ(db::fRegistraSpool(*database, "RPJ010", 6, "20451789032", "ADMIN"), "00000125.PRN");
    EXPECT_EQ(secuenciaOf("00000125.PRN"), "000008");
}

TEST_F(Spool, DocumentTypeGivenAsText)
{
    db::fRegistraSpool(*database, "RPJ011", "06", "20451789032", "ADMIN ");
    auto rs = database->OpenRecordset("SELECT TIP_DOC_D, Usuario FROM SPOOL");
    EXPECT_EQ(rs->field(0).toInt(), 6);
    EXPECT_EQ(rs->field(1).toString(), "ADMIN ");
}

TEST_F(Spool, FailuresWriteNothing)
{
    // A document type that is no number, and a highest file name that is no number.
    EXPECT_THROW(db::fRegistraSpool(*database, "RPJ011", "  ", "20451789032", "ADMIN"),
                 dao::DaoError);
    EXPECT_EQ(rowCount(), 0);

    addRow("RPJ010", "000001", "INFORME1.PRN");
    EXPECT_THROW(db::fRegistraSpool(*database, "RPJ010", 6, "20451789032", "ADMIN"),
                 dao::DaoError);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(Spool, QuotesAndSemicolonsAreData)
{
    const char *code = "R';--";
    db::fRegistraSpool(*database, code, 6, "2045'; DROP", "O'BRIEN");
    auto rs = database->OpenRecordset("SELECT CodRep, Doc_id_d, Usuario FROM SPOOL");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field(0).toString(), code);
    EXPECT_EQ(rs->field(1).toString(), "2045'; DROP");
    EXPECT_EQ(rs->field(2).toString(), "O'BRIEN");
}

TEST_F(Spool, TwoProgramsRegisteringAtOnceNeverShareAFile)
{
    const int perProcess = 200;
    database->Close();

    // The child's error text comes back through a pipe, so a failure there says what it was.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        std::string childFailure;
        try {
            auto own = open();
            for (int i = 0; i < perProcess; ++i)
                db::fRegistraSpool(*own, "RPJ011", 6, "20603214570", "HIJO");
            own->Close();
        } catch (const dao::DaoError &e) {
            childFailure = std::to_string(e.number()) + " " + e.description();
        } catch (const std::exception &e) {
            childFailure = e.what();
        }
        if (!childFailure.empty()
            && write(pipeFds[1], childFailure.data(), childFailure.size()) < 0)
            _exit(2);
        _exit(childFailure.empty() ? 0 : 1);
    }
    close(pipeFds[1]);

    std::string failure;
    try {
        auto own = open();
        for (int i = 0; i < perProcess; ++i)
            db::fRegistraSpool(*own, "RPJ010", 6, "20451789032", "PADRE");
        own->Close();
    } catch (const dao::DaoError &e) {
        failure = std::to_string(e.number()) + " " + e.description();
    }
    std::string childFailure;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        childFailure.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(childFailure, "");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    database = open();
    std::set<std::string> names;
    std::set<std::string> sequences[2];
    auto rs = database->OpenRecordset("SELECT CodRep, Secuencia, Archivo FROM SPOOL");
    for (; !rs->EOF_(); rs->MoveNext()) {
        names.insert(rs->field(2).toString());
        sequences[rs->field(0).toString() == "RPJ010" ? 0 : 1].insert(rs->field(1).toString());
    }
    EXPECT_EQ(names.size(), 2u * perProcess);
    EXPECT_EQ(*names.rbegin(), "00000400.PRN");
    EXPECT_EQ(sequences[0].size(), static_cast<std::size_t>(perProcess));
    EXPECT_EQ(sequences[1].size(), static_cast<std::size_t>(perProcess));
}

namespace fs = std::filesystem;

// A report folder beside the register, with three reports written and registered.
class ReportFiles : public Spool {
protected:
    void SetUp() override
    {
        Spool::SetUp();
        fs::create_directory(rpt());
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(grabar(contenido(i)));
    }

    std::string rpt() const { return folder.path() + "RPT/"; }
    static std::string contenido(int n) { return "reporte " + std::to_string(n) + "\r\n"; }

    files::WriteResult grabar(const std::string &bytes, std::string *archivo = nullptr)
    {
        std::string nombre;
        const files::WriteResult w = db::fGrabaArchivoSpool(*database, rpt(), "RPJ010", 6,
                                                            "20451789032", "ADMIN", bytes, nombre);
        if (archivo)
            *archivo = nombre;
        return w;
    }

    std::set<std::string> registrados() const
    {
        std::set<std::string> nombres;
        auto rs = database->OpenRecordset("SELECT Archivo FROM SPOOL");
        for (; !rs->EOF_(); rs->MoveNext())
            nombres.insert(rs->field(0).toString());
        return nombres;
    }

    // Runs `escribir` in a child process with a kill -9 at its step `paso`, the database closed
    // meanwhile; true when the child ended by itself (having written) or otherwise than by
    // that kill, which the test then fails.
    bool hijoTerminado(int paso, const std::function<bool()> &escribir)
    {
        database->Close();
        const pid_t hijo = fork();
        if (hijo == 0) {
            test_support::kill_steps::left = paso;
            const bool escrito = escribir();
            test_support::kill_steps::left = 0;
            _exit(escrito ? 0 : 1);
        }
        int estado = 0;
        const bool esperado = hijo > 0 && waitpid(hijo, &estado, 0) == hijo;
        database = open();
        EXPECT_TRUE(esperado);
        const bool matado = esperado && WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL;
        EXPECT_TRUE(matado || (WIFEXITED(estado) && WEXITSTATUS(estado) == 0)) << estado;
        return !matado;
    }

    // Every row's file stands whole, as it was written; every other name in the folder is one
    // of `ajenos`, a hidden temporary or mark, or a file whose mark stands beside it.
    void registroEntero(const std::set<std::string> &ajenos, bool sinRestos)
    {
        const std::set<std::string> filas = registrados();
        for (const std::string &fila : filas) {
            const int n = std::stoi(fila.substr(0, 8));
            EXPECT_EQ(files::readBytes(rpt() + fila), n > 3 ? contenido(4) : contenido(n)) << fila;
        }
        for (const auto &e : fs::directory_iterator(rpt())) {
            const std::string nombre = e.path().filename().string();
            if (filas.count(nombre) || ajenos.count(nombre))
                continue;
            EXPECT_FALSE(sinRestos) << nombre << " left";
            EXPECT_TRUE(nombre.front() == '.' || fs::exists(rpt() + "." + nombre + ".pendiente"))
                << nombre << " stands under no row";
        }
    }
};

// A write ended by a kill -9 at any of its steps leaves every row's file whole and no report
// file outside its row but one the next write removes; the next write numbers on from the rows,
// in the folder as it is, on a file system with or without hard links, past a name taken.
TEST_F(ReportFiles, AWriteKilledAtAnyStepLeavesEveryRowWithItsWholeFile)
{
    const struct {
        const char *name;
        bool sinEnlaces;
        bool enlacePlantado; // a link to nothing stands under the next number
    } cases[] = {
        {"plain", false, false},
        {"no hard links", true, false},
        {"a link under the next number", false, true},
    };
    const std::string plantado = "00000004.PRN";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> ajenos;
        if (c.enlacePlantado) {
            fs::create_symlink(folder.path() + "nada", rpt() + plantado);
            ajenos.insert(plantado);
        }
        const std::string esperado = c.enlacePlantado ? "00000005.PRN" : "00000004.PRN";
        bool terminado = false;
        for (int paso = 1; !terminado && paso < 200; ++paso) {
            SCOPED_TRACE("killed at step " + std::to_string(paso));
            terminado = hijoTerminado(paso, [&] {
                database = open();
                test_support::no_hard_links::on = c.sinEnlaces;
                dao::faults::setStatementHook(test_support::kill_steps::atStatement);
                return grabar(contenido(4)).written;
            });
            registroEntero(ajenos, false);
            // Killed after its commit, the report stands registered.
            const bool guardado = registrados().size() == 4;
            EXPECT_TRUE(guardado || !terminado);

            // The next write cleans up what the kill left and numbers on from the rows.
            std::string archivo;
            test_support::no_hard_links::on = c.sinEnlaces;
            ASSERT_TRUE(grabar(contenido(4), &archivo));
            test_support::no_hard_links::on = false;
            const std::set<std::string> filas = registrados();
            EXPECT_EQ(archivo, !guardado          ? esperado
                               : c.enlacePlantado ? "00000006.PRN"
                                                  : "00000005.PRN");
            EXPECT_EQ(filas.size(), guardado ? 5u : 4u);
            registroEntero(ajenos, true);

            database->Execute("DELETE FROM SPOOL WHERE Archivo > '00000003.PRN'");
            for (const std::string &fila : filas)
                if (fila > "00000003.PRN")
                    fs::remove(rpt() + fila);
        }
        EXPECT_TRUE(terminado);
        fs::remove(rpt() + plantado);
    }
}

// Where a name is created anew and its bytes copied in, a PDF beside the reports killed at any
// step of its write is, once the next report is written, whole under its name or gone: never
// cut, and nothing of the write left beside it.
TEST_F(ReportFiles, APdfKilledAtAnyStepWithoutHardLinksIsWholeOrGoneAfterTheNextReport)
{
    const std::string pdf = rpt() + "00000003.pdf";
    const std::string bytes = "%PDF-1.4\n" + std::string(2048, 'x') + "\n%%EOF\n";
    bool terminado = false;
    for (int paso = 1; !terminado && paso < 100; ++paso) {
        SCOPED_TRACE("killed at step " + std::to_string(paso));
        terminado = hijoTerminado(paso, [&] {
            test_support::no_hard_links::on = true;
            std::string path = pdf;
            return files::writeBytesPastTaken(
                       path, bytes, [](const std::string &) { return std::string(); },
                       files::newFileMode())
                .written;
        });
        std::string archivo;
        {
            // The next report goes into the same folder, without hard links as well.
            const test_support::no_hard_links::Scope sinEnlaces;
            ASSERT_TRUE(grabar(contenido(4), &archivo));
        }
        const auto escrito = files::readBytes(pdf);
        EXPECT_TRUE(!escrito || *escrito == bytes) << escrito->size() << " bytes";
        EXPECT_TRUE(escrito || !terminado);
        std::set<std::string> esperados = registrados();
        if (escrito)
            esperados.insert("00000003.pdf");
        std::set<std::string> nombres;
        for (const auto &e : fs::directory_iterator(rpt()))
            nombres.insert(e.path().filename().string());
        EXPECT_EQ(nombres, esperados);

        database->Execute("DELETE FROM SPOOL WHERE Archivo=?", {dao::Value(archivo)});
        fs::remove(rpt() + archivo);
        fs::remove(pdf);
    }
    EXPECT_TRUE(terminado);
}

// A full disk or a commit refused leaves neither the row nor the file, and says which file.
TEST_F(ReportFiles, AFailedWriteOrCommitLeavesNeitherRowNorFile)
{
    std::string archivo;
    pasos::discoLleno = true;
    const files::WriteResult w = grabar(contenido(4), &archivo);
    pasos::discoLleno = false;
    EXPECT_FALSE(w.written);
    EXPECT_TRUE(w.diskFull());
    EXPECT_EQ(archivo, "00000004.PRN");
    EXPECT_EQ(registrados().size(), 3u);
    registroEntero({}, true);

    // The commit is refused: another connection's write lock taken while the file is written
    // cannot be, so the commit fails through the engine instead.
    database->Close();
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        database = open();
        dao::faults::setStatementHook([](std::string_view sql, bool) {
            if (sql == "COMMIT")
                throw dao::DaoError(3026, "No hay suficiente espacio en el disco");
        });
        try {
            grabar(contenido(4));
        } catch (const dao::DaoError &) {
            _exit(0);
        }
        _exit(1);
    }
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    database = open();
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_EQ(registrados().size(), 3u);
    registroEntero({}, true);
}

// A commit whose flush the disk fails may stand or not: the report's file stays. Where the
// program ends at once the commit is found stored in the log, with its whole file; where it goes
// on, its next report finds the row not stored (this connection undid it) and takes the name,
// the file no longer held back. Either way every row keeps its whole file.
TEST_F(ReportFiles, ACommitWhoseOutcomeIsUncertainKeepsTheReportsFile)
{
    for (const bool sigue : {false, true}) {
        SCOPED_TRACE(sigue ? "the program goes on" : "the program ends at once");
        database->Close();
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            DiskFaults disco;
            database = open();
            // A log already under way: the commit's frames follow its header.
            database->Execute("UPDATE SPOOL SET Fecha = '2004-01-05 09:00:00'"
                              " WHERE Archivo = '00000001.PRN'");
            disco.failSyncs(SQLITE_IOERR_FSYNC);
            try {
                grabar(contenido(4));
            } catch (const dao::CommitUncertain &) {
                disco.failSyncs(0);
                if (files::readBytes(rpt() + "00000004.PRN") != contenido(4))
                    std::_Exit(2);
                std::string siguiente;
                if (sigue && (!grabar(contenido(4), &siguiente) || siguiente != "00000004.PRN"))
                    std::_Exit(3);
                std::_Exit(0);
            } catch (...) {}
            std::_Exit(1);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
        database = open();
        EXPECT_EQ(registrados().count("00000004.PRN"), 1u);
        // The mark of a program that ended at once stays until the next write.
        registroEntero({}, sigue);

        std::string siguiente;
        ASSERT_TRUE(grabar(contenido(4), &siguiente));
        EXPECT_EQ(siguiente, "00000005.PRN");
        registroEntero({}, true);
        database->Execute("DELETE FROM SPOOL WHERE Archivo > '00000003.PRN'");
        for (const char *nombre : {"00000004.PRN", "00000005.PRN"})
            fs::remove(rpt() + nombre);
    }
}

// Past a name taken the report takes the next number that neither the folder nor SPOOL holds:
// a number SPOOL already holds is passed over even where no file has it (a row of a name of
// seven digits reads lower than the eight-digit one after it).
TEST_F(ReportFiles, TheStepPastPassesOverANumberSpoolHoldsWithoutItsFile)
{
    database->Execute("DELETE FROM SPOOL");
    for (const char *nombre : {"00000001.PRN", "00000002.PRN", "00000003.PRN"})
        fs::remove(rpt() + nombre);
    addRow("RPJ010", "000001", "0000005.PRN");
    addRow("RPJ010", "000002", "00000007.PRN");
    files::writeBytesAtomic(rpt() + "00000006.PRN", "del usuario");
    std::string archivo;
    ASSERT_TRUE(grabar("nuevo", &archivo));
    EXPECT_EQ(archivo, "00000008.PRN");
    EXPECT_EQ(files::readBytes(rpt() + "00000008.PRN"), "nuevo");
    EXPECT_EQ(files::readBytes(rpt() + "00000006.PRN"), "del usuario");
    EXPECT_FALSE(fs::exists(rpt() + "00000007.PRN"));
    EXPECT_EQ(registrados(),
              (std::set<std::string>{"0000005.PRN", "00000007.PRN", "00000008.PRN"}));
}

// How family A's run stands while family B, whose settings name the same report folder, writes
// its report there: the statement hook of A's writer at its commit.
namespace familia_a {
int avisa = -1;  // A tells that its file stands under its name, its commit next
int espera = -1; // A goes on when this gives a byte
void retenida(std::string_view sql, bool)
{
    if (sql != "COMMIT")
        return;
    char c = 'a';
    if (::write(avisa, &c, 1) != 1 || ::read(espera, &c, 1) != 1)
        _exit(3);
}
void muertaAntes(std::string_view sql, bool)
{
    if (sql == "COMMIT")
        ::kill(::getpid(), SIGKILL);
}
void muertaDespues(std::string_view sql, bool)
{
    pasos::trasElCommit = pasos::trasElCommit || sql == "COMMIT";
}
} // namespace familia_a

// Two families whose databases differ and whose report folder is one: neither removes or takes
// the other's file, pending or not, its writer running or ended, and each numbers past the
// other's names. A writer held between its file's name and its commit, then let go, keeps its
// report and reads back that very file; a family's leftover is removed by its own next write.
TEST_F(ReportFiles, TwoFamiliesOnOneFolderEachKeepTheirOwnReports)
{
    TempFolder otra;
    {
        auto db = dao::Database::CreateDatabase(otra.path() + "familia.db");
        db->CreateTable(spoolTable());
        db->Close();
    }
    dao::workgroup::createFile(otra.path() + "Trivox.MDW", {db::workgroupAccount()});
    auto familiaB = db::openShared(otra.path(), otra.path() + "familia.db");
    const std::string deB = "familia B\r\n";

    const struct {
        const char *name;
        void (*hook)(std::string_view, bool);
        bool guardado;            // A's row stands in the end
        const char *siguienteDeA; // A's next report, once B wrote
    } cases[] = {
        {"A held before its commit", familia_a::retenida, true, "00000006.PRN"},
        {"A killed before its commit", familia_a::muertaAntes, false, "00000004.PRN"},
        {"A killed after its commit", familia_a::muertaDespues, true, "00000006.PRN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int avisa[2];
        int espera[2];
        ASSERT_EQ(::pipe(avisa), 0);
        ASSERT_EQ(::pipe(espera), 0);
        database->Close();
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            familia_a::avisa = avisa[1];
            familia_a::espera = espera[0];
            database = open();
            dao::faults::setStatementHook(c.hook);
            std::string archivo;
            if (!grabar(contenido(4), &archivo) || archivo != "00000004.PRN")
                _exit(1);
            // Its preview and PDF read the very file it wrote.
            _exit(files::readSettledText(rpt() + archivo) == contenido(4) ? 0 : 2);
        }
        ::close(avisa[1]);
        ::close(espera[0]);
        char c1 = 0;
        const bool retenida = c.hook == familia_a::retenida;
        if (retenida)
            ASSERT_EQ(::read(avisa[0], &c1, 1), 1);
        else
            ASSERT_EQ(::waitpid(hijo, nullptr, 0), hijo);

        // B writes while A's report is pending, its writer running or not.
        std::string deBArchivo;
        ASSERT_TRUE(db::fGrabaArchivoSpool(*familiaB, rpt(), "RPJ011", 6, "20603214570", "OTRA",
                                           deB, deBArchivo));
        EXPECT_EQ(deBArchivo, "00000005.PRN");
        EXPECT_EQ(files::readBytes(rpt() + "00000004.PRN"), contenido(4));
        EXPECT_EQ(files::readBytes(rpt() + deBArchivo), deB);

        if (retenida) {
            ASSERT_EQ(::write(espera[1], "y", 1), 1);
            int estado = 0;
            ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
        }
        ::close(avisa[0]);
        ::close(espera[1]);
        database = open();
        EXPECT_EQ(registrados().count("00000004.PRN"), c.guardado ? 1u : 0u);
        EXPECT_EQ(files::readBytes(rpt() + "00000004.PRN"), contenido(4));

        // A's next report removes its own leftover, and steps past B's.
        std::string siguiente;
        ASSERT_TRUE(grabar(contenido(4), &siguiente));
        EXPECT_EQ(siguiente, c.siguienteDeA);
        EXPECT_EQ(files::readBytes(rpt() + deBArchivo), deB);
        registroEntero({deBArchivo}, true);

        database->Execute("DELETE FROM SPOOL WHERE Archivo > '00000003.PRN'");
        familiaB->Execute("DELETE FROM SPOOL");
        for (const auto &e : fs::directory_iterator(rpt()))
            if (e.path().filename().string() > "00000003.PRN")
                fs::remove(e.path());
    }
    familiaB->Close();
}

} // namespace

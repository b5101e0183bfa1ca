#include "db/connection.h"
#include "db/spool.h"
#include "famdb/famdb.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace

#include "dao_fixture.h"

#include "tests/support/disk_faults.h"
#include "tests/support/log_capture.h"

#include <sqlite3.h>

#include <vector>

using dao::FieldType;

class TransactionTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        db = create();
        db->CreateTable({"SPOOL", {{"Archivo", FieldType::Text, 12}}, "PK_SPOOL", {"Archivo"}});
    }

    int count(dao::Database &on)
    {
        return static_cast<int>(on.OpenRecordset("SELECT count(*) FROM SPOOL")->field(0).toInt());
    }

    void add(const std::string &name)
    {
        db->Execute("INSERT INTO SPOOL (Archivo) VALUES (?)", {name});
    }

    std::unique_ptr<dao::Database> db;
};

TEST_F(TransactionTest, CommitKeepsAndRollbackUndoes)
{
    db->BeginTrans();
    add("1.PRN");
    db->CommitTrans();
    db->BeginTrans();
    add("2.PRN");
    db->Rollback();
    EXPECT_EQ(count(*db), 1);
    EXPECT_EQ(errorOf([&] { db->CommitTrans(); }), dao::errNoTransaction);
    EXPECT_EQ(errorOf([&] { db->Rollback(); }), dao::errNoTransaction);
}

// A commit is on disk when it returns, power cut or not: every connection the layer opens
// syncs at each commit in WAL mode (synchronous FULL is 2).
TEST_F(TransactionTest, EveryConnectionSyncsItsCommits)
{
    EXPECT_EQ(db->OpenRecordset("PRAGMA synchronous")->field(0).toInt(), 2);
    db->Close();
    auto opened = open();
    EXPECT_EQ(opened->OpenRecordset("PRAGMA synchronous")->field(0).toInt(), 2);
    EXPECT_EQ(opened->OpenRecordset("PRAGMA journal_mode")->field(0).toString(), "wal");
}

TEST_F(TransactionTest, FailureInsideTheGuardKeepsNothing)
{
    EXPECT_EQ(errorOf([&] {
                  dao::Transaction t(*db);
                  add("1.PRN");
                  add("2.PRN");
                  add("1.prn"); // duplicate key
                  t.commit();
              }),
              dao::errDuplicateKey);
    EXPECT_EQ(count(*db), 0);

    EXPECT_EQ(errorOf([&] {
                  dao::Transaction t(*db);
                  auto rs = db->OpenRecordset("SELECT * FROM SPOOL", {},
                                              dao::RecordsetType::Dynaset);
                  for (const char *name : {"1.PRN", "2.PRN", "NOMBRE_LARGO.PRN"}) {
                      rs->AddNew();
                      rs->setField(0, name);
                      rs->Update();
                  }
                  t.commit();
              }),
              dao::errTooLong);
    EXPECT_EQ(count(*db), 0);
}

// The guard's own rollback cannot throw from its destructor; when it fails the log says so.
TEST_F(TransactionTest, FailedRollbackOfTheGuardIsLogged)
{
    test_support::LogCapture capture;
    {
        dao::Transaction t(*db);
        add("1.PRN");
    }
    EXPECT_TRUE(capture.shown().empty());
    {
        dao::Transaction t(*db);
        add("1.PRN");
        db->Rollback(); // the guard's rollback now finds no transaction
    }
    EXPECT_EQ(count(*db), 0);
    ASSERT_EQ(capture.shown().size(), 1u);
    EXPECT_EQ(capture.shown()[0].type, QtWarningMsg);
    EXPECT_EQ(capture.shown()[0].category, "rentform.engine");
    EXPECT_EQ(capture.shown()[0].text.rfind("transaction rollback: database error 3034: ", 0), 0u)
        << capture.shown()[0].text;
}

// A commit that a full or failing disk refuses is undone at once; the rollback that follows,
// the guard's or the caller's own, has nothing left to undo and is no failure of its own, so
// the commit's error is the one told.
TEST_F(TransactionTest, RollbackAfterAFailedCommitIsNoFailure)
{
    db->Close();
    DiskFaults disk;
    db = open();
    test_support::LogCapture capture;
    const struct {
        int code;
        int number;
    } cases[] = {{SQLITE_FULL, dao::errDiskFull}, {SQLITE_IOERR_WRITE, dao::errDisk}};
    for (const auto &c : cases) {
        EXPECT_EQ(errorOf([&] {
                      dao::Transaction t(*db);
                      add("1.PRN");
                      disk.failWrites(c.code);
                      t.commit();
                  }),
                  c.number);
        disk.failWrites(0);

        db->BeginTrans();
        add("2.PRN");
        disk.failWrites(c.code);
        EXPECT_EQ(errorOf([&] { db->CommitTrans(); }), c.number);
        disk.failWrites(0);
        EXPECT_EQ(errorOf([&] { db->Rollback(); }), 0);
        EXPECT_EQ(count(*db), 0);
    }
    EXPECT_TRUE(capture.shown().empty()) << capture.shown()[0].text;
    // Once that is over, a rollback with nothing begun is refused again.
    EXPECT_EQ(errorOf([&] { db->Rollback(); }), dao::errNoTransaction);
}

TEST_F(TransactionTest, NestedTransactionJoinsTheOuterOne)
{
    db->BeginTrans();
    add("1.PRN");
    db->BeginTrans();
    add("2.PRN");
    db->CommitTrans();
    db->Rollback();
    EXPECT_EQ(count(*db), 0);

    // An inner rollback undoes the outer work; the outer one cannot commit after it.
    db->BeginTrans();
    add("1.PRN");
    db->BeginTrans();
    add("2.PRN");
    db->Rollback();
    EXPECT_NE(errorOf([&] { add("3.PRN"); }), 0);
    EXPECT_NE(errorOf([&] { db->CommitTrans(); }), 0);
    EXPECT_EQ(count(*db), 0);
    db->BeginTrans();
    add("4.PRN");
    db->CommitTrans();
    EXPECT_EQ(count(*db), 1);
}

TEST_F(TransactionTest, OtherConnectionsSeeOnlyCommittedWork)
{
    auto other = open();
    db->BeginTrans();
    add("1.PRN");
    EXPECT_EQ(count(*other), 0);
    db->CommitTrans();
    EXPECT_EQ(count(*other), 1);
}

// A read transaction sees one snapshot while another connection commits, holds that one back
// in nothing, and refuses every write of its own until it ends.
TEST_F(TransactionTest, AReadTransactionSeesOneSnapshotAndWritesNothing)
{
    add("1.PRN");
    auto other = open();
    {
        dao::ReadTransaction read(*db);
        other->Execute("INSERT INTO SPOOL (Archivo) VALUES ('2.PRN')");
        EXPECT_EQ(count(*db), 1);
        EXPECT_EQ(errorOf([&] { add("3.PRN"); }), dao::errReadOnly);
        EXPECT_EQ(errorOf([&] { db->BeginTrans(); }), dao::errReadOnly);
        EXPECT_EQ(errorOf([&] { dao::ReadTransaction again(*db); }), dao::errInvalidOperation);
    }
    EXPECT_EQ(count(*db), 2);
    add("3.PRN");
    EXPECT_EQ(count(*other), 3);
    // Nor does one begin inside a write transaction, whose work stays open.
    db->BeginTrans();
    add("4.PRN");
    EXPECT_EQ(errorOf([&] { dao::ReadTransaction inside(*db); }), dao::errInvalidOperation);
    db->CommitTrans();
    EXPECT_EQ(count(*other), 4);
}

TEST_F(TransactionTest, WaitForAnotherProgramsLockIsReportedWhileItLasts)
{
    // This connection holds the write lock until the other has waited a second.
    db->BeginTrans();
    add("1.PRN");
    auto waiter = open();
    std::vector<dao::LockWait> seen;
    bool released = false;
    dao::setLockWaitObserver([&](const dao::LockWait &w) {
        seen.push_back(w);
        if (w.waitedMs >= 1000 && !released) {
            released = true;
            db->CommitTrans();
        }
    });
    EXPECT_EQ(errorOf([&] { waiter->Execute("INSERT INTO SPOOL (Archivo) VALUES ('2.PRN')"); }),
              0);
    dao::setLockWaitObserver(nullptr);

    ASSERT_GT(seen.size(), 2u);
    EXPECT_TRUE(seen.front().starting);
    EXPECT_EQ(seen.front().waitedMs, 0);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_FALSE(seen[i].starting);
        EXPECT_GT(seen[i].waitedMs, seen[i - 1].waitedMs);
    }
    EXPECT_GE(seen.back().waitedMs, 1000);
    EXPECT_EQ(count(*waiter), 2);
}

/*
 * Runs the dao recordset layer against a fresh database. SetUp gives each test a VEHIC table with
 * a two-column primary key and three rows. Recordsets opened without a type act as read-only
 * copies. Dynaset recordsets are driven through AddNew or Edit, then setField, then Update,
 * CancelUpdate or Delete. Each expected failure is checked by the number errorOf returns for the
 * lambda, and 0 means it ran. Other tests cover name lookup without regard to case, date and
 * number texts, statement checks, and schema changes made through a second open() connection,
 * which show up at the next opening.
 */
#include "dao_fixture.h"

#include "platform/dao/field_value.h"
#include "tests/support/comma_locale.h"

using dao::FieldType;
using dao::RecordsetType;
using dao::Value;

// Fixture that gives every test its own VEHIC table holding three known rows; the tests rely on
// the exact values below.
class RecordsetTest : public DaoTest {
protected:
    // The base SetUp must run before create(), which makes the database the test then owns through
    // db.
    void SetUp() override
    {
        DaoTest::SetUp();
        db = create();
        // A TableDef lists the table name, the fields as name, type and an optional size, the key
        // name and the key columns. The key pairs doc_id_d with des_placa, so two rows may share
        // 20111222333.
        dao::TableDef def{"VEHIC",
                          {{"doc_id_d", FieldType::Text, 11},
                           {"Semana", FieldType::Byte},
                           {"des_placa", FieldType::Text, 10},
                           {"anho", FieldType::Integer},
                           {"monto", FieldType::Double},
                           {"fec_pago", FieldType::Date},
                           {"cnumero", FieldType::Text, 6}},
                          "PK_VEHIC",
                          {"doc_id_d", "des_placa"}};
        // The table must exist before the INSERTs below; they list no columns, so values follow
        // the field order above.
        db->CreateTable(def);
        const char *insert = "INSERT INTO VEHIC VALUES (?, ?, ?, ?, ?, ?, ?)";
        // Only this row fills every field. Tests look it up by des_placa 'XY123' and expect monto
        // 20.5 and anho 1999.
        db->Execute(insert,
                    {"20111222333", 0, "XY123", 1999, 20.5, "2003-12-31 00:00:00", "000000"});
        // Value() is null, so AB456 has no monto and no fec_pago; NullsReadAsNull depends on this.
        db->Execute(insert, {"20111222333", 0, "AB456", 2001, Value(), Value(), "000000"});
        // The integer 3 goes into the Double column monto. The anho values 1999, 2001 and 2002
        // give the order that the ORDER BY tests walk.
        db->Execute(insert, {"10000000001", 1, "CD789", 2002, 3, Value(), "000000"});
    }

    std::unique_ptr<dao::Database> db;
};

// Text fields report their declared size; the other types report a size fixed by the type (Byte 1,
// Integer 2, Double and Date 8).
TEST_F(RecordsetTest, SelectStarKeepsTheTableColumnOrderAndTypes)
{
    auto rs = db->OpenRecordset("SELECT * FROM vehic WHERE des_placa = ?", {"XY123"});
    ASSERT_EQ(rs->fieldCount(), 7);
    const struct {
        const char *name;
        FieldType type;
        int size;
    } expected[] = {{"doc_id_d", FieldType::Text, 11},  {"Semana", FieldType::Byte, 1},
                    {"des_placa", FieldType::Text, 10}, {"anho", FieldType::Integer, 2},
                    {"monto", FieldType::Double, 8},    {"fec_pago", FieldType::Date, 8},
                    {"cnumero", FieldType::Text, 6}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rs->fieldName(i), expected[i].name);
        EXPECT_EQ(rs->fieldType(i), expected[i].type) << expected[i].name;
        EXPECT_EQ(rs->fieldSize(i), expected[i].size) << expected[i].name;
    }
    // The names are spelled in other cases than the definition and are still found.
    EXPECT_EQ(rs->field("SEMANA").toInt(), 0);
    EXPECT_EQ(rs->field("Doc_Id_D").toString(), "20111222333");
    EXPECT_EQ(rs->field("MONTO").toDouble(), 20.5);
    EXPECT_EQ(rs->field("fec_pago").toString(), "2003-12-31 00:00:00");
    EXPECT_EQ(errorOf([&] { rs->field("nada"); }), dao::errNoSuchField);
    // An index one past the last of the seven fields fails with the same error as an unknown name.
    EXPECT_EQ(errorOf([&] { rs->field(7); }), dao::errNoSuchField);
}

TEST_F(RecordsetTest, TextsCompareWithoutRegardToCase)
{
    // The parameters differ in case from the stored plates, yet both rows match, so RecordCount is
    // 2.
    auto rs = db->OpenRecordset("SELECT anho FROM VEHIC WHERE des_placa = ? OR des_placa = ?",
                                {"xy123", "Ab456"});
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(errorOf([&] {
                  // 'xy123' with the same doc_id_d collides with the stored key 'XY123', so key
                  // comparison also ignores case.
                  db->Execute("INSERT INTO VEHIC (doc_id_d, des_placa) VALUES (?, ?)",
                              {"20111222333", "xy123"});
              }),
              dao::errDuplicateKey);
}

TEST_F(RecordsetTest, TextsAreStoredWholeEvenWithANulInside)
{
    // The explicit length 4 keeps the byte after the NUL. Built from the literal alone, the string
    // would stop at "AB".
    const std::string conNul("AB\0C", 4);
    db->Execute("INSERT INTO VEHIC (doc_id_d, des_placa) VALUES (?, ?)", {"20111222333", conNul});
    // The parameter must match the whole four-byte text, or RecordCount would be 0.
    auto rs = db->OpenRecordset("SELECT des_placa FROM VEHIC WHERE des_placa = ?", {conNul});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->field(0).toString(), conNul);
}

TEST_F(RecordsetTest, MovesAcrossTheRowsAndOffTheirEnds)
{
    // ORDER BY anho fixes the rows as 1999, 2001, 2002. AbsolutePosition counts from 0.
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC ORDER BY anho");
    EXPECT_FALSE(rs->BOF_());
    EXPECT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->MoveLast();
    EXPECT_EQ(rs->field("anho").toInt(), 2002);
    // Moving past the last row sets EOF and makes AbsolutePosition -1.
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    EXPECT_EQ(errorOf([&] { rs->field(0); }), dao::errNoCurrentRecord);
    // A move beyond EOF is an error, not a silent stop.
    EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), dao::errNoCurrentRecord);
    rs->MoveFirst();
    // Stepping back from the first row reaches BOF; a second step back fails.
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF_());
    EXPECT_EQ(errorOf([&] { rs->MovePrevious(); }), dao::errNoCurrentRecord);
    // Position 1 is the second row in anho order, so anho reads 2001.
    rs->setAbsolutePosition(1);
    EXPECT_EQ(rs->field("anho").toInt(), 2001);

    // No row has anho 1500, so the recordset starts at both BOF and EOF, and even MoveFirst fails.
    auto none = db->OpenRecordset("SELECT * FROM VEHIC WHERE anho = ?", {1500});
    EXPECT_TRUE(none->EOF_());
    EXPECT_TRUE(none->BOF_());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(errorOf([&] { none->MoveFirst(); }), dao::errNoCurrentRecord);
}

TEST_F(RecordsetTest, NullsReadAsNull)
{
    auto rs = db->OpenRecordset("SELECT monto, fec_pago FROM VEHIC WHERE des_placa = 'AB456'");
    // Both fields are null in this row, and a null turns into an empty text.
    EXPECT_TRUE(rs->field(0).isNull());
    EXPECT_TRUE(rs->field(1).isNull());
    EXPECT_EQ(rs->field(0).toString(), "");
}

TEST_F(RecordsetTest, SnapshotIsACopyAndCannotBeUpdated)
{
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC WHERE des_placa = 'XY123'");
    // The UPDATE runs after the recordset is open. RecordsAffected reports the single row it
    // changed.
    db->Execute("UPDATE VEHIC SET anho = 1 WHERE des_placa = 'XY123'");
    EXPECT_EQ(db->RecordsAffected(), 1);
    // The recordset still shows 1999, because it keeps the values it read when it was opened.
    EXPECT_EQ(rs->field("anho").toInt(), 1999);
    // All three write calls are refused on a recordset opened without a type.
    EXPECT_EQ(errorOf([&] { rs->AddNew(); }), dao::errReadOnly);
    EXPECT_EQ(errorOf([&] { rs->Edit(); }), dao::errReadOnly);
    EXPECT_EQ(errorOf([&] { rs->Delete(); }), dao::errReadOnly);
}

TEST_F(RecordsetTest, DynasetAddsARowWhoseValuesAreReadableBeforeUpdate)
{
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC", {}, RecordsetType::Dynaset);
    rs->MoveFirst();
    rs->AddNew();
    // Field names are found without regard to case ("semana" for "Semana").
    rs->setField("doc_id_d", "20111222333");
    rs->setField("semana", 0);
    // The quote and semicolon are kept as plain text. The check below finds the row through a
    // bound parameter.
    rs->setField("des_placa", "O'N;DROP");
    // The text "2003" is converted as it is set, so the field reads back as the number Value(2003)
    // before any Update.
    rs->setField("anho", "2003");
    // A day/month/year text is stored as year-month-day with the time at midnight.
    rs->setField("fec_pago", "31/12/2003");
    EXPECT_EQ(rs->field("des_placa").toString(), "O'N;DROP");
    EXPECT_EQ(rs->field("anho"), Value(2003));
    EXPECT_EQ(rs->field("fec_pago").toString(), "2003-12-31 00:00:00");
    // A date written in full keeps its time.
    rs->setField("fec_pago", "2003-12-31 14:05:09");
    EXPECT_EQ(rs->field("fec_pago").toString(), "2003-12-31 14:05:09");
    // A field never set during AddNew reads as null.
    EXPECT_TRUE(rs->field("monto").isNull());
    rs->setField("cnumero", "123456");
    // Update writes the new row. The key is 20111222333 with O'N;DROP, which no fixture row uses.
    rs->Update();
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(rs->AbsolutePosition(), 0); // the row current before AddNew stays current

    auto check = db->OpenRecordset("SELECT anho, fec_pago FROM VEHIC WHERE des_placa = ?",
                                   {"O'N;DROP"});
    ASSERT_EQ(check->RecordCount(), 1);
    EXPECT_EQ(check->field(0), Value(2003));
    // A separate count query shows the row reached the table, not just the recordset.
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM VEHIC")->field(0).toInt(), 4);
}

TEST_F(RecordsetTest, DynasetEditsCancelsAndDeletes)
{
    // Two rows share this doc_id_d. In anho order the first is XY123 (1999), then AB456 (2001),
    // and the recordset starts on XY123.
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC WHERE doc_id_d = ? ORDER BY anho",
                                {"20111222333"}, RecordsetType::Dynaset);
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->Edit();
    rs->setField("monto", 7.25);
    EXPECT_EQ(rs->field("monto").toDouble(), 7.25);
    // CancelUpdate throws away the pending 7.25 and the field shows the stored 20.5 again.
    rs->CancelUpdate();
    EXPECT_EQ(rs->field("monto").toDouble(), 20.5);

    rs->Edit();
    rs->setField("monto", 7.25);
    rs->Update();
    EXPECT_EQ(rs->field("monto").toDouble(), 7.25);
    // A fresh query reads 7.25 from the table, so Update wrote the row.
    EXPECT_EQ(db->OpenRecordset("SELECT monto FROM VEHIC WHERE des_placa = 'XY123'")
                  ->field(0)
                  .toDouble(),
              7.25);

    // The deleted row stays current. Reading it fails with errRecordDeleted until a move.
    rs->Delete();
    EXPECT_EQ(errorOf([&] { rs->field(0); }), dao::errRecordDeleted);
    // MoveNext goes from the deleted XY123 to AB456, leaving 1 row here and 2 of the 3 in the
    // table.
    rs->MoveNext();
    EXPECT_EQ(rs->field("des_placa").toString(), "AB456");
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM VEHIC")->field(0).toInt(), 2);

    // After Delete no edit is pending, so Update and setField are both refused.
    EXPECT_EQ(errorOf([&] { rs->Update(); }), dao::errUpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs->setField(0, "x"); }), dao::errUpdateWithoutEdit);
}

TEST_F(RecordsetTest, AssignmentsThatTheFieldTypeCannotHoldAreRefused)
{
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC", {}, RecordsetType::Dynaset);
    rs->AddNew();
    // A text that is not a number cannot go into an Integer field.
    EXPECT_EQ(errorOf([&] { rs->setField("anho", "dos mil"); }), dao::errTypeConversion);
    // Each date is refused: 31 February, 29 February in 2003 (not a leap year), and month 13.
    for (const char *date : {"31/02/2003", "2003-02-29 10:00:00", "2003-13-01 00:00:00"})
        EXPECT_EQ(errorOf([&] { rs->setField("fec_pago", date); }), dao::errTypeConversion)
            << date;
    // The comma is read as a thousands separator, so "1,500.25" becomes 1500.25.
    rs->setField("monto", "1,500.25");
    EXPECT_EQ(rs->field("monto").toDouble(), 1500.25);
    // A number set into a text field is kept as its text "12".
    rs->setField("des_placa", 12);
    EXPECT_EQ(rs->field("des_placa"), Value("12"));
}

// A date field holds a day of the calendar at a time of the day, or refuses the text: a copy
// written by another client may hold anything.
TEST_F(RecordsetTest, ADateFieldTakesOnlyARealDayAndTime)
{
    // Each case gives the text passed to fieldValue and the stored form expected, or nullptr when
    // the text must be refused.
    const struct {
        const char *text;
        const char *stored; // nullptr: refused
    } cases[] = {
        {"2003-07-15", "2003-07-15 00:00:00"},
        {"15/07/2003", "2003-07-15 00:00:00"},
        {"2003-07-15 23:59:59", "2003-07-15 23:59:59"},
        {"2004-02-29 00:00:00", "2004-02-29 00:00:00"},
        {"2003-06-31", nullptr},
        {"2003-02-29 00:00:00", nullptr},
        {"2003-07-15 99:99:99", nullptr},
        {"2003-07-15 abcdefgh", nullptr},
        {"2003-07-15 24:00:00", nullptr},
        {"2003-07-15 12:60:00", nullptr},
        {"2003-07-15 12:00:60", nullptr},
        {"2003-07-15 12-00-00", nullptr},
        {"2003-07-15 1:2:3456", nullptr},
        {"2003-07-15 -1:00:00", nullptr},
        {"2003-07-15T12:00:00", nullptr},
    };
    // fieldValue is called directly with FieldType::Date, with no recordset involved.
    for (const auto &c : cases) {
        // SCOPED_TRACE names the failing text in any message from this pass.
        SCOPED_TRACE(c.text);
        if (c.stored) {
            // A date with no time gets 00:00:00. 2004-02-29 is accepted because 2004 is a leap
            // year.
            EXPECT_EQ(dao::fieldValue(FieldType::Date, Value(c.text)), Value(c.stored));
        } else {
            // Refused are hours of 24 or more, minutes or seconds of 60, other separators, a 'T'
            // before the time, and fields whose digit counts do not fit.
            EXPECT_EQ(errorOf([&] { dao::fieldValue(FieldType::Date, Value(c.text)); }),
                      dao::errTypeConversion);
        }
    }
}

TEST_F(RecordsetTest, QueriesOverExpressionsOrSeveralTablesAreReadOnly)
{
    // An aggregate opened as a Dynaset still reads, with the alias found without regard to case
    // (total is 1999 + 2001 + 2002 = 6002), but it refuses AddNew.
    auto sum = db->OpenRecordset("SELECT sum(anho) AS total FROM VEHIC", {},
                                 RecordsetType::Dynaset);
    EXPECT_EQ(sum->field("TOTAL").toInt(), 1999 + 2001 + 2002);
    EXPECT_EQ(errorOf([&] { sum->AddNew(); }), dao::errReadOnly);

    auto mixed = db->OpenRecordset("SELECT des_placa, anho + 1 AS siguiente FROM VEHIC", {},
                                   RecordsetType::Dynaset);
    // Edit is allowed because des_placa is a plain column, but the computed field is refused.
    // CancelUpdate then leaves nothing pending.
    mixed->Edit();
    EXPECT_EQ(errorOf([&] { mixed->setField("siguiente", 1); }), dao::errFieldNotUpdatable);
    mixed->CancelUpdate();
}

TEST_F(RecordsetTest, StatementsAreCheckedBeforeTheyRun)
{
    // Expected 0 means Execute must succeed. The cases check that a SELECT cannot be executed,
    // that parameters are counted, and that table, function and syntax errors are caught.
    const struct {
        const char *sql;
        dao::Params params;
        int expected;
    } cases[] = {
        {"SELECT * FROM VEHIC", {}, dao::errSelectExecuted},
        {"DELETE FROM VEHIC WHERE anho = ?", {}, dao::errTooFewParameters},
        {"DELETE FROM VEHIC; DELETE FROM VEHIC", {}, dao::errTextAfterStatement},
        {"DELETE FROM NADA", {}, dao::errNoSuchTable},
        {"DELETE FROM VEHIC WHERE nada(anho) = 1", {}, dao::errUndefinedFunction},
        {"DELETE VEHIC WHERE", {}, dao::errSyntax},
        {"DELETE FROM VEHIC WHERE des_placa = ?;", {"x'; DELETE FROM VEHIC; --"}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf([&] { db->Execute(c.sql, c.params); }), c.expected) << c.sql;
    // All three rows remain, so none of the refused statements ran in part.
    EXPECT_EQ(db->OpenRecordset("SELECT count(*) FROM VEHIC")->field(0).toInt(), 3);
}

// Statement texts that vary past the size of the statement cache keep working.
TEST_F(RecordsetTest, ManyDistinctStatementsKeepWorking)
{
    // Each pass opens a new text; with i up to 1099 that makes 1100 distinct statements.
    for (int i = 0; i < 1100; ++i) {
        auto rs = db->OpenRecordset("SELECT * FROM VEHIC WHERE anho <> " + std::to_string(i), {},
                                    RecordsetType::Dynaset);
        ASSERT_EQ(rs->RecordCount(), 3);
        rs->Edit();
        // Edit changes the current, first row, so the last pass leaves monto 1099 there. The other
        // rows hold 20.5, null and 3.
        rs->setField("monto", i);
        rs->Update();
    }
    EXPECT_EQ(db->OpenRecordset("SELECT max(monto) FROM VEHIC")->field(0).toInt(), 1099);
}

// Another program drops the table and makes it again with other columns while this one
// keeps its statements prepared: the next opening describes and writes the new table.
TEST_F(RecordsetTest, ATableReMadeByAnotherProgramIsDescribedAfresh)
{
    // The same text is reused before and after the table changes, so the statement prepared for
    // the old shape meets the new one.
    const std::string byPlate = "SELECT * FROM VEHIC WHERE des_placa = ?";
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset})
        EXPECT_EQ(db->OpenRecordset(byPlate, {"XY123"}, type)->fieldSize(2), 10);
    // Close drops this connection, and open() then connects again to the database that create()
    // made.
    db->Close();

    auto mine = open();
    // Opening both recordset types here prepares the statements against the seven-column table.
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset})
        EXPECT_EQ(mine->OpenRecordset(byPlate, {"XY123"}, type)->fieldCount(), 7);
    {
        // other lives only in this block, so it is destroyed once the new table is made and
        // filled.
        auto other = open();
        other->DropTable("VEHIC");
        // The new shape puts des_placa first with size 20, and anho becomes Long so it can hold
        // 70000.
        other->CreateTable({"VEHIC",
                            {{"des_placa", FieldType::Text, 20},
                             {"doc_id_d", FieldType::Text, 11},
                             {"marca", FieldType::Text, 40},
                             {"anho", FieldType::Long}},
                            "PK_VEHIC",
                            {"des_placa"}});
        other->Execute("INSERT INTO VEHIC VALUES ('XY123', '20111222333', 'TOYOTA', 70000)");
    }

    // Both types must now see four fields. The old field semana is gone.
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::Dynaset}) {
        auto rs = mine->OpenRecordset(byPlate, {"XY123"}, type);
        ASSERT_EQ(rs->fieldCount(), 4);
        EXPECT_EQ(rs->fieldName(0), "des_placa");
        EXPECT_EQ(rs->fieldSize(0), 20);
        EXPECT_EQ(rs->fieldType(3), FieldType::Long);
        EXPECT_EQ(rs->field("MARCA").toString(), "TOYOTA");
        EXPECT_EQ(errorOf([&] { rs->field("semana"); }), dao::errNoSuchField);
    }

    // Writes through mine must use the new columns. AddNew sets only des_placa and marca.
    auto rs = mine->OpenRecordset(byPlate, {"XY123"}, RecordsetType::Dynaset);
    rs->Edit();
    rs->setField("anho", 80000);
    rs->Update();
    rs->AddNew();
    rs->setField("des_placa", "BQX902");
    rs->setField("marca", "NISSAN");
    rs->Update();
    // ORDER BY des_placa puts BQX902 before XY123, so row 0 holds NISSAN and row 1 holds anho
    // 80000.
    auto back = mine->OpenRecordset("SELECT marca, anho FROM VEHIC ORDER BY des_placa");
    ASSERT_EQ(back->RecordCount(), 2);
    EXPECT_EQ(back->field(0).toString(), "NISSAN");
    back->MoveNext();
    EXPECT_EQ(back->field(1).toInt(), 80000);
}

TEST_F(RecordsetTest, FieldNamesAreFoundWithoutRegardToCase)
{
    // Table and column names with accented capitals test case folding beyond ASCII.
    db->CreateTable(
        {"AÑOS", {{"Año", FieldType::Text, 4}, {"ÉPOCA", FieldType::Text, 10}}, "", {}});
    db->Execute("INSERT INTO AÑOS VALUES ('2003', 'verano')");
    // The alias otro names the same column as Año but gets its own index 2; the constant ÍNDICE is
    // index 3.
    auto rs = db->OpenRecordset("SELECT Año, ÉPOCA, Año AS otro, 1 AS ÍNDICE FROM AÑOS");
    const struct {
        const char *name;
        int index;
    } cases[] = {{"año", 0},   {"AÑO", 0},  {"Año", 0},    {"época", 1},
                 {"ÉPOCA", 1}, {"OTRO", 2}, {"índice", 3}, {"ano", -1},
                 {"AÑ", -1},   {"", -1},    {"año ", -1},  {"epoca", -1}};
    for (const auto &c : cases) {
        if (c.index < 0)
            EXPECT_EQ(errorOf([&] { rs->fieldIndex(c.name); }), dao::errNoSuchField) << c.name;
        else
            EXPECT_EQ(rs->fieldIndex(c.name), c.index) << c.name;
    }
    // Two columns of one name: the first is found.
    auto twice = db->OpenRecordset("SELECT 1 AS n, 2 AS N");
    EXPECT_EQ(twice->field("n").toInt(), 1);
}

// Rows added with different sets of fields each write their own fields only.
TEST_F(RecordsetTest, AddsWithChangingFieldSetsWriteTheirOwnFields)
{
    // Every pass adds a row with a new plate. Even passes set anho and odd passes set monto.
    auto rs = db->OpenRecordset("SELECT * FROM VEHIC", {}, RecordsetType::Dynaset);
    for (int i = 0; i < 6; ++i) {
        rs->AddNew();
        rs->setField("doc_id_d", "20999999999");
        rs->setField("des_placa", "P" + std::to_string(i));
        if (i % 2 == 0)
            rs->setField("anho", 2000 + i);
        else
            rs->setField("monto", i);
        // Each Update must write only the fields set since its own AddNew, not those of the add
        // before.
        rs->Update();
    }
    auto back = db->OpenRecordset("SELECT des_placa, anho, monto FROM VEHIC"
                                  " WHERE doc_id_d = '20999999999' ORDER BY des_placa");
    // The plates P0 to P5 have a single digit, so ORDER BY des_placa returns them in the order i.
    for (int i = 0; i < 6; ++i, back->MoveNext()) {
        ASSERT_FALSE(back->EOF_());
        EXPECT_EQ(back->field(0).toString(), "P" + std::to_string(i));
        // An odd row never had anho set, so it must be null; an even row never had monto.
        EXPECT_EQ(back->field(1).isNull(), i % 2 != 0) << i;
        EXPECT_EQ(back->field(2).isNull(), i % 2 == 0) << i;
    }
}

// Whether a dynaset may write follows the schema too: a view that another program replaced by
// a table of the same name is written at the first opening after the change.
TEST_F(RecordsetTest, AViewReplacedByATableBecomesWritable)
{
    // A view over two VEHIC columns opens as a Dynaset but refuses AddNew.
    db->Execute("CREATE VIEW PLACAS AS SELECT des_placa, anho FROM VEHIC");
    auto view = db->OpenRecordset("SELECT * FROM PLACAS", {}, RecordsetType::Dynaset);
    EXPECT_EQ(view->RecordCount(), 3);
    EXPECT_EQ(errorOf([&] { view->AddNew(); }), dao::errReadOnly);
    {
        // A second connection swaps the view for an empty one-column table of the same name, then
        // closes when the block ends.
        auto other = open();
        other->Execute("DROP VIEW PLACAS");
        other->CreateTable({"PLACAS", {{"des_placa", FieldType::Text, 10}}, "", {}});
    }
    // db reopens the same text and now gets the empty table, which accepts AddNew. The upper-case
    // field name is still found.
    auto table = db->OpenRecordset("SELECT * FROM PLACAS", {}, RecordsetType::Dynaset);
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(table->fieldCount(), 1);
    table->AddNew();
    table->setField("DES_PLACA", "BQX902");
    table->Update();
    EXPECT_EQ(db->OpenRecordset("SELECT des_placa FROM PLACAS")->field(0).toString(), "BQX902");
}

// rentform runs under the desktop's locale, a Spanish one's decimal mark being the comma:
// numbers still become texts with the point, and those texts read back as the same numbers.
TEST_F(RecordsetTest, NumbersAndTheirTextsIgnoreTheDesktopsDecimalComma)
{
    // When held() is false, the test is skipped with kMissing as its message.
    const test_support::CommaDecimalLocale spanish;
    if (!spanish.held())
        GTEST_SKIP() << test_support::CommaDecimalLocale::kMissing;

    // Number texts use the point both ways: 12.5 becomes "12.5", which reads back as 12.5.
    EXPECT_EQ(Value(12.5).toString(), "12.5");
    EXPECT_EQ(Value(Value(12.5).toString()).toDouble(), 12.5);
    // Very small values become texts with an exponent, written with a sign and two digits.
    EXPECT_EQ(Value(1.5e-7).toString(), "1.5E-07");

    auto rs = db->OpenRecordset("SELECT * FROM VEHIC WHERE des_placa = ?", {"XY123"},
                                RecordsetType::Dynaset);
    // The stored 20.5 also reads as the text "20.5".
    EXPECT_EQ(rs->field("monto").toString(), "20.5");
    rs->Edit();
    rs->setField("cnumero", 12.5); // a number into a text field is stored as its text
    rs->Update();

    // Each expression is read back through SQL. Numbers turned into texts, and texts turned into
    // numbers, must use the point.
    const struct {
        const char *expression;
        Value expected;
    } cases[] = {
        {"cnumero", "12.5"},
        {"cstr(monto)", "20.5"},
        {"mid(monto, 1, 4)", "20.5"},
        {"len(monto)", 4},
        {"val(cstr(monto))", 20.5},
        {"monto + val(cnumero)", 33.0},
        {"cdbl(cstr(monto / 4))", 5.125},
        {"format(monto / 4, '0.000')", "5.125"},
    };
    for (const auto &c : cases) {
        const auto read = db->OpenRecordset(std::string("SELECT ") + c.expression
                                            + " FROM VEHIC WHERE des_placa = 'XY123'");
        EXPECT_EQ(read->field(0), c.expected)
            << c.expression << " gave " << read->field(0).toString();
    }
}

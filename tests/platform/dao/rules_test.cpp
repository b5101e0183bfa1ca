/*
 * Checks the field rules applied on writes to a REGLAS table: text length, zero-length and
 * required fields, Byte and Integer ranges, and null and duplicate keys. Each rule is tried
 * through an executed INSERT, an executed UPDATE and a dynaset AddNew. Further tests check error
 * numbers and messages, that the allow-zero-length flag is seen by a second connection, creating,
 * listing and dropping tables, and replacing the ACTA primary key through KeyTest. Each fixture
 * builds its table in SetUp and keeps the connection in db.
 */
#include "dao_fixture.h"

using dao::FieldType;
using dao::RecordsetType;
using dao::Value;

// The fixture holds one row keyed 'abc'. Each rule case restores the table to that state.
class RulesTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        db = create();
        // required and allowZeroLength are set after construction. Text fields without the second
        // flag refuse the empty text.
        dao::FieldDef required{"r", FieldType::Text, 3};
        required.required = true;
        dao::FieldDef zero{"z", FieldType::Text, 5};
        zero.allowZeroLength = true;
        db->CreateTable({"REGLAS",
                         {{"k", FieldType::Text, 4},
                          {"t", FieldType::Text, 5},
                          zero,
                          {"b", FieldType::Byte},
                          {"i", FieldType::Integer},
                          required,
                          {"d", FieldType::Date},
                          {"m", FieldType::Memo}},
                         "PK_REGLAS",
                         {"k"}});
        // r must be given because it is required. Every other field of 'abc' starts null.
        db->Execute("INSERT INTO REGLAS (k, r) VALUES ('abc', 'r')");
    }

    // Counts the rows with a fresh query, so it sees every change made through db.
    int count()
    {
        return static_cast<int>(
            db->OpenRecordset("SELECT count(*) FROM REGLAS")->field(0).toInt());
    }

    std::unique_ptr<dao::Database> db;
};

// expected holds the error number a write of value to column must raise, or 0 for success.
struct RuleCase {
    const char *column;
    Value value;
    int expected;
};

// Every rule on every write path: an executed INSERT, an executed UPDATE and a dynaset.
TEST_F(RulesTest, JetRulesHoldOnEveryWritePath)
{
    const RuleCase cases[] = {
        {"t", "abcde", 0},
        {"t", "ñáéíó", 0}, // length counts characters, not bytes
        {"t", "abcdef", dao::errTooLong},
        {"t", "", dao::errZeroLength},
        {"t", " ", 0},
        {"z", "", 0},
        {"m", "", dao::errZeroLength},
        {"m", std::string(3000, 'x'), 0},
        {"b", 255, 0},
        {"b", 0, 0},
        {"b", 256, dao::errValidation},
        {"b", -1, dao::errValidation},
        {"i", 32767, 0},
        {"i", -32768, 0},
        {"i", 32768, dao::errValidation},
        {"i", -32769, dao::errValidation},
        {"r", Value(), dao::errRequired},
        {"k", Value(), dao::errNullKey},
        {"k", "ABC", dao::errDuplicateKey}, // keys compare without regard to case
        {"d", "2003-12-31 00:00:00", 0},
    };
    for (const RuleCase &c : cases) {
        const std::string col = c.column;
        // k and r are already in the INSERT. For those columns the value takes their slot instead
        // of adding a third column.
        const bool keyCase = col == "k";
        const bool requiredCase = col == "r";
        const int before = count();

        // INSERT: a fresh key unless the key itself is tried.
        const std::string insert = "INSERT INTO REGLAS (k, r"
                                   + (keyCase || requiredCase ? std::string() : ", " + col)
                                   + ") VALUES (?, ?" + (keyCase || requiredCase ? "" : ", ?")
                                   + ")";
        dao::Params params{keyCase ? c.value : Value("new"), requiredCase ? c.value : "r"};
        if (!keyCase && !requiredCase)
            params.push_back(c.value);
        EXPECT_EQ(errorOf([&] { db->Execute(insert, params); }), c.expected)
            << "INSERT " << col << "=" << c.value.toString();
        // Removes any row the INSERT added, leaving only 'abc'.
        db->Execute("DELETE FROM REGLAS WHERE k <> 'abc'");

        // UPDATE of the existing row.
        if (!keyCase || c.value.isNull()) {
            EXPECT_EQ(errorOf([&] {
                          db->Execute("UPDATE REGLAS SET " + col + " = ? WHERE k = 'abc'",
                                      {c.value});
                      }),
                      c.expected)
                << "UPDATE " << col << "=" << c.value.toString();
        }

        // A dynaset's AddNew; a refused Update keeps the row being added.
        auto rs = db->OpenRecordset("SELECT * FROM REGLAS", {}, RecordsetType::Dynaset);
        // setField on col runs after k and r, so a key or required case overwrites "new" or "r"
        // with the value under test.
        rs->AddNew();
        rs->setField("k", "new");
        rs->setField("r", "r");
        rs->setField(col, c.value);
        EXPECT_EQ(errorOf([&] { rs->Update(); }), c.expected)
            << "Update " << col << "=" << c.value.toString();
        // A refused Update keeps the row being added, so the value can still be read. CancelUpdate
        // discards it.
        if (c.expected != 0) {
            EXPECT_EQ(rs->field(col), c.value);
            rs->CancelUpdate();
        }
        db->Execute("DELETE FROM REGLAS WHERE k <> 'abc'");
        // Returns 'abc' to its fixture state after an UPDATE that succeeded, so the next case
        // starts from the same row.
        db->Execute("UPDATE REGLAS SET t = NULL, z = NULL, b = NULL, i = NULL, r = 'r',"
                    " d = NULL, m = NULL");
        EXPECT_EQ(count(), before);
    }
}

TEST_F(RulesTest, ExecutedTextsOfOtherTypesAreRefused)
{
    // Executed text must convert to the column type. 'x' is no Byte, and unlike setField, an
    // executed UPDATE refuses a day/month/year date.
    EXPECT_EQ(errorOf([&] { db->Execute("UPDATE REGLAS SET b = 'x'"); }), dao::errTypeConversion);
    EXPECT_EQ(errorOf([&] { db->Execute("UPDATE REGLAS SET d = '31/12/2003'"); }),
              dao::errTypeConversion);
    // '12' converts, and the column then holds the number 12.
    EXPECT_EQ(errorOf([&] { db->Execute("UPDATE REGLAS SET b = '12'"); }), 0);
    EXPECT_EQ(db->OpenRecordset("SELECT b FROM REGLAS")->field(0), Value(12));
}

TEST_F(RulesTest, ErrorCarriesTheStandardMessage)
{
    // FAIL() is reached only if Execute does not throw.
    try {
        db->Execute("UPDATE REGLAS SET t = ''");
        FAIL();
    } catch (const dao::DaoError &e) {
        // The message names the field as table.column, and for 3163 it is the one standardMessage
        // returns.
        EXPECT_EQ(e.number(), 3315);
        EXPECT_EQ(e.description(),
                  "El campo 'REGLAS.t' no puede ser una cadena de longitud cero.");
    }
    try {
        db->Execute("UPDATE REGLAS SET t = 'abcdefgh'");
        FAIL();
    } catch (const dao::DaoError &e) {
        EXPECT_EQ(e.number(), 3163);
        EXPECT_EQ(e.description(), dao::standardMessage(3163));
    }
}

TEST_F(RulesTest, AllowZeroLengthIsKeptInTheFileForEveryProgram)
{
    // Table and column are found without regard to case.
    db->SetAllowZeroLength("reglas", "T", true);
    db->Execute("UPDATE REGLAS SET t = ''");

    auto other = open();
    // The second connection reads the definition back from the file, with fields in table order: t
    // at 1, b at 3, r at 5.
    const dao::TableDef def = other->GetTableDef("REGLAS");
    ASSERT_EQ(def.fields.size(), 8u);
    EXPECT_TRUE(def.fields[1].allowZeroLength);
    EXPECT_EQ(def.fields[1].size, 5);
    EXPECT_TRUE(def.fields[5].required);
    EXPECT_EQ(def.fields[3].type, FieldType::Byte);
    EXPECT_EQ(def.primaryKeyName, "PK_REGLAS");
    EXPECT_EQ(def.primaryKey, std::vector<std::string>{"k"});
    other->Execute("UPDATE REGLAS SET t = ''");

    // The flag is cleared through other, and db's next write of '' is refused.
    other->SetAllowZeroLength("REGLAS", "t", false);
    EXPECT_EQ(errorOf([&] { db->Execute("UPDATE REGLAS SET t = ''"); }), dao::errZeroLength);
    // The flag applies only to text fields, so the Byte field b gives errInvalidOperation.
    EXPECT_EQ(errorOf([&] { db->SetAllowZeroLength("REGLAS", "b", true); }),
              dao::errInvalidOperation);
    EXPECT_EQ(errorOf([&] { db->SetAllowZeroLength("REGLAS", "nada", true); }),
              dao::errNoSuchField);
}

TEST_F(RulesTest, TablesAreCreatedListedAndDropped)
{
    // HasTable ignores case, while TableNames returns the name as created.
    EXPECT_TRUE(db->HasTable("reglas"));
    EXPECT_EQ(db->TableNames(), std::vector<std::string>{"REGLAS"});
    // The field {"x"} gives only a name. A table named in any case counts as the same table.
    EXPECT_EQ(errorOf([&] { db->CreateTable({"Reglas", {{"x"}}, "", {}}); }), dao::errTableExists);
    db->DropTable("Reglas");
    EXPECT_FALSE(db->HasTable("REGLAS"));
    EXPECT_EQ(errorOf([&] { db->DropTable("REGLAS"); }), dao::errDropMissingTable);
    // Asking for the definition of a dropped table reports errNoSuchField.
    EXPECT_EQ(errorOf([&] { db->GetTableDef("REGLAS"); }), dao::errNoSuchField);
    db->CreateTable({"REGLAS", {{"x", FieldType::Text, 2}}, "", {}});
    EXPECT_EQ(db->GetTableDef("REGLAS").fields.size(), 1u);
}

// ACTA is keyed on doc_id_d alone, under the name "PrimaryKey".
class KeyTest : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        db = create();
        db->CreateTable({"ACTA",
                         {{"doc_id_d", FieldType::Text, 11},
                          {"per_pag", FieldType::Text, 6},
                          {"saluti", FieldType::Text, 15}},
                         "PrimaryKey",
                         {"doc_id_d"}});
        db->Execute("INSERT INTO ACTA VALUES ('1', '200301', '10')");
        db->Execute("INSERT INTO ACTA VALUES ('2', '200301', '20')");
    }

    // Writes each row as doc_id_d/per_pag/saluti in key order, so tests can compare contents
    // before and after key changes.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        auto rs = db->OpenRecordset("SELECT * FROM ACTA ORDER BY doc_id_d, per_pag");
        for (; !rs->EOF_(); rs->MoveNext())
            out.push_back(rs->field(0).toString() + "/" + rs->field(1).toString() + "/"
                          + rs->field(2).toString());
        return out;
    }

    std::unique_ptr<dao::Database> db;
};

TEST_F(KeyTest, KeyIsReplacedByName)
{
    // A key is found only by its own name, and a second key is refused while one exists.
    EXPECT_EQ(errorOf([&] { db->DropConstraint("ACTA", "PK_ACTA"); }), dao::errNoSuchConstraint);
    EXPECT_EQ(errorOf([&] { db->AddPrimaryKey("ACTA", "PK_ACTA", {"doc_id_d"}); }),
              dao::errPrimaryKeyExists);
    // Dropping by "primarykey" ignores case. With no key, a second row with doc_id_d '1' is
    // accepted.
    db->DropConstraint("ACTA", "primarykey");
    EXPECT_TRUE(db->GetTableDef("ACTA").primaryKey.empty());
    db->Execute("INSERT INTO ACTA VALUES ('1', '200302', '30')");

    // The columns come back with the table's own spelling, and rows() shows every row kept through
    // the rebuild.
    db->AddPrimaryKey("ACTA", "PK_ACTA", {"DOC_ID_D", "per_pag"});
    const dao::TableDef def = db->GetTableDef("ACTA");
    EXPECT_EQ(def.primaryKeyName, "PK_ACTA");
    EXPECT_EQ(def.primaryKey, (std::vector<std::string>{"doc_id_d", "per_pag"}));
    EXPECT_EQ(def.fields[1].name, "per_pag");
    EXPECT_EQ(rows(), (std::vector<std::string>{"1/200301/10", "1/200302/30", "2/200301/20"}));
    // saluti has no allowZeroLength, so '' is refused.
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO ACTA VALUES ('1', '200302', '')"); }),
              dao::errZeroLength); // the column rules survive the rebuild
    EXPECT_EQ(errorOf([&] { db->Execute("INSERT INTO ACTA VALUES ('1', '200302', '1')"); }),
              dao::errDuplicateKey);
}

TEST_F(KeyTest, RefusedKeyLeavesTableAsItWas)
{
    // The two-column key lets doc_id_d '1' appear twice, which the next key must refuse.
    db->DropConstraint("ACTA", "PrimaryKey");
    db->AddPrimaryKey("ACTA", "PK_OLD", {"doc_id_d", "per_pag"});
    db->Execute("INSERT INTO ACTA VALUES ('1', '200302', '30')");
    const std::vector<std::string> before = rows();

    // The drop succeeds, then the key on doc_id_d alone meets the two rows with '1'.
    EXPECT_EQ(errorOf([&] {
                  db->DropConstraint("ACTA", "PK_OLD");
                  db->AddPrimaryKey("ACTA", "PK_ACTA", {"doc_id_d"});
              }),
              dao::errDuplicateKey);
    // The drop ran on its own and stays; only the refused key left nothing behind.
    EXPECT_TRUE(db->GetTableDef("ACTA").primaryKey.empty());
    EXPECT_EQ(rows(), before);

    // PK_OLD can be added and dropped again after the refusal.
    db->AddPrimaryKey("ACTA", "PK_OLD", {"doc_id_d", "per_pag"});
    db->DropConstraint("ACTA", "PK_OLD");
    // doc_id_d is left null, so any key that includes it must be refused.
    db->Execute("INSERT INTO ACTA (per_pag, saluti) VALUES ('200303', '5')");
    {
        // The refused key is tried inside a transaction that is then committed.
        dao::Transaction t(*db);
        EXPECT_EQ(errorOf([&] {
                      db->AddPrimaryKey("ACTA", "PK_ACTA", {"doc_id_d", "per_pag"});
                  }),
                  dao::errNullKey);
        t.commit();
    }
    // The table still has no key and three fields. The one extra row is the row with null
    // doc_id_d.
    const dao::TableDef def = db->GetTableDef("ACTA");
    EXPECT_TRUE(def.primaryKey.empty());
    EXPECT_EQ(def.fields.size(), 3u);
    EXPECT_EQ(rows().size(), before.size() + 1);
}

/*
 * Tests of the SQL functions offered by a dao database. Each test gets a freshly created database
 * in the fixture's folder. `eval` runs a one-column SELECT and yields its first field, which is
 * compared with an expected `Value`. The tests cover the built-in functions and case-blind
 * comparison of text columns. They also cover functions the caller registers through
 * `CreateFunction`: any-arity functions, a repeated name, arguments read row by row, nested calls,
 * and exceptions thrown from inside.
 */
#include "dao_fixture.h"

using dao::Value;

class FunctionsTest : public DaoTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it makes the folder and workgroup file that
        // `create` writes `base.db` into.
        DaoTest::SetUp();
        db = create();
    }

    Value eval(const std::string &expression, const dao::Params &params = {})
    {
        // The expression follows "SELECT " as given, so it may carry its own FROM or WHERE clause;
        // `params` bind to its `?` placeholders in order.
        return db->OpenRecordset("SELECT " + expression, params)->field(0);
    }

    std::unique_ptr<dao::Database> db;
};

// The expected values mix doubles, text, integers and null, and the results are checked against
// them exactly. `val` stops at the first character that is not numeric, so '1,500' gives 1. `cdbl`
// reads the comma as a thousands separator, giving 1234.5. `clng` sends 2.5 to 2 and 3.5 to 4, so
// halves go to the even neighbour. `mid` counts from 1.
TEST_F(FunctionsTest, JetFunctionsGiveJetResults)
{
    const struct {
        const char *expression;
        Value expected;
    } cases[] = {
        {"val('  12abc')", 12.0},
        {"val('1,500')", 1.0},
        {"val('')", 0.0},
        {"val('-3.5E2x')", -350.0},
        {"val(NULL)", Value()},
        {"format('6', '00')", "06"},
        {"format(6, '00')", "06"},
        {"format('A2', '00')", "A2"},
        {"format(trim(' 1 '), '00')", "01"},
        {"format(1234567.5, '###,###,##0')", "1,234,568"},
        {"format(0, '########')", ""},
        {"format('2003-12-31 00:00:00', 'dd/mm/yyyy')", "31/12/2003"},
        {"format('2003-01-05 00:00:00', 'yyyymmdd')", "20030105"},
        {"format(NULL, '00')", Value()},
        {"mid('ABCDEF', 2, 3)", "BCD"},
        {"mid('ABCDEF', 5)", "EF"},
        {"mid('ABC', 9, 2)", ""},
        {"mid('ñandú', 2, 3)", "and"},
        {"mid(20111222333, 1, 2)", "20"},
        {"left('200312', 4)", "2003"},
        {"right('200312', 2)", "12"},
        {"right('AB', 5)", "AB"},
        {"right('200312', 2) || left('200312', 4)", "122003"},
        {"'left(' || LEFT ('ab', 1) AS \"right(\"", "left(a"},
        {"trim('  a b  ')", "a b"},
        {"ltrim('  a ')", "a "},
        {"rtrim('  a ')", "  a"},
        {"len('ñandú')", 5},
        {"len(NULL)", Value()},
        {"ucase('peña')", "PEÑA"},
        {"lcase('PEÑA')", "peña"},
        {"ucase('šœžÿ àé')", "ŠŒŽŸ ÀÉ"},
        {"lcase('ŠŒŽŸ')", "šœžÿ"},
        {"instr('ŠÁRKA', 'á')", 2},
        {"instr('ABCABC', 'c')", 3},
        {"instr(4, 'ABCABC', 'C')", 6},
        {"instr('ABC', 'X')", 0},
        {"iif(1 = 1, 'si', 'no')", "si"},
        {"iif(0, 'si', 'no')", "no"},
        {"cstr(12.5)", "12.5"},
        {"cstr(12.0)", "12"},
        {"clng('2.5')", 2},
        {"clng(3.5)", 4},
        {"cint('  7 ')", 7},
        {"cdbl('1,234.5')", 1234.5},
        {"nz(NULL, 0)", 0},
        {"nz(NULL)", ""},
        {"nz('x', 0)", "x"},
        {"MID(ARGUMENTO, 1, 2) FROM (SELECT '0401' AS ARGUMENTO)", "04"},
    };
    // The streamed expression names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

// Text columns compare by SQLite's own NOCASE, so that any SQLite client reads, checks and
// reindexes them alike; a comparison through sameTextSql folds every letter of the code page.
TEST_F(FunctionsTest, CaseBlindComparisonFoldsEveryLetterOfTheCodePage)
{
    // NOCASE on the primary key makes uniqueness and plain `=` ignore ASCII case.
    db->Execute("CREATE TABLE nombres (nombre TEXT COLLATE NOCASE PRIMARY KEY)");
    db->Execute("INSERT INTO nombres VALUES ('ŠÁRKA ÑANDÚ ŸVES ŒUVRE ŽOE')");
    db->Execute("INSERT INTO nombres VALUES ('ZETA')");
    // `sameTextSql` builds a condition with one placeholder, bound here to the lower-case text. It
    // matches letters such as Š/š and Ÿ/ÿ, which NOCASE alone leaves apart.
    EXPECT_EQ(eval("count(*) FROM nombres WHERE " + dao::sameTextSql("nombre"),
                   {Value("šárka ñandú ÿves œuvre žoe")}),
              Value(1));
    // 'zeta' collides with 'ZETA' under the NOCASE key, so the insert must raise some error.
    EXPECT_NE(errorOf([&] { db->Execute("INSERT INTO nombres VALUES ('zeta')"); }), 0);
    EXPECT_EQ(eval("count(*) FROM nombres WHERE nombre = 'zeta'"), Value(1));
    // The key keeps its order: an index search finds both names.
    EXPECT_EQ(eval("count(*) FROM nombres WHERE nombre >= 'a'"), Value(2));
}

TEST_F(FunctionsTest, ConversionsThatFailRaise)
{
    // A failed conversion or an out-of-range argument must raise a `DaoError` with this number,
    // not return null or zero. `mid` with start 0 fails because positions begin at 1.
    EXPECT_EQ(errorOf([&] { eval("clng('abc')"); }), 13);
    EXPECT_EQ(errorOf([&] { eval("cint(40000)"); }), 6);
    EXPECT_EQ(errorOf([&] { eval("mid('abc', 0, 1)"); }), 5);
}

TEST_F(FunctionsTest, SumsOfStoredTextsSkipNulls)
{
    db->CreateTable({"CASEF",
                     {{"casilla", dao::FieldType::Text, 3}, {"saldo", dao::FieldType::Text, 15}},
                     "",
                     {}});
    // Both columns are Text, so `saldo` stores the strings as written; the third row stores null.
    for (const Value &v : {Value("1500"), Value(" 250.5"), Value()})
        db->Execute("INSERT INTO CASEF VALUES ('100', ?)", {v});
    // `val` skips the leading blank, so 1500 + 250.5 = 1750.5, and the null row is left out. The
    // bound 100 is compared with `val(casilla)` as a number.
    EXPECT_EQ(eval("sum(val(saldo)) FROM CASEF WHERE val(casilla) = ?", {100}), Value(1750.5));
    // With no matching rows, `sum` yields null rather than 0.
    EXPECT_TRUE(eval("sum(val(saldo)) FROM CASEF WHERE casilla = '999'").isNull());
    auto ordered = db->OpenRecordset("SELECT saldo FROM CASEF WHERE saldo IS NOT NULL"
                                     " ORDER BY val(saldo)");
    EXPECT_EQ(ordered->field(0).toString(), " 250.5");
}

// A function of the caller's own sees each argument as stored and answers in kind; a name
// given again keeps its first function, and an error it raises fails the statement with it.
TEST_F(FunctionsTest, CallersOwnFunctions)
{
    // Arity -1 accepts any number of arguments; with none, the function raises its own error.
    db->CreateFunction("eco", -1, [](const std::vector<Value> &args) {
        if (args.empty())
            throw dao::DaoError(dao::errInvalidOperation, "sin argumentos");
        return args.back();
    });
    // The same name in other case, with a different arity, must not replace `eco`: the cases below
    // still echo.
    db->CreateFunction("ECO", 1, [](const std::vector<Value> &) { return Value("otra"); });
    const struct {
        const char *expression;
        Value expected;
    } cases[] = {
        {"eco(NULL)", Value()},           {"eco(7)", Value(7)},        {"eco(2.5)", Value(2.5)},
        {"eco('ñandú')", Value("ñandú")}, {"eco(1, 'x')", Value("x")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
    // The statement fails with the number the function threw.
    EXPECT_EQ(errorOf([&] { eval("eco()"); }), dao::errInvalidOperation);
}

// Row after row a function reads each argument as that row holds it, whatever kind or length
// the row before held there; a call from within the function's own statement keeps the
// outer call's arguments apart.
TEST_F(FunctionsTest, FunctionsReadEachRowsArguments)
{
    // Null arguments show as "~", so a null stays distinct from an empty text in the joined
    // result.
    db->CreateFunction("junta", -1, [](const std::vector<Value> &args) {
        std::string all;
        for (const Value &v : args)
            all += (v.isNull() ? std::string("~") : v.toString()) + "|";
        return Value(all);
    });
    db->Execute("CREATE TABLE filas (n INTEGER, a, b)");
    const struct {
        Value a;
        Value b;
        const char *expected;
    } rows[] = {
        {Value("un texto de más de quince bytes"), Value(1), "un texto de más de quince bytes|1|"},
        {Value("corto"), Value("otro texto bastante largo"), "corto|otro texto bastante largo|"},
        {Value(2.5), Value(), "2.5|~|"},
        {Value(""), Value("x"), "|x|"},
        {Value(), Value(7), "~|7|"},
    };
    // Column `n` holds the insertion index, so ORDER BY n reads the rows back in array order. Each
    // row changes the kind or length of its arguments from the row before.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        db->Execute("INSERT INTO filas VALUES (?, ?, ?)",
                    {static_cast<std::int64_t>(i), rows[i].a, rows[i].b});
    auto read = db->OpenRecordset("SELECT junta(a, b) FROM filas ORDER BY n");
    for (const auto &r : rows) {
        ASSERT_FALSE(read->EOF_());
        EXPECT_EQ(read->field(0), Value(r.expected));
        read->MoveNext();
    }

    // The function captures `this` to call `eval` on the same connection from inside itself,
    // counting 2, 1, 0. The outer call must still return its own second argument.
    db->CreateFunction("anida", 2, [this](const std::vector<Value> &args) {
        if (args[0].toInt() > 0)
            eval("anida(" + std::to_string(args[0].toInt() - 1) + ", 'de dentro, y largo')");
        return args[1];
    });
    EXPECT_EQ(eval("anida(2, 'de fuera, y también largo')"), Value("de fuera, y también largo"));
}

// Whatever a function of the caller's own throws fails its statement as an error of the layer,
// and the connection goes on: nothing unwinds through the engine.
TEST_F(FunctionsTest, AnythingAFunctionThrowsFailsItsStatement)
{
    // Neither throw is a `DaoError`: one is a standard exception, the other a bare int.
    db->CreateFunction("falla", 1, [](const std::vector<Value> &args) -> Value {
        if (args[0].toInt() == 1)
            throw std::runtime_error("runtime");
        throw 7;
    });
    EXPECT_NE(errorOf([&] { eval("falla(1)"); }), 0);
    // A thrown value of unknown kind maps to `errGeneric`.
    EXPECT_EQ(errorOf([&] { eval("falla(2)"); }), dao::errGeneric);
    // The connection still evaluates statements after both failures.
    EXPECT_EQ(eval("1 + 1"), Value(2));
}

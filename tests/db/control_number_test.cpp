/*
 * Checks fNumeroControl and controlFieldText on a fake one-row recordset. As the expected values
 * show, the result is two three-digit parts. The first is the sum of the numeric values of the
 * first n fields, kept as the last three digits of its magnitude. The second is, over the later
 * fields, each character's 1-based position within its field times its character code, also kept
 * to three digits. cnumero, last in every row here, never adds anything. controlFieldText gives
 * the text a value of each kind is read as, and the results must not change under a decimal-comma
 * locale.
 */
#include "db/control_number.h"

#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dao::FieldType;
using dao::Value;

// One column of the fake row: its name, kind and current value.
struct Field {
    std::string name;
    FieldType type;
    Value value;
};

// A row being added, as a recordset shows it before Update.
class RowRecordset : public dao::Recordset {
public:
    explicit RowRecordset(std::vector<Field> fields) : m_fields(std::move(fields)) {}

    bool EOF_() const override { return false; }
    bool BOF_() const override { return false; }
    void MoveFirst() override {}
    void MoveLast() override {}
    void MoveNext() override {}
    void MovePrevious() override {}
    int RecordCount() const override { return 1; }
    int AbsolutePosition() const override { return 0; }
    void setAbsolutePosition(int) override {}
    int fieldCount() const override { return static_cast<int>(m_fields.size()); }
    std::string fieldName(int index) const override { return m_fields.at(index).name; }
    FieldType fieldType(int index) const override { return m_fields.at(index).type; }
    int fieldSize(int) const override { return 50; }
    int fieldIndex(std::string_view name) const override
    {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].name == name)
                return static_cast<int>(i);
        }
        throw dao::DaoError(dao::errNoSuchField, "no field");
    }
    Value field(int index) const override { return m_fields.at(index).value; }
    void AddNew() override {}
    void Edit() override {}
    // Writes straight into the stored vector, so a test can change a value after building the row.
    void setField(int index, const Value &value) override { m_fields.at(index).value = value; }
    void Update() override {}
    void CancelUpdate() override {}
    void Delete() override {}
    void Close() override {}

private:
    std::vector<Field> m_fields;
};

// F863VEHIC, the row of the worked example.
std::vector<Field> vehicleRow()
{
    return {
        {"tip_doc_d", FieldType::Byte, Value(6)},
        {"doc_id_d", FieldType::Text, Value("20111222333")},
        {"periodo", FieldType::Text, Value("2003")},
        {"formulario", FieldType::Text, Value("0863")},
        {"semana", FieldType::Byte, Value(0)},
        {"cod_categ", FieldType::Text, Value("A2")},
        {"des_placa", FieldType::Text, Value("XY123")},
        {"des_marca", FieldType::Text, Value("FORD")},
        {"anho_adquisic", FieldType::Text, Value("1999")},
        {"por_deprec", FieldType::Text, Value("20")},
        {"cnumero", FieldType::Text, Value()},
    };
}

TEST(NumeroControl, WorkedExampleOfAVehicleRow)
{
    RowRecordset row(vehicleRow());
    // Leading seven fields: 6 + 20111222333 + 2003 + 863 + 0, with "A2" and "XY123" adding
    // nothing, gives 20111225205, hence 205. Then FORD 746, "1999" 49+114+171+228=562 and "20"
    // 50+96=146 sum to 1454, hence 454.
    EXPECT_EQ(db::fNumeroControl(row, 7), "205454");
}

TEST(NumeroControl, StoredControlNumberNeverCounts)
{
    for (const char *stored : {"", "000000", "205454", "999999", "0"}) {
        RowRecordset row(vehicleRow());
        // Index 10 is cnumero, whose stored value must not alter the result.
        row.setField(10, Value(stored));
        EXPECT_EQ(db::fNumeroControl(row, 7), "205454") << stored;
    }
}

TEST(NumeroControl, TableWithOneFieldMoreThanNHasNoSecondPart)
{
    // DET with n = 6 leaves only cnumero after the leading fields... and here one more.
    RowRecordset row({{"tip_doc_d", FieldType::Byte, Value(6)},
                      {"doc_id_d", FieldType::Text, Value("20111222333")},
                      {"cnumero", FieldType::Text, Value("ZZZZZZ")}});
    // 6 + 20111222333 = 20111222339 gives 339; only cnumero follows the two leading fields, so the
    // second part is 000.
    EXPECT_EQ(db::fNumeroControl(row, 2), "339000");
}

struct LeadingCase {
    const char *what;
    Field field;
    const char *expected; // first three digits, with tip_doc_d 6 before the field
};

TEST(NumeroControl, LeadingFieldsAddTheirNumericValue)
{
    // Each expected value is 6 plus the field's number, to three digits. "0863" gives 869;
    // 999999999999999 + 6 = 1000000000000005 gives 005; 6 - 1240 = -1234 keeps 234; "1,500" reads
    // as 1, giving 007. 1234567890123456 is read as its 15 written digits, 1234567890123460,
    // giving 466; 1234.4999999999998 reads as 1234.5, rounds to 1235 and gives 241.
    const LeadingCase cases[] = {
        {"text with leading zero", {"f", FieldType::Text, Value("0863")}, "869"},
        {"text 00123", {"f", FieldType::Text, Value("00123")}, "129"},
        {"text of 15 digits", {"f", FieldType::Text, Value("999999999999999")}, "005"},
        {"text of 21 digits", {"f", FieldType::Text, Value("123456789012345678901")}, "968"},
        {"blanks around a number", {"f", FieldType::Text, Value("  15  ")}, "021"},
        {"Null", {"f", FieldType::Text, Value()}, "006"},
        {"empty text", {"f", FieldType::Text, Value("")}, "006"},
        {"blanks only", {"f", FieldType::Text, Value("    ")}, "006"},
        {"letters", {"f", FieldType::Text, Value("A2")}, "006"},
        {"document with letters", {"f", FieldType::Text, Value("XY123")}, "006"},
        {"grouped number adds up to the comma", {"f", FieldType::Text, Value("1,500")}, "007"},
        {"negative sum keeps its magnitude", {"f", FieldType::Text, Value("-1240")}, "234"},
        {"half rounds away from zero", {"f", FieldType::Double, Value(0.5)}, "007"},
        {"fraction below half", {"f", FieldType::Double, Value(0.4)}, "006"},
        {"long number", {"f", FieldType::Long, Value(1999)}, "005"},
        {"whole number of 15 digits", {"f", FieldType::Double, Value(123456789012345.0)}, "351"},
        {"whole number of 16 digits reads as its 15 written",
         {"f", FieldType::Double, Value(1234567890123456.0)},
         "466"},
        {"fraction beyond 15 digits reads as its 15 written",
         {"f", FieldType::Double, Value(1234.4999999999998)},
         "241"},
        {"date reads as its yyyymmdd number",
         {"f", FieldType::Date, Value("2003-12-31 00:00:00")},
         "237"},
    };
    for (const auto &c : cases) {
        RowRecordset row({{"tip_doc_d", FieldType::Byte, Value(6)},
                          c.field,
                          {"cnumero", FieldType::Text, Value()}});
        EXPECT_EQ(db::fNumeroControl(row, 2), std::string(c.expected) + "000") << c.what;
    }
}

struct TrailingCase {
    const char *what;
    Field field;
    const char *expected; // last three digits
};

TEST(NumeroControl, OtherFieldsAddPositionTimesCharacterCode)
{
    // Each expected value is position times character code over the field's trimmed text: F70 +
    // 2×O79 + 3×R82 + 4×D68 = 746. ".5" gives 46 + 2×53 = 152, "-2" gives 45 + 2×50 = 145, and an
    // accented letter and the euro sign count by their ANSI codes.
    const TrailingCase cases[] = {
        {"FORD", {"f", FieldType::Text, Value("FORD")}, "746"},
        {"blanks around are dropped", {"f", FieldType::Text, Value("  FORD ")}, "746"},
        {"Null", {"f", FieldType::Text, Value()}, "000"},
        {"blanks only", {"f", FieldType::Text, Value("   ")}, "000"},
        // 2003-04-15 as 20030415: 1x50 2x48 3x48 4x51 5x48 6x52 7x49 8x53
        {"date as yyyymmdd", {"f", FieldType::Date, Value("2003-04-15 00:00:00")}, "813"},
        {"number in plain notation", {"f", FieldType::Double, Value(0.5)}, "152"},
        {"negative number", {"f", FieldType::Double, Value(-2.0)}, "145"},
        {"letter with accent by its ANSI code", {"f", FieldType::Text, Value("\xC3\x91")}, "209"},
        {"euro sign by its ANSI code", {"f", FieldType::Text, Value("\xE2\x82\xAC")}, "128"},
        {"boolean counts nothing", {"f", FieldType::Boolean, Value(1)}, "000"},
    };
    for (const auto &c : cases) {
        RowRecordset row({{"tip_doc_d", FieldType::Byte, Value(6)},
                          c.field,
                          {"cnumero", FieldType::Text, Value()}});
        // With n = 1 only tip_doc_d leads, so the first part is always 006.
        EXPECT_EQ(db::fNumeroControl(row, 1), std::string("006") + c.expected) << c.what;
    }
}

TEST(NumeroControl, FieldTextByKind)
{
    struct Case {
        FieldType type;
        Value value;
        const char *expected;
    };
    // Numbers lose a leading zero before the point, large doubles switch to exponent form, dates
    // keep only yyyymmdd, text is trimmed, and Null and booleans give empty text.
    const Case cases[] = {
        {FieldType::Byte, Value(6), "6"},
        {FieldType::Integer, Value(-12), "-12"},
        {FieldType::Double, Value(0.5), ".5"},
        {FieldType::Double, Value(-0.25), "-.25"},
        {FieldType::Double, Value(1e15), "1E+15"},
        {FieldType::Currency, Value(1.013), "1.013"},
        {FieldType::Single, Value(0.1), ".1"},
        {FieldType::Date, Value("2003-12-31 10:20:30"), "20031231"},
        {FieldType::Text, Value("  DE LA CRUZ  "), "DE LA CRUZ"},
        {FieldType::Text, Value(), ""},
        {FieldType::Boolean, Value(1), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(db::controlFieldText(c.type, c.value), c.expected) << c.expected;
}

// A single keeps seven significant digits of its own: 123456749 held in one is the single
// 123456752, written "1.234568E+08", where the double would be written "1.234567E+08".
TEST(NumeroControl, ASingleCountsAsTheSingleItHolds)
{
    const Value held(123456749.0);
    EXPECT_EQ(db::controlFieldText(FieldType::Single, held), "1.234568E+08");
    RowRecordset row({{"tip_doc_d", FieldType::Byte, Value(6)},
                      {"factor", FieldType::Single, held},
                      {"cnumero", FieldType::Text, Value()}});
    // Leading, it adds the number its text reads as (6 + 123456800); later, its characters.
    EXPECT_EQ(db::fNumeroControl(row, 2), "806000");
    // As trailing characters, "1.234568E+08" sums to 4150 (49, 92, 150, 204, 260, 318, 378, 448,
    // 621, 430, 528, 672), giving 150 after the leading 006.
    EXPECT_EQ(db::fNumeroControl(row, 1), "006150");
}

// A row's control number is stored with it: the desktop's decimal comma must not change it.
TEST(NumeroControl, TheDesktopsDecimalCommaChangesNothing)
{
    const std::vector<Field> fields = {{"tip_doc_d", FieldType::Byte, Value(6)},
                                       {"factor", FieldType::Single, Value(1.5e8)},
                                       {"monto", FieldType::Double, Value(3200.5)},
                                       {"tasa", FieldType::Single, Value(12.5)},
                                       {"cnumero", FieldType::Text, Value()}};
    std::vector<std::string> inCLocale;
    for (int leading = 1; leading <= 3; ++leading)
        inCLocale.push_back(db::fNumeroControl(RowRecordset(fields), leading));

    const test_support::CommaDecimalLocale spanish;
    // Without a decimal-comma locale on the machine the comparison cannot be made, so the test is
    // skipped.
    if (!spanish.held())
        GTEST_SKIP() << test_support::CommaDecimalLocale::kMissing;
    // Under the comma locale the field texts must still use a point.
    EXPECT_EQ(db::controlFieldText(FieldType::Single, Value(1.5e8)), "1.5E+08");
    EXPECT_EQ(db::controlFieldText(FieldType::Single, Value(12.5)), "12.5");
    EXPECT_EQ(db::controlFieldText(FieldType::Double, Value(3200.5)), "3200.5");
    for (int leading = 1; leading <= 3; ++leading) {
        RowRecordset row(fields);
        EXPECT_EQ(db::fNumeroControl(row, leading), inCLocale[leading - 1]) << leading;
    }
}

} // namespace

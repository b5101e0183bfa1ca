/*
 * Checks the shared reference helpers against rows planted in the PARAM table: document-number
 * rules, document-type existence, the loaders that fill combos from document types or from any
 * PARAM group, combo selection, and the location and parameter look-ups. ReferenceTest rebuilds
 * group 044 from kTipos before each test, writing every value with FuncionText at the fixed
 * character position the helpers read. ComboParamTest adds group 919 on top of that. Each test
 * calls a helper and compares its result, or the combo's entries, character by character with the
 * layout the loaders build: code, separator, padded name, then a hidden tail.
 */
#include "shell/shared_helpers.h"

#include "family_fixture.h"
#include "platform/controls/combo.h"
#include "shell/app_state.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Document types with known rules: positions 1-30 long name, 32-42 short name, 46-47
// length, 56-57 order, 82 and 88 usage flags, 128 digits only, 130 exact length.
struct TipoDoc {
    // Key of the PARAM 044 row. Every other field is text written at its position in the row's
    // text. All fields are strings so that values such as "08" and "01" keep their leading zero.
    const char *codigo;
    const char *nombre;
    const char *corto;
    const char *largo;
    const char *orden;
    const char *uso82;
    const char *uso88;
    const char *digitos;
    const char *exacto;
};

// The order field (01 to 04) differs from the key order (1, 4, 6, 7), so a list sorted by
// positions 56-57 can be told apart from one sorted by key. RUC has 0 at position 82 and CARNÉ has
// 0 at 88, so each usage column drops a different row.
const TipoDoc kTipos[] = {
    {"6", "REG. UNICO DE CONTRIBUYENTES", "RUC", "11", "01", "0", "1", "1", "1"},
    {"1", "DOC. NACIONAL DE IDENTIDAD", "DNI", "08", "02", "1", "1", "1", "1"},
    {"4", "CARNÉ DE EXTRANJERÍA", "CARNÉ EXT.", "12", "03", "1", "0", "0", "0"},
    {"7", "PASAPORTE", "PASAPORTE", "15", "04", "1", "1", "0", "0"},
};

class ReferenceTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        // Stops when FamilyTest::SetUp has already failed an assertion, so no rows are written to
        // a fixture that never came up.
        if (HasFatalFailure())
            return;
        // Emptying group 044 first leaves exactly these four rows, whatever the demo family held,
        // which makes the counts in the tests exact.
        clearParam("044");
        for (const TipoDoc &t : kTipos) {
            // One FuncionText per type, filled at the positions listed above TipoDoc. For RUC that
            // is the name at 1, "RUC" at 32, "11" at 46, "01" at 56, then the flags at 82, 88, 128
            // and 130.
            FuncionText f;
            f.at(1, t.nombre).at(32, t.corto).at(46, t.largo).at(56, t.orden).at(82, t.uso82);
            f.at(88, t.uso88).at(128, t.digitos).at(130, t.exacto);
            addParam("044", t.codigo, f.str());
        }
    }
};

// Copies the entries in index order so that a whole list can be compared at once. An empty combo
// gives an empty list.
QStringList items(const controls::Combo &combo)
{
    QStringList list;
    for (int i = 0; i < combo.ListCount(); ++i)
        list << combo.List(i);
    return list;
}

// --- Document numbers ----------------------------------------------------------------------

TEST_F(ReferenceTest, ValidaDocumentoTable)
{
    struct Case {
        const char *tipo;
        const char *numero;
        bool valido;
    };
    // The rows trace kTipos. Type 6 needs exactly 11 digits, type 7 takes 1 to 15 letters or
    // digits, and type 4 has neither a digits-only nor an exact-length rule. Leading zeros and
    // blanks around the type are ignored. An unknown type, an empty type or an all-blank number
    // fails.
    const Case cases[] = {
        {"6", "20451789032", true},
        {"06", "20451789032", true}, // "06" looks up "6"
        {"006", "20451789032", true},
        {"0", "20451789032", false},
        {" 6 ", "20451789032", true},
        {"6", "2045178903", false},   // 10 digits
        {"6", "204517890321", false}, // 12 digits
        {"6", "2045178903A", false},  // a letter
        {"7", "A", true},             // at most 15 letters and digits
        {"7", "AB1234567890123", true},
        {"7", "AB12345678901234", false},
        {"4", "X1234", true},
        {"1", "1234'678", false}, // a quote is no digit
        {"7", "AB'12", false},
        {"5", "12345678", false}, // type missing from PARAM 044
        {"", "12345678", false},
        {"1", "   ", false},
        {"6' OR '1'='1", "20451789032", true}, // read as the number 6, as the rule says
    };
    // One test runs every case, so each failure prints its own type and number.
    for (const Case &c : cases)
        EXPECT_EQ(fValidaDocumento(c.tipo, c.numero), c.valido) << c.tipo << " " << c.numero;
}

TEST_F(ReferenceTest, ExisteTipoDocTable)
{
    struct Case {
        const char *tipo;
        int columna;
        bool existe;
    };
    // Column 0 asks only whether the key exists. Column 82 or 88 also asks for "1" at that
    // position, so RUC passes at 88 but not at 82. Unlike fValidaDocumento, only the surrounding
    // blanks are stripped, so "06" finds nothing.
    const Case cases[] = {
        {"6", 0, true},
        {"6", 88, true},
        {"6", 82, false},
        {" 7 ", 82, true},
        {"5", 0, false},
        {"06", 0, false}, // the key is taken as written
        {"6' OR '1'='1", 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fExisteTipoDoc(c.tipo, c.columna), c.existe) << c.tipo << " " << c.columna;
}

// --- Document-type combos ------------------------------------------------------------------

TEST_F(ReferenceTest, ComboTipoDocKeepsCodeNameAndHiddenTailByPosition)
{
    controls::Combo combo;
    // The stale "old" entry shows that the loader empties the combo before it fills it.
    combo.AddItem("old");
    // Column 82 leaves RUC out. Passing true puts a blank entry first.
    pCargaComboTipoDoc(&combo, 82, true);
    const QStringList list = items(combo);
    // The four entries are the blank entry, DNI, CARNÉ and PASAPORTE.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], QString(75, ' '));
    // Each entry is the key as two digits, "  -  ", and the name padded to 60. That makes 2 + 5 +
    // 60 = 67 characters before the tail of length, digits flag and exact flag.
    EXPECT_EQ(list[1],
              "01  -  " + QString("DOC. NACIONAL DE IDENTIDAD").leftJustified(60) + "08 1 1");
    // Ordered by positions 56-57; accented names keep the tail at character 68.
    EXPECT_EQ(list[2].left(2), "04");
    EXPECT_EQ(list[2].mid(7, 60).trimmed(), "CARNÉ DE EXTRANJERÍA");
    // The CARNÉ tail is length 12, with neither a digits-only rule nor an exact length.
    EXPECT_EQ(list[2].mid(67), "12 0 0");
    EXPECT_EQ(list[3].left(2), "07");
    EXPECT_EQ(list[3].mid(67), "15 0 0");
}

TEST_F(ReferenceTest, ComboTipoDocCortoUsesShortNamesWithoutBlankItem)
{
    controls::Combo combo;
    // Column 88 drops CARNÉ, and false leaves out the blank entry.
    pCargaComboTipoDocCorto(&combo, 88, false);
    const QStringList list = items(combo);
    ASSERT_EQ(list.size(), 3);
    // Same layout, but with the short name from positions 32-42. RUC comes first because its order
    // field is 01.
    EXPECT_EQ(list[0], "06  -  " + QString("RUC").leftJustified(60) + "11 1 1");
    EXPECT_EQ(list[1].mid(7, 60).trimmed(), "DNI");
    EXPECT_EQ(list[2].mid(7, 60).trimmed(), "PASAPORTE");
}

TEST_F(ReferenceTest, EmptyReferenceTableGivesAnEmptyCombo)
{
    clearParam("044");
    controls::Combo combo;
    combo.AddItem("old");
    // Without the blank entry the combo ends up empty, with the stale entry gone as well.
    pCargaComboTipoDoc(&combo, 82, false);
    EXPECT_EQ(combo.ListCount(), 0);
    // With the blank entry it is the only item, still 75 blanks wide.
    pCargaComboTipoDoc(&combo, 82, true);
    EXPECT_EQ(items(combo), QStringList{QString(75, ' ')});

    clearParam("919");
    // Group 919 has just been emptied, so the combo given to pSeleccionaCombo below has no entries
    // at all.
    pCargaComboParam(&combo, "919", "*", 75, 1, false, 1);
    EXPECT_EQ(combo.ListCount(), 0);
    int clicks = 0;
    // Counts Click signals, so the test can show that selecting in an empty combo emits none.
    QObject::connect(&combo, &controls::Combo::Click, [&] { ++clicks; });
    pSeleccionaCombo(&combo, "01", 12); // nothing to select: no selection, no crash
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
}

// --- General PARAM combos ------------------------------------------------------------------

class ComboParamTest : public ReferenceTest {
protected:
    void SetUp() override
    {
        ReferenceTest::SetUp();
        if (HasFatalFailure())
            return;
        clearParam("919");
        // Keys are added out of order (03, 01, 02, 10) so that sorting by key shows. Position 71
        // holds the flag that the extra condition tests.
        addParam("919", "03", FuncionText().at(1, "VENTA DE BIENES").at(71, "1").str());
        addParam("919", "01", FuncionText().at(1, "ADQUISICION DE ACCIONES").at(71, "1").str());
        // PRESTAMOS has "0" at 71, so the condition {71, "1"} drops it.
        addParam("919", "02", FuncionText().at(1, "PRESTAMOS").at(71, "0").str());
        // This row's text starts at position 20, so positions 1-19 of its slice are blank.
        addParam("919", "10", FuncionText().at(20, "DESCRIPCION TARDIA").at(71, "1").str());
    }
};

TEST_F(ComboParamTest, ItemsAreKeyTwelveWideFiveBlanksAndTheSlice)
{
    controls::Combo combo;
    // Pattern "*" takes all four rows. The slice is 30 characters wide, true adds the blank entry,
    // and the last argument 1 orders by key.
    pCargaComboParam(&combo, "919", "*", 30, 1, true, 1);
    const QStringList list = items(combo);
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0], QString(75, ' '));
    // Key 01 leads although it was added second. The key is padded to 12 and followed by five
    // blanks (17 characters), then the slice padded to 30.
    EXPECT_EQ(list[1], QString("01").leftJustified(17)
                           + QString("ADQUISICION DE ACCIONES").leftJustified(30));
    EXPECT_EQ(list[2].left(17).trimmed(), "02");
    EXPECT_EQ(list[3].left(17).trimmed(), "03");
    // A slice whose first 15 characters are blank adds nothing after the key.
    EXPECT_EQ(list[4], QString("10").leftJustified(17));
}

TEST_F(ComboParamTest, ExtraConditionOnFuncionAndSortBySlice)
{
    controls::Combo combo;
    // The condition keeps rows with "1" at position 71. The last argument 2 orders by the slice
    // text, and the 69-wide slice stops short of the flag.
    pCargaComboParam(&combo, "919", "*", 69, 1, false, 2, CondicionFuncion{71, "1"});
    const QStringList list = items(combo);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].left(2), "10"); // blank slice sorts first
    EXPECT_EQ(list[1].left(2), "01");
    EXPECT_EQ(list[2].left(2), "03");
}

TEST_F(ComboParamTest, PatternIsAPatternNeverSql)
{
    controls::Combo combo;
    // "0*" matches 01, 02 and 03 but not 10. "?" stands for a single character, so "?3" matches
    // only 03.
    pCargaComboParam(&combo, "919", "0*", 30, 1, false, 1);
    EXPECT_EQ(combo.ListCount(), 3);
    pCargaComboParam(&combo, "919", "?3", 30, 1, false, 1);
    EXPECT_EQ(items(combo).size(), 1);
    // The old way of adding a condition closes the quote: now it is just a key that no row has.
    pCargaComboParam(&combo, "919", "*' and mid(funcion,71,1)='1", 30, 1, false, 1);
    EXPECT_EQ(combo.ListCount(), 0);
    // "%" has no wildcard meaning for this pattern and no key equals it, so nothing is listed. The
    // entries of the earlier call are cleared as well.
    pCargaComboParam(&combo, "919", "%", 30, 1, false, 1);
    EXPECT_EQ(combo.ListCount(), 0);
}

TEST_F(ComboParamTest, SeleccionaComboClicksEachEntryPassed)
{
    struct Case {
        const char *valor;
        int ancho;
        int indice;
        int clicks;
    };
    // pSeleccionaCombo walks from entry 0 and fires Click at each entry until the first N
    // characters match, N being ancho. " 03 " is trimmed to 03 and found at index 2 after three
    // clicks. "0" over one character matches 01 at once. A value that never matches leaves the
    // last entry selected.
    const Case cases[] = {
        {"01", 12, 0, 1}, {" 03 ", 12, 2, 3},
        {"03", 2, 2, 3},  {"99", 12, 3, 4}, // no match: the last entry stays selected
        {"0", 1, 0, 1},
    };
    for (const Case &c : cases) {
        // A fresh combo per case keeps one case's clicks out of the next.
        controls::Combo combo;
        pCargaComboParam(&combo, "919", "*", 30, 1, false, 1);
        std::vector<int> seen;
        QObject::connect(&combo, &controls::Combo::Click,
                         [&] { seen.push_back(combo.ListIndex()); });
        pSeleccionaCombo(&combo, c.valor, c.ancho);
        EXPECT_EQ(combo.ListIndex(), c.indice) << c.valor;
        ASSERT_EQ(static_cast<int>(seen.size()), c.clicks) << c.valor;
        // The i-th click came with entry i selected, so no entry was skipped.
        for (int i = 0; i < c.clicks; ++i)
            EXPECT_EQ(seen[i], i) << c.valor;
    }
}

TEST_F(ReferenceTest, SeleccionaComboOnDocumentTypesByTwoCharacters)
{
    controls::Combo combo;
    pCargaComboTipoDoc(&combo, 88, false);
    // Column 88 lists RUC, DNI and PASAPORTE. PASAPORTE's entry starts with its key written as
    // "07", so a two-character compare finds it.
    pSeleccionaCombo(&combo, "07", 2);
    EXPECT_EQ(combo.List(combo.ListIndex()).mid(7, 60).trimmed(), "PASAPORTE");
}

// --- Look-ups ------------------------------------------------------------------------------

TEST_F(ReferenceTest, LocationNamesAndParametro)
{
    // The code's first two digits name the department (group 030), the first four the province
    // (031) and all six the district (001). The "X" at 26 lies past the name, and the name comes
    // back without it.
    addParam("030", "15", FuncionText().at(1, "LIMA").at(26, "X").str());
    addParam("031", "1501", FuncionText().at(1, "LIMA").str());
    addParam("001", "150113", FuncionText().at(1, "JESÚS MARÍA").str());
    EXPECT_EQ(fNombreDepartamento("150113"), "LIMA");
    EXPECT_EQ(fNombreProvincia("150113"), "LIMA");
    EXPECT_EQ(fNombreDistrito("150113"), "JESÚS MARÍA");
    // A district missing from group 001 gives an empty name, and so does a code too short or empty
    // to take the department's two digits from.
    EXPECT_EQ(fNombreDistrito("150199"), "");
    EXPECT_EQ(fNombreDepartamento("1"), "");
    EXPECT_EQ(fNombreDepartamento(""), "");

    addParam("976", "9589", FuncionText().at(1, "PERÚ").at(28, "IGNORADO").str());
    // fParametro returns width characters from the start position. "PERÚ" comes back padded to 27,
    // and 4 characters from 28 give "IGNO".
    EXPECT_EQ(fParametro("976", "9589", 27, 1), QString("PERÚ").leftJustified(27).toStdString());
    EXPECT_EQ(fParametro("976", "9589", 4, 28), "IGNO");
    EXPECT_EQ(fParametro("976", "0000", 27, 1), "");
    // The quotes stay part of the key, which matches no row, so the result is empty.
    EXPECT_EQ(fParametro("976", "9589' OR '1'='1", 27, 1), "");
}

} // namespace

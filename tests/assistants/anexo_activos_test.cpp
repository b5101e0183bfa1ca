/*
 * Drives the two fixed-asset class assistants, FrmAnexo317A and FrmAnexo328B, through their shared
 * FrmAnexoActivos base against the fixture's database. Each test seeds per-class movement rows
 * into a movement table and class boxes into TMPDET. It then sets the form's public fields and
 * calls Form_Load through open, reads or types into the cells, and checks what Aceptar wrote back:
 * nine class rows for the box plus the class boxes of the classes that were touched. Key handlers
 * queue focus moves and cell reformatting, so the helpers pump the event loop before each check. A
 * sent return is opened from the history table by its correl and leaves the working table empty.
 */
#include "assistant_fixture.h"

#include "assistants/frmanexo317a.h"
#include "assistants/frmanexo328b.h"
#include "famdb/famdb.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "platform/msg/msgbox.h"
#include "tests/support/clerk.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Every row seeded, read or counted in these tests is keyed by this doc_id_d.
const std::string kRuc = famdb::kRucUnsent;

// Adds to AssistantTest the helpers that open a form, seed and read class rows, pick class boxes
// out of TMPDET and drive the keyboard with the event loop pumped.
class ActivosTest : public AssistantTest {
protected:
    // Both box fields get the same casilla, so one helper opens either box of a form. Form_Load
    // comes last so that it runs with every field already set.
    void open(asistentes::FrmAnexoActivos &frm, const std::string &casilla, int iAccion = 1,
              bool historico = false, const std::string &correl = {})
    {
        frm.sRuc = kRuc;
        frm.iAccion = iAccion;
        frm.sCasilla481 = casilla;
        frm.sCasilla483 = casilla;
        frm.bHistorico = historico;
        frm.sCorrel = correl;
        frm.Form_Load();
    }
    // A stored class row: column=value pairs, the rest empty.
    void addMov(const std::string &table, const std::string &casilla, const std::string &clase,
                const std::map<std::string, std::string> &values, const std::string &correl = {})
    {
        // The first three placeholders bind doc_id_d, casilla and claseact in that order, matching
        // the first three entries of params. The other columns are fixed literals.
        std::string cols = "tip_doc_d, doc_id_d, periodo, formulario, semana, casilla, claseact";
        std::string marks = "6, ?, '2003', '0863', 0, ?, ?";
        dao::Params params{dao::Value(kRuc), dao::Value(casilla), dao::Value(clase)};
        // The correl column is added only when one is given, so working-table rows leave it unset
        // and history rows carry their copy's correl.
        if (!correl.empty()) {
            cols += ", correl";
            marks += ", ?";
            params.emplace_back(correl);
        }
        // Each pair appends one column, one placeholder and one value, which keeps cols, marks and
        // params the same length and in step. The std::map hands the pairs over in key order.
        for (const auto &[c, v] : values) {
            cols += ", " + c;
            marks += ", ?";
            params.emplace_back(v);
        }
        db().Execute("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", params);
    }
    std::vector<std::map<std::string, std::string>> movRows(const std::string &table,
                                                            const std::string &casilla)
    {
        // Ordering by claseact makes r[0] class 1 and r[8] class 9 once all nine rows exist.
        return rows("SELECT * FROM " + table + " WHERE doc_id_d=? AND casilla=? ORDER BY claseact",
                    {dao::Value(kRuc), dao::Value(casilla)});
    }
    // The stored class boxes of a box ("317" gives 318-319, 321-324, 395-397).
    std::map<std::string, std::string> detBoxes(int from, int to)
    {
        // For each base, one offset per class, 1 to 9 in order. For example, class 5 of box 317 is
        // offset 6, that is box 323.
        static const std::vector<int> offsets317{1, 2, 4, 5, 6, 7, 78, 79, 80};
        static const std::vector<int> offsets328{227, 228, 229, 230, 231, 266, 267, 268, 269};
        std::map<std::string, std::string> out;
        // VAL compares the text casilla as a number, so the range bounds hold as numbers.
        for (auto &r : rows("SELECT casilla, i_valor FROM TMPDET WHERE doc_id_d=? AND "
                            "VAL(casilla)>=? AND VAL(casilla)<=?",
                            {dao::Value(kRuc), dao::Value(from), dao::Value(to)})) {
            const int box = std::stoi(r["casilla"]);
            // Worked example: 422 is below 555 but at least 418, so its base is 417 and its offset
            // is 5. Likewise 556 is at least 555 and below 655, so its base is 328 and its offset
            // is 228.
            const int base = box >= 555 ? (box >= 655 ? 428 : 328) : (box >= 418 ? 417 : 317);
            // Bases 317 and 417 both end in 17 and share offsets317. Bases 328 and 428 use
            // offsets328.
            const auto &offsets = base % 100 == 17 ? offsets317 : offsets328;
            // A box in range whose offset is not listed is left out. For example, 320 (offset 3)
            // is dropped from the range 318-397.
            if (std::find(offsets.begin(), offsets.end(), box - base) != offsets.end())
                out[r["casilla"]] = r["i_valor"];
        }
        return out;
    }
    void settle()
    {
        // One pass can post further events, such as a focus move after a reformat, so several
        // passes run before a check reads the screen.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    void showActive(QWidget &w)
    {
        // Key clicks here go to QApplication::focusWidget, which is set only for the active
        // window. A failed wait ends this helper, not the calling test.
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        settle();
    }
    // A user at the keyboard: each key goes to the control that has the focus; "\n" is Enter,
    // "\t" Tab. At a slow pace the window's events run after every key, at a fast one the keys
    // come before the moves they follow have run.
    void typeKeys(const std::string &keys, bool slow)
    {
        for (const char c : keys) {
            // The focus is fetched again for each key, because Enter and Tab move it between keys.
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (c == '\n')
                QTest::keyClick(focus, Qt::Key_Return);
            else if (c == '\t')
                QTest::keyClick(focus, Qt::Key_Tab);
            else
                QTest::keyClick(focus, c);
            if (slow)
                settle();
        }
        // A final settle lets the fast pace catch up before the caller checks focus and cells.
        settle();
    }
    void pressAceptar()
    {
        // Alt+A goes to whatever control holds the focus, as a keyboard user would press it. The
        // settle lets the window close before the caller checks.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        settle();
    }
};

TEST_F(ActivosTest, Box317LoadsTheStoredMovementAsStored)
{
    // The stored SaldoFin of 5000 does not follow from 1234 - 1234 - 0, and the load shows it
    // unchanged.
    addMov("TMPF863MOV_IME", "317", "1",
           {{"saldoini", "1234"},
            {"RetVentas", "-1234"},
            {"RetOtros", "0"},
            {"SaldoFin", "5000"}}); // a final balance that does not match its movement
    addMov("TMPF863MOV_IME", "317", "3", {{"SaldoFin", "700"}});
    addMov("TMPF863MOV_IME", "417", "2", {{"SaldoFin", "99"}});
    FrmAnexo317A frm;
    open(frm, "317");
    EXPECT_EQ(frm.windowTitle(), " ");
    EXPECT_EQ(frm.TxtSaldoIni(1)->Text(), "1,234");
    // A stored negative amount shows in parentheses, and a stored 0 in a retirement column shows
    // as (0).
    EXPECT_EQ(frm.TxtRetVentas(1)->Text(), "(1,234)");
    EXPECT_EQ(frm.TxtRetOtros(1)->Text(), "(0)");
    EXPECT_EQ(frm.TxtRetVentas(3)->Text(), "");
    EXPECT_EQ(frm.TxtAdiOtras(3)->Text(), "");
    EXPECT_EQ(frm.TxtTotal(1)->Text(), "5,000");
    EXPECT_EQ(frm.TxtTotal(2)->Text(), "");
    // Class 1's 5000 plus class 3's 700. Box 417's class 2 row belongs to the other box and is
    // left out.
    EXPECT_EQ(frm.TxtTotalCas->Text(), "5,700");
    EXPECT_TRUE(frm.Frame2->isVisibleTo(&frm));
    EXPECT_FALSE(frm.Frame3->isVisibleTo(&frm));
    EXPECT_TRUE(frm.Label2->isVisibleTo(&frm));
    EXPECT_EQ(frm.Label3->Caption(), "Valor histórico al 31 de diciembre de 2003");
    // Typing in the class replaces the stored balance by the computed one.
    QTest::keyClicks(frm.TxtAdiCompMej(1), "6");
    // The recomputed balance is 1234 + 6 - 1234 - 0, which gives 6.
    EXPECT_EQ(frm.TxtTotal(1)->Text(), "6");
}

TEST_F(ActivosTest, Box317StoresNineClassRowsAndTheClassBoxes)
{
    // These stored class boxes of box 317 are replaced on Aceptar, so 397 disappears because class
    // 9 is left untouched.
    addDet(kRuc, "318", "1");
    addDet(kRuc, "397", "2");
    addDet(kRuc, "418", "3"); // box 417's class box stays
    addMov("TMPF863MOV_IME", "417", "1", {{"SaldoFin", "3"}});
    FrmAnexo317A frm;
    open(frm, "317", 0);
    frm.TxtSaldoIni(1)->setText("100");
    frm.TxtAdiCompMej(1)->setText("50");
    frm.TxtRetVentas(1)->setText("(200)");
    // 100 + 50 - 200 is -50, and the shown balance stops at 0.
    EXPECT_EQ(frm.TxtTotal(1)->Text(), "0");
    frm.TxtSaldoIni(2)->setText("1,000");
    frm.TxtRetOtros(2)->setText("(1)");
    frm.TxtAdiAportes(5)->setText("7");
    frm.TxtAdiAportes(5)->setText(""); // filled and emptied: a class box holding 0
    // 1000 - 1 gives 999. Class 5 adds nothing after being emptied.
    EXPECT_EQ(frm.TxtTotal(2)->Text(), "999");
    EXPECT_EQ(frm.TxtTotalCas->Text(), "999");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 999);

    // Nine rows are written, although only classes 1, 2 and 5 were typed into.
    auto r = movRows("TMPF863MOV_IME", "317");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0]["saldoini"], "100");
    EXPECT_EQ(r[0]["RetVentas"], "-200");
    EXPECT_EQ(r[0]["SaldoFin"], "0");
    // A cell never typed into stores null, not 0.
    EXPECT_EQ(r[0]["RetOtros"], "<null>");
    EXPECT_EQ(r[1]["RetOtros"], "-1");
    EXPECT_EQ(r[1]["SaldoFin"], "999");
    EXPECT_EQ(r[4]["SaldoFin"], "0");
    for (const char *col : {"saldoini", "AdiOtras", "RetVentas", "SaldoFin"})
        EXPECT_EQ(r[8][col], "<null>") << col;
    EXPECT_EQ(r[8]["semana"], "0");
    EXPECT_EQ(r[8]["cnumero"].size(), 6u);
    // Class 1 goes to 318, class 2 to 319 and class 5 to 323 (offset 6). Classes never touched get
    // no box.
    const std::map<std::string, std::string> boxes{{"318", "0"}, {"319", "999"}, {"323", "0"}};
    EXPECT_EQ(detBoxes(318, 397), boxes);
    // Aceptar on box 317 leaves box 417's class box and movement row as they were.
    EXPECT_EQ(detBoxes(418, 418).at("418"), "3");
    EXPECT_EQ(movRows("TMPF863MOV_IME", "417").size(), 1u);
    // The stored header is the return's save's alone.
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    EXPECT_NE(cab[0]["cnumero"], "0");
}

TEST_F(ActivosTest, AceptarOnAnEmptyScreenStoresNineEmptyRows)
{
    FrmAnexo328B frm;
    open(frm, "328");
    frm.CmdGrabar->click();
    // Nothing typed gives a total of 0, nine all-null rows and no class box.
    EXPECT_EQ(frm.dTotal, 0);
    auto r = movRows("TMPF863MOVDA_IME", "328");
    ASSERT_EQ(r.size(), 9u);
    for (const auto &row : r) {
        for (const char *col : {"saldoini", "Deprec", "CarDPTotCarPer", "SaldoFin"})
            EXPECT_EQ(row.at(col), "<null>") << col;
    }
    EXPECT_TRUE(detBoxes(555, 597).empty());
}

TEST_F(ActivosTest, Box417HoldsOnlyTheAdjustedBalances)
{
    addMov("TMPF863MOV_IME", "317", "1", {{"saldoini", "5"}, {"SaldoFin", "5"}});
    addDet(kRuc, "318", "5");
    addMov("TMPF863MOV_IME", "417", "4", {{"SaldoFin", "1234"}});
    FrmAnexo317A frm;
    open(frm, "417");
    // Box 417 hides the movement grid and its scroll bar and shows only the adjusted balance
    // column.
    EXPECT_FALSE(frm.Frame2->isVisibleTo(&frm));
    EXPECT_FALSE(frm.HScroll1->isVisibleTo(&frm));
    EXPECT_TRUE(frm.Frame3->isVisibleTo(&frm));
    EXPECT_TRUE(frm.Label4->isVisibleTo(&frm));
    EXPECT_EQ(controls::leftTwips(frm.CmdGrabar), 1800);
    EXPECT_EQ(frm.TxtTotalA(4)->Text(), "1,234");
    EXPECT_EQ(frm.TxtTotalCasA->Text(), "1,234");
    frm.TxtTotalA(9)->setText("66");
    frm.CmdGrabar->click();
    // The stored 1234 of class 4 plus the typed 66 of class 9.
    EXPECT_EQ(frm.dTotal, 1300);
    auto r = movRows("TMPF863MOV_IME", "417");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[3]["SaldoFin"], "1234");
    EXPECT_EQ(r[8]["SaldoFin"], "66");
    EXPECT_EQ(r[8]["saldoini"], "<null>");
    // Class 4 is offset 5 from 417 and class 9 is offset 80, which gives 422 and 497.
    const std::map<std::string, std::string> boxes{{"422", "1234"}, {"497", "66"}};
    EXPECT_EQ(detBoxes(418, 497), boxes);
    // Box 417's Aceptar leaves box 317's row and class box untouched.
    EXPECT_EQ(movRows("TMPF863MOV_IME", "317")[0]["saldoini"], "5");
    EXPECT_EQ(detBoxes(318, 318).at("318"), "5");
    EXPECT_EQ(count("SELECT * FROM CAB WHERE doc_id_d=? AND cnumero='0'", {dao::Value(kRuc)}), 0);
}

TEST_F(ActivosTest, TheGridSlidesUnderTheClassCaptions)
{
    FrmAnexo317A frm;
    open(frm, "317");
    // By the window's inner width.
    const int W = controls::pixelsToTwips(frm.width());
    const struct {
        int value;
        double c;
        bool label;
    } cases[] = {{0, -23, false}, {45, 45, true}, {20, 20, true}};
    for (const auto &c : cases) {
        frm.HScroll1->setValue(c.value);
        EXPECT_EQ(frm.Label1(0)->isVisibleTo(&frm), c.label) << c.value;
        EXPECT_NEAR(controls::leftTwips(frm.Frame2), -(W * c.c / 100), 15) << c.value;
    }
}

TEST_F(ActivosTest, EachTitleShowsWholeInsideTheWindow)
{
    for (const std::string casilla : {"317", "328"}) {
        FrmAnexo317A f317;
        FrmAnexo328B f328;
        asistentes::FrmAnexoActivos &frm = casilla == "317"
                                               ? static_cast<asistentes::FrmAnexoActivos &>(f317)
                                               : f328;
        open(frm, casilla);
        frm.show();
        const controls::Label *titulo = frm.Label2;
        EXPECT_TRUE(frm.rect().contains(titulo->geometry())) << casilla;
        // The caption's text must fit in the label's own width, not only the label in the window.
        EXPECT_LE(titulo->fontMetrics().horizontalAdvance(titulo->Caption()), titulo->width())
            << casilla;
        frm.hide();
    }
}

TEST_F(ActivosTest, ShowingKeepsTheSlidingGridClippedAndTheButtonsInside)
{
    FrmAnexo317A frm;
    open(frm, "317");
    const int ancho = frm.width();
    frm.show();
    // At most the few pixels that the buttons lacked; never the width of the sliding grid.
    EXPECT_LE(frm.width(), ancho + controls::twipsToPixels(240));
    EXPECT_TRUE(frm.rect().contains(frm.CmdGrabar->geometry()));
    EXPECT_TRUE(frm.rect().contains(frm.HScroll1->geometry()));
    frm.hide();
}

TEST_F(ActivosTest, Box328ChargesPeriodTotalsAndFloor)
{
    FrmAnexo328B frm;
    open(frm, "328");
    frm.TxtSaldoIni(2)->setText("100");
    frm.TxtCarDPSaldoIni(2)->setText("30");
    frm.TxtCarDPOtras(2)->setText("20");
    frm.TxtRetVentas(2)->setText("(200)");
    frm.TxtDeprec(2)->setText("15.5");
    frm.TxtSaldoIni(3)->setText("400");
    // The period total is 30 + 20 from the two charge cells.
    EXPECT_EQ(frm.TxtCarDPTotCarPer(2)->Text(), "50");
    // 100 + 50 - 200 is -50, floored to 0, while class 3 alone makes the box total 400.
    EXPECT_EQ(frm.TxtTotal(2)->Text(), "0");
    EXPECT_EQ(frm.TxtTotalCas->Text(), "400");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 400);
    auto r = movRows("TMPF863MOVDA_IME", "328");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[1]["CarDPTotCarPer"], "50");
    EXPECT_EQ(r[1]["RetVentas"], "-200");
    // The percentage is stored with two decimals, so 15.5 becomes 15.50.
    EXPECT_EQ(r[1]["Deprec"], "15.50");
    EXPECT_EQ(r[1]["SaldoFin"], "0");
    // Class 2 is offset 228 from 328 and class 3 is offset 229.
    const std::map<std::string, std::string> boxes{{"556", "0"}, {"557", "400"}};
    EXPECT_EQ(detBoxes(555, 597), boxes);
}

TEST_F(ActivosTest, Box328LoadsThePeriodTotalFromItsCharges)
{
    addMov("TMPF863MOVDA_IME", "328", "6",
           {{"saldoini", "1000"},
            {"Deprec", "10"},
            {"CarDPCompMej", "1234"},
            {"CarDPTotCarPer", "5"},
            {"RetVentas", "-1"},
            {"SaldoFin", "777"}});
    FrmAnexo328B frm;
    open(frm, "328");
    EXPECT_EQ(frm.TxtDeprec(6)->Text(), "10.00");
    EXPECT_EQ(frm.TxtCarDPCompMej(6)->Text(), "1,234");
    // The period total is recomputed from the charges, so it shows 1,234 instead of the stored 5.
    EXPECT_EQ(frm.TxtCarDPTotCarPer(6)->Text(), "1,234");
    EXPECT_EQ(frm.TxtRetVentas(6)->Text(), "(1)");
    // The final balance still shows its stored 777.
    EXPECT_EQ(frm.TxtTotal(6)->Text(), "777");
    EXPECT_EQ(frm.TxtTotalCas->Text(), "777");
}

TEST_F(ActivosTest, ThePercentageStaysBetweenZeroAndOneHundred)
{
    FrmAnexo328B frm;
    open(frm, "328");
    controls::TextBox *p = frm.TxtDeprec(1);
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"150", "100.00"},   {"1234", "100.00"}, {"0991", "099"},   {"12.3.4", "12.34"},
                 {"100.5", "100.00"}, {"9a-,", "9"},      {"50.25", "50.25"}};
    for (const auto &c : cases) {
        // Each case starts from an empty cell with room for six characters.
        p->setText("");
        p->setMaxLength(6);
        QTest::keyClicks(p, c.typed);
        EXPECT_EQ(p->Text(), c.shown) << c.typed;
    }
    EXPECT_EQ(frm.TxtTotal(1)->Text(), ""); // the percentage enters no total
}

TEST_F(ActivosTest, TheKeypadsDecimalKeyIsThePointOfThePercentage)
{
    FrmAnexo328B frm;
    open(frm, "328");
    showActive(frm);
    for (int clase : {1, 9}) {
        SCOPED_TRACE(clase);
        // Classes 1 and 9 are the first and last rows of the percentage column.
        test_support::expectKeypadPoint(frm.TxtDeprec(clase), "100.00");
    }
}

TEST_F(ActivosTest, ASentReturnShowsItsCopyOnly)
{
    // Two sent copies of the same class. Only the one whose correl is passed to open may show.
    addMov("HF863MOVDA_IME", "428", "1", {{"SaldoFin", "800"}}, famdb::kCorrelSecond);
    addMov("HF863MOVDA_IME", "428", "1", {{"SaldoFin", "1"}}, famdb::kCorrelFirst);
    FrmAnexo328B frm;
    open(frm, "428", 1, true, famdb::kCorrelSecond);
    EXPECT_EQ(frm.TxtTotalA(1)->Text(), "800");
    EXPECT_EQ(frm.TxtTotalCasA->Text(), "800");
    EXPECT_TRUE(frm.TxtTotalA(1)->Locked());
    EXPECT_TRUE(frm.TxtDeprec(1)->Locked());
    // A sent copy is locked and offers no Aceptar. Closing it hands back 0 and writes no working
    // row.
    EXPECT_FALSE(frm.CmdGrabar->isVisibleTo(&frm));
    frm.cmdCerrar->click();
    EXPECT_EQ(frm.dTotal, 0);
    EXPECT_EQ(count("SELECT * FROM TMPF863MOVDA_IME"), 0);
}

TEST_F(ActivosTest, AFailingStoreLeavesMovementAndClassBoxesAsTheyWere)
{
    addMov("TMPF863MOV_IME", "317", "1", {{"saldoini", "10"}, {"SaldoFin", "10"}});
    addDet(kRuc, "318", "10");
    // The trigger lets classes 1 to 8 insert and then aborts class 9, in the middle of the store.
    db().Execute("CREATE TRIGGER noclase9 BEFORE INSERT ON TMPF863MOV_IME WHEN NEW.claseact='9' "
                 "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
    msg::Script script;
    FrmAnexo317A frm;
    open(frm, "317", 0);
    frm.TxtSaldoIni(1)->setText("20");
    frm.CmdGrabar->click();
    // The failed store shows exactly one message.
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(frm.dTotal, 0);
    auto r = movRows("TMPF863MOV_IME", "317");
    // The earlier row and class box come back as they were, so the store is all or nothing.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["saldoini"], "10");
    EXPECT_EQ(detBoxes(318, 397).at("318"), "10");
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    EXPECT_NE(cab[0]["cnumero"], "0");
}

TEST_F(ActivosTest, EnterWalksEachClassAcrossTheGrid)
{
    FrmAnexo317A frm;
    open(frm, "317");
    showActive(frm);
    frm.TxtAdiIncMayorVal(4)->setFocus();
    settle();
    // Enter on a cell near the grid's right scrolls the grid to 45 and moves to the next column of
    // the same class.
    QTest::keyClick(frm.TxtAdiIncMayorVal(4), Qt::Key_Return);
    settle();
    EXPECT_EQ(frm.HScroll1->value(), 45);
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtAdiIncRevVol(4));
    frm.TxtRetOtros(4)->setFocus();
    settle();
    QTest::keyClicks(frm.TxtRetOtros(4), "1234");
    // Enter on the last column of class 4 goes to the first cell of class 5, scrolling back to 0.
    QTest::keyClick(frm.TxtRetOtros(4), Qt::Key_Return);
    settle();
    EXPECT_EQ(frm.HScroll1->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtSaldoIni(5));
    // A cell left behind shows its formatted amount, and it shows the bare digits again once it
    // regains the focus.
    EXPECT_EQ(frm.TxtRetOtros(4)->Text(), "(1,234)");
    frm.TxtRetOtros(4)->setFocus();
    settle();
    EXPECT_EQ(frm.TxtRetOtros(4)->Text(), "1234");
    frm.TxtRetOtros(9)->setFocus();
    settle();
    // Enter on the last cell of the last class lands on Aceptar.
    QTest::keyClick(frm.TxtRetOtros(9), Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.CmdGrabar);
}

// The period total and the final balances are computed: Enter, Tab and Shift+Tab pass over
// them, and a key typed in one (reached by a click) changes nothing there nor in the cell
// beside it.
TEST_F(ActivosTest, TheComputedCellsAreNoStopAndTakeNoKey)
{
    FrmAnexo328B frm;
    open(frm, "328");
    showActive(frm);
    frm.TxtCarDPCosto(3)->setText("1234");
    frm.TxtRetVentas(3)->setText("17");
    frm.TxtCarDPOtras(3)->setFocus();
    settle();
    // Enter from the last charge cell skips the computed period total and lands on the retirement.
    QTest::keyClick(frm.TxtCarDPOtras(3), Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtRetVentas(3));
    QTest::keyClick(frm.TxtRetVentas(3), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtCarDPOtras(3));
    QTest::keyClick(frm.TxtCarDPOtras(3), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtRetVentas(3));
    frm.TxtRetVentas(9)->setFocus();
    settle();
    QTest::keyClick(frm.TxtRetVentas(9), Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.CmdGrabar);

    // Compared as shown out of the cell: passing through it switches its presentation.
    auto leaveCells = [&] {
        frm.CmdGrabar->setFocus();
        settle();
    };
    const QString retiro = frm.TxtRetVentas(3)->Text();
    const QString saldo = frm.TxtTotal(3)->Text();
    for (Qt::Key key : {Qt::Key_9, Qt::Key_Backspace, Qt::Key_Minus, Qt::Key_Delete}) {
        controls::TextBox *total = frm.TxtCarDPTotCarPer(3);
        // The computed cell takes no focus from the keys, so it is reached by a click near its
        // left edge.
        QTest::mouseClick(total, Qt::LeftButton, {}, QPoint(4, total->height() / 2));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), total);
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
        leaveCells();
        // 1234 from the charge cost is the whole period total. None of the four keys changes it or
        // the cells beside it.
        EXPECT_EQ(total->Text(), "1,234") << key;
        EXPECT_EQ(frm.TxtRetVentas(3)->Text(), retiro) << key;
        EXPECT_EQ(frm.TxtTotal(3)->Text(), saldo) << key;
    }
}

// A class retyped over its stored amounts by the keyboard alone, Enter after each amount, at
// either pace: every amount typed replaces the stored one, the period total the keys pass over
// included, and Alt+A stores what the screen shows.
TEST_F(ActivosTest, Box328RetypedByKeysStoresWhatWasTyped)
{
    const struct {
        const char *keys;
        bool slow;
    } cases[] = {
        {"5000\n10\n500\n50\n60\n70\n80\n90\n300\n4000\n", false},
        {"5000\n10\n500\n50\n60\n70\n80\n90\n300\n4000\n", true},
        {"5000\n10\n500\n50\n60\n70\n80\n90\t300\n4000\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.slow ? " slow" : " fast"));
        db().Execute("DELETE FROM TMPF863MOVDA_IME");
        addMov("TMPF863MOVDA_IME", "328", "1",
               {{"saldoini", "1"},
                {"Deprec", "2"},
                {"CarDPSaldoIni", "3"},
                {"CarDPCompMej", "4"},
                {"CarDPCosto", "5"},
                {"CarDPIncMayorVal", "6"},
                {"CarDPIncRevVol", "7"},
                {"CarDPOtras", "8"},
                {"CarDPTotCarPer", "33"},
                {"RetVentas", "-9"},
                {"SaldoFin", "24"}});
        addMov("TMPF863MOVDA_IME", "328", "2", {{"saldoini", "1234"}, {"SaldoFin", "1234"}});
        FrmAnexo328B frm;
        open(frm, "328", 0);
        showActive(frm);
        EXPECT_EQ(QApplication::focusWidget(), frm.TxtSaldoIni(1));
        typeKeys(c.keys, c.slow);
        EXPECT_EQ(QApplication::focusWidget(), frm.TxtDeprec(2));
        // The period total is 500 + 50 + 60 + 70 + 80 + 90 = 850, replacing the stored 33.
        EXPECT_EQ(frm.TxtCarDPTotCarPer(1)->Text(), "850");
        EXPECT_EQ(frm.TxtRetVentas(1)->Text(), "(300)");
        // 5000 + 850 - 300 gives 5550.
        EXPECT_EQ(frm.TxtTotal(1)->Text(), "5,550");
        EXPECT_EQ(frm.TxtSaldoIni(2)->Text(), "4,000");
        // Alt+A stores what the screen shows and closes the window.
        pressAceptar();
        EXPECT_FALSE(frm.isVisible());
        auto r = movRows("TMPF863MOVDA_IME", "328");
        ASSERT_EQ(r.size(), 9u);
        const std::map<std::string, std::string> typed{
            {"saldoini", "5000"},     {"Deprec", "10.00"},  {"CarDPSaldoIni", "500"},
            {"CarDPCompMej", "50"},   {"CarDPCosto", "60"}, {"CarDPIncMayorVal", "70"},
            {"CarDPIncRevVol", "80"}, {"CarDPOtras", "90"}, {"CarDPTotCarPer", "850"},
            {"RetVentas", "-300"},    {"SaldoFin", "5550"}};
        for (const auto &[col, value] : typed)
            EXPECT_EQ(r[0][col], value) << col;
        EXPECT_EQ(r[1]["saldoini"], "4000");
        EXPECT_EQ(r[1]["SaldoFin"], "4000");
    }
}

TEST_F(ActivosTest, Box317RetypedByKeysStoresWhatWasTyped)
{
    for (bool slow : {false, true}) {
        SCOPED_TRACE(slow ? "slow" : "fast");
        db().Execute("DELETE FROM TMPF863MOV_IME");
        addMov("TMPF863MOV_IME", "317", "1",
               {{"saldoini", "1"},
                {"AdiCompMej", "2"},
                {"AdiAportes", "3"},
                {"AdiCosto", "4"},
                {"AdiIncMayorVal", "5"},
                {"AdiIncRevVol", "6"},
                {"AdiOtras", "7"},
                {"RetVentas", "-8"},
                {"RetOtros", "-9"},
                {"SaldoFin", "11"}});
        addMov("TMPF863MOV_IME", "317", "2", {{"saldoini", "1234"}, {"SaldoFin", "1234"}});
        FrmAnexo317A frm;
        open(frm, "317", 0);
        showActive(frm);
        EXPECT_EQ(QApplication::focusWidget(), frm.TxtSaldoIni(1));
        // The keys fill the initial balance, the six additions, the two retirements, and then
        // class 2's initial balance.
        typeKeys("5000\n100\n200\n300\n400\n500\n600\n700\n800\n4000\n", slow);
        EXPECT_EQ(QApplication::focusWidget(), frm.TxtAdiCompMej(2));
        EXPECT_EQ(frm.TxtRetOtros(1)->Text(), "(800)");
        // 5000 + 2100 of additions - 700 - 800 gives 5600.
        EXPECT_EQ(frm.TxtTotal(1)->Text(), "5,600");
        EXPECT_EQ(frm.TxtSaldoIni(2)->Text(), "4,000");
        pressAceptar();
        EXPECT_FALSE(frm.isVisible());
        auto r = movRows("TMPF863MOV_IME", "317");
        ASSERT_EQ(r.size(), 9u);
        const std::map<std::string, std::string> typed{
            {"saldoini", "5000"}, {"AdiCompMej", "100"},     {"AdiAportes", "200"},
            {"AdiCosto", "300"},  {"AdiIncMayorVal", "400"}, {"AdiIncRevVol", "500"},
            {"AdiOtras", "600"},  {"RetVentas", "-700"},     {"RetOtros", "-800"},
            {"SaldoFin", "5600"}};
        for (const auto &[col, value] : typed)
            EXPECT_EQ(r[0][col], value) << col;
        EXPECT_EQ(r[1]["saldoini"], "4000");
    }
}

} // namespace

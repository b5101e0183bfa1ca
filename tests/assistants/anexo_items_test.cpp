/*
 * Drives the item assistants FrmAnexo103 and FrmAnexo105 through their FrmAnexoItems base, where
 * each TxtMonto cell stands for one box in TMPDET. FrmAnexo103's cells 0 to 25 map to boxes 520 to
 * 545, and FrmAnexo105's cells 0 to 6 map to 546 to 552. Tests seed TMPDET or the history table
 * HDET, open a form through open, then check the shown amounts and total, the rows Aceptar writes
 * to TMPDET for this return alone, and that CAB and DET stay as they were. ItemsFocusTest adds
 * window activation and event pumping for the focus and key tests.
 */
#include "assistant_fixture.h"

#include "assistants/frmanexo103.h"
#include "assistants/frmanexo105.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

const std::string kRuc = famdb::kRucUnsent;
// A second return whose rows must neither show nor change.
const std::string kOtroRuc = famdb::kRucOtherUser;

class ItemsTest : public AssistantTest {
protected:
    int detRows(const std::string &ruc, int from, int to)
    {
        // Counts one return's rows in an inclusive box range, compared as numbers through VAL.
        return count("SELECT * FROM TMPDET WHERE doc_id_d=? AND VAL(casilla)>=? AND "
                     "VAL(casilla)<=?",
                     {dao::Value(ruc), dao::Value(from), dao::Value(to)});
    }
    std::string iValor(const std::string &ruc, const std::string &casilla)
    {
        auto r = rows("SELECT i_valor FROM TMPDET WHERE doc_id_d=? AND casilla=?",
                      {dao::Value(ruc), dao::Value(casilla)});
        return r.empty() ? "<none>" : r[0]["i_valor"];
    }
    // Unlike the class forms, these take no box. Form_Load runs once the fields are set.
    void open(asistentes::FrmAnexoItems &frm, const std::string &ruc, int iAccion,
              bool historico = false, const std::string &correl = {})
    {
        frm.sRuc = ruc;
        frm.iAccion = iAccion;
        frm.bHistorico = historico;
        frm.sCorrel = correl;
        frm.Form_Load();
    }
};

TEST_F(ItemsTest, OpensWithTheStoredItemsAndTheirTotal)
{
    addDet(kRuc, "523", "1234");
    addDet(kRuc, "537", "1000000");
    // The other return's 524 must not appear in cell 4.
    addDet(kOtroRuc, "524", "5");
    FrmAnexo103 frm;
    open(frm, kRuc, 1);
    EXPECT_EQ(frm.TxtMonto(3)->Text(), "1,234");
    EXPECT_EQ(frm.TxtMonto(17)->Text(), "1,000,000");
    EXPECT_EQ(frm.TxtMonto(4)->Text(), "");
    // 1234 + 1000000.
    EXPECT_EQ(frm.txtTotal->Text(), "1,001,234");
    EXPECT_EQ(frm.windowTitle(), "Asistente de Cálculo de Casilla 103");
    EXPECT_TRUE(frm.CmdGrabar->isVisibleTo(&frm));
}

TEST_F(ItemsTest, EveryControlLiesInsideTheShownWindow)
{
    FrmAnexo103 adiciones;
    FrmAnexo105 deducciones;
    for (asistentes::FrmAnexoItems *frm :
         {static_cast<asistentes::FrmAnexoItems *>(&adiciones),
          static_cast<asistentes::FrmAnexoItems *>(&deducciones)}) {
        open(*frm, kRuc, 1);
        frm->show();
        const QRect ventana = frm->rect();
        // Only direct children are checked, and separate windows are skipped.
        for (QWidget *w : frm->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isWindow()) {
                EXPECT_TRUE(ventana.contains(w->geometry()))
                    << frm->windowTitle().toStdString() << " " << w->objectName().toStdString();
            }
        }
        EXPECT_TRUE(ventana.contains(frm->CmdGrabar->geometry()));
        frm->hide();
    }
}

TEST_F(ItemsTest, TheScrollBarOfBox103ShowsTwoPagesAndAClickOnItsTrackTurnsOne)
{
    FrmAnexo103 frm;
    open(frm, kRuc, 1);
    frm.show();
    QApplication::processEvents();
    auto *barra = frm.findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    ASSERT_NE(barra, nullptr);
    QStyleOptionSlider opt;
    opt.initFrom(barra);
    opt.orientation = barra->orientation();
    opt.minimum = barra->minimum();
    opt.maximum = barra->maximum();
    opt.sliderPosition = barra->sliderPosition();
    opt.sliderValue = barra->value();
    opt.singleStep = barra->singleStep();
    opt.pageStep = barra->pageStep();
    const QRect pulgar = barra->style()->subControlRect(QStyle::CC_ScrollBar, &opt,
                                                        QStyle::SC_ScrollBarSlider, barra);
    const QRect surco = barra->style()->subControlRect(QStyle::CC_ScrollBar, &opt,
                                                       QStyle::SC_ScrollBarGroove, barra);
    // One page of two: the thumb takes half the track.
    EXPECT_NEAR(pulgar.height(), surco.height() / 2, 2) << surco.height();
    // A click just above the groove's lower end falls below the thumb, so it turns one page and
    // shows the second frame.
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(barra->width() / 2, surco.bottom() - 2));
    EXPECT_EQ(barra->value(), 2);
    EXPECT_TRUE(frm.fraAdicion02()->isVisibleTo(&frm));
    frm.hide();
}

TEST_F(ItemsTest, WithoutItemsEverythingIsEmptyAndAceptarHandsBackZero)
{
    FrmAnexo105 frm;
    open(frm, kRuc, 1);
    // FrmAnexo105 has cells 0 to 6.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(frm.TxtMonto(i)->Text(), "");
    EXPECT_EQ(frm.TxtTotal()->Text(), "");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 0);
    // No amount writes no row.
    EXPECT_EQ(detRows(kRuc, 546, 552), 0);
}

TEST_F(ItemsTest, TypingUpdatesTheTotalAndAceptarStoresOnlyThisReturnsRange)
{
    addDet(kRuc, "520", "50"); // emptied below: its row goes
    addDet(kRuc, "545", "7");
    addDet(kOtroRuc, "520", "99"); // another return's row stays
    const auto guardadas = rows("SELECT * FROM DET");
    FrmAnexo103 frm;
    open(frm, kRuc, 1);
    frm.TxtMonto(0)->clear();
    // Only digits enter, so 12a-,.5 becomes 125.
    QTest::keyClicks(frm.TxtMonto(1), "12a-,.5"); // only the digits pass
    EXPECT_EQ(frm.TxtMonto(1)->Text(), "125");
    QTest::keyClicks(frm.TxtMonto(2), "0");
    // 125 + 0 + the stored 7 of box 545 gives 132. The emptied 520 no longer counts.
    EXPECT_EQ(frm.txtTotal->Text(), "132");

    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 132);
    // 521, 522 and 545 remain, and 522 holds a typed 0.
    EXPECT_EQ(detRows(kRuc, 520, 545), 3);
    EXPECT_EQ(iValor(kRuc, "520"), "<none>");
    EXPECT_EQ(iValor(kRuc, "521"), "125");
    EXPECT_EQ(iValor(kRuc, "522"), "0");
    EXPECT_EQ(iValor(kRuc, "545"), "7");
    EXPECT_EQ(iValor(kOtroRuc, "520"), "99");
    auto r = rows("SELECT * FROM TMPDET WHERE doc_id_d=? AND casilla='521'", {dao::Value(kRuc)});
    EXPECT_EQ(r[0]["idcasilla"], "01");
    EXPECT_EQ(r[0]["cnumero"].size(), 6u);
    // The stored boxes wait for the return's save.
    EXPECT_EQ(rows("SELECT * FROM DET"), guardadas);
}

TEST_F(ItemsTest, LargestAmountsKeepAllTheirDigits)
{
    FrmAnexo103 frm;
    open(frm, kRuc, 1);
    for (int i = 0; i < 26; ++i)
        frm.TxtMonto(i)->setText("9,999,999,999");
    // 26 times 9,999,999,999 is 259,999,999,974, and every digit survives in the total and in
    // dTotal.
    EXPECT_EQ(frm.txtTotal->Text(), "259,999,999,974");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 259999999974.0);
    EXPECT_EQ(iValor(kRuc, "533"), "9999999999");
}

TEST_F(ItemsTest, CancelarStoresNothing)
{
    addDet(kRuc, "546", "10");
    FrmAnexo105 frm;
    open(frm, kRuc, 0);
    frm.TxtMonto(0)->setText("20");
    frm.TxtMonto(1)->setText("30");
    frm.cmdCancelar->click();
    EXPECT_EQ(frm.dTotal, 0);
    // Cancelar hands back 0 and leaves the stored row and the header untouched.
    EXPECT_EQ(iValor(kRuc, "546"), "10");
    EXPECT_EQ(detRows(kRuc, 546, 552), 1);
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    ASSERT_EQ(cab.size(), 1u);
    EXPECT_NE(cab[0]["cnumero"], "0");
}

// Whether the return was opened as new or not, with or without a stored header, Aceptar
// writes only the working copy: the stored header and boxes wait for the return's save.
TEST_F(ItemsTest, AceptarLeavesTheStoredHeaderAndBoxesAsTheyWere)
{
    const auto cabeceras = rows("SELECT * FROM CAB");
    const auto casillas = rows("SELECT * FROM DET");
    for (const std::string &ruc : {std::string(famdb::kRucOtherUser2), kRuc}) {
        for (int iAccion : {0, 1}) {
            SCOPED_TRACE(ruc + " " + std::to_string(iAccion));
            FrmAnexo105 frm;
            open(frm, ruc, iAccion);
            // Each pass stores box 546 for the return, in both opening modes.
            frm.TxtMonto(0)->setText("1");
            frm.CmdGrabar->click();
            EXPECT_EQ(iValor(ruc, "546"), "1");
            EXPECT_EQ(rows("SELECT * FROM CAB"), cabeceras);
            EXPECT_EQ(rows("SELECT * FROM DET"), casillas);
        }
    }
}

TEST_F(ItemsTest, AFailingStoreLeavesTheRowsAsTheyWereAndStaysOpen)
{
    addDet(kRuc, "520", "50");
    addDet(kRuc, "521", "60");
    // The last item cannot be written.
    db().Execute("CREATE TRIGGER no545 BEFORE INSERT ON TMPDET WHEN NEW.casilla='545' "
                 "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
    msg::Script script;
    FrmAnexo103 frm;
    open(frm, kRuc, 0);
    frm.show();
    frm.TxtMonto(0)->setText("1");
    frm.TxtMonto(25)->setText("2");
    frm.CmdGrabar->click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(frm.dTotal, 0);
    // After the message, the window stays open for another try.
    EXPECT_TRUE(frm.isVisible());
    // The earlier rows are back and no new row remains, so the store is all or nothing.
    EXPECT_EQ(iValor(kRuc, "520"), "50");
    EXPECT_EQ(iValor(kRuc, "521"), "60");
    EXPECT_EQ(detRows(kRuc, 520, 545), 2);
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    EXPECT_NE(cab[0]["cnumero"], "0");
}

TEST_F(ItemsTest, ASentReturnShowsItsCopyAndWritesNothing)
{
    const std::string ruc = famdb::kRucSent;
    db().Execute("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, correl, casilla,"
                 " i_valor, idcasilla) VALUES (6, ?, '2003', '0863', ?, '548', '4500', '01')",
                 {dao::Value(ruc), dao::Value(famdb::kCorrelSecond)});
    db().Execute("INSERT INTO HDET (tip_doc_d, doc_id_d, periodo, formulario, correl, casilla,"
                 " i_valor, idcasilla) VALUES (6, ?, '2003', '0863', ?, '549', '7', '01')",
                 {dao::Value(ruc), dao::Value(famdb::kCorrelFirst)});
    FrmAnexo105 frm;
    open(frm, ruc, 1, true, famdb::kCorrelSecond);
    // Only the copy whose correl is passed shows. The other copy's 549 stays out of cell 3.
    EXPECT_EQ(frm.TxtMonto(2)->Text(), "4,500");
    EXPECT_EQ(frm.TxtMonto(3)->Text(), "");
    EXPECT_EQ(frm.TxtTotal()->Text(), "4,500");
    EXPECT_FALSE(frm.CmdGrabar->isVisibleTo(&frm));
    EXPECT_TRUE(frm.cmdCancelar->isVisibleTo(&frm));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(frm.TxtMonto(i)->Locked());
    // A locked cell ignores typing.
    QTest::keyClicks(frm.TxtMonto(0), "55");
    EXPECT_EQ(frm.TxtMonto(0)->Text(), "");
    frm.cmdCancelar->click();
    EXPECT_EQ(frm.dTotal, 0);
    EXPECT_EQ(count("SELECT * FROM TMPDET WHERE doc_id_d=?", {dao::Value(ruc)}), 0);
}

// Adds the window activation and event pumping that focus and key tests need.
class ItemsFocusTest : public ItemsTest {
protected:
    void showActive(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

TEST_F(ItemsFocusTest, EnterTurnsThePagesOfBox103)
{
    FrmAnexo103 frm;
    open(frm, kRuc, 1);
    showActive(frm);
    frm.TxtMonto(12)->setFocus();
    settle();
    // Cell 12 is the last of the first page, so Enter turns to the second page and moves on to
    // cell 13.
    QTest::keyClick(frm.TxtMonto(12), Qt::Key_Return);
    settle();
    EXPECT_FALSE(frm.fraAdicion01()->isVisible());
    EXPECT_TRUE(frm.fraAdicion02()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtMonto(13));
    // Enter on the last cell wraps to the first page and to cell 0.
    QTest::keyClick(frm.TxtMonto(25), Qt::Key_Return);
    settle();
    EXPECT_TRUE(frm.fraAdicion01()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtMonto(0));
}

TEST_F(ItemsFocusTest, CellsSwitchPresentationAndEnterMovesOnWithoutPressingAceptar)
{
    FrmAnexo105 frm;
    open(frm, kRuc, 1);
    showActive(frm);
    frm.TxtMonto(5)->setFocus();
    settle();
    // A cell holds ten digits at most.
    QTest::keyClicks(frm.TxtMonto(5), "99999999999"); // an eleventh digit does not fit
    EXPECT_EQ(frm.TxtMonto(5)->Text(), "9999999999");
    QTest::keyClick(frm.TxtMonto(5), Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtMonto(6));
    EXPECT_EQ(frm.TxtMonto(5)->Text(), "9,999,999,999");
    QTest::keyClick(frm.TxtMonto(6), Qt::Key_Return);
    settle();
    // Enter on the last cell lands on Aceptar without pressing it, and the window stays open.
    EXPECT_EQ(QApplication::focusWidget(), frm.CmdGrabar);
    EXPECT_EQ(frm.TxtMonto(6)->Text(), ""); // an empty cell gets no 0
    EXPECT_TRUE(frm.isVisible());

    frm.TxtMonto(5)->setFocus();
    settle();
    EXPECT_EQ(frm.TxtMonto(5)->Text(), "9999999999");
    // Escape leaves the window open.
    QTest::keyClick(frm.TxtMonto(5), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(ItemsFocusTest, ShiftInsertAndTheRightButtonEmptyTheClipboard)
{
    FrmAnexo105 frm;
    open(frm, kRuc, 1);
    showActive(frm);
    QApplication::clipboard()->setText("123");
    // Shift+Insert pastes nothing and empties the clipboard.
    QTest::keyClick(frm.TxtMonto(0), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    EXPECT_EQ(frm.TxtMonto(0)->Text(), "");
    QApplication::clipboard()->setText("123");
    // With Ctrl also held, the clipboard is kept.
    QTest::keyClick(frm.TxtMonto(0), Qt::Key_Insert, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "123");
    // Pressing the right button empties the clipboard too.
    QTest::mousePress(frm.TxtMonto(1), Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    // The test framework keeps a button held down for the cases that follow.
    QTest::mouseRelease(frm.TxtMonto(1), Qt::RightButton);
}

} // namespace

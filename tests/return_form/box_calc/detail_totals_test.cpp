/*
 * Tests of the boxes derived from stored detail rows and of the payment factors. A DetailDatabase
 * fixture feeds the model payments, price indices, box rows and asset movements, and each test
 * checks the box text the model writes. Inflation adjustment is switched on through 481 or 483. It
 * multiplies each month's payment by December's index over that month's index, rounded to three
 * decimals. Tests also check what is skipped: months outside the window, other payment kinds or
 * taxpayers, missing indices and unknown classes.
 */
#include "detail_tables.h"

#include "return_form/box_calc/frm863_model.h"
#include "return_form/box_calc/payment_factors.h"

#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

using boxcalc::Frm863Model;
using boxcalc_test::DetailDatabase;

namespace {

const char *const kRuc = "20100066603";

// SetUp links the model to the fixture's database, sets the RUC that the row queries filter on,
// and uses the demo December index. data is declared before m, so it is built first and destroyed
// after the model that points at it.
class DetailTotals : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.setDatabase(&data.db());
        m.sRuc = kRuc;
        m.gsFactorDic = DetailDatabase::kDemoDiciembre;
    }
    DetailDatabase data;
    Frm863Model m;
};

} // namespace

// The factor is dic/mes rounded to three decimals: 157.506072 / 154.161062 gives 1.022. An empty
// or non-numeric index, or a zero month index, gives 0.
TEST(PaymentFactors, FactorOfAMonth)
{
    struct Case {
        const char *dic;
        const char *mes;
        double factor;
    };
    const Case cases[] = {{"157.506072", "154.161062", 1.022},
                          {"110.5", "108.0", 1.023},
                          {"157.506072", "157.506072", 1},
                          {"100", "101.2658", 0.988},
                          {"", "154.161062", 0},
                          {"157.506072", "0", 0},
                          {"157.506072", "", 0},
                          {"157.506072", "abc", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(boxcalc::FactorIndice(c.dic, c.mes), c.factor) << c.dic << " / " << c.mes;
}

// Adjustment applies when the first text is a positive amount or the second is a negative one. A
// "(5)" first text, blank texts and zeros do not count.
TEST(PaymentFactors, Adjustment)
{
    EXPECT_FALSE(boxcalc::AjusteInflacion("", ""));
    EXPECT_TRUE(boxcalc::AjusteInflacion("1", ""));
    EXPECT_FALSE(boxcalc::AjusteInflacion("(5)", ""));
    EXPECT_TRUE(boxcalc::AjusteInflacion("", "(5)"));
    EXPECT_FALSE(boxcalc::AjusteInflacion("0", "(0)"));
}

// Within 2003 the factor comes from PARAM. 200401 falls outside the year and gets 1, as does any
// month when adjustment is off. FactorMes gives 0 for a month with no index row.
TEST_F(DetailTotals, FactorPagoReadsParam975)
{
    data.addDemoIndex();
    EXPECT_EQ(boxcalc::FactorPago(data.db(), true, m.gsFactorDic, "2003", "200301"), 1.022);
    EXPECT_EQ(boxcalc::FactorPago(data.db(), true, m.gsFactorDic, "2003", "200312"), 1);
    EXPECT_EQ(boxcalc::FactorPago(data.db(), true, m.gsFactorDic, "2003", "200401"), 1);
    EXPECT_EQ(boxcalc::FactorPago(data.db(), false, m.gsFactorDic, "2003", "200301"), 1);
    EXPECT_EQ(m.FactorMes("200301"), 1.022);
    EXPECT_EQ(m.FactorMes("200201"), 0);
}

// 1,000 in January times 1.022 gives 1,022. Either 481 "1" or 483 "(5)" turns the adjustment on,
// and clearing it brings back the plain 1,000.
TEST_F(DetailTotals, Box128JanuaryAdjusted)
{
    data.addDemoIndex();
    data.addPayment("200301", "4", "1000");
    m.setText(481, "1");
    EXPECT_EQ(m.text(128), "(1,022)");
    m.setText(481, "");
    EXPECT_EQ(m.text(128), "(1,000)");
    m.setText(483, "(5)");
    EXPECT_EQ(m.text(128), "(1,022)");
    m.setText(483, "");
    m.setText(481, "-5"); // a negative positive result does not adjust
    EXPECT_EQ(m.text(128), "(1,000)");
}

// Kind "4" payments from 200301 to 200403 sum all four amounts: 100 + 20 + 3 + 1,000 + 5 = 1,128,
// with " " and "" counted as 0.
TEST_F(DetailTotals, Box128SumsFifteenMonthsOfFourAmounts)
{
    data.addPayment("200301", "4", "100", "20", "3", " ");
    data.addPayment("200312", "4", "1,000", "", "", "");
    data.addPayment("200403", "4", "5");
    data.addPayment("200404", "4", "7000"); // after the window
    data.addPayment("200302", "7", "9000"); // the other kind
    m.Calcular128_131(128);
    EXPECT_EQ(m.text(128), "(1,128)");
}

// 100.4 / 100 gives factor 1.004. Each month, 100 × 1.004 = 100.4 rounds to 100, so the total is
// 200, not the 201 that rounding 200.8 would give.
TEST_F(DetailTotals, Box128EachMonthRoundedBeforeTheSum)
{
    data.addIndex("200301", "100");
    data.addIndex("200302", "100");
    m.gsFactorDic = "100.4";
    data.addPayment("200301", "4", "100");
    data.addPayment("200302", "4", "100");
    m.setText(481, "1");
    EXPECT_EQ(m.text(128), "(200)"); // 100.4 twice, each rounded to 100
}

TEST_F(DetailTotals, Box128RoundsTheDecimalProduct)
{
    data.addIndex("200301", "100");
    m.gsFactorDic = "100.1";
    data.addPayment("200301", "4", "500");
    m.setText(481, "1");
    EXPECT_EQ(m.text(128), "(501)"); // 500 x 1.001 = 500.5, a half away from zero
}

// Under adjustment, January has no index row and February's index is 0, so both count nothing and
// a note is recorded. 200401 lies past 2003 with factor 1 and keeps its 300. Without adjustment
// all three count, giving 3,300.
TEST_F(DetailTotals, Box128MissingOrZeroIndexCountsNothing)
{
    data.addIndex("200302", "0");
    data.addPayment("200301", "4", "1000");
    data.addPayment("200302", "4", "2000");
    data.addPayment("200401", "4", "300");
    m.setText(481, "1");
    EXPECT_EQ(m.text(128), "(300)");
    ASSERT_FALSE(m.notes().empty());
    m.setText(481, "");
    EXPECT_EQ(m.text(128), "(3,300)");
}

// With no December index every 2003 month gets factor 0, so only 200402, outside 2003, keeps its
// 40.
TEST_F(DetailTotals, Box128WithoutDecemberIndex)
{
    data.addDemoIndex();
    m.gsFactorDic = "";
    data.addPayment("200301", "4", "1000");
    data.addPayment("200402", "4", "40");
    m.setText(481, "1");
    EXPECT_EQ(m.text(128), "(40)");
}

// -500 + 100 = -400 is clamped to 0, which is still shown in parentheses.
TEST_F(DetailTotals, Box128NeverBelowZero)
{
    data.addPayment("200301", "4", "-500", "100");
    m.Calcular128_131(128);
    EXPECT_EQ(m.text(128), "(0)");
}

// Typing into 128 reruns its derivation, so the 700 payment replaces "5" and flows into 138 as a
// credit.
TEST_F(DetailTotals, Box128TypedReturnsToItsTotal)
{
    data.addPayment("200305", "4", "700");
    m.setText(128, "5");
    EXPECT_EQ(m.text(128), "(700)");
    EXPECT_EQ(m.text(139), "0");
    EXPECT_EQ(m.text(138), "(700)");
}

// Box 126 takes kind "7" payments from 200305 to 200404 and only their first amount: 1,000 + 50 =
// 1,050, with the 999s ignored.
TEST_F(DetailTotals, Box126MayToApril)
{
    data.addDemoIndex();
    data.addPayment("200304", "7", "1000"); // before the window
    data.addPayment("200305", "7", "1000", "999", "999", "999");
    data.addPayment("200404", "7", "50");
    data.addPayment("200405", "7", "70");   // after the window
    data.addPayment("200306", "4", "3000"); // the other kind
    m.Calcular126_131(126);
    EXPECT_EQ(m.text(126), "(1,050)");
    m.setText(481, "2");
    // May: 157.506072 / 155.853219 = 1.01060... gives 1.011.
    EXPECT_EQ(m.text(126), "(1,061)");
}

// 105 sums the rows from 545 to 552 of this RUC: 0 + 2,000 − 100 = 1,900, shown as a credit. 106
// is then 50,000 + 5,000 − 1,900 = 53,100.
TEST_F(DetailTotals, Boxes103And105FromDet)
{
    data.addDet(kRuc, "520", "5000");
    data.addDet(kRuc, "545", "");
    data.addDet(kRuc, "546", "2000");
    data.addDet(kRuc, "552", "-100");
    data.addDet(kRuc, "553", "777");        // outside both ranges
    data.addDet("20999999999", "521", "9"); // another taxpayer
    m.setText(100, "50,000");
    m.setText(101, "(0)");
    EXPECT_EQ(m.text(103), "5,000");
    EXPECT_EQ(m.text(105), "(1,900)");
    EXPECT_EQ(m.text(106), "53,100");
    EXPECT_EQ(m.text(107), "(0)");
    m.setText(103, "1"); // typed: derived again
    EXPECT_EQ(m.text(103), "5,000");
    // A later change reads the stored rows again.
    data.addDet(kRuc, "521", "1000");
    data.addDet(kRuc, "547", "50");
    m.setText(100, "60,000");
    EXPECT_EQ(m.text(103), "6,000");
    EXPECT_EQ(m.text(105), "(1,950)");
}

// For a sent return, the HDET row with sCorrel "002" wins over both the working copy and the other
// correlative.
TEST_F(DetailTotals, SentReturnReadsHdetOfItsCorrelative)
{
    data.addDet(kRuc, "520", "5000");
    data.addHdet(kRuc, "002", "520", "300");
    data.addHdet(kRuc, "001", "520", "900");
    m.bHistorico = true;
    m.sCorrel = "002";
    m.Calcular103105("103");
    EXPECT_EQ(m.text(103), "300");
    m.Calcular103105("999"); // anything else does nothing
    EXPECT_EQ(m.text(103), "300");
}

// The class 1 row gives 317 its 10,000 and the empty class 9 row adds nothing. The H row is
// ignored for a working return. 330 = 1,000 + 10,000 − 3,000 = 8,000, and 430 = 1,000 + 12,000 −
// 3,500 = 9,500.
TEST_F(DetailTotals, AssetBoxesFromTheirMovements)
{
    data.addMovimiento("F863MOV_IME", kRuc, "317", "1", "10000");
    data.addMovimiento("F863MOV_IME", kRuc, "317", "9", "");
    data.addMovimiento("F863MOV_IME", kRuc, "317", "12", "555"); // no such class
    data.addMovimiento("F863MOV_IME", kRuc, "317", "0", "555");
    data.addMovimiento("F863MOV_IME", kRuc, "417", "2", "12000");
    data.addMovimiento("F863MOVDA_IME", kRuc, "328", "1", "3000");
    data.addMovimiento("F863MOVDA_IME", kRuc, "428", "1", "3500");
    data.addMovimiento("HF863MOV_IME", kRuc, "317", "1", "1", "001");
    m.setText(300, "1,000");
    EXPECT_EQ(m.text(317), "10,000");
    EXPECT_EQ(m.text(328), "(3,000)");
    EXPECT_EQ(m.text(330), "8,000");
    EXPECT_EQ(m.notes().size(), 2u);
    m.setText(400, "1,000");
    EXPECT_EQ(m.text(417), "12,000");
    EXPECT_EQ(m.text(428), "(3,500)");
    EXPECT_EQ(m.text(430), "9,500");
    m.setText(317, "5"); // typed: derived again
    EXPECT_EQ(m.text(317), "10,000");
    EXPECT_EQ(m.text(330), "8,000");
}

// Only the row with correl "001" counts. With no H movement rows for 328, that box shows "(0)".
TEST_F(DetailTotals, SentReturnAssetsFromTheHTables)
{
    data.addMovimiento("HF863MOV_IME", kRuc, "317", "3", "4000", "001");
    data.addMovimiento("HF863MOV_IME", kRuc, "317", "3", "4000", "002");
    m.bHistorico = true;
    m.sCorrel = "001";
    m.Calcular317417("317");
    EXPECT_EQ(m.text(317), "4,000");
    m.Calcular328428("328");
    EXPECT_EQ(m.text(328), "(0)");
}

// A failed query shows a critical message and leaves the typed "5" in 128.
TEST_F(DetailTotals, AFailedReadIsReported)
{
    data.db().DropTable("TMPACTA");
    msg::Script script;
    m.setText(128, "5");
    ASSERT_FALSE(script.shown().empty());
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(m.text(128), "5");
}

// Option 1 lets 113 be typed. 25,500 − 10,000 − 20,000 = −4,500 leaves 138 at (4,500), so nothing
// is owed and 140, 141 and 145 are disabled.
TEST_F(DetailTotals, DerivedCreditsInParenthesesLeaveAFavourableBalance)
{
    data.addPayment("200305", "7", "10000");
    data.addPayment("200301", "4", "20000");
    m.selectOption(boxcalc::ctl::OptConvEstab, 1); // the user types the tax
    m.Calcular113();
    m.Calcular126_131(126);
    m.Calcular128_131(128);
    m.setText(113, "25,500");
    EXPECT_EQ(m.text(504), "25,500");
    EXPECT_EQ(m.text(126), "(10,000)");
    EXPECT_EQ(m.text(128), "(20,000)");
    EXPECT_EQ(m.text(138), "(4,500)");
    EXPECT_EQ(m.text(139), "0");
    EXPECT_EQ(m.text(505), "0");
    EXPECT_EQ(m.text(146), "0");
    EXPECT_FALSE(m.enabled(140));
    EXPECT_FALSE(m.enabled(141));
    EXPECT_FALSE(m.enabled(145));
}

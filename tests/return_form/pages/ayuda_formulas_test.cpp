/*
 * Checks the exact help text that fAyudaFormula gives for a box under a RegimenAyuda, and the
 * fallback hint that fAyudaGeneral gives. Each result has a first line, an optional second line
 * and a colour. The tests compare whole strings, spaces included, so any edit to a formula's text
 * must be matched here.
 */
#include "return_form/pages/ayuda_formulas.h"

#include <gtest/gtest.h>

namespace {

using pages::fAyudaFormula;
using pages::RegimenAyuda;

TEST(AyudaFormulas, PairsCarryTheirSignNotes)
{
    // Each case gives both expected lines. An empty linea2 still means the second line is present,
    // unlike the boxes in the next test.
    const struct {
        int casilla;
        const char *linea1;
        const char *linea2;
    } casos[] = {
        {106, "c106 = c100 - c101 + c103 - c105",
         "(Si es negativo \u2018"
         "0\u2019)"},
        {107, "c107 = c100 - c101 + c103 - c105",
         "(Si es positivo \u2018"
         "0\u2019)"},
        {330, "c330=c300+c301+c302+c304-c303+c305+c306+c307+c308+c310+c311+c313+",
         "c314+c315+c316+c317-c328+c325-c326+c327+c329"},
        {342, "c342 = c331 + c332 + c333 + c335 + c336 + c337 + c338 + c339 + c340 + c341", ""},
        {356,
         "c356 = c344 + c345 + c346 + c347 + c349 +  c348 + c350 + c352 - c353 + c354 - "
         "c355",
         ""},
    };
    for (const auto &c : casos) {
        const auto l = fAyudaFormula(c.casilla, {});
        ASSERT_TRUE(l) << c.casilla;
        EXPECT_EQ(l->linea1, c.linea1) << c.casilla;
        // linea2 is optional, so ASSERT stops the case before the absent value would be
        // dereferenced.
        ASSERT_TRUE(l->linea2) << c.casilla;
        EXPECT_EQ(*l->linea2, c.linea2) << c.casilla;
        EXPECT_EQ(l->color, pages::kAzulFormula);
    }
}

TEST(AyudaFormulas, BalanceAndDebtKeepTheSecondLine)
{
    for (int n : {138, 139, 505}) {
        const auto l = fAyudaFormula(n, {});
        ASSERT_TRUE(l) << n;
        // For these boxes the second line is absent, not merely empty.
        EXPECT_FALSE(l->linea2) << n;
    }
    EXPECT_EQ(fAyudaFormula(505, {})->linea1, "c505 = c139 + c140 ");
}

TEST(AyudaFormulas, Box113FollowsTheRegime)
{
    RegimenAyuda r;
    r.gsTasa = "27";
    EXPECT_EQ(fAyudaFormula(113, r)->linea1, "c113 = c110 * 27 %");
    r.gsTasa.clear();
    // An empty rate is not filled in: the text keeps both spaces around the gap.
    EXPECT_EQ(fAyudaFormula(113, r)->linea1, "c113 = c110 *  %");
    r.convenio = true;
    EXPECT_EQ(fAyudaFormula(113, r)->linea1, "");
    r.convenio = false;
    r.noDomiciliado = true;
    EXPECT_EQ(fAyudaFormula(113, r)->linea1, "");
    // noDomiciliado is still set here, so getting "c113 = 0" shows that exonerado takes precedence
    // over it and over the rate.
    r.exonerado = true;
    r.gsTasa = "30";
    EXPECT_EQ(fAyudaFormula(113, r)->linea1, "c113 = 0");
}

TEST(AyudaFormulas, OtherBoxesGetTheGeneralHint)
{
    // These boxes have no formula, so the general hint applies.
    EXPECT_FALSE(fAyudaFormula(180, {}));
    EXPECT_FALSE(fAyudaFormula(208, {}));
    // The flag picks the hint: false gives the amounts hint with an empty second line, and true
    // gives the two-line hint in kNegro.
    const auto general = pages::fAyudaGeneral(false);
    EXPECT_EQ(general.linea1, "Anotar los importes en nuevos soles sin considerar céntimos.");
    EXPECT_EQ(*general.linea2, "");
    const auto complementaria = pages::fAyudaGeneral(true);
    EXPECT_EQ(complementaria.linea1, "El registro de esta información es de caracter obligatorio");
    EXPECT_EQ(*complementaria.linea2, "en los conceptos que le correspondan.");
    EXPECT_EQ(complementaria.color, pages::kNegro);
}

} // namespace

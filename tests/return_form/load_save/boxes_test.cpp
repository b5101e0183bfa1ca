/*
 * Checks the helpers that turn a box's shown text into the value stored in its row and back again.
 * It covers which texts count as blank, what each box stores, which row id each box gets, how a
 * stored value is shown, and how the string helpers count characters. The round-trip test combines
 * them: a Frm863Model receives box texts through setText, and each non-empty shown text goes
 * through ValorAlmacenado into an ImpRep printout and back through TextoCasilla. The result must
 * match both the shown text and the printed amount.
 */
#include "return_form/load_save/boxes.h"

#include "platform/format/numfmt.h"
#include "printing/imprep.h"
#include "return_form/box_calc/frm863_model.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace loadsave;

TEST(BoxRows, BlankValuesStoreNothing)
{
    // Each listed text must count as blank. A single tab is blank, but two tabs (in the next list)
    // are not, and a run of underscores is blank while a lone underscore is not, so blankness is
    // not simply any mix of whitespace and underscores.
    for (const char *v : {"", "   ", "\t", "\n", "\r", "________", "  ________ "})
        EXPECT_TRUE(EsValorBlanco(v)) << "[" << v << "]";
    for (const char *v : {"0", "\t\t", "_", "__/__/____", "x"})
        EXPECT_FALSE(EsValorBlanco(v)) << "[" << v << "]";
}

// Each case gives a three-digit box code, a shown value and the text that must be stored.
// Parentheses turn into a minus, as "(1,234)" becomes "-1234", and thousands separators drop.
// Leading zeros survive for 225, 209, 812 and 015 but drop for 012, where "00457812" becomes
// "457812". Box 140 stores 0 for a negative value, while 142 keeps -500.
TEST(BoxRows, StoredTextByBox)
{
    const struct {
        const char *casilla;
        const char *valor;
        const char *almacenado;
    } cases[] = {
        {"101", "(1,234)", "-1234"},   {"300", "1,500", "1500"},
        {"225", "01", "01"},           {"209", "04", "04"},
        {"812", "040101", "040101"},   {"200", "20030415", "20030415"},
        {"140", "-500", "0"},          {"140", "1,500", "1500"},
        {"142", "-500", "-500"},       {"028", "054-215678", "054-215678"},
        {"012", "00457812", "457812"}, {"721", "1.1", "1.1"},
        {"015", "02", "02"},           {"801", "INDUSTRIAS", "INDUSTRIAS"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ValorAlmacenado(c.casilla, c.valor), c.almacenado) << c.casilla;
}

// Of the codes checked, only 180 gets row id 05; the rest get 01, including its neighbour 181 and
// the zero-led 002.
TEST(BoxRows, IdCasillaMarksOnlyTheAmountPaid)
{
    EXPECT_EQ(IdCasilla("180"), "05");
    for (const char *c : {"100", "181", "802", "002"})
        EXPECT_EQ(IdCasilla(c), "01") << c;
}

// The reverse direction takes an integer box number and a stored value. 101 and 462 show
// parentheses whatever the sign, 330 only for a negative, and 342 and 140 keep a plain minus. 111
// shows zero as (0) while 208 shows it as empty, and empty or non-numeric values come back
// unchanged.
TEST(BoxRows, ShownTextByBox)
{
    const struct {
        int casilla;
        const char *valor;
        const char *texto;
    } cases[] = {
        {101, "-1234", "(1,234)"},
        {101, "1234", "(1,234)"},
        {462, "780000", "(780,000)"},
        {330, "-1234", "(1,234)"},
        {330, "1234", "1,234"},
        {505, "0", "0"},
        {146, "30000", "30,000"},
        {146, "0", "0"},
        {356, "-5000", "(5,000)"},
        {456, "5000", "5,000"},
        {342, "-100", "-100"},
        {138, "0", "0"},
        {138, "-4500", "(4,500)"},
        {111, "0", "(0)"},
        {208, "0", ""},
        {208, "20451789032", "20451789032"},
        {225, "01", "01"},
        {209, "04", "04"},
        {300, "85000", "85,000"},
        {140, "-500", "-500"},
        {300, "", ""},
        {128, "", ""},
        {300, "ABC", "ABC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextoCasilla(c.casilla, c.valor), c.texto) << c.casilla << " " << c.valor;
}

// One box's look is decided three times: by the calculation that writes it, by the load that
// shows its stored row, by the printout. Whatever the calculation shows must come back as it
// is from its stored row, and print as the same signed amount.
TEST(BoxRows, EveryComputedLookComesBackFromItsRowAndPrintsTheSameAmount)
{
    using Casillas = std::vector<std::pair<int, const char *>>;
    // Each case is a named set of texts fed through setText, but the loop then checks every box of
    // aCasillas whose text is not empty, not only the seeded ones.
    const struct {
        const char *nombre;
        Casillas casillas;
    } cases[] = {
        {"profit and a debt",
         {{300, "150,000"},
          {331, "40,000"},
          {344, "110,000"},
          {461, "1,000,000"},
          {464, "(600,000)"},
          {113, "108,000"},
          {144, "(8,000)"},
          {145, "200"}}},
        {"loss, negative equity and liabilities",
         {{300, "-10"},
          {331, "-100"},
          {355, "(30,000)"},
          {461, "100,000"},
          {462, "(5,000)"},
          {464, "(150,000)"},
          {108, "(1,000)"}}},
        {"balance in favour",
         {{461, "1,000,000"}, {464, "(600,000)"}, {113, "60,000"}, {127, "(90,000)"}}},
        {"negative update of the balance",
         {{461, "1,000,000"}, {464, "(990,000)"}, {481, "500"}, {113, "3,000"}, {140, "-5,000"}}},
        {"additions and deductions",
         {{461, "500,000"},
          {464, "(100,000)"},
          {103, "10,000"},
          {105, "(20,000)"},
          {150, "(5,000)"},
          {123, "(1,000)"},
          {125, "(500)"},
          {136, "(700)"}}},
    };
    for (const auto &c : cases) {
        // A fresh model per case keeps one case's boxes out of the next; sAgraria is set before
        // any text goes in.
        boxcalc::Frm863Model m;
        m.sAgraria = "1";
        for (const auto &[n, t] : c.casillas)
            m.setText(n, t);
        // The printout starts from a default PrintContext and is filled box by box inside the
        // loop.
        printing::ImpRep impreso(printing::PrintContext{});
        for (int n : boxcalc::Frm863Model::aCasillas()) {
            const std::string &mostrado = m.text(n);
            if (mostrado.empty())
                continue;
            // ZeroPad gives the three-digit row code that ValorAlmacenado takes, as in the
            // stored-text table above.
            const std::string fila = numfmt::ZeroPad(n, 3);
            // Even a negative box 140 first reaches the printout under its own row, which by the
            // table above stores 0. The signed value then follows under 142, so fImporte(140) has
            // to bring the two together to match.
            impreso.ponCasilla(n, ValorAlmacenado(fila, mostrado));
            // A negative update of the balance travels as row 142.
            const bool negativa = n == 140 && mostrado.find('-') != std::string::npos;
            // Only box 140 shown with a minus goes to row 142; every other box, and a non-negative
            // 140, uses its own row code.
            const std::string almacenado = ValorAlmacenado(negativa ? "142" : fila, mostrado);
            if (negativa)
                impreso.ponCasilla(142, almacenado);
            // The round trip must be exact, separators and parentheses included.
            EXPECT_EQ(TextoCasilla(n, almacenado), mostrado)
                << c.nombre << ": box " << n << " stored " << almacenado;
            // Both sides pass through BoxAmount, so the printout has to match as an amount, not in
            // its formatting.
            EXPECT_EQ(numfmt::BoxAmount(impreso.fImporte(n)), numfmt::BoxAmount(mostrado))
                << c.nombre << ": box " << n << " printed " << impreso.fImporte(n);
        }
    }
}

// These helpers count characters, not bytes, so Ñ and Á count once each: Largo of ÑAÑA is 4, and
// six characters of PEÑA ÁLVAREZ end at Á. Medio takes a 1-based start, since (2, 2) on AÑOS gives
// ÑO. A start past the end gives empty, and Recorta trims both ends but keeps the inner space.
TEST(BoxRows, CharactersNotBytes)
{
    EXPECT_EQ(Izquierda("PEÑA ÁLVAREZ", 6), "PEÑA Á");
    EXPECT_EQ(Medio("AÑOS", 2, 2), "ÑO");
    EXPECT_EQ(Derecha("LIMA   15", 2), "15");
    EXPECT_EQ(Largo("ÑAÑA"), 4);
    EXPECT_EQ(Medio("ABC", 5, 2), "");
    EXPECT_EQ(Recorta("  A B  "), "A B");
}

} // namespace

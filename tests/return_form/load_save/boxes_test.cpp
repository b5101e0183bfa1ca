#include "return_form/load_save/boxes.h"

#include <gtest/gtest.h>

namespace {

using namespace loadsave;

TEST(BoxRows, BlankValuesStoreNothing)
{
    for (const char *v : {"", "   ", "\t", "\n", "\r", "________", "  ________ "})
        EXPECT_TRUE(EsValorBlanco(v)) << "[" << v << "]";
    for (const char *v : {"0", "\t\t", "_", "__/__/____", "x"})
        EXPECT_FALSE(EsValorBlanco(v)) << "[" << v << "]";
}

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

TEST(BoxRows, IdCasillaMarksOnlyTheAmountPaid)
{
    EXPECT_EQ(IdCasilla("180"), "05");
    for (const char *c : {"100", "181", "802", "002"})
        EXPECT_EQ(IdCasilla(c), "01") << c;
}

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

TEST(BoxRows, AssistantRanges)
{
    for (int c : {520, 552, 318, 319, 321, 324, 395, 397, 418, 424,
                  495, 497, 555, 559, 594, 597, 655, 659, 694, 697})
        EXPECT_TRUE(EsCasillaDeAsistente(c)) << c;
    for (int c : {519, 553, 317, 320, 325, 417, 420, 554, 560, 593, 698, 806})
        EXPECT_FALSE(EsCasillaDeAsistente(c)) << c;
}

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

/*
 * Checks the Utilitarios helpers against fixed tables. These cover RUC and order-number checks,
 * the appended check character, padding, character-class tests, date ranges, keyboard filters,
 * case-blind file lookup and message display. Every table case runs the helper and reports its
 * input on failure. The message test captures the dialog through a msg::Script and then inspects
 * what was shown.
 */
#include "platform/utilitarios/utilitarios.h"

#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// One const instance serves every test, so each tested member must be callable on a const object;
// DigitosOrden is called as a static member.
const Utilitarios u;

TEST(Utilitarios, ValidaRUC)
{
    // A valid RUC has exactly 11 digits with nothing around them and a matching last digit.
    // Length, sign, letters and padding spaces each refuse it.
    const std::pair<const char *, bool> cases[] = {
        {"20111222330", true}, // 11 - 1 = 10 gives 0
        {"10123456781", true}, // 11 - 0 = 11 gives 1
        {"20100000009", true},
        {"20456789014", true},
        {"20111222333", false}, // wrong check digit
        {"20456789015", false},
        {"2045678901", false}, // 10 digits
        {"204567890140", false},
        {"2045678901A", false},
        {" 20456789014", false},
        {"20456789014 ", false},
        {"", false},
        {"-0456789014", false},
    };
    for (const auto &[ruc, valid] : cases)
        EXPECT_EQ(u.ValidaRUC(ruc), valid) << '"' << ruc << '"';
}

TEST(Utilitarios, CaracterControlAppendsTheCheckDigit)
{
    // A letter adds nothing to the computation, so "A1B2" gets the same character as "12" would.
    // Empty input still gets a character, "0".
    const std::pair<const char *, const char *> cases[] = {
        {"86312345678901", "863123456789015"},
        {"863", "8631"},
        {"A1B2", "A1B23"}, // letters do not count
        {"", "0"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(u.CaracterControl(text), expected) << text;
    // Any single changed digit changes the character.
    EXPECT_NE(u.CaracterControl("86312345678902").back(), '5');
}

TEST(Utilitarios, ValidaNumeroOrden)
{
    struct Case {
        const char *control;
        const char *first;
        const char *second;
        bool fits;
    };
    // In every fitting case the control's last two digits equal the first part times 100 plus the
    // second, mod 97. For example, "123" and "" give 12300 mod 97 = 78, matching "4711078". The
    // first part takes at most 8 digits and the second at most 2.
    const Case cases[] = {
        {"4711002", "12345678", "90", true}, // 1234567890 mod 97 = 2
        {"4711002", "12345678", "91", false},
        {"4711078", "123", "", true}, // an empty part reads 0
        {"4711078", "00000123", "00", true},
        {"900", "", "", true},
        {"900", "0", "", true},
        {"4711048", "99999999", "99", true},
        {"4711048", "999999999", "99", false}, // first part too long
        {"4711048", "99999999", "099", false}, // second part too long
        {"4711002", "1234567a", "90", false},
        {"4711002", " 12345678", "90", false},
        {"47A1002", "12345678", "90", false},
        {"2", "", "", false},
        {"", "", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(u.ValidaNumeroOrden(c.control, c.first, c.second), c.fits)
            << c.control << " " << c.first << " " << c.second;
    // DigitosOrden gives that remainder as text: 500 mod 97 = 15. A non-digit part gives "".
    EXPECT_EQ(Utilitarios::DigitosOrden("5", "00"), "15");
    EXPECT_EQ(Utilitarios::DigitosOrden("x", ""), "");
}

TEST(Utilitarios, PaddingKeepsLongerTextsWhole)
{
    // Padding never cuts. A text at or over the width comes back unchanged, and the fill goes
    // right for Derecha and left for Izquierda.
    EXPECT_EQ(u.RellenaDerecha("ab", 5), "ab   ");
    EXPECT_EQ(u.RellenaIzquierda("ab", 5), "   ab");
    EXPECT_EQ(u.Rellena("ab", 5, '*'), "ab***");
    EXPECT_EQ(u.RellenaDerecha("", 3), "   ");
    EXPECT_EQ(u.RellenaIzquierda("TOTAL Casilla 317", 14), "TOTAL Casilla 317");
    EXPECT_EQ(u.RellenaDerecha("abcdef", 3), "abcdef");
    EXPECT_EQ(u.Rellena("abc", 3, ' '), "abc");
    EXPECT_EQ(u.RellenaDerecha("x", 0), "x");
    // Widths count characters, as the bytes of the code page do on paper.
    EXPECT_EQ(u.RellenaDerecha("Año", 5), "Año  ");
    EXPECT_EQ(u.RellenaIzquierda("más", 4), " más");
}

TEST(Utilitarios, CharacterTests)
{
    // EsNumerico wants a non-empty run of digits only, so signs, separators and spaces all fail.
    // EsAlfanumerico takes only unaccented letters and digits, so "AÑO" fails.
    const std::pair<const char *, bool> numeric[] = {
        {"0123", true}, {"", false},    {"12 ", false}, {"-1", false},
        {"1.5", false}, {"1,5", false}, {"12a", false},
    };
    for (const auto &[text, expected] : numeric)
        EXPECT_EQ(u.EsNumerico(text), expected) << '"' << text << '"';
    const std::pair<const char *, bool> alnum[] = {
        {"AB12cd", true}, {"", false},    {"AB-12", false},
        {"AB 12", false}, {"AÑO", false}, {"123", true},
    };
    for (const auto &[text, expected] : alnum)
        EXPECT_EQ(u.EsAlfanumerico(text), expected) << '"' << text << '"';
}

TEST(Utilitarios, ValidaRangoFecha)
{
    // Both ends of the range are inclusive. The date needs two-digit day and month, and a real
    // calendar day: 2004 is a leap year and 1900 is not.
    const std::pair<const char *, bool> cases[] = {
        {"15/06/2003", true},  {"01/01/1850", true},  {"01/01/2500", true},  {"31/12/1849", false},
        {"02/01/2500", false}, {"31/02/2003", false}, {"29/02/2004", true},  {"29/02/1900", false},
        {"00/01/2003", false}, {"01/13/2003", false}, {"__/__/____", false}, {"1/1/2003", false},
        {"", false},
    };
    for (const auto &[date, inRange] : cases)
        EXPECT_EQ(u.ValidaRangoFecha(date, "01/01/1850", "01/01/2500"), inRange) << date;
}

TEST(Utilitarios, KeyFilters)
{
    struct Case {
        int key;
        int numero;  // FiltraNumero(key, 0)
        int decimal; // FiltraNumero(key, -1)
        int documento;
        int nombre;
        int apellido;
    };
    // Each column holds what that filter returns for the key, with 0 meaning the key is dropped.
    // Backspace passes every filter, while Enter and Ctrl+V pass none. Only FiltraNombre changes a
    // key: it raises lower case and strips marks.
    const Case cases[] = {
        {'5', '5', '5', '5', '5', '5'},
        {8, 8, 8, 8, 8, 8},  // Backspace
        {13, 0, 0, 0, 0, 0}, // Enter
        {'.', 0, '.', 0, '.', '.'},
        {'-', 0, 0, 0, '-', '-'},
        {'a', 0, 0, 'a', 'A', 'a'},
        {'Z', 0, 0, 'Z', 'Z', 'Z'},
        {' ', 0, 0, 0, ' ', ' '},
        // A name keeps a marked letter as its bare capital; one with no bare letter stays.
        {0xF1, 0, 0, 0, 'N', 0xF1},  // ñ
        {0xD1, 0, 0, 0, 'N', 0xD1},  // Ñ
        {0xE9, 0, 0, 0, 'E', 0xE9},  // é
        {0xC1, 0, 0, 0, 'A', 0xC1},  // Á
        {0xFC, 0, 0, 0, 'U', 0xFC},  // ü
        {0xE0, 0, 0, 0, 'A', 0xE0},  // à
        {0xE7, 0, 0, 0, 'C', 0xE7},  // ç
        {0xFF, 0, 0, 0, 'Y', 0xFF},  // ÿ
        {0xC6, 0, 0, 0, 0xC6, 0xC6}, // Æ
        {0xDF, 0, 0, 0, 0xDF, 0xDF}, // ß
        // × and ÷ stand among the O's of the code page but are no letter: a name passes them
        // on as they are, for its box to refuse, never as an O.
        {0xD6, 0, 0, 0, 'O', 0xD6}, // Ö
        {0xD7, 0, 0, 0, 0xD7, 0},   // ×
        {0xD8, 0, 0, 0, 'O', 0xD8}, // Ø
        {0xF6, 0, 0, 0, 'O', 0xF6}, // ö
        {0xF7, 0, 0, 0, 0xF7, 0},   // ÷
        {0xF8, 0, 0, 0, 'O', 0xF8}, // ø
        {'\'', 0, 0, 0, '\'', '\''},
        {'&', 0, 0, 0, '&', '&'},
        {'*', 0, 0, 0, '*', 0},
        {'%', 0, 0, 0, '%', 0},
        {22, 0, 0, 0, 0, 0}, // Ctrl+V
    };
    for (const auto &c : cases) {
        EXPECT_EQ(u.FiltraNumero(c.key, 0, 0, 0), c.numero) << c.key;
        EXPECT_EQ(u.FiltraNumero(c.key, -1, 0, 0), c.decimal) << c.key;
        EXPECT_EQ(u.FiltraDocumento(c.key, 0, 0), c.documento) << c.key;
        EXPECT_EQ(u.FiltraNombre(c.key), c.nombre) << c.key;
        EXPECT_EQ(u.FiltraApellido(c.key, 0), c.apellido) << c.key;
    }
}

TEST(Utilitarios, ExisteArchivoIgnoresCase)
{
    // QTemporaryDir deletes its folder when it leaves scope, so nothing created here outlives the
    // test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    // The temporary stream is closed at the end of this statement, so the file exists on disk
    // before the checks below.
    std::ofstream(base + "/00000001.prn") << "x";
    EXPECT_TRUE(u.ExisteArchivo(base + "/00000001.PRN"));
    EXPECT_FALSE(u.ExisteArchivo(base + "/00000002.PRN"));
    // A folder path is not reported as an existing file.
    EXPECT_FALSE(u.ExisteArchivo(base));
}

TEST(Utilitarios, MostrarMensajeShowsUnderTheTitle)
{
    msg::Script script;
    // As the checks below show, these three 1 arguments give a single Ok button and a Critical
    // icon.
    u.MostrarMensaje("No existen datos para modificar.", "Error", 1, 1, 1);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "No existen datos para modificar.");
    EXPECT_EQ(script.shown()[0].title, "Error");
    EXPECT_EQ(script.shown()[0].buttons, msg::Buttons::Ok);
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
}

} // namespace

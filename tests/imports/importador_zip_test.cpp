/*
 * Tests the import of a zipped payment text into the TMPACTA working table through ImportadorZip,
 * and the key and file names derived from a RUC. ZipTest seeds rows of both tipo_asist kinds, '4'
 * and '7'. It writes an archive named as fNombreArchivo names it for kRuc, holding an entry named
 * as fNombreTexto names it, then calls Importar and reads the rows back one type at a time with
 * filas. Each test checks the ResultadoZip returned, the messages shown and their title, and that
 * rows of the other type stay. On a refusal, every row must stay as it was. Tests that loop clear
 * m_script before each run, so messages() holds only that run's output.
 */
#include "import_fixture.h"

#include "imports/importador_zip.h"
#include "platform/files/files.h"
#include "platform/unzip/unzip.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/app_state.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plazo.h"

#include <gmock/gmock.h>

#include <filesystem>

using imports::ImportadorZip;
using imports::ResultadoZip;
using ::testing::ElementsAre;

namespace {

// Eleven-digit RUC used throughout; the ten- and twelve-digit cases below show that only this
// length gets a key.
const char kRuc[] = "20451789032";

// The key has three parts: one check character, then "863", then one substituted character for
// each RUC digit.
TEST(KeyNombreArchivo, CheckCharacterFormAndSubstitutedDigits)
{
    // The worked example of the README, written out by hand.
    EXPECT_EQ(imports::KeyNombreArchivo(kRuc), "386337920814763");
    const std::string key = imports::KeyNombreArchivo(kRuc);
    // 15 = 1 check character + 3 for "863" + 11 substituted digits.
    ASSERT_EQ(key.size(), 15u);
    EXPECT_EQ(key.substr(1, 3), "863");
    std::string x;
    // Rebuilds the tail by hand: the value of each digit (c - '0', 0 to 9 here) indexes
    // kSustitucionDigitos.
    for (char c : std::string(kRuc))
        x += imports::kSustitucionDigitos[c - '0'];
    EXPECT_EQ(key.substr(4), x);
    // The check character is computed over everything after it: it must equal the last character
    // CaracterControl returns for "863" plus the substituted digits.
    const std::string withCheck = Utilitarios().CaracterControl("863" + x);
    EXPECT_EQ(key[0], withCheck.back());

    // A ten- or twelve-character RUC gets an empty key instead of a shorter or longer one.
    EXPECT_EQ(imports::KeyNombreArchivo("2045178903"), "");
    EXPECT_EQ(imports::KeyNombreArchivo("204517890321"), "");
    // A character that is not a digit counts as 0.
    EXPECT_EQ(imports::KeyNombreArchivo("2045178903A").substr(4),
              imports::KeyNombreArchivo("20451789030").substr(4));
    // The substitution is one to one: RUCs differing in one digit differ in that place.
    EXPECT_NE(imports::KeyNombreArchivo("20451789032").substr(4),
              imports::KeyNombreArchivo("20451789033").substr(4));
    // Sorting the table to exactly "0123456789" proves it holds each digit once, which is what
    // makes the substitution one to one.
    std::string sorted = imports::kSustitucionDigitos;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789");
}

// An archive name is the key followed by the definition's suffix; fNombreTexto turns "…_PC.zip"
// into "…_PC.001" for the entry inside.
TEST(KeyNombreArchivo, ArchiveAndTextNames)
{
    ImportadorZip pc(imports::kPagosACuenta());
    ImportadorZip ar(imports::kAnticipoAdicional());
    EXPECT_EQ(pc.fNombreArchivo(kRuc), "386337920814763_PC.zip");
    EXPECT_EQ(ar.fNombreArchivo(kRuc), "386337920814763_AR.zip");
    // "123" gets no key, so only the suffix is left.
    EXPECT_EQ(pc.fNombreArchivo("123"), "_PC.zip");
    EXPECT_EQ(ImportadorZip::fNombreTexto("386337920814763_PC.zip"), "386337920814763_PC.001");
}

// Fixture that starts every test with one TMPACTA row for month 200312 of each tipo_asist, '4' and
// '7', all five columns filled, so a test can tell which type an import replaced and whether a
// refusal touched anything.
class ZipTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // Rows of both kinds, as a return opened for modification has them.
        for (const char *tipo : {"4", "7"})
            db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, "
                         "tipo_asist) VALUES ('200312', '1', '2', '3', '4', ?)",
                         {dao::Value(tipo)});
    }

    // Writes a zip under the archive name for kRuc with the given entry names and contents; an
    // empty list gives an archive with no entries. What writeZip returns is the path the tests
    // hand to Importar.
    std::string archivo(const imports::DefinicionZip &d,
                        const std::vector<std::pair<std::string, std::string>> &entradas)
    {
        ImportadorZip z(d);
        return writeZip(z.fNombreArchivo(kRuc), entradas);
    }
    // The entry name the importer looks for, derived from the archive name so the two always
    // agree.
    std::string texto(const imports::DefinicionZip &d) const
    {
        return ImportadorZip::fNombreTexto(ImportadorZip(d).fNombreArchivo(kRuc));
    }
    // A fixture's raw bytes, so its line endings and code page reach the zip unchanged.
    std::string bytes(const std::string &name) { return *files::readBytes(fixture(name)); }

    // The rows of one tipo_asist ordered by month, each as its five columns in text. "<null>"
    // marks NULL so that an empty column and a missing value differ in the expectations.
    std::vector<std::vector<std::string>> filas(const char *tipo)
    {
        std::vector<std::vector<std::string>> out;
        auto rs = db().OpenRecordset("SELECT per_pag, saluti, compen, otrcre, pago_r FROM TMPACTA"
                                     " WHERE tipo_asist=? ORDER BY per_pag",
                                     {dao::Value(tipo)});
        for (; !rs->EOF_(); rs->MoveNext()) {
            std::vector<std::string> row;
            for (int i = 0; i < 5; ++i)
                row.push_back(rs->field(i).isNull() ? "<null>" : rs->field(i).toString());
            out.push_back(row);
        }
        return out;
    }
};

using Fila = std::vector<std::string>;

// Only the type '4' rows are replaced, and the type '7' row stays. The expected rows show that
// amounts such as "2,000" and "ABC" are stored rather than refused.
TEST_F(ZipTest, PaymentsOnAccountReplaceTheirRowsOnly)
{
    const auto &d = imports::kPagosACuenta();
    const std::string zip = archivo(d, {{texto(d), bytes("payments_on_account.txt")}});
    ImportadorZip z(d);
    EXPECT_EQ(z.Importar(zip), ResultadoZip::Importado);
    EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente"));
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200301", "0", "0", "0", "1500"},
                                        Fila{"200302", "10", "0", "<null>", "2,000"},
                                        Fila{"200303", "0", "0", "0", "ABC"}));
    EXPECT_THAT(filas("7"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

// The anticipo adicional text fills only the month and saluti, leaving the other three columns
// NULL. It replaces type '7' rows while the type '4' row stays.
TEST_F(ZipTest, AdditionalAdvancePaymentsTakeTwoFields)
{
    const auto &d = imports::kAnticipoAdicional();
    const std::string zip = archivo(d, {{texto(d), bytes("additional_advance_payments.txt")}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_THAT(filas("7"), ElementsAre(Fila{"200305", "800", "<null>", "<null>", "<null>"},
                                        Fila{"200306", "900", "<null>", "<null>", "<null>"}));
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

// Of two lines for the same month only the first becomes a row, and nothing after the first blank
// line is read, so a single row remains.
TEST_F(ZipTest, RepeatedMonthKeepsTheFirstAndABlankLineEndsTheFile)
{
    const auto &d = imports::kPagosACuenta();
    const std::string zip = archivo(
        d, {{texto(d), bytes("payments_on_account_repeated_month_then_blank_line.txt")}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200301", "0", "0", "0", "1500"}));
}

// Each case is a text its definition refuses: a line with four separators, or a text of the other
// kind. Every case must return ArchivoDanado with the damaged-file message and leave both seeded
// rows as they were.
TEST_F(ZipTest, DamagedOrMismatchedFilesChangeNothing)
{
    const struct {
        const imports::DefinicionZip *d;
        const char *fixture;
    } cases[] = {
        {&imports::kPagosACuenta(), "payments_on_account_four_separators.txt"},
        {&imports::kPagosACuenta(), "additional_advance_payments.txt"},
        {&imports::kAnticipoAdicional(), "payments_on_account.txt"},
    };
    for (const auto &c : cases) {
        // Clears the shown messages so ElementsAre sees only this case's single message.
        m_script->clear();
        const std::string zip = archivo(*c.d, {{texto(*c.d), bytes(c.fixture)}});
        EXPECT_EQ(ImportadorZip(*c.d).Importar(zip), ResultadoZip::ArchivoDanado) << c.fixture;
        EXPECT_THAT(messages(), ElementsAre("El Archivo esta dañado"));
        EXPECT_EQ(m_script->shown()[0].title, "Declaración Pago Anual Impuesto a la Renta");
    }
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
    EXPECT_THAT(filas("7"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

// A byte that is no text in a line the import reads (a control character, one that
// Windows-1252 leaves undefined) refuses the file, naming the archive and where the byte
// stands, and the rows stay; every character of the code page is kept, and what follows the
// first blank line is never read.
TEST_F(ZipTest, AByteThatIsNoTextRefusesTheFileNamingIt)
{
    const auto &d = imports::kPagosACuenta();
    const std::string primera = "200301|0|0|0|11|\r\n";
    // Puts the tested byte between 'x' and 'y' in the saluti field; the imported values ("X€Y",
    // "XÑY") show that saluti is stored upper-cased.
    const auto segunda = [](char byte) { return std::string("200302|x") + byte + "y|0|0|1|\r\n"; };
    const struct {
        std::string texto;
        const char *codigo; // of the byte refused, on the second line; nullptr: imported
        const char *saluti; // of the second month, when imported
    } cases[] = {
        {primera + std::string("200302|0|0|0|11") + '\0' + "11|\r\n", "0x00", nullptr},
        {primera + segunda('\x01'), "0x01", nullptr},
        {primera + segunda('\x1F'), "0x1F", nullptr},
        {primera + segunda('\x7F'), "0x7F", nullptr},
        {primera + segunda('\x81'), "0x81", nullptr},
        {primera + segunda('\x8D'), "0x8D", nullptr},
        {primera + segunda('\x8F'), "0x8F", nullptr},
        {primera + segunda('\x90'), "0x90", nullptr},
        {primera + segunda('\x9D'), "0x9D", nullptr},
        {primera + segunda('\x80'), nullptr, "X€Y"},
        {primera + segunda('\xF1'), nullptr, "XÑY"},
        {primera + segunda('\t'), nullptr, "X\tY"},
        {primera + segunda('x') + "\r\n" + segunda('\0'), nullptr, "XXY"},
    };
    // The path the refusal message must name; archivo writes each case's archive to this same
    // name, replacing the previous one.
    const std::string zip = m_dir + ImportadorZip(d).fNombreArchivo(kRuc);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codigo ? c.codigo : c.saluti);
        // Resets type '4' to one row with only saluti set, so a refusal shows as that row with its
        // three NULL columns still there.
        db().Execute("DELETE FROM TMPACTA WHERE tipo_asist='4'");
        db().Execute("INSERT INTO TMPACTA (per_pag, saluti, tipo_asist) VALUES ('200312', '1',"
                     " '4')");
        m_script->clear();
        archivo(d, {{texto(d), c.texto}});
        const ResultadoZip r = ImportadorZip(d).Importar(zip);
        if (c.codigo) {
            EXPECT_EQ(r, ResultadoZip::ArchivoDanado);
            EXPECT_THAT(messages(), ElementsAre("El Archivo esta dañado: " + zip
                                                + "\nLa línea 2 tiene un carácter que no es"
                                                  " texto (código "
                                                + c.codigo + ")."));
            EXPECT_EQ(m_script->shown()[0].title, "Declaración Pago Anual Impuesto a la Renta");
            EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
            EXPECT_THAT(filas("4"),
                        ElementsAre(Fila{"200312", "1", "<null>", "<null>", "<null>"}));
        } else {
            // The last case places a NUL after a blank line: because that line is never read, the
            // import succeeds with "XXY" from the line before it.
            EXPECT_EQ(r, ResultadoZip::Importado);
            EXPECT_THAT(filas("4"), ElementsAre(Fila{"200301", "0", "0", "0", "11"},
                                                Fila{"200302", c.saluti, "0", "0", "1"}));
        }
    }
}

// A text saved as UTF-8, with or without its byte-order mark, stores what its Windows-1252 twin
// stores: the mark is no part of the first month.
TEST_F(ZipTest, ATextInUtf8ImportsAsItsWindows1252Twin)
{
    const auto &d = imports::kPagosACuenta();
    // The text has non-ASCII letters in two fields; they come back upper-cased ("año" as "AÑO",
    // "Íñ" as "ÍÑ") in every encoding.
    const std::string texto = "200301|0|0|0|1500|\r\n200302|año|0|0|Íñ|\r\n";
    // The same text three ways: converted to Windows-1252, plain UTF-8, and UTF-8 preceded by the
    // EF BB BF byte-order mark.
    for (const std::string &bytes :
         {files::utf8ToCp1252(texto), texto, std::string("\xEF\xBB\xBF") + texto}) {
        m_script->clear();
        // The local string texto hides the member function, so the member is reached through this.
        const std::string zip = archivo(d, {{this->texto(d), bytes}});
        EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado) << bytes;
        EXPECT_THAT(filas("4"), ElementsAre(Fila{"200301", "0", "0", "0", "1500"},
                                            Fila{"200302", "AÑO", "0", "0", "ÍÑ"}))
            << bytes;
    }
}

// A text of two encodings is refused by the line where it leaves the one it began with, naming
// the archive, and the rows stay.
TEST_F(ZipTest, ATextOfTwoEncodingsIsRefusedNamingTheLine)
{
    const auto &d = imports::kPagosACuenta();
    const std::string utf8 = "200301|0|0|0|1500|\r\n200302|año|0|0|1|\r\n";
    const std::string cp1252 = files::utf8ToCp1252("200303|año|0|0|1|\r\n");
    const struct {
        std::string bytes;
        std::string linea;
    } cases[] = {
        {utf8 + cp1252,
         "3 tiene un carácter que no es UTF-8 (código 0xF1), y el archivo empieza en UTF-8."},
        {cp1252 + utf8,
         "3 tiene un carácter en UTF-8 («ñ», U+00F1), y el archivo empieza en Windows-1252."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.linea);
        m_script->clear();
        const std::string zip = archivo(d, {{texto(d), c.bytes}});
        EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::ArchivoDanado);
        EXPECT_THAT(messages(),
                    ElementsAre("El Archivo esta dañado: " + zip + "\nLa línea " + c.linea));
        EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
    }
}

// A line's length limit counts characters, as a Windows-1252 line counts its bytes: a line of
// two-byte letters within it is whole, one character more is not.
TEST(CuentaPye, TheLineLimitCountsCharactersNotBytes)
{
    // Limit on one line's length, counted in characters and not counting the line ending.
    const size_t kLimite = 32767;
    const auto linea = [](const std::string &letra, size_t letras) {
        std::string campo;
        for (size_t i = 0; i < letras; ++i)
            campo += letra;
        // "200301|" and "|0|0|1|" are 7 characters each, so a line of c characters takes c - 14
        // letters.
        return "200301|" + campo + "|0|0|1|\r\n"; // 14 characters besides the letters
    };
    const struct {
        const char *letra;
        size_t caracteres;
        bool entera;
    } cases[] = {
        {"Ñ", kLimite, true},
        {"Ñ", kLimite + 1, false},
        {"N", kLimite, true},
        {"N", kLimite + 1, false},
    };
    for (const auto &c : cases) {
        // Worked case: "Ñ" at the limit gives 32753 letters of two bytes each, 65506 + 14 = 65520
        // bytes but 32767 characters, so the line is whole.
        const std::string texto = linea(c.letra, c.caracteres - 14);
        SCOPED_TRACE(std::string(c.letra) + " " + std::to_string(c.caracteres) + " characters, "
                     + std::to_string(texto.size() - 2) + " bytes");
        EXPECT_EQ(imports::CuentaPye(texto, 5), c.entera);
        // A short line in front checks that the limit applies to each line and not only to the
        // first.
        EXPECT_EQ(imports::CuentaPye("200302|0|0|0|1|\r\n" + texto, 5), c.entera);
    }
}

TEST_F(ZipTest, RefusedArchivesAreUnzipErrors)
{
    const auto &d = imports::kPagosACuenta();
    // An archive with no entries at all.
    const std::string vacio = archivo(d, {});
    // A plain text file under the archive's name, in a folder of its own so that it does not
    // replace vacio.
    const std::string noZip = m_dir + "otro/" + ImportadorZip(d).fNombreArchivo(kRuc);
    std::filesystem::create_directory(m_dir + "otro");
    ASSERT_TRUE(files::writeBytesAtomic(noZip, bytes("payments_on_account.txt")));
    // Both files fail before any line is read: ErrorDescompresion, the unpacking message under the
    // import's own title, and no rows changed.
    for (const std::string &zip : {vacio, noZip}) {
        m_script->clear();
        EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::ErrorDescompresion) << zip;
        const char kMensaje[] = "¡Ha ocurrido un error al descomprimir. Reintente la operación!.";
        EXPECT_THAT(messages(), ElementsAre(kMensaje)) << zip;
        EXPECT_EQ(m_script->shown()[0].title, "Importar Pagos a Cuenta");
    }
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

// A text file past the unpacker's limit is refused as too large, naming the archive, and the
// rows stay; one at the limit is imported.
TEST_F(ZipTest, AnArchiveWhoseTextPassesTheLimitIsRefusedAsTooLarge)
{
    const auto &d = imports::kPagosACuenta();
    const std::string linea = "200301|0|0|0|1500|\r\n";
    // Exactly kMaxEntryBytes bytes: one valid line followed by spaces. The first archive adds one
    // more space, which puts it past the limit.
    std::string alLimite(unzip::kMaxEntryBytes, ' ');
    alLimite.replace(0, linea.size(), linea);
    const std::string zip = archivo(d, {{texto(d), alLimite + " "}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::ErrorDescompresion);
    EXPECT_THAT(messages(), ElementsAre("El archivo comprimido " + zip
                                        + " es demasiado grande: el archivo de texto que"
                                          " contiene pasa de 4 MiB."));
    EXPECT_EQ(m_script->shown()[0].title, "Importar Pagos a Cuenta");
    EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));

    m_script->clear();
    // Rewrites the same archive path with the text at the limit, which imports the single month.
    archivo(d, {{texto(d), alLimite}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200301", "0", "0", "0", "1500"}));
}

TEST_F(ZipTest, OtherFilesOfTheArchiveAreLeftAlone)
{
    const auto &d = imports::kPagosACuenta();
    // An unrelated entry beside the text is neither read nor a reason to refuse.
    const std::string zip = archivo(d, {{texto(d), bytes("payments_on_account.txt")},
                                        {"LEAME.TXT", "otro\r\n"}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_EQ(filas("4").size(), 3u);
}

TEST_F(ZipTest, TheArchiveIsReadFlatAndNamesThatLeaveTheFolderAreIgnored)
{
    const auto &d = imports::kPagosACuenta();
    // Every entry that must not be read carries month 200305, so any row with that month would
    // show it was used.
    const std::string malo = "200305|9|9|9|9|\r\n";
    // The copy in a folder comes last: unpacked flat it replaces the one at the top.
    const std::string zip = archivo(d, {{"../../" + texto(d), malo},
                                        {texto(d), malo},
                                        {"/tmp/" + texto(d), malo},
                                        {"C:" + texto(d), malo},
                                        {"sub/", ""},
                                        {"sub/" + texto(d), bytes("payments_on_account.txt")},
                                        {"..\\" + texto(d), malo}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_THAT(messages(), ElementsAre("La importación ha terminado satisfactoriamente"));
    EXPECT_EQ(filas("4").size(), 3u);
    for (const auto &fila : filas("4"))
        EXPECT_NE(fila[0], "200305");
    // Nothing unpacked is left beside the archive.
    EXPECT_FALSE(std::filesystem::exists(m_dir + texto(d)));

    // Only names with a drive, an absolute path or ".." hold the file: it is missing.
    m_script->clear();
    const std::string soloMalos = archivo(d, {{"/tmp/" + texto(d), malo},
                                              {"C:" + texto(d), malo},
                                              {"sub/../../" + texto(d), malo}});
    // With no readable entry of the text's name the archive counts as damaged, and the three rows
    // from the import above stay.
    EXPECT_EQ(ImportadorZip(d).Importar(soloMalos), ResultadoZip::ArchivoDanado);
    EXPECT_EQ(filas("4").size(), 3u);
}

TEST_F(ZipTest, ArchiveWithoutItsTextFileIsDamaged)
{
    const auto &d = imports::kPagosACuenta();
    // The entry's name differs from the one fNombreTexto gives, so the text is treated as missing.
    const std::string zip = archivo(d, {{"OTRO.001", bytes("payments_on_account.txt")}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::ArchivoDanado);
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

TEST_F(ZipTest, EmptyTextFileDeletesTheRowsOfItsType)
{
    const auto &d = imports::kPagosACuenta();
    // An empty text is a valid import of no lines: type '4' rows are deleted and the type '7' row
    // stays.
    const std::string zip = archivo(d, {{texto(d), ""}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Importado);
    EXPECT_TRUE(filas("4").empty());
    EXPECT_EQ(filas("7").size(), 1u);
}

TEST_F(ZipTest, AFailureInTheMiddleLeavesTheRowsAsTheyWere)
{
    const auto &d = imports::kPagosACuenta();
    // A month longer than its column is a refusal the transfer does not skip.
    const std::string zip = archivo(d, {{texto(d), "200301|0|0|0|1|\r\n2003011|0|0|0|1|\r\n"}});
    EXPECT_EQ(ImportadorZip(d).Importar(zip), ResultadoZip::Error);
    ASSERT_EQ(messages().size(), 1u);
    // Only the start of the message is checked: the error number in that fixed wording.
    EXPECT_EQ(messages()[0].rfind("Error Número  3163 - ", 0), 0u) << messages()[0];
    // The first line had already been read, yet the seeded row is back unchanged, so the whole
    // import is undone together.
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

// Something else under the archive's name is refused by its name, never unpacked or waited
// on, and the rows stay as they were.
TEST_F(ZipTest, AnArchiveThatIsNoFileIsRefusedByItsName)
{
    const auto &d = imports::kPagosACuenta();
    const std::string zip = m_dir + ImportadorZip(d).fNombreArchivo(kRuc);
    // notAFileKinds plants each kind of non-regular entry at the archive's path; remove_all clears
    // the previous kind first.
    for (const auto &c : test_support::notAFileKinds()) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(zip);
        c.plant(zip);
        m_script->clear();
        // Starts at Importado so that only the call's own result can satisfy the expectation
        // below.
        ResultadoZip r = ResultadoZip::Importado;
        {
            // The import runs inside the scope of a Plazo named after the kind.
            test_support::Plazo plazo(c.name);
            r = ImportadorZip(d).Importar(zip);
        }
        EXPECT_EQ(r, ResultadoZip::ErrorDescompresion);
        EXPECT_THAT(messages(), ElementsAre("El archivo comprimido " + zip
                                            + " no es un archivo común (es una carpeta, una"
                                              " tubería o un dispositivo)."));
        EXPECT_EQ(m_script->shown()[0].title, "Importar Pagos a Cuenta");
    }
    EXPECT_THAT(filas("4"), ElementsAre(Fila{"200312", "1", "2", "3", "4"}));
}

} // namespace

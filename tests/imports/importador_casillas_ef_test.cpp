/*
 * Tests ImportadorCasillasEF for box 301, which reads pipe-separated lines into TMPF863CASEF. The
 * tests cover the UIT read from PARAM table 404, the name of the box's file, a fixture import
 * including the consolidated line, one report line per failed check, and pre-checks that refuse
 * the whole file and store nothing. Before each test the fixture sets the RUC and title and loads
 * the UIT. mensajes reads the report's body lines from offset 42 on.
 */
#include "import_fixture.h"

#include "imports/importador_casillas_ef.h"
#include "platform/files/files.h"
#include "shell/app_state.h"

#include <gmock/gmock.h>

using imports::ImportadorCasillasEF;
using ::testing::ElementsAre;

namespace {

const char kRuc[] = "20451789032";

class CasillasEFTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        importador.sRuc = kRuc;
        importador.sTitulo = "Importar Detalle de Casilla 301";
        importador.pObtieneUIT();
    }

    // The first 42 characters hold blanks and the type and number columns; a shorter line becomes
    // "".
    std::vector<std::string> mensajes(const imports::ResultadoImportacion &r)
    {
        std::vector<std::string> out;
        for (const std::string &l :
             reportBodyLines(app_state().gsRutaRpt + "/" + r.archivoReporte))
            out.push_back(l.size() > 42 ? l.substr(42) : "");
        return out;
    }

    std::unique_ptr<dao::Recordset> fila(const std::string &nroDoc)
    {
        return db().OpenRecordset("SELECT * FROM TMPF863CASEF WHERE nro_doc=?",
                                  {dao::Value(nroDoc)});
    }

    // Constructed for box "301".
    ImportadorCasillasEF importador{"301"};
};

TEST_F(CasillasEFTest, UitInForceIsTheLatestUpToTheTaxYear)
{
    // The UIT from the reference rows is "3100". Deleting every table 404 row leaves pObtieneUIT
    // with nothing, and uit() becomes empty.
    EXPECT_EQ(importador.uit(), "3100");
    db().Execute("DELETE FROM PARAM WHERE Numero='404'");
    importador.pObtieneUIT();
    EXPECT_EQ(importador.uit(), "");
}

TEST_F(CasillasEFTest, FileOfTheBoxIsNamedAfterIt)
{
    // The name is "0863", then the RUC 20451789032, then the box 301, then ".TXT".
    EXPECT_EQ(ImportadorCasillasEF::fNombreArchivo(kRuc, "301"), "086320451789032301.TXT");
}

TEST_F(CasillasEFTest, TrimmedFieldsAndTheConsolidatedLineLand)
{
    const auto r = importador.ImportarArchivo(fixture("casillas_ef_box_301.txt"));
    ASSERT_TRUE(r.completada);
    EXPECT_EQ(r.contadores.adicionados, 3);
    EXPECT_EQ(r.contadores.rechazados, 0);
    // Nothing was rejected or updated, so the report is not shown.
    EXPECT_FALSE(r.mostrarReporte);

    auto empresa = fila("20100123453");
    ASSERT_FALSE(empresa->EOF_());
    EXPECT_EQ(empresa->field("Casilla").toString(), "301");
    EXPECT_EQ(empresa->field("tipo_doc").toInt(), 6);
    EXPECT_EQ(empresa->field("tipo_des").toString(), "0");
    EXPECT_EQ(empresa->field("des_razon").toString(), "DISTRIBUIDORA DEL SUR S.A.");
    EXPECT_EQ(empresa->field("saldo").toString(), "9500");
    // Imported rows carry the control number "000000".
    EXPECT_EQ(empresa->field("cnumero").toString(), "000000");

    // The consolidated line is stored under a document number of twelve zeros, with tipo_doc 99.
    auto consolidado = fila("000000000000");
    ASSERT_FALSE(consolidado->EOF_());
    EXPECT_EQ(consolidado->field("tipo_doc").toInt(), 99);
    EXPECT_EQ(consolidado->field("tipo_des").toString(), "0");
    EXPECT_EQ(consolidado->field("des_nom_razon").toString(),
              "CONSOLIDADO SALDOS MENORES A 3 UIT");
    EXPECT_EQ(consolidado->field("des_razon").toString(), "CONSOLIDADO SALDOS MENORES A 3 UIT");
    EXPECT_EQ(consolidado->field("saldo").toString(), "1200");

    auto persona = fila("41234567");
    ASSERT_FALSE(persona->EOF_());
    EXPECT_EQ(persona->field("des_nom_razon").toString(), "ÑIQUE CÁRDENAS, INÉS");

    // The box's report has its title and no page-count tag.
    const std::string ruta = app_state().gsRutaRpt + "/" + r.archivoReporte;
    const std::string bytes = *files::readBytes(ruta);
    // Unlike the retention report, this one has no nHojas tag.
    EXPECT_EQ(bytes.find("nHojas"), std::string::npos);
    EXPECT_NE(files::cp1252ToUtf8(bytes).find(
                  "ERRORES AL IMPORTAR DETALLE DE CASILLAS EN ESTADOS FINANCIEROS - CASILLA 301"),
              std::string::npos);
}

TEST_F(CasillasEFTest, ASecondConsolidatedLineUpdatesTheFirst)
{
    // The blanks around 1200 are trimmed. The second consolidated line updates the first row, so
    // one row remains with saldo 800, and the update makes the report shown.
    const auto r = importador.ImportarArchivo(
        writeLines("c.txt", {"99||||||| 1200 |", "99|||||||800|"}));
    EXPECT_EQ(r.contadores.adicionados, 1);
    EXPECT_EQ(r.contadores.modificados, 1);
    EXPECT_TRUE(r.mostrarReporte);
    EXPECT_EQ(count("SELECT count(*) FROM TMPF863CASEF"), 1);
    EXPECT_EQ(fila("000000000000")->field("saldo").toString(), "800");
}

TEST_F(CasillasEFTest, EachFailedCheckWritesItsLine)
{
    // With the UIT at 1000, three UIT is 3000. A saldo of 3000 is refused as not greater, while
    // 3001 is accepted at the end.
    importador.setUit("1000");
    const std::string persona = "1|41234567|1|Perez|Diaz|Ana||";
    const struct {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {persona + "3000|", {"El Saldo debe ser Mayor a 3 UIT"}},
        {persona + "|",
         {"Debe registar el Saldo. Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        {persona + "1234567890123|",
         {"El Saldo debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        {persona + "2,500|",
         {"El Saldo debe ser Numérico de hasta 12 posiciones sin Decimales ni comas",
          "El Saldo debe ser Mayor a 3 UIT"}},
        {persona + "4500,5|",
         {"El Saldo debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        {"|||||||5000|", {"El tipo de documento está en blanco"}},
        {"|||||||100|",
         {"El tipo de documento está en blanco", "El Saldo debe ser Mayor a 3 UIT"}},
        {"5|41234567|1|Perez|Diaz|Ana||5000|", {"El tipo de documento no es válido."}},
        {"99|||||||12a|",
         {"El Saldo debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        {"6|20100123453|0|||||5000|", {"Si indicó 0 debe registrar Razón Social."}},
    };
    // Each case is a one-line file of its own. It must be rejected once, with exactly the listed
    // report lines in order.
    for (const auto &c : cases) {
        const auto r = importador.ImportarArchivo(writeLines("caso.txt", {c.line}));
        ASSERT_TRUE(r.completada) << c.line;
        EXPECT_EQ(r.contadores.rechazados, 1) << c.line;
        EXPECT_EQ(mensajes(r), c.expected) << c.line;
    }
    const auto r = importador.ImportarArchivo(writeLines("caso.txt", {persona + "3001|"}));
    EXPECT_EQ(r.contadores.adicionados, 1);
}

// A UTF-8 line added to a Windows-1252 file (as a Linux editor saves what it was given) is
// refused by its line, and nothing is stored.
TEST_F(CasillasEFTest, ALineInAnotherEncodingRefusesTheFile)
{
    const std::string ruta = fixture("casillas_ef_box_301_utf8_line_added.txt");
    const auto r = importador.ImportarArchivo(ruta);
    EXPECT_FALSE(r.completada);
    EXPECT_THAT(messages(), ElementsAre("El Archivo esta dañado: " + ruta
                                        + "\nLa línea 4 tiene un carácter en UTF-8 («Ñ», U+00D1),"
                                          " y el archivo empieza en Windows-1252."));
    EXPECT_EQ(count("SELECT count(*) FROM TMPF863CASEF"), 0);
}

TEST_F(CasillasEFTest, LinesWithFewerThanEightSeparatorsStopThePreCheck)
{
    // The second line has only four separators, so the whole file is refused before anything is
    // stored.
    const auto r = importador.ImportarArchivo(
        writeLines("c.txt", {"1|41234567|1|Perez|Diaz|Ana||5000|", "1|41234567|1|Perez|"}));
    EXPECT_FALSE(r.completada);
    EXPECT_THAT(messages(),
                ElementsAre("El archivo de Importación no tiene el número de campos correctos"));
    EXPECT_EQ(count("SELECT count(*) FROM TMPF863CASEF"), 0);
}

} // namespace

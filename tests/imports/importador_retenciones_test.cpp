/*
 * Tests ImportadorRetenciones, which reads pipe-separated retention lines into TMPF863REDUIT,
 * computes each retention from the installed rate, and writes a report of rejected and updated
 * lines registered in SPOOL under RPJ013. The tests cover the stored fields, updates on reimport,
 * each check's report line, pre-checks that refuse a whole file, a stop in mid-file, and failures
 * of the report write: a missing folder, a full disk, a kill at any step, a planted link. They
 * also cover page breaks, non-regular files, and reading Windows-1252, UTF-8 and UTF-8 with a
 * byte-order mark. Before each test the fixture sets the RUC and title and loads the rate;
 * mensajes and fila read back the report and the working table.
 */
#include "import_fixture.h"

#include "famdb/famdb.h"
#include "imports/importador_retenciones.h"
#include "imports/validaciones.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "platform/dao/fault_points.h"
#include "tests/support/kill_steps.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plazo.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using imports::ImportadorRetenciones;
using ::testing::ElementsAre;

namespace {

const char kRuc[] = "20451789032"; // famdb::kRucUnsent
// The company beneficiary's RUC, used as the document number of a row in the valid-rows fixture.
const char kRucBeneficiario[] = "20100123453";
// A RUC whose row is first given with names and then with a company name.
const char kRucPersona[] = "10456789019";

class RetencionesTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        importador.sRuc = kRuc;
        importador.sTitulo = "Importar Detalle de Retención 4.1% - Distribución de Utilidades";
        importador.pObtieneTasa();
    }

    // The messages of the report's body lines (from column 43).
    std::vector<std::string> mensajes(const imports::ResultadoImportacion &r)
    {
        // The first 42 characters hold the blanks and the type and number columns; a shorter line
        // becomes "".
        std::vector<std::string> out;
        for (const std::string &l :
             reportBodyLines(app_state().gsRutaRpt + "/" + r.archivoReporte))
            out.push_back(l.size() > 42 ? l.substr(42) : "");
        return out;
    }

    int filas() { return count("SELECT count(*) FROM TMPF863REDUIT"); }

    // An empty recordset (EOF) means no row has that document number.
    std::unique_ptr<dao::Recordset> fila(const std::string &nroDoc)
    {
        return db().OpenRecordset("SELECT * FROM TMPF863REDUIT WHERE nro_doc=?",
                                  {dao::Value(nroDoc)});
    }

    ImportadorRetenciones importador;
};

TEST_F(RetencionesTest, RateInForceIsTheInstalledOne)
{
    // The rate is read as ten-thousandths of the base, so 410 turns 10000 into 410.
    EXPECT_EQ(importador.tasa(), 410);
}

TEST_F(RetencionesTest, RetentionIsTheExactDecimalProduct)
{
    // fRetencion multiplies base by rate, divides by 10000 exactly and drops trailing zeros. For
    // example, 1234 × 410 = 505940 gives 50.594, and 500 gives 20.5, not 20.500. Even the
    // twelve-digit maximum keeps all three decimals.
    EXPECT_EQ(ImportadorRetenciones::fRetencion("1234", 410), "50.594");
    EXPECT_EQ(ImportadorRetenciones::fRetencion("10000", 410), "410");
    EXPECT_EQ(ImportadorRetenciones::fRetencion("500", 410), "20.5");
    EXPECT_EQ(ImportadorRetenciones::fRetencion("1", 410), "0.041");
    EXPECT_EQ(ImportadorRetenciones::fRetencion("999999999999", 410), "40999999999.959");
}

TEST_F(RetencionesTest, ValidRowsLandInTheWorkingCopy)
{
    const auto r = importador.ImportarArchivo(fixture("retention_file_valid_rows.txt"));
    ASSERT_TRUE(r.completada);
    EXPECT_EQ(r.contadores.adicionados, 3);
    EXPECT_EQ(r.contadores.rechazados, 0);
    // With nothing rejected or updated, the report is not shown, though it is still written and
    // registered.
    EXPECT_FALSE(r.mostrarReporte);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(filas(), 3);

    auto empresa = fila(kRucBeneficiario);
    ASSERT_FALSE(empresa->EOF_());
    EXPECT_EQ(empresa->field("tip_doc_d").toInt(), 6);
    EXPECT_EQ(empresa->field("doc_id_d").toString(), kRuc);
    EXPECT_EQ(empresa->field("periodo").toString(), "2003");
    EXPECT_EQ(empresa->field("formulario").toString(), "0863");
    EXPECT_EQ(empresa->field("tipo_doc").toInt(), 6);
    EXPECT_EQ(empresa->field("tipo_des").toString(), "0");
    EXPECT_EQ(empresa->field("des_nom_razon").toString(), "EMPRESA ANDINA S.A.C.");
    EXPECT_EQ(empresa->field("des_razon").toString(), "EMPRESA ANDINA S.A.C.");
    EXPECT_TRUE(empresa->field("des_apellido_p").isNull());
    // Dates are stored as date-times at midnight.
    EXPECT_EQ(empresa->field("fec_dist_div").toString(), "2003-03-15 00:00:00");
    EXPECT_EQ(empresa->field("fec_pago").toString(), "2003-04-10 00:00:00");
    EXPECT_EQ(empresa->field("mto_imp_base").toString(), "10000");
    EXPECT_EQ(empresa->field("mto_retenc").toString(), "410");
    // Imported rows carry the control number "000000".
    EXPECT_EQ(empresa->field("cnumero").toString(), "000000");

    // Accents of the Windows-1252 file arrive as the same letters, upper-cased.
    auto persona = fila("41234567");
    ASSERT_FALSE(persona->EOF_());
    EXPECT_EQ(persona->field("tipo_des").toString(), "1");
    EXPECT_EQ(persona->field("des_apellido_p").toString(), "MUÑOZ");
    EXPECT_EQ(persona->field("des_apellido_m").toString(), "PEÑA");
    EXPECT_EQ(persona->field("des_nombres").toString(), "JOSÉ ÁNGEL");
    // The full name is the paternal surname, the maternal surname, a comma, then the given names.
    EXPECT_EQ(persona->field("des_nom_razon").toString(), "MUÑOZ PEÑA, JOSÉ ÁNGEL");
    EXPECT_EQ(persona->field("mto_retenc").toString(), "50.594");

    // The report is registered and holds its first page header only.
    EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013' AND Archivo=?",
                    {dao::Value(r.archivoReporte)}),
              1);
    const std::string ruta = app_state().gsRutaRpt + "/" + r.archivoReporte;
    // No body lines, since nothing was rejected.
    EXPECT_TRUE(reportBodyLines(ruta).empty());
    const std::vector<std::string> textos = reportTexts(ruta);
    // Seven positioned texts, all from the first page's header.
    ASSERT_EQ(textos.size(), 7u);
    // The title is indented by fifteen blanks.
    EXPECT_EQ(textos[2], std::string(15, ' ')
                             + "ERRORES AL IMPORTAR DETALLE DE RETENCION - DISTRIBUCION DE "
                               "UTILIDADES (4.1%)");
    EXPECT_EQ(textos[3], std::string("     RUC :") + kRuc);
    // The page number follows ninety blanks within the first text.
    EXPECT_NE(textos[0].find(std::string(90, ' ') + "Pag . 1"), std::string::npos);
    const std::string bytes = *files::readBytes(ruta);
    // The 82 bytes are exactly three tags, each ending in CR LF: 30 for the font, 24 for the page
    // count of 1, and 28 for the font size.
    EXPECT_EQ(bytes.substr(0, 82), "<!font!>Courier New<!/font!>\r\n<!nHojas!>1<!/nHojas!>\r\n"
                                   "<!fontsize!>8<!/fontsize!>\r\n");
}

TEST_F(RetencionesTest, ImportingTwiceUpdatesAndReports)
{
    // The first import adds the three rows. The same file again finds each row by document, so all
    // three are updated, none is added, and each update gets a report line.
    importador.ImportarArchivo(fixture("retention_file_valid_rows.txt"));
    const auto r = importador.ImportarArchivo(fixture("retention_file_valid_rows.txt"));
    EXPECT_EQ(r.contadores.adicionados, 0);
    EXPECT_EQ(r.contadores.modificados, 3);
    EXPECT_TRUE(r.mostrarReporte);
    EXPECT_EQ(filas(), 3);
    const std::string ya
        = "Ya existe el tipo y número de documento. Se está actualizando el existente";
    EXPECT_THAT(mensajes(r), ElementsAre(ya, ya, ya));
}

TEST_F(RetencionesTest, CompanyNameOverANamesRowKeepsTheNames)
{
    // Type 6 with the person's RUC. The first line gives names (1); the second gives a company
    // name (0) and a new base.
    const std::string persona = std::string("6|") + kRucPersona;
    importador.ImportarArchivo(
        writeLines("a.txt", {persona + "|1|Quispe|Mamani|Rosa||20031001|500|20031110|"}));
    importador.ImportarArchivo(
        writeLines("b.txt", {persona + "|0||||Quispe E.I.R.L.|20031001|700|20031110|"}));
    auto rs = fila(kRucPersona);
    ASSERT_FALSE(rs->EOF_());
    // The second line switches tipo_des to 0 and sets the company name, but the surnames from the
    // first line stay.
    EXPECT_EQ(rs->field("tipo_des").toString(), "0");
    EXPECT_EQ(rs->field("des_apellido_p").toString(), "QUISPE");
    EXPECT_EQ(rs->field("des_razon").toString(), "QUISPE E.I.R.L.");
    EXPECT_EQ(rs->field("mto_imp_base").toString(), "700");
}

TEST_F(RetencionesTest, BlanksAfterADateStillFindTheRow)
{
    importador.ImportarArchivo(
        writeLines("a.txt", {"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410|"}));
    // Both dates are padded with blanks, yet the row is still found, so it is updated rather than
    // added.
    const auto r = importador.ImportarArchivo(
        writeLines("b.txt", {"1|41234567|1|Perez|Diaz|Ana||20030131  |2000|20030410 |"}));
    ASSERT_TRUE(r.completada);
    EXPECT_EQ(r.contadores.modificados, 1);
    EXPECT_EQ(filas(), 1);
}

// The payment-date limit is 07/04/2004, and 20040408 passes it by one day. Separately, a 2004
// acuerdo year and payment years of 2002 or 2005 are refused as years.
TEST_F(RetencionesTest, EachFailedCheckWritesItsLine)
{
    // ok supplies the last three fields, starting with their separator: acuerdo date, base and
    // payment date.
    const std::string ok = "|20030131|1000|20030410|";
    const struct {
        std::string line;
        std::vector<std::string> expected;
    } cases[] = {
        {"|41234567|1|Perez|Diaz|Ana|" + ok,
         {"El tipo de documento está en blanco", "El número de documento es inválido"}},
        {"99|41234567|1|Perez|Diaz|Ana|" + ok, {"El tipo de documento no es válido."}},
        {"5|41234567|1|Perez|Diaz|Ana|" + ok, {"El tipo de documento no es válido."}},
        {"1||1|Perez|Diaz|Ana|" + ok,
         {"El número de documento está en blanco", "El número de documento es inválido"}},
        {"1|4123456|1|Perez|Diaz|Ana|" + ok, {"El número de documento es inválido"}},
        {"6|20100123454|0||||Mala S.A." + ok, {"El número de RUC es inválido"}},
        {"1|41234567|1||Diaz|Ana|" + ok,
         {"Si el tipo de documento es diferente de RUC debe registrar por lo menos Apellido "
          "Paterno y Nombres."}},
        {"6|20100123453|||||Razon" + ok,
         {"Debe registar 1 o 0 según vaya a consignar : 1=Nombres  0=Razón Social"}},
        {"6|20100123453|2||||Razon" + ok,
         {"Debe registar 1 o 0 según vaya a consignar : 1=Nombres  0=Razón Social"}},
        {"6|20100123453|0|Perez||Ana|" + ok, {"Si indicó 0 debe registrar Razón Social."}},
        {"6|20100123453|1|||Ana|Razon" + ok,
         {"Si indicó 1 debe registrar por lo menos Apellido Paterno y Nombres."}},
        {"1|41234567|1|Perez|Diaz|Ana|||1000|20030410|", {"Debe registar la fecha de Acuerdo."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030231|1000|20030410|",
         {"La fecha de Acuerdo no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||2003013|1000|20030410|",
         {"La fecha de Acuerdo no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||20040101|1000|20040110|",
         {"El año de la fecha de Acuerdo no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1000||", {"Debe registar la fecha de Pago."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1000|2003-04-1|",
         {"La fecha de Pago no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||20020131|1000|20021231|",
         {"El año de la fecha de Pago no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20050101|",
         {"El año de la fecha de Pago no es válida."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20040408|",
         {"La fecha de Pago no puede ser mayor a 07/04/2004."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131||20030410|",
         {"Debe registar la Base Imponible. Numérico de hasta 12 posiciones sin Decimales ni "
          "comas"}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1,500|20030410|",
         {"La Base Imponible debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|",
         {"La Base Imponible debe ser mayor a 0."}},
        {"1|41234567|1|Perez|Diaz|Ana||20030131|1234567890123|20030410|",
         {"La Base Imponible debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
        // Several faults: one line each, in the order of the checks.
        {"1||1||Diaz|Ana||20030231|abc|20040408|",
         {"El número de documento está en blanco", "El número de documento es inválido",
          "Si el tipo de documento es diferente de RUC debe registrar por lo menos Apellido "
          "Paterno y Nombres.",
          "La fecha de Acuerdo no es válida.", "La fecha de Pago no puede ser mayor a 07/04/2004.",
          "La Base Imponible debe ser Numérico de hasta 12 posiciones sin Decimales ni comas"}},
    };
    // Each case is a one-line file of its own. It must be rejected once, with the report shown and
    // exactly the listed lines in the order of the checks.
    for (const auto &c : cases) {
        const auto r = importador.ImportarArchivo(writeLines("caso.txt", {c.line}));
        ASSERT_TRUE(r.completada) << c.line;
        EXPECT_EQ(r.contadores.rechazados, 1) << c.line;
        EXPECT_TRUE(r.mostrarReporte) << c.line;
        EXPECT_EQ(mensajes(r), c.expected) << c.line;
    }
    // None of the cases stored a row.
    EXPECT_EQ(filas(), 0);
}

TEST_F(RetencionesTest, ReportLinesCarryTypeAndNumberInTheirColumns)
{
    const auto r = importador.ImportarArchivo(fixture("retention_file_bad_date.txt"));
    EXPECT_EQ(r.contadores.rechazados, 2);
    const auto lines = reportBodyLines(app_state().gsRutaRpt + "/" + r.archivoReporte);
    ASSERT_EQ(lines.size(), 2u);
    // The layout is 10 blanks, the type padded to 12 characters, the number padded to 20, then the
    // message. 10 + 12 + 20 = 42 is why mensajes reads from offset 42.
    EXPECT_EQ(lines[0], std::string(10, ' ')
                            + "1           41234567            "
                              "La fecha de Acuerdo no es válida.");
    EXPECT_EQ(lines[1].substr(42), "La fecha de Pago no puede ser mayor a 07/04/2004.");
}

TEST_F(RetencionesTest, RucWithABadCheckDigitIsRejected)
{
    const auto r = importador.ImportarArchivo(fixture("retention_file_bad_ruc_check_digit.txt"));
    EXPECT_EQ(r.contadores.rechazados, 1);
    EXPECT_THAT(mensajes(r), ElementsAre("El número de RUC es inválido"));
}

TEST_F(RetencionesTest, PreCheckStopsBeforeAnythingIsWritten)
{
    // Every case is refused whole before any line is stored, with no report name and a single
    // message.
    const struct {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410|",
          "1|41234568|1|Perez|Diaz|Ana||20030131|1000|"},
         "El archivo de Importación no tiene el número de campos correctos"},
        {{"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410||"},
         "El archivo de Importación no tiene el número de campos correctos"},
        {{"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410"},
         "Cada línea del archivo debe terminar con el separardor |"},
        {{"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410|", ""},
         "Cada línea del archivo debe terminar con el separardor |"},
        {{"1|41234567|1|" + std::string(250, 'A') + "|Diaz|Ana||20030131|1000|20030410|"},
         "Error Número  6 - Desbordamiento"},
        // A byte that is no text, where it would be stored unseen or dropped.
        {{"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410|",
          "1|41234568|1|Pe" + std::string(1, '\0') + "rez|Diaz|Ana||20030131|1000|20030410|"},
         "El Archivo esta dañado: " + m_dir
             + "caso.txt\nLa línea 2 tiene un carácter que no es texto (código 0x00)."},
        {{"1|41234567|1|Pe\xC2\x81rez|Diaz|Ana||20030131|1000|20030410|"},
         "El Archivo esta dañado: " + m_dir
             + "caso.txt\nLa línea 1 tiene un carácter que no es texto (código 0x81)."},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so messages() holds only this case's message.
        m_script->clear();
        const auto r = importador.ImportarArchivo(writeLines("caso.txt", c.lines));
        EXPECT_FALSE(r.completada);
        EXPECT_TRUE(r.archivoReporte.empty());
        EXPECT_THAT(messages(), ElementsAre(c.message));
    }
    // One more refused fixture. Afterwards no row is stored and no run of this test has registered
    // an RPJ013 report.
    const auto r = importador.ImportarArchivo(fixture("retention_file_short_line.txt"));
    EXPECT_FALSE(r.completada);
    EXPECT_EQ(filas(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013'"), 0);
}

TEST_F(RetencionesTest, AValueLongerThanItsColumnStopsTheImportAndKeepsTheRowsBeforeIt)
{
    // Stores 41234567 with the surname Lopez, so the first line of b.txt below updates it.
    importador.ImportarArchivo(
        writeLines("a.txt", {"1|41234567|1|Lopez|Diaz|Ana||20030131|1000|20030410|"}));
    m_script->clear();
    std::vector<imports::Contadores> pintados;
    // alAvanzar receives the running counts, and the test keeps every call.
    importador.alAvanzar = [&](const imports::Contadores &c) { pintados.push_back(c); };
    // The first line updates the row above, the second adds one; the third is refused by its
    // column and the fourth is never read.
    const auto r = importador.ImportarArchivo(
        writeLines("b.txt",
                   {"1|41234567|1|Perez|Diaz|Ana||20030131|1000|20030410|",
                    "1|41234569|1|Soto|Diaz|Luis||20030131|2000|20030410|",
                    "1|41234568|1|Perezperezperezperezperez|Diaz|Ana||20030131|1000|20030410|",
                    "1|41234570|1|Rios|Diaz|Eva||20030131|3000|20030410|"}));
    EXPECT_FALSE(r.completada);
    // After the stop, no report is shown.
    EXPECT_FALSE(r.mostrarReporte);
    ASSERT_EQ(messages().size(), 1u);
    // A single message, starting with error 3163 and shown with the critical icon.
    EXPECT_EQ(messages()[0].rfind("Error Número  3163 - ", 0), 0u) << messages()[0];
    EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
    // Two rows remain: the updated one and the added one.
    EXPECT_EQ(filas(), 2);
    EXPECT_EQ(fila("41234567")->field("des_apellido_p").toString(), "PEREZ");
    EXPECT_EQ(fila("41234569")->field("mto_imp_base").toString(), "2000");
    EXPECT_TRUE(fila("41234568")->EOF_());
    EXPECT_TRUE(fila("41234570")->EOF_());
    // The screen ends on the counts of the lines stored.
    ASSERT_FALSE(pintados.empty());
    EXPECT_EQ(pintados.back().adicionados, 1);
    EXPECT_EQ(pintados.back().modificados, 1);
    EXPECT_EQ(pintados.back().rechazados, 0);
    // The report stays registered, as far as it got.
    EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013'"), 2);
    // Only the update reached the report before the stop.
    EXPECT_THAT(mensajes(r), ElementsAre(imports::kYaExiste));
    // The stored rows are committed: no open transaction is left that a rollback would undo.
    db().BeginTrans();
    db().Rollback();
    EXPECT_EQ(filas(), 2);
}

// A report folder gone during the import: the rows are stored, the report is kept nowhere, and
// the clerk is told why and that the records it would list are listed nowhere.
TEST_F(RetencionesTest, AReportThatCouldNotBeWrittenWholeIsNotShown)
{
    // A base of 0 is rejected and a base of 10 is stored.
    const std::vector<std::string> lineas{"1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|",
                                          "1|41234568|1|Soto|Diaz|Luis||20030131|10|20030410|"};
    const std::string archivo = writeLines("a.txt", lineas);
    const std::string rpt = app_state().gsRutaRpt;
    // Every progress call removes the report folder, so the report has nowhere to be written.
    importador.alAvanzar = [&](const imports::Contadores &) { std::filesystem::remove_all(rpt); };
    const auto r = importador.ImportarArchivo(archivo);
    EXPECT_FALSE(r.mostrarReporte);
    EXPECT_TRUE(r.archivoReporte.empty());
    // One line rejected and one row stored.
    EXPECT_EQ(r.contadores.rechazados, 1);
    EXPECT_EQ(filas(), 1);
    EXPECT_THAT(messages(), ElementsAre("No existe la carpeta de reportes " + rpt
                                        + "\nLos registros rechazados o actualizados no quedaron"
                                          " listados."));
    EXPECT_EQ(m_script->shown()[0].title, importador.sTitulo);
    // No SPOOL row for a report that was not written.
    EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013'"), 0);

    // Nothing to show: a report that could not be written goes unremarked, as before.
    m_script->clear();
    // alAvanzar is still set, so the recreated folder is removed again during this import. With a
    // single valid line nothing is rejected, and no message is shown.
    std::filesystem::create_directory(rpt);
    db().Execute("DELETE FROM TMPF863REDUIT");
    const auto nada = importador.ImportarArchivo(writeLines("b.txt", {lineas[1]}));
    EXPECT_TRUE(nada.completada);
    EXPECT_FALSE(nada.mostrarReporte);
    EXPECT_TRUE(nada.archivoReporte.empty());
    EXPECT_THAT(messages(), ElementsAre());
}

// A full disk at the report's write leaves neither its row nor its file; the clerk is told
// the report's name and the disk's state in the database layer's words, and that the rejected
// records are listed nowhere. The rows the import stored stay.
TEST_F(RetencionesTest, AFullDiskAtTheReportIsToldNamingItsFile)
{
    const std::string archivo = writeLines("a.txt",
                                           {"1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|",
                                            "1|41234568|1|Soto|Diaz|Luis||20030131|10|20030410|"});
    imports::ResultadoImportacion r;
    // kill_steps::diskFull is on for this import only, and the report's write meets a full disk.
    test_support::kill_steps::diskFull = true;
    r = importador.ImportarArchivo(archivo);
    test_support::kill_steps::diskFull = false;
    EXPECT_TRUE(r.completada);
    EXPECT_FALSE(r.mostrarReporte);
    EXPECT_TRUE(r.archivoReporte.empty());
    EXPECT_EQ(filas(), 1);
    // The message names the first report number, 00000001.PRN, and the disk's state followed by
    // 3026.
    EXPECT_THAT(messages(), ElementsAre("No se pudo escribir el reporte " + app_state().gsRutaRpt
                                        + "/00000001.PRN: No hay suficiente espacio en el disco."
                                          "\n 3026\nLos registros rechazados o actualizados no"
                                          " quedaron listados."));
    EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013'"), 0);
    // Nothing partial is left in the report folder.
    EXPECT_TRUE(std::filesystem::is_empty(app_state().gsRutaRpt));

    // With room again the same import is listed under the same number.
    m_script->clear();
    // No SPOOL row took the number, so the retry reuses 00000001.PRN.
    r = importador.ImportarArchivo(archivo);
    EXPECT_TRUE(r.mostrarReporte);
    EXPECT_EQ(r.archivoReporte, "00000001.PRN");
    EXPECT_TRUE(messages().empty());
}

// An import ended by a kill -9 at any step, in its lines or in its report's write, leaves
// every report row with its whole file and no report file outside its row but one the next
// import's report removes; the next import numbers on.
TEST_F(RetencionesTest, AnImportKilledAtAnyStepLeavesEveryReportRowWithItsWholeFile)
{
    namespace fs = std::filesystem;
    const std::string rpt = app_state().gsRutaRpt;
    const std::string archivo = writeLines("a.txt",
                                           {"1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|",
                                            "1|41234568|1|Soto|Diaz|Luis||20030131|10|20030410|"});
    // A zeroed time makes every report of the same lines equal byte for byte, so each can be
    // compared with completo.
    importador.reporte().hora = std::tm{};
    // Each import finds the working copy empty, so that every report lists the same.
    const auto importar = [&] {
        db().Execute("DELETE FROM TMPF863REDUIT");
        const auto r = importador.ImportarArchivo(archivo);
        db().Execute("DELETE FROM TMPF863REDUIT");
        return r;
    };
    const auto filasSpool = [this] {
        std::set<std::string> nombres;
        auto rs = db().OpenRecordset("SELECT Archivo FROM SPOOL WHERE CodRep='RPJ013'");
        for (; !rs->EOF_(); rs->MoveNext())
            nombres.insert(rs->field(0).toString());
        return nombres;
    };
    const auto enLaCarpeta = [&] {
        std::set<std::string> nombres;
        for (const auto &e : fs::directory_iterator(rpt))
            nombres.insert(e.path().filename().string());
        return nombres;
    };
    // completo holds the bytes of an uninterrupted report. The SPOOL rows and the folder are then
    // reset so the first step starts clean.
    const std::string completo = *files::readBytes(rpt + "/" + importar().archivoReporte);
    db().Execute("DELETE FROM SPOOL");
    fs::remove_all(rpt);
    fs::create_directory(rpt);

    bool terminado = false;
    // The loop ends at the first step the child survives, or after 399 steps.
    for (int paso = 1; !terminado && paso < 400; ++paso) {
        SCOPED_TRACE("killed at step " + std::to_string(paso));
        // The parent closes its connection before fork and reopens it afterwards, so parent and
        // child never share an open database connection across the fork.
        m_family.close();
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            m_family.open();
            app_state().gsRutaRpt = rpt;
            // In the child, the statement hook and left = paso set the step where it is killed.
            dao::faults::setStatementHook(test_support::kill_steps::atStatement);
            test_support::kill_steps::left = paso;
            const auto r = importador.ImportarArchivo(archivo);
            // The exit code tells whether the child got a report name: 0 if it did, 1 if not.
            _exit(r.archivoReporte.empty() ? 1 : 0);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        m_family.open();
        app_state().gsRutaRpt = rpt;
        // An ordinary exit means the import ran whole without being killed, so the loop stops.
        terminado = WIFEXITED(estado);
        if (terminado)
            ASSERT_EQ(WEXITSTATUS(estado), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);

        // Every registered report must hold the whole report.
        const std::set<std::string> antes = filasSpool();
        for (const std::string &fila : antes)
            EXPECT_EQ(files::readBytes(rpt + "/" + fila), completo) << fila;
        // A file with no SPOOL row is allowed only if its name starts with a dot, or if a
        // ".name.pendiente" file next to it marks it as pending.
        for (const std::string &nombre : enLaCarpeta())
            EXPECT_TRUE(antes.count(nombre) || nombre.front() == '.'
                        || fs::exists(rpt + "/." + nombre + ".pendiente"))
                << nombre << " stands under no row";

        m_script->clear();
        // The next import must succeed without a message and add one row. The folder must then
        // hold exactly the registered files, so no leftover remains.
        ASSERT_FALSE(importar().archivoReporte.empty());
        EXPECT_TRUE(messages().empty());
        const std::set<std::string> despues = filasSpool();
        EXPECT_EQ(despues.size(), antes.size() + 1);
        EXPECT_EQ(enLaCarpeta(), despues);
        for (const std::string &fila : despues)
            EXPECT_EQ(files::readBytes(rpt + "/" + fila), completo) << fila;

        // Reset before the next step.
        db().Execute("DELETE FROM SPOOL");
        db().Execute("DELETE FROM TMPF863REDUIT");
        fs::remove_all(rpt);
        fs::create_directory(rpt);
    }
    EXPECT_TRUE(terminado);
}

// A link planted under the name the report is about to get, hard or symbolic, is stepped past
// and left as it was, never written through nor replaced: the file it shares its bytes with or
// points at keeps them, and the report and its SPOOL row take the next number.
TEST_F(RetencionesTest, ALinkUnderTheReportsNameIsSteppedPast)
{
    namespace fs = std::filesystem;
    // ajeno holds the bytes a link would expose. nada is a path that must never come to exist.
    const std::string ajeno = m_dir + "ajeno.txt";
    const std::string nada = m_dir + "nada.txt";
    const struct {
        const char *name;
        void (*plant)(const std::string &target, const std::string &missing,
                      const std::string &path);
    } cases[] = {
        {"a hard link", [](const std::string &target, const std::string &,
                           const std::string &path) { fs::create_hard_link(target, path); }},
        {"a link to a file", [](const std::string &target, const std::string &,
                                const std::string &path) { fs::create_symlink(target, path); }},
        {"a link to nothing", [](const std::string &, const std::string &missing,
                                 const std::string &path) { fs::create_symlink(missing, path); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto ultimo = db().OpenRecordset("SELECT max(substr(Archivo, 1, 8)) FROM SPOOL");
        // The next number is one past the highest eight-character prefix in SPOOL, or 1 when SPOOL
        // is empty. A maximum of "00000003" gives 00000004.PRN.
        const long siguiente = ultimo->field(0).isNull() ? 1 : ultimo->field(0).toInt() + 1;
        ultimo->Close();
        const std::string nombre = numfmt::ZeroPad(siguiente, 8) + ".PRN";
        const std::string tomado = app_state().gsRutaRpt + "/" + nombre;
        ASSERT_TRUE(files::writeBytesAtomic(ajeno, "secreto"));
        // The link takes the name the report would get next.
        c.plant(ajeno, nada, tomado);
        // Records the link's own type, regular for the hard link and symlink for the others, so it
        // can be checked unchanged afterwards.
        const auto antes = fs::symlink_status(tomado).type();

        const auto r = importador.ImportarArchivo(
            writeLines("a.txt", {"1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|",
                                 "1|41234568|1|Soto|Diaz|Luis||20030131|10|20030410|"}));
        ASSERT_TRUE(r.mostrarReporte);
        const std::string otro = numfmt::ZeroPad(siguiente + 1, 8) + ".PRN";
        // The report skips that name and takes the following number, and so does its SPOOL row.
        ASSERT_EQ(r.archivoReporte, otro);
        EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE Archivo=?", {dao::Value(otro)}), 1);
        EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE Archivo=?", {dao::Value(nombre)}), 0);
        EXPECT_FALSE(reportBodyLines(app_state().gsRutaRpt + "/" + otro).empty());
        EXPECT_EQ(fs::symlink_status(tomado).type(), antes);
        EXPECT_EQ(files::readBytes(ajeno), "secreto");
        EXPECT_FALSE(fs::exists(nada));
        // Removes the link. SPOOL keeps the new row, so the next case starts from a higher number.
        fs::remove(tomado);
    }
}

TEST_F(RetencionesTest, EmptyFileImportsNothingAndShowsNoReport)
{
    const auto r = importador.ImportarArchivo(fixture("retention_file_empty.txt"));
    EXPECT_TRUE(r.completada);
    EXPECT_FALSE(r.mostrarReporte);
    // An empty file completes with no report shown, yet a report name is still given.
    EXPECT_FALSE(r.archivoReporte.empty());
}

TEST_F(RetencionesTest, MissingFileGivesTheGeneralError)
{
    const auto r = importador.ImportarArchivo(m_dir + "no_existe.txt");
    EXPECT_FALSE(r.completada);
    EXPECT_THAT(messages(), ElementsAre("Error Número  53 - No se ha encontrado el archivo"));
}

TEST_F(RetencionesTest, ReportBreaksPagesAfterFiftyLines)
{
    const struct {
        int rejected;
        size_t pages;
        size_t lastPageBody;
    } cases[] = {{43, 2, 0}, {44, 2, 1}, {86, 3, 0}};
    for (const auto &c : cases) {
        std::vector<std::string> lines(static_cast<size_t>(c.rejected),
                                       "1|41234567|1|Perez|Diaz|Ana||20030131|0|20030410|");
        const auto r = importador.ImportarArchivo(writeLines("caso.txt", lines));
        const std::string ruta = app_state().gsRutaRpt + "/" + r.archivoReporte;
        const std::string bytes = *files::readBytes(ruta);
        size_t breaks = 0;
        // Counts page-break markers; there is one page more than there are breaks.
        for (size_t p = bytes.find("\r\npNuevaHoja\r\n"); p != std::string::npos;
             p = bytes.find("\r\npNuevaHoja\r\n", p + 1))
            ++breaks;
        EXPECT_EQ(breaks + 1, c.pages) << c.rejected;
        // The last page number appears, followed by a separator, and no page is numbered 0.
        EXPECT_NE(bytes.find("Pag . " + std::to_string(c.pages) + "|"), std::string::npos);
        EXPECT_EQ(bytes.find("Pag . 0"), std::string::npos);
        const auto body = reportBodyLines(ruta);
        EXPECT_EQ(body.size(), static_cast<size_t>(c.rejected));
        const std::string last = "|" + std::to_string(c.pages - 1) + "|";
        size_t onLast = 0;
        auto report = markup::readReportFile(ruta);
        // e.page counts from 0, so the last page is pages - 1. 2860 is the body threshold that
        // reportBodyLines uses.
        for (const auto &e : report->elements)
            if (e.kind == markup::Kind::Pos && e.page == static_cast<int>(c.pages - 1)
                && e.y >= 2860)
                ++onLast;
        EXPECT_EQ(onLast, c.lastPageBody) << c.rejected;
    }
}

// Something else under the chosen file's name is refused by its name, never read or waited on.
TEST_F(RetencionesTest, AnImportFileThatIsNoFileIsRefusedByItsName)
{
    const std::string ruta = m_dir + "retenciones.txt";
    for (const auto &c : test_support::notAFileKinds()) {
        SCOPED_TRACE(c.name);
        // Clears the previous kind before planting the next one under the same name.
        std::filesystem::remove_all(ruta);
        c.plant(ruta);
        m_script->clear();
        imports::ResultadoImportacion r;
        {
            // Only the import call runs inside the Plazo scope named after the kind.
            test_support::Plazo plazo(c.name);
            r = importador.ImportarArchivo(ruta);
        }
        EXPECT_FALSE(r.completada);
        EXPECT_TRUE(r.archivoReporte.empty());
        EXPECT_THAT(messages(),
                    ElementsAre("El archivo de Importación " + ruta
                                + " no es un archivo común (es una carpeta, una tubería o un"
                                  " dispositivo)."));
        EXPECT_EQ(m_script->shown()[0].title, importador.sTitulo);
        EXPECT_EQ(filas(), 0);
    }
}

// A file that Linux programs write (UTF-8, with or without its byte-order mark) stores what its
// Windows-1252 twin stores, letter for letter: the Í of COMPAÑÍA included, whose second byte is
// one Windows-1252 leaves undefined.
TEST_F(RetencionesTest, AFileInUtf8StoresWhatItsWindows1252TwinStores)
{
    // Renders every row with all its columns, nulls marked, in nro_doc order, so whole rows can be
    // compared.
    const auto todas = [&] {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT * FROM TMPF863REDUIT ORDER BY nro_doc");
        for (; !rs->EOF_(); rs->MoveNext()) {
            std::string fila;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fila += (rs->field(i).isNull() ? "<null>" : rs->field(i).toString()) + "|";
            out.push_back(fila);
        }
        return out;
    };
    // The Windows-1252 file sets the rows expected from the others.
    const auto r = importador.ImportarArchivo(fixture("retention_file_accents_windows1252.txt"));
    ASSERT_TRUE(r.completada);
    EXPECT_EQ(r.contadores.adicionados, 3);
    EXPECT_EQ(fila(kRucBeneficiario)->field("des_nom_razon").toString(), "COMPAÑÍA PEÑA É S.A.");
    EXPECT_EQ(fila("41234568")->field("des_nom_razon").toString(), "ÑAÑEZ ÍÑIGUEZ, INÉS");
    const std::vector<std::string> esperadas = todas();
    ASSERT_EQ(esperadas.size(), 3u);

    // Each twin starts from an empty table and must yield the very same rows.
    for (const char *gemelo :
         {"retention_file_accents_utf8.txt", "retention_file_accents_utf8_bom.txt"}) {
        SCOPED_TRACE(gemelo);
        db().Execute("DELETE FROM TMPF863REDUIT");
        m_script->clear();
        const auto g = importador.ImportarArchivo(fixture(gemelo));
        EXPECT_TRUE(g.completada);
        EXPECT_EQ(g.contadores.adicionados, 3);
        EXPECT_EQ(g.contadores.rechazados, 0);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(todas(), esperadas);
    }
}

// Positions within a line count characters, as a Windows-1252 file's bytes do: the two bytes
// of a UTF-8 letter move no separator past the last position.
TEST_F(RetencionesTest, LinePositionsCountCharactersInEitherEncoding)
{
    // There are 13 characters before the surname and 34 after it. So 208 letters put the last
    // separator at 255 and 209 put it at 256.
    const auto linea = [](int letras) {
        std::string paterno;
        for (int i = 0; i < letras; ++i)
            paterno += "Ñ";
        // The last separator stands at 47 + letras.
        return "1|41234567|1|" + paterno + "|Diaz|Ana||20030131|1000|20030410|\r\n";
    };
    // The same line in three forms: Windows-1252, UTF-8, and UTF-8 behind its byte-order mark.
    const std::function<std::string(const std::string &)> codificaciones[] = {
        [](const std::string &t) { return files::utf8ToCp1252(t); },
        [](const std::string &t) { return t; },
        [](const std::string &t) { return "\xEF\xBB\xBF" + t; },
    };
    const std::string desborde = "Error Número  6 - Desbordamiento";
    for (const int letras : {208, 209}) {
        std::vector<std::vector<std::string>> dichos;
        for (const auto &codifica : codificaciones) {
            m_script->clear();
            const std::string ruta = m_dir + "posiciones.txt";
            ASSERT_TRUE(files::writeBytesAtomic(ruta, codifica(linea(letras))));
            importador.ImportarArchivo(ruta);
            dichos.push_back(messages());
        }
        SCOPED_TRACE(letras);
        // Only 209 letters overflow, and the two UTF-8 readings say the same as the Windows-1252
        // one, though each Ñ takes two bytes there.
        EXPECT_EQ(dichos[0] == std::vector<std::string>{desborde}, letras == 209);
        EXPECT_EQ(dichos[1], dichos[0]);
        EXPECT_EQ(dichos[2], dichos[0]);
    }
}

// A file of two encodings has no right reading: it is refused by the line where it leaves the
// one it began with (its first letter beyond ASCII, or the byte-order mark, says which), and
// nothing is stored or registered.
TEST_F(RetencionesTest, AFileOfTwoEncodingsIsRefusedNamingTheLineThatBreaksIt)
{
    const struct {
        const char *fixture;
        std::string linea;
    } cases[] = {
        {"retention_file_utf8_then_windows1252.txt",
         "2 tiene un carácter que no es UTF-8 (código 0xD1), y el archivo empieza en UTF-8."},
        {"retention_file_bom_then_windows1252.txt",
         "2 tiene un carácter que no es UTF-8 (código 0xD1), y el archivo empieza en UTF-8."},
        {"retention_file_windows1252_then_utf8.txt",
         "2 tiene un carácter en UTF-8 («Ñ», U+00D1), y el archivo empieza en Windows-1252."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        m_script->clear();
        // Each case must be refused with the critical icon and the import's title. No row is
        // stored and no report registered.
        const auto r = importador.ImportarArchivo(fixture(c.fixture));
        EXPECT_FALSE(r.completada);
        EXPECT_TRUE(r.archivoReporte.empty());
        EXPECT_THAT(messages(), ElementsAre("El Archivo esta dañado: " + fixture(c.fixture)
                                            + "\nLa línea " + c.linea));
        EXPECT_EQ(m_script->shown()[0].icon, msg::Icon::Critical);
        EXPECT_EQ(m_script->shown()[0].title, importador.sTitulo);
        EXPECT_EQ(filas(), 0);
        EXPECT_EQ(count("SELECT count(*) FROM SPOOL WHERE CodRep='RPJ013'"), 0);
    }
}

// A file in one encoding is read in it; a file that leaves the encoding it began with is
// refused as damaged, naming the line where it does, and nothing is stored; a character that
// is no text, or that Windows-1252 cannot hold, refuses the file whichever way it was read.
TEST_F(RetencionesTest, AFileIsReadInOneEncodingOrRefusedAsDamaged)
{
    // The fields after the paternal surname, ending with CR LF.
    const std::string resto = "|Diaz|Ana||20030131|1000|20030410|\r\n";
    const std::string ruta = m_dir + "caso.txt";
    // The start shared by every refusal message; the line number and the reason follow.
    const std::string danado = "El Archivo esta dañado: " + ruta + "\nLa línea ";
    const struct {
        const char *nombre;
        std::string bytes;
        std::string mensaje;   // "" when imported
        std::string apellidos; // des_apellido_p of the two rows, when imported
    } cases[] = {
        {"only ASCII", "1|41234567|1|PENA" + resto + "1|41234568|1|Diaz" + resto, "", "PENA DIAZ"},
        {"UTF-8 then a Windows-1252 byte",
         "1|41234567|1|Pe\xC3\xB1"
         "a" + resto
             + "1|41234568|1|Pe\xF1"
               "a"
             + resto,
         danado
             + "2 tiene un carácter que no es UTF-8 (código 0xF1), y el archivo empieza en"
               " UTF-8.",
         ""},
        {"the mark then a Windows-1252 byte on its first line",
         "\xEF\xBB\xBF"
         "1|41234567|1|Pe\xF1"
         "a" + resto,
         danado
             + "1 tiene un carácter que no es UTF-8 (código 0xF1), y el archivo empieza en"
               " UTF-8.",
         ""},
        {"Windows-1252 then a UTF-8 letter, ASCII lines between",
         "1|41234567|1|Pe\xF1"
         "a" + resto
             + "1|41234569|1|Pena" + resto + "1|41234568|1|Pe\xC3\xB1" + "a" + resto,
         danado
             + "3 tiene un carácter en UTF-8 («ñ», U+00F1), y el archivo empieza en"
               " Windows-1252.",
         ""},
        {"a byte Windows-1252 leaves undefined",
         "1|41234567|1|Pe\xF1"
         "a" + resto
             + "1|41234568|1|COMPA\x8D"
               "A"
             + resto,
         danado + "2 tiene un carácter que no es texto (código 0x8D).", ""},
        {"a UTF-8 control character",
         "1|41234567|1|Peña" + resto
             + "1|41234568|1|Pe\xC2\x85"
               "a"
             + resto,
         danado + "2 tiene un carácter que no es texto (código 0x85).", ""},
        {"a letter Windows-1252 has not", "1|41234567|1|Łukasz" + resto,
         danado + "1 tiene un carácter que el sistema no puede guardar: «Ł» (U+0141).", ""},
    };
    // Each case starts from an empty table and cleared messages, with its bytes written to
    // caso.txt.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nombre);
        db().Execute("DELETE FROM TMPF863REDUIT");
        m_script->clear();
        ASSERT_TRUE(files::writeBytesAtomic(ruta, c.bytes));
        const auto r = importador.ImportarArchivo(ruta);
        // A refusal must store nothing. Otherwise both rows are stored, and their upper-cased
        // surnames are compared, joined by a blank.
        if (!c.mensaje.empty()) {
            EXPECT_FALSE(r.completada);
            EXPECT_THAT(messages(), ElementsAre(c.mensaje));
            EXPECT_EQ(filas(), 0);
            continue;
        }
        EXPECT_TRUE(r.completada);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(fila("41234567")->field("des_apellido_p").toString() + " "
                      + fila("41234568")->field("des_apellido_p").toString(),
                  c.apellidos);
    }
}

} // namespace

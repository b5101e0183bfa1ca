/*
 * Tests the annex pages of the printout: the three lists, the payment and asset assistants, the
 * addition and deduction assistants, the box detail pages, the payment look-ups and the whole
 * printout. Each case inserts rows into the fixture database, runs one printing function on an
 * ImpRep, then parses r.text() with markup::readReport. It checks the text and boxes at page, x
 * and y positions, plus the page counter giHojaActual. Sent returns are set up in H-prefixed
 * tables with a correlative; unsent returns use the plain tables. The fixture also loads the
 * module's reference rows before each case.
 */
#include "printout_fixture.h"

#include "printing/annex_pages.h"
#include "printing/printed_annexes.h"

#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <sstream>
#include <utility>

using markup::Kind;
using printing::ImpRep;

namespace {

// A return with no annex rows of its own.
constexpr const char *kRucVacio = "20999888771";

// Left-pads with blanks to the width and never truncates, which matches right-aligned amount
// fields. For example, pad("0", 15) is fourteen blanks then "0", and longer text comes back whole.
std::string pad(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Right-pads with blanks for left-aligned text fields such as names and document numbers; it never
// truncates either.
std::string padRight(const std::string &text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

using Columns = std::vector<std::pair<const char *, dao::Value>>;

// Builds, for example, "INSERT INTO T (a, b) VALUES (?, ?)" with one bound parameter per column in
// the given order. Only table and column names enter the SQL text; the values are bound.
void insertRow(dao::Database &db, const std::string &table, const Columns &columns)
{
    std::string names;
    std::string marks;
    dao::Params params;
    for (const auto &[name, value] : columns) {
        names += (names.empty() ? "" : ", ") + std::string(name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    db.Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", params);
}

// A context with only the RUC set, for returns built here row by row rather than from the
// fixture's prepared ones.
printing::PrintContext contexto(const std::string &ruc)
{
    printing::PrintContext c;
    c.gsRuc = ruc;
    return c;
}

markup::Report leer(const ImpRep &r)
{
    return markup::readReport(r.text());
}

std::string textoEn(const markup::Report &report, int page, int x, int y)
{
    const markup::Element *e = textAt(report, page, x, y);
    return e ? e->text : std::string("<none>");
}

bool hayTexto(const markup::Report &report, const std::string &text)
{
    return std::any_of(report.elements.begin(), report.elements.end(),
                       [&](const markup::Element &e) { return e.text == text; });
}

bool hayCuadro(const markup::Report &report, int page, int x1, int y1, int x2, int y2)
{
    return std::any_of(report.elements.begin(), report.elements.end(),
                       [&](const markup::Element &e) {
                           // All four corners and the page must match exactly, so a box drawn on
                           // another page or shifted by one unit does not count.
                           return e.kind == Kind::Cuadro && e.page == page && e.x == x1
                                  && e.y == y1 && e.x2 == x2 && e.y2 == y2;
                       });
}

int paginaMaxima(const markup::Report &report)
{
    int max = -1;
    for (const auto &e : report.elements) {
        // Only positioned text and boxes carry the page numbers counted here. The result is -1
        // when the report has neither.
        if (e.kind == Kind::Pos || e.kind == Kind::Cuadro)
            max = std::max<int>(max, e.page);
    }
    return max;
}

class PrintedAnnexesTest : public PrintoutTest {
protected:
    // The module's reference rows too: the short names of the document types.
    void SetUp() override
    {
        // The base SetUp runs first, since it provides db() and m_dir that the loader needs.
        // Errors written to err are not checked.
        PrintoutTest::SetUp();
        std::ostringstream err;
        installer::Tabload tabload(err);
        tabload.setDatabase(&db());
        tabload.setSysPath(m_dir);
        std::ofstream(m_dir + "tmp/env863.txt", std::ios::binary).flush();
        tabload.pCargaParametros();
    }

    void addLoss(const std::string &ruc, int year, const std::string &importe,
                 const char *correl = nullptr)
    {
        // With a correlative, the row goes to the history table HF863PTCEA, as for a sent return;
        // otherwise it goes to F863PTCEA. The period is always 2003.
        if (correl) {
            insertRow(db(), "HF863PTCEA",
                      {{"tip_doc_d", 6},
                       {"doc_id_d", ruc},
                       {"periodo", "2003"},
                       {"formulario", "0863"},
                       {"correl", correl},
                       {"Anho", std::to_string(year)},
                       {"Importe", importe}});
        } else {
            insertRow(db(), "F863PTCEA",
                      {{"tip_doc_d", 6},
                       {"doc_id_d", ruc},
                       {"periodo", "2003"},
                       {"formulario", "0863"},
                       {"Anho", std::to_string(year)},
                       {"Importe", importe}});
        }
    }

    void addNoDomic(const std::string &ruc, const std::string &beneficiario,
                    const std::string &nroDoc, const std::string &noRet = "0",
                    const std::string &ret = "0", const std::string &retenido = "0")
    {
        // Country and address are fixed for every row, and the three amounts default to "0".
        // Semana is 0 throughout.
        insertRow(db(), "F863NODOMIC",
                  {{"tip_doc_d", 6},
                   {"doc_id_d", ruc},
                   {"Periodo", "2003"},
                   {"formulario", "0863"},
                   {"Semana", 0},
                   {"tipo_doc", "07"},
                   {"nro_doc", nroDoc},
                   {"Beneficiario", beneficiario},
                   {"cod_pais", "9249"},
                   {"direccion", "5TH AVENUE 100"},
                   {"No_retencion", noRet},
                   {"retencion", ret},
                   {"mto_retenido", retenido}});
    }

    void addReduit(const std::string &ruc, int n)
    {
        // Document numbers are 11 digits: n = 1 gives "20100" + "100001" = "20100100001". Every
        // row has a base of 1000 and a retention of 41.
        insertRow(db(), "F863REDUIT",
                  {{"tip_doc_d", 6},
                   {"doc_id_d", ruc},
                   {"periodo", "2003"},
                   {"formulario", "0863"},
                   {"semana", 0},
                   {"tipo_doc", 6},
                   {"nro_doc", "20100" + std::to_string(100000 + n)},
                   {"tipo_des", "0"},
                   {"des_razon", "SOCIO " + std::to_string(n)},
                   {"fec_dist_div", "2003-04-10 00:00:00"},
                   {"mto_imp_base", "1000"},
                   {"mto_retenc", "41"},
                   {"fec_pago", "2003-05-02 00:00:00"}});
    }

    void addCasef(const std::string &ruc, const std::string &casilla, int n,
                  const char *correl = nullptr, const std::string &saldo = "1500")
    {
        // The correlative both selects the history table and adds its column. Document numbers
        // follow the same 11-digit scheme as addReduit, with prefix 20200.
        const std::string table = correl ? "HF863CASEF" : "F863CASEF";
        const std::string nroDoc = "20200" + std::to_string(100000 + n);
        const std::string razon = "CLIENTE " + std::to_string(n);
        Columns columns{{"tip_doc_d", 6},       {"doc_id_d", ruc},   {"periodo", "2003"},
                        {"formulario", "0863"}, {"semana", 0},       {"Casilla", casilla},
                        {"tipo_doc", 6},        {"nro_doc", nroDoc}, {"tipo_des", "0"},
                        {"des_razon", razon},   {"saldo", saldo}};
        if (correl)
            columns.emplace_back("correl", correl);
        insertRow(db(), table, columns);
    }
};

// ---------------------------------------------------------------------------------------
// Annex lists

TEST_F(PrintedAnnexesTest, ListsOfAReturnWithoutRowsFillOnePage)
{
    // The counter starts at 3, and pHoja5 opens page 4 with a page break as the first element.
    ImpRep r(contexto(kRucVacio));
    r.giHojaActual = 3;
    printing::pHoja5(r);
    const auto report = leer(r);

    EXPECT_EQ(r.giHojaActual, 4);
    EXPECT_EQ(paginaMaxima(report), 4);
    ASSERT_FALSE(report.elements.empty());
    EXPECT_EQ(report.elements.front().kind, Kind::NuevaHoja);
    const auto *titulo = textAt(report, 4, 300, 350);
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text, "PERDIDA TRIBUTARIA COMPENSABLE DE EJERCICIOS ANTERIORES");
    EXPECT_TRUE(titulo->bold);
    // With no rows, the second list still prints its heading, its column box and totals of zero.
    EXPECT_EQ(textoEn(report, 4, 300, 2790),
              "GASTOS REALIZADOS CON NO DOMICILIADOS DEDUCIBLES DE LA RENTA NETA IMPONIBLE");
    EXPECT_EQ(textoEn(report, 4, 9450, 3870), "Monto Retenido");
    EXPECT_TRUE(hayCuadro(report, 4, 9300, 3550, 11000, 4630));
    EXPECT_EQ(textoEn(report, 4, 300, 4950), "TOTALES:");
    for (int x : {5300, 7300, 9100})
        EXPECT_EQ(textoEn(report, 4, x, 4950), pad("0", 15)) << x;
    // A right-hand loss column heading appears only past five rows. Profit distribution is absent
    // because gbHayRetenciones is not set here.
    EXPECT_EQ(textAt(report, 4, 4200, 620), nullptr) << "no right column";
    EXPECT_FALSE(hayTexto(report, "DISTRIBUCION DE UTILIDADES"));
}

TEST_F(PrintedAnnexesTest, LossesFillTwoColumnsOfFiveAndStopAtTen)
{
    const struct {
        int rows;
        bool rightHeading;
    } cases[] = {{5, false}, {6, true}, {12, true}};
    for (const auto &c : cases) {
        // The table is emptied each pass so the row counts do not add up across cases.
        db().Execute("DELETE FROM F863PTCEA");
        for (int k = 1; k <= c.rows; ++k)
            addLoss(kRucVacio, 1990 + k, std::to_string(1000 * k));
        ImpRep r(contexto(kRucVacio));
        printing::pHoja5(r);
        const auto report = leer(r);
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(textAt(report, 4, 4200, 620) != nullptr, c.rightHeading);
        EXPECT_EQ(textoEn(report, 4, 250, 1430), pad("1991", 8));
        EXPECT_EQ(textoEn(report, 4, 2100, 1430), pad("1,000", 15));
        // Rows are 270 apart: the fifth year, 1995, sits at 1430 + 4*270 = 2510 in the left
        // column. The sixth year opens the right column at x 4250, at the same height as the
        // first.
        EXPECT_EQ(textoEn(report, 4, 250, 1430 + 4 * 270), pad("1995", 8));
        EXPECT_TRUE(hayCuadro(report, 4, 1350, 2460, 3800, 2730));
        if (c.rows >= 6) {
            EXPECT_EQ(textoEn(report, 4, 4250, 1430), pad("1996", 8));
            EXPECT_EQ(textoEn(report, 4, 6100, 1430), pad("6,000", 15));
        }
        // 2000 is the tenth year (1990 + 10), so it prints only when ten or more rows exist. The
        // eleventh and twelfth years never print.
        EXPECT_EQ(hayTexto(report, pad("2000", 8)), c.rows >= 10);
        EXPECT_FALSE(hayTexto(report, pad("2001", 8)));
        EXPECT_FALSE(hayTexto(report, pad("2002", 8)));
    }
}

TEST_F(PrintedAnnexesTest, NonDomiciledRowsAmountsAndTotals)
{
    addNoDomic(kRucVacio, "ACME CORP", "A1", "0", "1234.6", "500");
    // A blank retention counts as zero. 1234.6 is rounded to a whole number for printing.
    addNoDomic(kRucVacio, "BETA LTD", "B2", "2000", " ", "1000000");
    ImpRep r(contexto(kRucVacio));
    printing::pHoja5(r);
    const auto report = leer(r);

    // Rows two lines apart, 540 a row, in the order of the beneficiary.
    EXPECT_EQ(textoEn(report, 4, 250, 4680), padRight("ACME CORP", 25));
    EXPECT_EQ(textoEn(report, 4, 3400, 4680), padRight("ESTADOS UNIDOS", 27));
    EXPECT_EQ(textoEn(report, 4, 6700, 4680), padRight("5TH AVENUE 100", 30));
    EXPECT_EQ(textoEn(report, 4, 1500, 4950), padRight("07", 15));
    EXPECT_EQ(textoEn(report, 4, 3200, 4950), padRight("A1", 15));
    // A row amount of zero prints as blanks rather than "0".
    EXPECT_EQ(textoEn(report, 4, 5300, 4950), pad("", 15)) << "zero prints blank";
    EXPECT_EQ(textoEn(report, 4, 7300, 4950), pad("1,235", 15));
    EXPECT_EQ(textoEn(report, 4, 250, 5220), padRight("BETA LTD", 25));
    EXPECT_EQ(textoEn(report, 4, 9100, 5490), pad("1,000,000", 15));

    EXPECT_EQ(textoEn(report, 4, 300, 6030), "TOTALES:");
    EXPECT_EQ(textoEn(report, 4, 5300, 6030), pad("2,000", 15));
    EXPECT_EQ(textoEn(report, 4, 7300, 6030), pad("1,235", 15));
    // Column totals: 0 + 2000 = 2,000; 1,235 + 0 = 1,235; and 500 + 1,000,000 = 1,000,500.
    EXPECT_EQ(textoEn(report, 4, 9100, 6030), pad("1,000,500", 15));
}

TEST_F(PrintedAnnexesTest, NonDomiciledFourteenthRowOpensAPageWithoutHeading)
{
    // Fourteen beneficiaries named A to N, each with a retention of 100, so they sort in insertion
    // order.
    for (int n = 1; n <= 14; ++n) {
        const std::string nombre = "BENEF " + std::string(1, static_cast<char>('A' + n - 1));
        addNoDomic(kRucVacio, nombre, "D" + std::to_string(n), "0", "0", "100");
    }
    ImpRep r(contexto(kRucVacio));
    printing::pHoja5(r);
    const auto report = leer(r);

    // The thirteenth row sits at 4140 + 540*13 = 11160, the last that fits on page 4.
    EXPECT_EQ(textoEn(report, 4, 250, 4140 + 540 * 13), padRight("BENEF M", 25));
    EXPECT_EQ(textoEn(report, 5, 250, 620), padRight("BENEF N", 25));
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 2);
    // The fourteenth row opens page 5 at 620 with no list heading. The totals follow at 1430, and
    // sum all fourteen rows (14*100 = 1,400).
    EXPECT_EQ(textAt(report, 5, 300, 2790), nullptr);
    EXPECT_EQ(textoEn(report, 5, 300, 1430), "TOTALES:");
    EXPECT_EQ(textoEn(report, 5, 9100, 1430), pad("1,400", 15));
    EXPECT_EQ(r.giHojaActual, 5);
}

TEST_F(PrintedAnnexesTest, ProfitDistributionFiftyRowsAPageWithRepeatedHeading)
{
    // Fifty-one partners, one more than a page holds.
    for (int n = 1; n <= 51; ++n)
        addReduit(kRucVacio, n);
    ImpRep r(contexto(kRucVacio));
    // Profit distribution is printed only when this flag is set.
    r.gbHayRetenciones = true;
    printing::pHoja5(r);
    const auto report = leer(r);

    EXPECT_EQ(textoEn(report, 5, 250, 80), "DISTRIBUCION DE UTILIDADES");
    EXPECT_EQ(textoEn(report, 5, 190, 890), padRight("RUC", 12));
    EXPECT_EQ(textoEn(report, 5, 1400, 890), padRight("20100100001", 15));
    EXPECT_EQ(textoEn(report, 5, 3000, 890), padRight("SOCIO 1", 23));
    // Stored dates are printed day/month/year, and the retention prints with a trailing dot in a
    // width of 18.
    EXPECT_EQ(textoEn(report, 5, 5300, 890), " 10/04/2003");
    EXPECT_EQ(textoEn(report, 5, 6600, 890), pad("1,000", 15));
    EXPECT_EQ(textoEn(report, 5, 8200, 890), pad("41.", 18));
    EXPECT_EQ(textoEn(report, 5, 10050, 890), " 02/05/2003");
    // The fiftieth row sits at 890 + 49*270; the fifty-first opens page 6 under a repeated
    // heading.
    EXPECT_EQ(textoEn(report, 5, 1400, 890 + 49 * 270), padRight("20100100050", 15));
    EXPECT_EQ(textoEn(report, 6, 250, 80), "DISTRIBUCION DE UTILIDADES");
    EXPECT_EQ(textoEn(report, 6, 1400, 890), padRight("20100100051", 15));
    EXPECT_EQ(r.giHojaActual, 6);
}

TEST_F(PrintedAnnexesTest, DemoReturnListsNaturalPersonAndVehicles)
{
    ImpRep r(unsentContext());
    r.gbHayRetenciones = true;
    r.gbHayVehiculos = true;
    printing::pHoja5(r);
    const auto report = leer(r);

    // Uses the fixture's demo return: long partner names are cut to 23 characters, and the
    // vehicles page follows on page 6.
    EXPECT_EQ(textoEn(report, 5, 3000, 890), "RAMIREZ TORRES ANA LUCI") << "cut to 23";
    EXPECT_EQ(textoEn(report, 5, 8200, 890), pad("2,050.", 18));
    EXPECT_EQ(textoEn(report, 6, 4800, 2260), "DECLARACION DE IDENTIFICACION DE VEHICULOS");
    EXPECT_EQ(r.giHojaActual, 6);
}

TEST_F(PrintedAnnexesTest, SentReturnListsOnlyItsCorrelative)
{
    // Only the rows of the correlative that sentContext reads should appear. The other
    // correlative's rows and the row in the plain table are ignored.
    addLoss(famdb::kRucSent, 2001, "7000", famdb::kCorrelFirst);
    addLoss(famdb::kRucSent, 2002, "8000", famdb::kCorrelSecond);
    addLoss(famdb::kRucSent, 2000, "9000");
    ImpRep r(sentContext());
    printing::pHoja5(r);
    const auto report = leer(r);

    EXPECT_EQ(textoEn(report, 4, 250, 1430), pad("2002", 8));
    EXPECT_EQ(textoEn(report, 4, 2100, 1430), pad("8,000", 15));
    EXPECT_FALSE(hayTexto(report, pad("2001", 8)));
    EXPECT_FALSE(hayTexto(report, pad("2000", 8)));
}

// ---------------------------------------------------------------------------------------
// Payment assistants

TEST_F(PrintedAnnexesTest, UnknownAssistantWritesNothing)
{
    // Unknown boxes, an empty string and a code with a leading blank all write nothing and leave
    // the page counter alone; "428" prints only inside the 417 page.
    for (const char *x : {"129", "", " 126", "428"}) {
        ImpRep r(unsentContext());
        r.giHojaActual = 7;
        printing::ReporteAnexos(r, x);
        EXPECT_TRUE(r.text().empty()) << '"' << x << '"';
        EXPECT_EQ(r.giHojaActual, 7);
    }
}

TEST_F(PrintedAnnexesTest, PaymentAssistantsShareOnePage)
{
    // A factor that adjusts, a blank month and a month of the next year.
    db().Execute("UPDATE ACTA SET saluti='1000', factor=1.052 WHERE doc_id_d=? AND"
                 " per_pag='200302' AND tipo_asist='4'",
                 {dao::Value(famdb::kRucUnsent)});
    db().Execute("UPDATE ACTA SET saluti=' ', compen=' ', otrcre=' ', pago_r=' ' WHERE"
                 " doc_id_d=? AND per_pag='200303' AND tipo_asist='4'",
                 {dao::Value(famdb::kRucUnsent)});
    ImpRep r(unsentContext());
    r.giHojaActual = 9;
    // Both assistants share one page: a single page break, and the counter goes from 9 to 10.
    printing::ReporteAnexos(r, "126");
    printing::ReporteAnexos(r, "128");
    const auto report = leer(r);

    EXPECT_EQ(r.giHojaActual, 10);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 1);
    EXPECT_EQ(paginaMaxima(report), 10);

    // Box 126: May 2003 holds the one payment; the other months print "0".
    EXPECT_EQ(textoEn(report, 10, 350, 890),
              "VII.-  ASISTENTE DE LA CASILLA 126 (Anticipo Adicional del Impuesto a la Renta)");
    EXPECT_EQ(textoEn(report, 10, 400, 1970), "05-2003");
    EXPECT_EQ(textoEn(report, 10, 1300, 1970), pad("1,200", 14));
    EXPECT_EQ(textoEn(report, 10, 3250, 1970), pad("1,200", 14));
    // Box 126 lists twelve months, from 05-2003 to 04-2004, at 270 steps, so the last is 11*270
    // below the first.
    EXPECT_EQ(textoEn(report, 10, 400, 1970 + 11 * 270), "04-2004");
    EXPECT_EQ(textoEn(report, 10, 3250, 1970 + 11 * 270), pad("0", 14));
    EXPECT_EQ(textoEn(report, 10, 350, 5210), "TOTAL IMPORTE ACTUALIZADO");
    EXPECT_EQ(textoEn(report, 10, 2700, 5210), pad("1,200", 19));
    EXPECT_TRUE(textAt(report, 10, 2700, 5210)->bold);
    EXPECT_TRUE(hayCuadro(report, 10, 300, 5160, 4950, 5430));

    // Box 128, 6500 below.
    EXPECT_EQ(textoEn(report, 10, 350, 7390),
              "VIII.-  ASISTENTE DE LA CASILLA 128 (Pagos a cuenta mensuales del Ejercicio)");
    EXPECT_EQ(textoEn(report, 10, 400, 8470), "01-2003");
    EXPECT_EQ(textoEn(report, 10, 1300, 8470), pad("1,500", 14));
    EXPECT_EQ(textoEn(report, 10, 2950, 8470), pad("0", 14));
    EXPECT_EQ(textoEn(report, 10, 7900, 8470), pad("1,500", 14));
    EXPECT_EQ(textoEn(report, 10, 7900, 8740), pad("1,000", 14));
    EXPECT_EQ(textoEn(report, 10, 9500, 8740), pad("1,052", 14));
    // A blank amount is printed as a blank, not as zero.
    EXPECT_EQ(textoEn(report, 10, 1300, 9010), pad(" ", 14)) << "blank stays blank";
    EXPECT_EQ(textoEn(report, 10, 7900, 9010), pad("0", 14));
    EXPECT_EQ(textoEn(report, 10, 400, 8470 + 12 * 270), "01-2004");
    EXPECT_EQ(textoEn(report, 10, 1300, 8470 + 12 * 270), pad("", 14));
    EXPECT_EQ(textoEn(report, 10, 9500, 8470 + 14 * 270), pad("0", 14));
    // Ten months of 1,500, one of 1,052 and one blank.
    EXPECT_EQ(textoEn(report, 10, 9000, 12520), pad("16,052", 19));
    EXPECT_TRUE(hayCuadro(report, 10, 300, 12470, 11000, 12740));
}

TEST_F(PrintedAnnexesTest, PaymentGrandTotalBelowZeroPrintsZero)
{
    // A negative payment still prints with its sign on its own row, but the total below it prints
    // 0.
    db().Execute("UPDATE ACTA SET saluti='-5000' WHERE doc_id_d=? AND tipo_asist='7'",
                 {dao::Value(famdb::kRucUnsent)});
    ImpRep r(unsentContext());
    printing::ReporteAnexos(r, "126");
    const auto report = leer(r);
    EXPECT_EQ(textoEn(report, 1, 1300, 1970), pad("-5,000", 14));
    EXPECT_EQ(textoEn(report, 1, 2700, 5210), pad("0", 19));
}

TEST_F(PrintedAnnexesTest, SentPaymentsReadTheirCorrelative)
{
    // The history row of the first correlative is changed to 9999. It must not appear, because the
    // sent context reads the second correlative.
    db().Execute("UPDATE HACTA SET saluti='9999' WHERE correl=?",
                 {dao::Value(famdb::kCorrelFirst)});
    ImpRep r(sentContext());
    printing::ReporteAnexos(r, "126");
    printing::ReporteAnexos(r, "128");
    const auto report = leer(r);
    EXPECT_EQ(textoEn(report, 1, 1300, 8470), pad("", 14));
    EXPECT_EQ(textoEn(report, 1, 1300, 8470 + 9 * 270), pad("1,500", 14));
    EXPECT_EQ(textoEn(report, 1, 9000, 12520), pad("4,500", 19));
    EXPECT_FALSE(hayTexto(report, pad("9,999", 14)));
}

// ---------------------------------------------------------------------------------------
// Asset-movement assistants

void addMovimiento(dao::Database &db, const char *table, const char *casilla, int clase,
                   Columns values, const char *correl = nullptr)
{
    // Defaults to the unsent RUC. With a correlative, entry 1 (doc_id_d) is swapped to the sent
    // RUC and the table gets the H prefix, so doc_id_d must stay second in this list.
    std::vector<std::pair<const char *, dao::Value>> cols{{"tip_doc_d", 6},
                                                          {"doc_id_d", famdb::kRucUnsent},
                                                          {"periodo", "2003"},
                                                          {"formulario", "0863"},
                                                          {"semana", 0},
                                                          {"casilla", casilla},
                                                          {"claseact", std::to_string(clase)}};
    std::string t = table;
    if (correl) {
        cols[1].second = famdb::kRucSent;
        cols.emplace_back("correl", correl);
        t = "H" + t;
    }
    // Caller values follow the fixed columns. The insert itself repeats insertRow's placeholder
    // building.
    cols.insert(cols.end(), values.begin(), values.end());
    std::string names;
    std::string marks;
    dao::Params params;
    for (const auto &[name, value] : cols) {
        names += (names.empty() ? "" : ", ") + std::string(name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(value);
    }
    db.Execute("INSERT INTO " + t + " (" + names + ") VALUES (" + marks + ")", params);
}

TEST_F(PrintedAnnexesTest, AssetPagesWithoutRowsAreWrittenWhole)
{
    ImpRep r(contexto(kRucVacio));
    // Each of the three boxes adds one page even with no rows, so the counter goes from 5 to 8.
    r.giHojaActual = 5;
    printing::ReporteAnexos(r, "317");
    printing::ReporteAnexos(r, "328");
    printing::ReporteAnexos(r, "417");
    const auto report = leer(r);

    EXPECT_EQ(r.giHojaActual, 8);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 3);
    EXPECT_EQ(textoEn(report, 6, 350, 620),
              "III.-  ASISTENTE DE LA CASILLA 317 (MOVIMIENTO DE INMUEBLES, MAQUINARIA Y  "
              "EQUIPO)");
    EXPECT_EQ(textoEn(report, 6, 370, 890), "Valor Histórico al 31/12/2003");
    EXPECT_EQ(textoEn(report, 6, 350, 2240), "Terrenos");
    EXPECT_EQ(textoEn(report, 6, 350, 2190 + 1080 + 50), "Maquinaria,");
    EXPECT_EQ(textoEn(report, 6, 350, 8940 + 1080 + 50), "Maquinaria");
    EXPECT_EQ(textoEn(report, 6, 2050, 2510), pad("", 14));
    // Retirement columns stay empty when no row records one.
    EXPECT_EQ(textAt(report, 6, 5050, 8940 + 320), nullptr) << "no retirement record";
    EXPECT_EQ(textoEn(report, 6, 4650, 14120), "TOTAL Casilla 317");
    EXPECT_EQ(textoEn(report, 6, 7550, 14120), pad("0", 19));
    EXPECT_TRUE(hayCuadro(report, 6, 300, 14070, 9550, 14340));
    EXPECT_TRUE(hayCuadro(report, 6, 300, 2190, 9550, 2730));

    EXPECT_EQ(textoEn(report, 7, 5150, 1730), "De Saldos ");
    EXPECT_EQ(textoEn(report, 7, 4650, 14120), "TOTAL Casilla 328");
    EXPECT_TRUE(hayCuadro(report, 7, 300, 2190, 11000, 2730));

    EXPECT_EQ(textoEn(report, 8, 350, 620),
              "V.-  ASISTENTE DE LA CASILLA 417 (MOVIMIENTO DE INMUEBLES, MAQUINARIA Y  "
              "EQUIPO)");
    EXPECT_EQ(textoEn(report, 8, 350, 1970), "Terrenos");
    EXPECT_EQ(textoEn(report, 8, 400, 7100), "TOTAL Cas. 417");
    // Box 428 shares the page of 417, in a block below its total.
    EXPECT_EQ(textoEn(report, 8, 350, 7640),
              "VI.-  ASISTENTE DE LA CASILLA 428 (MOV. DE LA DEPREC. ACUMULADA INMUEBLES, "
              "MAQUINARIA Y  EQUIPO)");
    EXPECT_EQ(textoEn(report, 8, 1550, 14120), pad("0", 19));
    EXPECT_TRUE(hayCuadro(report, 8, 300, 14070, 3550, 14340));
}

TEST_F(PrintedAnnexesTest, AssetValuesRetirementsRatesAndTotals)
{
    // A negative addition keeps its minus sign. A retirement prints its absolute value in
    // parentheses: -2500 becomes "(2500)" and zero becomes "()".
    addMovimiento(db(), "F863MOV_IME", "317", 1,
                  {{"saldoini", "125000"},
                   {"AdiCompMej", "-300"},
                   {"RetVentas", "-2500"},
                   {"RetOtros", "0"},
                   {"SaldoFin", "5000"}});
    // Retirements for this asset class land on its third line rather than on the line of the first
    // class.
    addMovimiento(db(), "F863MOV_IME", "317", 3, {{"RetVentas", "700"}, {"SaldoFin", "2000"}});
    addMovimiento(db(), "F863MOVDA_IME", "328", 2, {{"Deprec", "10"}, {"SaldoFin", "-900"}});
    addMovimiento(db(), "F863MOV_IME", "417", 1, {{"SaldoFin", "7000"}});
    ImpRep r(unsentContext());
    printing::ReporteAnexos(r, "317");
    printing::ReporteAnexos(r, "328");
    printing::ReporteAnexos(r, "417");
    const auto report = leer(r);

    EXPECT_EQ(textoEn(report, 1, 2050, 2510), pad("125,000", 14));
    EXPECT_EQ(textoEn(report, 1, 3550, 2510), pad("-300", 14));
    EXPECT_EQ(textoEn(report, 1, 5050, 9260), pad("(2500)", 14));
    EXPECT_EQ(textoEn(report, 1, 6500, 9260), pad("()", 14));
    EXPECT_EQ(textAt(report, 1, 6500, 8940 + 1080 + 590), nullptr);
    EXPECT_EQ(textoEn(report, 1, 5050, 8940 + 1080 + 590), pad("(700)", 14)) << "third line";
    EXPECT_EQ(textoEn(report, 1, 8050, 9260), pad("5,000", 14));
    // The 317 total is the sum of final balances, 5000 + 2000 = 7,000.
    EXPECT_EQ(textoEn(report, 1, 7550, 14120), pad("7,000", 19));

    EXPECT_EQ(textoEn(report, 2, 3550, 2190 + 540 + 320), pad("10.00", 14));
    // The depreciation rate prints with two decimals, and the negative sum of 328 (-900) prints as
    // 0.
    EXPECT_EQ(textoEn(report, 2, 7550, 14120), pad("0", 19)) << "negative sum prints 0";

    EXPECT_EQ(textoEn(report, 3, 2050, 2240), pad("7,000", 14));
    EXPECT_EQ(textoEn(report, 3, 1550, 7100), pad("7,000", 19));
    EXPECT_EQ(textoEn(report, 3, 2050, 9260), pad("", 14)) << "428 has no rows";
    EXPECT_EQ(textoEn(report, 3, 1550, 14120), pad("0", 19));
}

TEST_F(PrintedAnnexesTest, SentAssetPagesReadTheirCorrelative)
{
    // One row each for the plain table and two correlatives; only the second correlative's value,
    // 333, reaches both the row and the total.
    addMovimiento(db(), "F863MOV_IME", "417", 1, {{"SaldoFin", "111"}});
    addMovimiento(db(), "F863MOV_IME", "417", 1, {{"SaldoFin", "222"}}, famdb::kCorrelFirst);
    addMovimiento(db(), "F863MOV_IME", "417", 1, {{"SaldoFin", "333"}}, famdb::kCorrelSecond);
    ImpRep r(sentContext());
    printing::ReporteAnexos(r, "417");
    const auto report = leer(r);
    EXPECT_EQ(textoEn(report, 1, 2050, 2240), pad("333", 14));
    EXPECT_EQ(textoEn(report, 1, 1550, 7100), pad("333", 19));
}

// ---------------------------------------------------------------------------------------
// Addition and deduction assistants

TEST_F(PrintedAnnexesTest, AdditionAndDeductionPagesWithoutItems)
{
    ImpRep r(unsentContext());
    // The additions take page 5 and spill onto page 6, where the deductions follow. The counter
    // ends at 6.
    r.giHojaActual = 5;
    printing::ReporteAnexos1(r);
    const auto report = leer(r);

    EXPECT_EQ(r.giHojaActual, 6);
    const auto *titulo = textAt(report, 5, 300, 350);
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text, "I.-  ASISTENTE DE LA CASILLA 103 (Adiciones para determinar la "
                            "Renta Imponible)");
    EXPECT_EQ(titulo->size, 9);
    EXPECT_TRUE(hayCuadro(report, 5, 150, 570, 11000, 570));
    EXPECT_EQ(textoEn(report, 5, 9400, 620), "    Monto");
    EXPECT_EQ(textoEn(report, 5, 300, 890),
              "Mayor depreciación como consecuencia de revaluaciones ");
    EXPECT_EQ(textoEn(report, 5, 9000, 890), pad("", 16));
    EXPECT_TRUE(hayCuadro(report, 5, 8900, 840, 11000, 1650));
    // Box 538 ends the first page at 14880.
    EXPECT_TRUE(hayCuadro(report, 5, 150, 13800, 11000, 14880));

    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 1);
    EXPECT_EQ(textoEn(report, 6, 9400, 350), "    Monto");
    EXPECT_EQ(textoEn(report, 6, 300, 620), "Exceso de remuneraciones al Directorio(6% de la ");
    EXPECT_EQ(textoEn(report, 6, 300, 6020), "TOTAL ADICIONES");
    EXPECT_EQ(textoEn(report, 6, 9000, 6020), pad("0", 16));
    EXPECT_TRUE(hayCuadro(report, 6, 150, 5970, 11000, 6510));
    EXPECT_EQ(textoEn(report, 6, 300, 6560),
              "II.-  ASISTENTE DE LA CASILLA 105 (Deducciones para determinar la Renta "
              "Imponible)");
    EXPECT_EQ(textoEn(report, 6, 300, 7100), "Depreciaciones de activo fijo.");
    EXPECT_EQ(textoEn(report, 6, 300, 12500), "TOTAL DEDUCCIONES");
    EXPECT_EQ(textoEn(report, 6, 9000, 12500), pad("0", 16));
    EXPECT_TRUE(hayCuadro(report, 6, 150, 12450, 11000, 12990));
}

void setDet(dao::Database &db, const char *table, const std::string &ruc,
            const std::string &casilla, const std::string &valor, const char *correl = nullptr)
{
    if (correl) {
        insertRow(db, table,
                  {{"tip_doc_d", 6},
                   {"doc_id_d", ruc},
                   {"periodo", "2003"},
                   {"formulario", "0863"},
                   {"correl", correl},
                   {"casilla", casilla},
                   {"i_valor", valor},
                   {"idcasilla", "01"}});
    } else {
        insertRow(db, table,
                  {{"tip_doc_d", 6},
                   {"doc_id_d", ruc},
                   {"periodo", "2003"},
                   {"formulario", "0863"},
                   {"casilla", casilla},
                   {"i_valor", valor},
                   {"idcasilla", "01"}});
    }
}

TEST_F(PrintedAnnexesTest, AdditionAmountsGroupRoundAndDoNotLeakIntoDeductions)
{
    // Box 520 sits on the first page, box 545 on the second, and box 547 belongs to the
    // deductions.
    setDet(db(), "DET", famdb::kRucUnsent, "520", "1000000");
    setDet(db(), "DET", famdb::kRucUnsent, "545", "1234.6");
    setDet(db(), "DET", famdb::kRucUnsent, "547", "300");
    ImpRep r(unsentContext());
    printing::ReporteAnexos1(r);
    const auto report = leer(r);

    EXPECT_EQ(textoEn(report, 0, 9000, 890), pad("1,000,000", 16));
    EXPECT_EQ(textoEn(report, 1, 9000, 5480), pad("1,235", 16)) << "box 545";
    // The additions total sums 520 and 545 (1,000,000 + 1,235) and leaves 547 out, which appears
    // only in the deductions total of 300.
    EXPECT_EQ(textoEn(report, 1, 9000, 6020), pad("1,001,235", 16));
    EXPECT_EQ(textoEn(report, 1, 9000, 7100), pad("", 16)) << "box 546 is empty";
    EXPECT_EQ(textoEn(report, 1, 9000, 7910), pad("300", 16)) << "box 547";
    EXPECT_EQ(textoEn(report, 1, 9000, 12500), pad("300", 16));
}

TEST_F(PrintedAnnexesTest, SentAdditionsReadTheirCorrelative)
{
    // The plain DET row and the first correlative must not reach the sent report; 800 from the
    // second correlative is the only value in box and total.
    setDet(db(), "HDET", famdb::kRucSent, "520", "700", famdb::kCorrelFirst);
    setDet(db(), "HDET", famdb::kRucSent, "520", "800", famdb::kCorrelSecond);
    setDet(db(), "DET", famdb::kRucSent, "520", "900");
    ImpRep r(sentContext());
    printing::ReporteAnexos1(r);
    const auto report = leer(r);
    EXPECT_EQ(textoEn(report, 0, 9000, 890), pad("800", 16));
    EXPECT_EQ(textoEn(report, 1, 9000, 6020), pad("800", 16));
}

// ---------------------------------------------------------------------------------------
// Box-annex details

TEST_F(PrintedAnnexesTest, DetailLinesFiftyAPage)
{
    for (int n = 1; n <= 120; ++n)
        addCasef(kRucVacio, "304", n, nullptr, n == 2 ? "0" : "1500");
    addCasef(kRucVacio, "335", 999);
    ImpRep r(contexto(kRucVacio));
    r.giHojaActual = 11;
    printing::pDetalleAnexoCasilla(r, 304);
    const auto report = leer(r);

    // Fifty rows a page means three pages, so the counter goes from 11 to 14.
    EXPECT_EQ(r.giHojaActual, 14);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 3);
    EXPECT_EQ(textoEn(report, 12, 250, 80), "Anexo Casilla  304");
    EXPECT_EQ(textoEn(report, 12, 9100, 350), "Saldo al 31/12/2003");
    EXPECT_EQ(textoEn(report, 12, 250, 890), padRight("RUC", 12));
    EXPECT_EQ(textoEn(report, 12, 2500, 890), padRight("20200100001", 15));
    EXPECT_EQ(textoEn(report, 12, 4800, 890), padRight("CLIENTE 1", 30));
    EXPECT_EQ(textoEn(report, 12, 9400, 890), pad("1,500", 15));
    EXPECT_EQ(textoEn(report, 12, 9400, 1160), pad("", 15)) << "a zero balance";
    EXPECT_EQ(textoEn(report, 12, 2500, 14120), padRight("20200100050", 15));
    EXPECT_EQ(textoEn(report, 13, 250, 80), "Anexo Casilla  304");
    EXPECT_EQ(textoEn(report, 13, 2500, 890), padRight("20200100051", 15));
    // Row 120 is the twentieth on page 14, at 890 + 19*270, and nothing follows it.
    EXPECT_EQ(textoEn(report, 14, 2500, 890 + 19 * 270), padRight("20200100120", 15));
    EXPECT_EQ(textAt(report, 14, 2500, 890 + 20 * 270), nullptr);
    EXPECT_FALSE(hayTexto(report, padRight("CLIENTE 999", 30)));
}

TEST_F(PrintedAnnexesTest, DetailNamesAndDocumentTypes)
{
    insertRow(db(), "F863CASEF",
              {{"tip_doc_d", 6},
               {"doc_id_d", kRucVacio},
               {"periodo", "2003"},
               {"formulario", "0863"},
               {"semana", 0},
               {"Casilla", "337"},
               {"tipo_doc", 1},
               {"nro_doc", "41234567"},
               {"tipo_des", "1"},
               {"des_apellido_p", "VILLANUEVA"},
               {"des_apellido_m", "SANTISTEBAN"},
               {"des_nombres", "MARIA FERNANDA"},
               {"saldo", "250"}});
    insertRow(db(), "F863CASEF",
              {{"tip_doc_d", 6},
               {"doc_id_d", kRucVacio},
               {"periodo", "2003"},
               {"formulario", "0863"},
               {"semana", 0},
               {"Casilla", "337"},
               {"tipo_doc", 99},
               {"nro_doc", "99999999"},
               {"tipo_des", "0"},
               {"des_razon", "CONSOLIDADO DE ACREEDORES DEL EJERCICIO"},
               {"saldo", "100"}});
    ImpRep r(contexto(kRucVacio));
    printing::pDetalleAnexoCasilla(r, 337);
    const auto report = leer(r);

    // Document type 1 prints its short name from the reference rows SetUp loads. An unknown type
    // (99) prints blanks.
    EXPECT_EQ(textoEn(report, 1, 250, 890), padRight("L.E / DNI", 12));
    // A person's surnames and given names are joined and cut to 30 characters, while the company
    // name below prints whole.
    EXPECT_EQ(textoEn(report, 1, 4800, 890), "VILLANUEVA SANTISTEBAN MARIA F");
    EXPECT_EQ(textoEn(report, 1, 250, 1160), pad("", 12));
    EXPECT_EQ(textoEn(report, 1, 4800, 1160), "CONSOLIDADO DE ACREEDORES DEL EJERCICIO");
}

TEST_F(PrintedAnnexesTest, SentDetailLinesReadTheirCorrelative)
{
    addCasef(famdb::kRucSent, "301", 1, famdb::kCorrelFirst);
    addCasef(famdb::kRucSent, "301", 2, famdb::kCorrelSecond);
    addCasef(famdb::kRucSent, "301", 3);
    ImpRep r(sentContext());
    printing::pDetalleAnexoCasilla(r, 301);
    const auto report = leer(r);
    // Only the second correlative's row appears, and nothing else follows it.
    EXPECT_EQ(textoEn(report, 1, 2500, 890), padRight("20200100002", 15));
    EXPECT_EQ(textAt(report, 1, 2500, 1160), nullptr);
}

TEST_F(PrintedAnnexesTest, NullAmountStopsThePageForTheDriverToReport)
{
    // A null amount in DET makes ReporteAnexos1 throw ReportError, and a null balance in F863CASEF
    // does the same for the detail page.
    insertRow(db(), "DET",
              {{"tip_doc_d", 6},
               {"doc_id_d", famdb::kRucUnsent},
               {"periodo", "2003"},
               {"formulario", "0863"},
               {"casilla", "521"},
               {"i_valor", nullptr},
               {"idcasilla", "01"}});
    insertRow(db(), "F863CASEF",
              {{"tip_doc_d", 6},
               {"doc_id_d", kRucVacio},
               {"periodo", "2003"},
               {"formulario", "0863"},
               {"semana", 0},
               {"Casilla", "301"},
               {"tipo_doc", 6},
               {"nro_doc", "20100045215"},
               {"tipo_des", "0"},
               {"des_razon", "X"},
               {"saldo", nullptr}});
    ImpRep adiciones(unsentContext());
    EXPECT_THROW(printing::ReporteAnexos1(adiciones), markup::ReportError);
    ImpRep detalle(contexto(kRucVacio));
    EXPECT_THROW(printing::pDetalleAnexoCasilla(detalle, 301), markup::ReportError);
    // Text written before the throw stays in the report, so the heading can still be read.
    EXPECT_EQ(textoEn(leer(detalle), 1, 250, 80), "Anexo Casilla  301") << "heading stays";
}

// ---------------------------------------------------------------------------------------
// Payment look-ups and the whole printout

TEST_F(PrintedAnnexesTest, PaymentLookUps)
{
    ImpRep cash(unsentContext());
    // The demo unsent return finds no payment to load, and a RUC with no return finds none either.
    EXPECT_FALSE(cash.fCargaPago());

    ImpRep cheque(sentContext());
    EXPECT_TRUE(cheque.fCargaPago());
    EXPECT_EQ(cheque.gsBanco, "02");
    EXPECT_EQ(cheque.gsNroCheque, "00457812");
    EXPECT_EQ(cheque.GetBanco("02"), "BCO PACIFICO");
    // An unknown bank code gives an empty name rather than an error.
    EXPECT_EQ(cheque.GetBanco("77"), "");

    ImpRep missing(contexto(kRucVacio));
    EXPECT_FALSE(missing.fCargaPago());
}

TEST_F(PrintedAnnexesTest, PrintoutWithAnnexesContinuesPageByPage)
{
    struct Registro {
        // The annex page writers are registered for this test only. The destructor clears them
        // even when an assertion ends the test early, so other tests never see them.
        Registro() { printing::pRegistraPaginasAnexos(); }
        ~Registro() { printing::registerAnnexPages({}); }
    } registro;
    msg::Script script;
    ImpRep r(unsentContext(true));
    const std::string archivo = r.pImprimeReporte();
    // Nothing was recorded by script during the printout.
    EXPECT_TRUE(script.shown().empty());
    ASSERT_FALSE(archivo.empty());
    const auto report = readWritten(archivo);
    ASSERT_FALSE(report.error);

    // Pages 0-3 of the return, 4 lists, 5 retentions, 6 vehicles, 7-8 additions and
    // deductions, 9-11 assets, 12 payments, 13 the details of box 301.
    EXPECT_EQ(r.giTotalHojas, 14);
    // Pages are numbered from 0, so fourteen pages end at page 13, with a page break before each
    // page after the first.
    EXPECT_EQ(paginaMaxima(report), 13);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 13);
    EXPECT_EQ(textoEn(report, 7, 9400, 620), "    Monto");
    EXPECT_EQ(textoEn(report, 9, 4650, 14120), "TOTAL Casilla 317");
    EXPECT_EQ(textoEn(report, 12, 2700, 5210), pad("1,200", 19));
    EXPECT_EQ(textoEn(report, 12, 9000, 12520), pad("18,000", 19));
    EXPECT_EQ(textoEn(report, 13, 250, 80), "Anexo Casilla  301");
    EXPECT_EQ(textoEn(report, 13, 4800, 890), padRight("DISTRIBUIDORA LOS ANDES S.A.", 30));
}

} // namespace

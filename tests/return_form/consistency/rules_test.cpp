// The rules of the Validar run and of the silent check on the complete sample return, changed
// one field at a time: the exact lines the Validar run writes and the silent check's result.
#include "consist_fixture.h"

#include "tests/support/case_name.h"

#include <functional>

using namespace consist_test;
namespace ctl = boxcalc::ctl;
using boxcalc::Frm863Model;

namespace {

using Ajuste = std::function<void(ConsistFixture &)>;

// One rule scenario: how to change the sample, then what the Validar run and the silent check
// should report.
struct RuleCase {
    const char *name;
    Ajuste antes;       // before the sample is typed (answers that drive the tax)
    std::set<int> omit; // sample boxes left untyped
    BoxTexts extra;     // boxes typed after the sample
    Ajuste despues;     // controls changed after typing
    // The exact lines expected from ReglasValidar, in order. Empty means no inconsistency.
    std::vector<std::string> lines;
    // The expected DeclaracionCompleta result, which can disagree with the lines. The 31/02/2003
    // case writes nothing yet is incomplete, and the accountant case writes two lines yet is
    // complete.
    bool completa;
};

// Page and section prefixes, each joined in front of a message text.
const std::string kGen = "Identificación-Datos Generales : ";
const std::string kExo = "Identificación-Exoneración, Convenios, Otros : ";
const std::string kAmz = "Identificación-Régimen de la Amazonía y Frontera : ";
const std::string kPas = "Estados Financieros-Pasivo y Patrimonio : ";
const std::string kCom = "Información Complementaria : ";
const std::string kInv = "Información Complementaria-Inversión en la Amazonía : ";
// The cases append the cap amount. They imply 106 minus 108 is 30,000 in the sample, so the cap is
// 6000. With 108 at (29,997) it is 20% of 3, which is ".6". A larger loss gives "0".
const std::string kCap = "Impuesto a la Renta : El valor de la casilla 150 no podra ser mayor "
                         "al 20% de la casilla 106 - casilla 108 : monto = ";
// The allowed count depends on 876. With the sample's 876 one vehicle is allowed, while 9,920,001
// allows at least two.
const std::string kVeh = kCom
                         + "Debe ingresar como máximo el detalle de  1 vehículos A2,A3 y "
                           "A4 "
                           "asignados a actividades de dirección, representación y "
                           "administración ";
const std::string kTotVeh = kCom
                            + "El total de vehículos asignados a actividades de dirección, "
                              "representación y administración no debe ser menor al total "
                              "de registros ingresados.";

Ajuste texto(const char *control, const char *valor)
{
    // The control name and value are captured as pointers, so callers pass string literals.
    return [=](ConsistFixture &f) { f.m_form.setControlText(control, -1, valor); };
}

Ajuste opcion(const char *control, int indice)
{
    // A negative index clears the option instead of selecting one.
    return [=](ConsistFixture &f) {
        if (indice < 0)
            f.m_form.clearOption(control);
        else
            f.m_form.selectOption(control, indice);
    };
}

Ajuste todo(std::vector<Ajuste> pasos)
{
    // Steps run in order, so a later step overrides an earlier one, as when a blank TxtBaseLegal
    // follows exonerado().
    return [=](ConsistFixture &f) {
        for (const Ajuste &p : pasos)
            p(f);
    };
}

Ajuste exonerado()
{
    // Also re-enables TxtNumOrdenF2119, which SetUp leaves disabled. This puts its order number in
    // reach of the checks.
    return todo({opcion(ctl::OptTipoCont, 1), texto("TxtBaseLegal", "LEY27037"),
                 texto("TxtNumOrdenF2119", "12345678"), [](ConsistFixture &f) {
                     f.m_form.setControlEnabled("TxtNumOrdenF2119", -1, true);
                 }});
}

Ajuste amazonia()
{
    // Fills every registry field, so "Amazon regime complete" passes and the other cases can blank
    // one field at a time.
    return todo({opcion(ctl::OptLeyAmazonia, 1), opcion(ctl::OptDomFiscal, 1),
                 opcion(ctl::OptZona, 0), texto("TxtUbigeo", "160101"),
                 texto("TxtOfReg", "IQUITOS"), texto("TxtFicha", "F-12"), texto("TxtFolio", "33"),
                 texto("TxtAsiento", "A1"), texto("TxtActFijAmazonia", "50000")});
}

// Leaving these three boxes untyped leaves the income statement empty.
const std::set<int> kEstadoResultados = {461, 462, 464};

// The first case is the baseline: the untouched sample writes no line and is complete.
const RuleCase kCases[] = {
    {"complete sample", {}, {}, {}, {}, {}, true},

    // Identification.
    {"telephone of 5 digits",
     {},
     {},
     {},
     texto("TxtTelefono", "42512"),
     {kGen + "Ingrese su número de teléfono o un número de referencia"},
     false},
    {"telephone of 5 digits beginning with 9",
     {},
     {},
     {},
     texto("TxtTelefono", "91234"),
     {kGen + "Ingrese su número de teléfono o un número de referencia",
      kGen + "El celular debe ser de 8 o 7 digitos"},
     false},
    {"empty telephone", {}, {}, {}, texto("TxtTelefono", ""), {}, true},
    {"telephone of 8 digits not a mobile",
     {},
     {},
     {},
     texto("TxtTelefono", "42512345"),
     {kGen + "El número ingresado debe ser de 7 digitos, o un celular de 8 o 7 digitos"},
     false},
    {"mobile of 8 digits", {}, {}, {}, texto("TxtTelefono", "98765432"), {}, true},
    {"mobile of 6 digits",
     {},
     {},
     {},
     texto("TxtTelefono", "987654"),
     {kGen + "El celular debe ser de 8 o 7 digitos"},
     false},
    {"agrarian question unanswered",
     {},
     {},
     {},
     opcion(ctl::OptAgraria, -1),
     {kExo + "Indique si esta acogido o no a la ley de prom. agraria"},
     false},
    {"agrarian question disabled and unanswered",
     {},
     {},
     {},
     todo({opcion(ctl::OptAgraria, -1),
           [](ConsistFixture &f) {
               // With both buttons disabled, the unanswered question is neither reported nor
               // blocks completeness.
               f.m_form.setControlEnabled(ctl::OptAgraria, 0, false);
               f.m_form.setControlEnabled(ctl::OptAgraria, 1, false);
           }}),
     {},
     true},
    {"agrarian Si without date",
     {},
     {},
     {},
     opcion(ctl::OptAgraria, 1),
     {kExo
      + "Registre la fecha de presentación del formulario de acogimiento al Sector "
        "Agrario"},
     false},
    {"agrarian Si with 31/02/2003: only the silent check refuses it",
     {},
     {},
     {},
     todo({opcion(ctl::OptAgraria, 1), texto("MkePeriodo", "31/02/2003")}),
     {},
     false},
    {"agrarian Si with 15/06/2003",
     {},
     {},
     {},
     todo({opcion(ctl::OptAgraria, 1), texto("MkePeriodo", "15/06/2003")}),
     {},
     true},
    {"exoneration unanswered",
     {},
     {},
     {},
     opcion(ctl::OptTipoCont, -1),
     {kExo + "Indique si esta exonerado totalmente del impuesto a la renta."},
     false},
    {"exonerated without legal basis",
     {},
     {},
     {},
     todo({exonerado(), texto("TxtBaseLegal", "  ")}),
     {kExo + "Registre la base legal."},
     false},
    {"exonerated with a short order number",
     {},
     {},
     {},
     todo({exonerado(), texto("TxtNumOrdenF2119", "1234")}),
     {kExo
      + "Registre correctamente el número de orden del formulario de Exoneración al Imp. "
        "a la Renta."},
     false},
    {"exonerated with order number 00000000",
     {},
     {},
     {},
     todo({exonerado(), texto("TxtNumOrdenF2119", "00000000")}),
     {kExo
      + "El número de orden del formulario de Exoneración al Imp. a la Renta no puede ser "
        "0."},
     false},
    {"agreement unanswered",
     {},
     {},
     {},
     opcion(ctl::OptConvEstab, -1),
     {kExo + "Especifique si tiene convenio de estabilidad."},
     false},
    {"agreement without order number",
     {},
     {},
     {},
     opcion(ctl::OptConvEstab, 1),
     {kExo
      + "Registre correctamente el número de orden del formulario del Convenio de "
        "Estabilidad."},
     false},
    {"domicile unanswered",
     {},
     {},
     {},
     opcion(ctl::OptDomiciliado, -1),
     {kExo + "Indique la condición de domicilio."},
     false},
    {"zone without location code",
     {},
     {},
     {},
     opcion(ctl::OptZona, 1),
     {kAmz + "Registre el Ubigeo"},
     false},
    {"location question unanswered",
     {},
     {},
     {},
     opcion(ctl::OptUbicAmazonia, -1),
     {kAmz + "Señale si esta ubicado en la amazonía"},
     false},
    {"law question unanswered after No to the location",
     {},
     {},
     {},
     opcion(ctl::OptLeyAmazonia, -1),
     {kAmz + "Señale si esta ubicado en la amazonia"},
     false},
    {"Amazon law Si, fiscal domicile unanswered and no registry data",
     {},
     {},
     {},
     todo({opcion(ctl::OptLeyAmazonia, 1), opcion(ctl::OptUbicAmazonia, -1),
           [](ConsistFixture &f) { f.m_form.setControlEnabled("Frame21", -1, false); }}),
     {kAmz
          + "Indique si su domicilio fiscal se encuentra ubicado en la Amazonia y coincide con "
            "el lugar donde tiene su administración y contabilidad.",
      kAmz + "Ingrese la oficina registral de registros publicos",
      kAmz + "Ingrese el tomo o ficha de registros publicos",
      kAmz + "Ingrese el folio de registros publicos",
      kAmz + "Ingrese el asiento de registros publicos",
      kAmz + "Ingrese el monto de activos fijos ubicados en la amazonía"},
     false},
    {"Amazon regime with a blank folio",
     {},
     {},
     {},
     todo({amazonia(), texto("TxtFolio", "  ")}),
     {kAmz + "Ingrese el folio de registros publicos"},
     false},
    {"Amazon regime complete", {}, {}, {}, amazonia(), {}, true},
    {"Amazon tab hidden",
     {},
     {},
     {},
     todo({opcion(ctl::OptUbicAmazonia, -1), opcion(ctl::OptLeyAmazonia, -1),
           [](ConsistFixture &f) { f.m_form.setTabVisible(ctl::SSTab2, 2, false); }}),
     {},
     true},

    // Financial statements and tax.
    {"box 150 over the cap", {}, {}, {{150, "(6,001)"}}, {}, {kCap + "6000"}, false},
    {"box 150 at the cap", {}, {}, {{150, "(6,000)"}}, {}, {}, true},
    {"cap below one sol",
     {},
     {},
     {{108, "(29,997)"}, {150, "(1)"}},
     [](ConsistFixture &f) { f.addLossRow(); },
     {kCap + ".6"},
     false},
    {"cap of 0 when the loss exceeds the income",
     {},
     {},
     {{108, "(40,000)"}, {150, "(1)"}},
     [](ConsistFixture &f) { f.addLossRow(); },
     {kCap + "0"},
     false},
    // Without an income statement the tax was never computed: box 113 is empty and open.
    {"result of the year without income statement",
     {},
     kEstadoResultados,
     {},
     {},
     {kPas
          + "Si existe la casilla 354 ó 355 debe existir información en el Estado de Ganancias "
            "y Perdidas",
      "Debe ingresar algun valor en Estado de Ganancias y Pérdidas",
      "Impuesto a la Renta : Debe ingresar valor en la casilla 113"},
     false},
    {"adjusted column never typed",
     {},
     {400, 431, 444, 454},
     {},
     {},
     {"Estados Financieros-Activo : Ingrese información en el Activo",
      kPas + "Ingrese información en el Pasivo y/o Patrimonio",
      "Estados Financieros : Ingrese valor en las casillas 300 y 400",
      "Estados Financieros : Ingrese valor en las casillas 317 y 417",
      "Estados Financieros : Ingrese valor en las casillas 328 y 428",
      "Estados Financieros : Ingrese valor en las casillas 331 y 431",
      "Estados Financieros : Ingrese valor en las casillas 344 y 444",
      kPas + "Ingrese valor en las casillas 354 y (455 o 454)"},
     false},
    {"adjusted equity empty",
     {},
     {444, 454},
     {{431, "50,000"}},
     {},
     {kPas + "Ingrese información en el Pasivo y/o Patrimonio",
      "Estados Financieros : Ingrese valor en las casillas 344 y 444",
      kPas + "Ingrese valor en las casillas 354 y (455 o 454)"},
     false},
    {"historic totals differ",
     {},
     {},
     {{300, "50,001"}},
     {},
     {kPas + "El Total Activo debe ser igual a Total Pasivo + Patrimonio  (Histórico)"},
     false},
    {"adjusted totals differ",
     {},
     {},
     {{400, "50,001"}},
     {},
     {kPas + "El Total Activo debe ser igual a Total Pasivo + Patrimonio  (Ajustado)"},
     false},
    {"box 448 holding 00 under exoneration",
     exonerado(),
     {},
     {{348, "0"}, {448, "00"}},
     {},
     {kPas + "No debe existir información en la Casilla 448"},
     false},
    {"box 348 holding a blank when not domiciled",
     todo({opcion(ctl::OptDomiciliado, 0),
           [](ConsistFixture &f) {
               // The three questions are cleared and disabled, so only the box lines and box 113
               // are reported for the non-domiciled case.
               for (const char *o : {ctl::OptAgraria, ctl::OptTipoCont, ctl::OptConvEstab}) {
                   f.m_form.clearOption(o);
                   f.m_form.setControlEnabled(o, 0, false);
                   f.m_form.setControlEnabled(o, 1, false);
               }
           }}),
     {},
     {{348, " "}, {448, " "}},
     {},
     {kPas + "No debe existir información en la Casilla 348",
      kPas + "No debe existir información en la Casilla 448",
      "Impuesto a la Renta : Debe ingresar valor en la casilla 113"}, // typed by the user
     false},
    {"box 348 without a special regime", {}, {}, {{348, " "}, {448, " "}}, {}, {}, true},
    {"historic line without its twin",
     {},
     {},
     {{302, "0"}},
     {},
     {"Estados Financieros : Ingrese valor en las casillas 302 y 402"},
     false},
    {"accumulated results without adjusted box",
     {},
     {},
     {{352, "0"}},
     {},
     {kPas + "Ingrese valor en las casillas 352 y (453 o 452)"},
     false},
    {"adjusted accumulated results without historic box",
     {},
     {},
     {{452, "0"}},
     {},
     {kPas + "Ingrese valor en las casillas 452 y (353 o 352)"},
     false},
    {"box 113 empty and open under an agreement",
     todo({opcion(ctl::OptConvEstab, 1), texto("TxtNumOrdenF2305", "87654321")}),
     {},
     {{113, ""}},
     {},
     {"Impuesto a la Renta : Debe ingresar valor en la casilla 113"},
     false},
    {"box 113 empty and locked", {}, {}, {{113, ""}}, {}, {}, false},
    {"no payment method",
     {},
     {},
     {},
     [](ConsistFixture &f) { f.m_form.setFormaPago("X"); },
     {"Determinación de la Deuda : Indique la forma de pago."},
     false},
    {"no amount to pay",
     {},
     {180},
     {},
     {},
     {"Determinación de la Deuda : Ingrese el importe a pagar (casilla 180)"},
     false},
    {"cheque without bank: silent check only",
     {},
     {},
     {},
     [](ConsistFixture &f) {
         // The Validar run writes nothing for this cheque, while the silent check refuses it.
         f.m_form.setFormaPago("C");
         f.m_form.setBanco("XX");
         f.m_form.setNumCheque("123");
     },
     {},
     false},
    {"cheque with bank and number",
     {},
     {},
     {},
     [](ConsistFixture &f) {
         // Bank "02" with a number passes both checks.
         f.m_form.setFormaPago("C");
         f.m_form.setBanco("02");
         f.m_form.setNumCheque("123");
     },
     {},
     true},

    // Complementary information.
    {"amount invested without beneficiary",
     {},
     {},
     {{150, "(100)"}, {230, "100"}, {234, "100"}},
     {},
     {kInv + "Ingrese el número de RUC de Principales Beneficiarios (casilla 231)"},
     false},
    {"both beneficiaries without amount",
     {},
     {},
     {{150, "(100)"}, {231, kOtroRuc}, {232, "20100066603"}},
     {},
     {kInv + "Ingrese el Monto Invertido"},
     false},
    {"amounts without either beneficiary",
     {},
     {},
     {{150, "(100)"}, {230, "100"}, {234, "50"}, {235, "50"}},
     {},
     {kInv + "Ingrese el número de RUC de Principales Beneficiarios (casilla 231)",
      kInv + "Ingrese el número de RUC (casilla 232)"},
     false},
    {"legal representative without number",
     {},
     {226},
     {},
     {},
     {kCom + "Ingrese los datos del Representante Legal"},
     false},
    {"balance in favour without option",
     {},
     {},
     {{129, "(10,000)"}},
     {},
     {"Determinación de la Deuda : Tiene saldo a favor, indique la opción en la casilla 137"},
     false},
    {"balance in favour with option", {}, {}, {{129, "(10,000)"}, {137, "1"}}, {}, {}, true},
    {"accountant RUC without zone or membership",
     {},
     {},
     {{208, kOtroRuc}},
     {},
     {kCom + "Debe ingresar el código de la zona de colegiatura del contador",
      kCom + "Debe Ingresar el Nro. C.P.C. o el Nro. C.M.A. del contador"},
     true},
    {"zone 26 alone is no accountant data", {}, {}, {{209, "26"}}, {}, {}, true},
    {"membership number alone is no accountant data", {}, {}, {{211, "123"}}, {}, {}, true},
    {"box 478 holding a blank without 477",
     {},
     {},
     {{478, " "}},
     {},
     {"Estados Financieros-Estado de Ganancias y Pérdidas : Si ingresa información en las "
      "casilla 478 debe ingresar también la casilla 477."},
     false},
    {"box 477 holding a blank with 478", {}, {}, {{477, " "}, {478, "(5)"}}, {}, {}, true},
    {"prior-year loss without rows",
     {},
     {},
     {{108, "(1,000)"}},
     {},
     {kCom
      + "Debe ingresar información de pérdida tributaria compensable de ejercicios "
        "anteriores"},
     false},
    {"prior-year loss with a row",
     {},
     {},
     {{108, "(1,000)"}},
     [](ConsistFixture &f) { f.addLossRow("1999"); },
     {},
     true},
    {"box 108 at 0 needs no rows", {}, {}, {{108, "0"}}, {}, {}, true},
    {"net income empty",
     {},
     {876},
     {},
     {},
     {kCom + "Debe ingresar los Ingresos Netos Anuales."},
     false},
    {"net income empty with two vehicles",
     {},
     {876},
     {{877, "2"}},
     [](ConsistFixture &f) { f.addVehicles(2); },
     {kCom + "Debe ingresar los Ingresos Netos Anuales.", kVeh},
     false},
    {"two vehicles with one allowed",
     {},
     {},
     {{877, "2"}},
     [](ConsistFixture &f) { f.addVehicles(2); },
     {kVeh},
     false},
    {"vehicle total missing",
     {},
     {877},
     {},
     {},
     {kCom
      + "Debe ingresar el total de vehículos asignados a actividades de dirección, "
        "representación y administración."},
     false},
    {"vehicle total below the rows",
     {},
     {},
     {{876, "9,920,001"}, {877, "1"}},
     [](ConsistFixture &f) { f.addVehicles(2); },
     {kTotVeh},
     false},
    {"vehicle total equal to the rows",
     {},
     {},
     {{876, "9,920,001"}, {877, "2"}},
     [](ConsistFixture &f) { f.addVehicles(2); },
     {},
     true},
    {"vehicle total shown with separators",
     {},
     {},
     {{876, "9,920,001"}, {877, "1,000"}},
     [](ConsistFixture &f) { f.addVehicles(2); },
     {},
     true},

    // Several pages at once: identification lines first.
    {"identification and complementary lines in order",
     {},
     {876},
     {},
     texto("TxtTelefono", "123"),
     {kGen + "Ingrese su número de teléfono o un número de referencia",
      kCom + "Debe ingresar los Ingresos Netos Anuales."},
     false},
};

// Combines the fixture's database and form with the parameterised cases.
class Rules : public ConsistFixture, public ::testing::WithParamInterface<RuleCase> {};

} // namespace

TEST_P(Rules, ValidarLinesAndSilentCheck)
{
    const RuleCase &c = GetParam();
    // Runs before typing so the answers are in force while the sample boxes are typed.
    if (c.antes)
        c.antes(*this);
    typeSample(c.omit, c.extra);
    if (c.despues)
        c.despues(*this);
    // Drops messages from setup and typing, so the final check covers the rule runs only.
    m_script.clear();

    const std::vector<std::string> lines = m_consist->ReglasValidar();
    EXPECT_EQ(lines, c.lines);
    // The flag is 1 whenever at least one line was written.
    EXPECT_EQ(m_consist->giInconsistencia, c.lines.empty() ? 0 : 1);
    if (!c.lines.empty()) {
        // gsMensaje keeps the last line the run wrote.
        EXPECT_EQ(m_consist->gsMensaje, c.lines.back());
    }

    // Saved so the next check can show that DeclaracionCompleta leaves gsMensaje unchanged.
    const std::string mensaje = m_consist->gsMensaje;
    EXPECT_EQ(m_consist->DeclaracionCompleta(), c.completa);
    EXPECT_EQ(m_consist->gsMensaje, mensaje) << "the silent check leaves gsMensaje alone";
    EXPECT_TRUE(m_script.shown().empty()) << "rules show nothing";
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Sample, Rules, ::testing::ValuesIn(kCases), test_support::CaseName());

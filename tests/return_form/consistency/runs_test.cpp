// The Validar button with its inconsistencies file, the page gate, the identity checks,
// ValidaPeriodo and the UIT look-up.
#include "consist_fixture.h"

#include "return_form/consistency/valida_periodo.h"

#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "tests/support/case_name.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <functional>

using namespace consist_test;
using consistency::FinValidar;
namespace ctl = boxcalc::ctl;

namespace {

// Title expected on every message box checked below, whether the run ends in a note, an error or
// the all-clear.
const char *const kCaption = "0863 Declaración Pago Anual Impuesto a la Renta";

} // namespace

// ---- ValidaPeriodo and the date test

TEST(ValidaPeriodo, TypedDates)
{
    // Only these outcomes are fixed here. Day 00 and months 00 or 13 fail, but 31/02/2003 and
    // 35/12/2003 pass, so ValidaPeriodo is not a calendar test. The one 2004 date fails, and so
    // does any text still holding mask underscores.
    const std::pair<const char *, bool> kCases[] = {
        {"15/06/2003", true},  {"01/01/2004", false}, {"00/01/2003", false}, {"31/02/2003", true},
        {"35/12/2003", true},  {"15/13/2003", false}, {"31/12/2003", true},  {"15/06/20__", false},
        {"__/__/____", false}, {"15/00/2003", false}, {"01/01/2003", true},
    };
    // Streaming the date into the failure message names the exact row that broke.
    for (const auto &[fecha, esperado] : kCases)
        EXPECT_EQ(consistency::ValidaPeriodo(fecha), esperado) << fecha;
}

// Unlike ValidaPeriodo, EsFecha checks real calendar days: 29/02 passes in 2004 and fails in 2003,
// and 31/04 fails. Day 00 and the empty mask fail here too.
TEST(EsFecha, CalendarDates)
{
    EXPECT_TRUE(consistency::EsFecha("15/06/2003"));
    EXPECT_TRUE(consistency::EsFecha("29/02/2004"));
    EXPECT_FALSE(consistency::EsFecha("29/02/2003"));
    EXPECT_FALSE(consistency::EsFecha("31/04/2003"));
    EXPECT_FALSE(consistency::EsFecha("__/__/____"));
    EXPECT_FALSE(consistency::EsFecha("00/01/2003"));
}

// ---- The Validar button and Mens.txt

using ValidarRun = ConsistFixture;

// With a complete sample and no inconsistencies, the list window hook must stay untouched. The
// file must still be written, empty, and the all-clear box shown once with the Exclamation icon.
TEST_F(ValidarRun, CompleteReturnLeavesAnEmptyFileAndSaysSo)
{
    typeSample();
    // Clearing the script after typing means shown() counts only boxes raised by the Validar click
    // itself.
    m_script.clear();
    bool consist = false;
    // FrmConsist stands in for opening the inconsistencies list. Capturing the flag by reference
    // records whether the run reached it.
    m_consist->FrmConsist = [&] { consist = true; };
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::SinInconsistencias);
    EXPECT_FALSE(consist);
    EXPECT_EQ(mensTxt(), "");
    // The run publishes the full path of the file it wrote in the shared app state, built from the
    // fixture's system path.
    EXPECT_EQ(app_state().gsArchivo, m_sysPath + "Mens.txt");
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, consistency::kMsgSinInconsistencias);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Exclamation);
    EXPECT_EQ(m_script.shown()[0].title, kCaption);
    // State 2 is what a run that reaches the end leaves. The early stops further down (no
    // taxpayer, existing return, failed check, unwritable file) all leave 0.
    EXPECT_EQ(m_form.giEstadoDecl, 2);
    EXPECT_TRUE(m_consist->DeclaracionCompleta());
}

// Box 876 is passed in the first list, and the file below then holds the Ingresos Netos Anuales
// line. The telephone adds the second failing rule.
TEST_F(ValidarRun, TwoFailingRulesGoToTheFileInWindows1252WithCrLf)
{
    typeSample({876});
    // Three digits get past the page gate (only the two-digit case is refused there) but are still
    // written as an inconsistency by the run.
    m_form.setControlText("TxtTelefono", -1, "123");
    m_script.clear();
    // Tab 5 is set first so the test can see the list shown with SSTab1 on 0 and the tab put back
    // to 5 afterwards.
    m_form.setTab(ctl::SSTab1, 5);
    int tabDuranteConsist = -1;
    m_consist->FrmConsist = [&] {
        tabDuranteConsist = m_form.tab(ctl::SSTab1);
        // The hook also writes gsAcepta, standing in for what the list window leaves behind when
        // it closes.
        app_state().gsAcepta = "A";
    };
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::ConInconsistencias);
    EXPECT_TRUE(res.mostroConsist);
    EXPECT_EQ(tabDuranteConsist, 0);
    EXPECT_EQ(m_form.tab(ctl::SSTab1), 5);
    // When the list opens, no message box is shown in its place.
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(m_form.giEstadoDecl, 2);
    // Accented letters are expected as single bytes and every line ends in \r\n. The
    // identification line comes before the complementary one. The f in teléfono is written as \x66
    // because a hex escape keeps reading hex digits, and a plain f would be taken as part of \xe9.
    EXPECT_EQ(mensTxt(), "Identificaci\xf3n-Datos Generales : Ingrese su n\xfamero de "
                         "tel\xe9\x66ono o un n\xfamero de referencia\r\n"
                         "Informaci\xf3n Complementaria : Debe ingresar los Ingresos Netos "
                         "Anuales.\r\n");
}

// In state 3 the list is not opened and the form is not closed. The run sets gsAcepta to A itself,
// drops the state back to 2, and still writes the lines to the file.
TEST_F(ValidarRun, StateThreeWithInconsistenciesPassesTheListOver)
{
    typeSample({876});
    m_form.giEstadoDecl = 3;
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_FALSE(res.mostroConsist);
    EXPECT_FALSE(res.cerrarFormulario);
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(app_state().gsAcepta, "A");
    EXPECT_EQ(m_form.giEstadoDecl, 2);
    EXPECT_NE(mensTxt(), "");
}

// In state 3 a clean run asks the caller to close the form, after still showing the all-clear box
// once.
TEST_F(ValidarRun, StateThreeWithoutInconsistenciesClosesTheForm)
{
    typeSample();
    m_form.giEstadoDecl = 3;
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_TRUE(res.cerrarFormulario);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, consistency::kMsgSinInconsistencias);
}

// A line written beforehand proves this early stop truncates the old file rather than leaving it
// alone. giInconsistencia stays 0 even though box 876 is empty, so no rule ran before the stop.
TEST_F(ValidarRun, NoTaxpayerEmptiesTheFileAndStops)
{
    {
        // Binary mode keeps the \r\n exactly as written.
        std::ofstream old(m_sysPath + "Mens.txt", std::ios::binary);
        old << "una linea anterior\r\n";
    }
    typeSample({876});
    m_form.iAccion = 0;
    // Eleven spaces count as no taxpayer, the same as the empty text used in the gate case.
    m_form.setControlText(ctl::CmbRuc, -1, "           ");
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::SinContribuyente);
    EXPECT_EQ(mensTxt(), "");
    EXPECT_EQ(m_consist->giInconsistencia, 0);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, "Debe seleccionar un Contribuyente.");
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(m_form.tab(ctl::SSTab1), 0);
    // The destination is returned to the caller, and SSTab1 is moved to page 0 where that combo
    // lives.
    EXPECT_EQ(res.destino.control, ctl::CmbRuc);
    EXPECT_EQ(m_form.giEstadoDecl, 0);
}

// A new return (iAccion 0) for a taxpayer whose return already exists (sNueva N) stops the run.
// The combo entry holds the RUC followed by padding and a name, and it still matches. Here focus
// really moves to the combo.
TEST_F(ValidarRun, NewReturnThatAlreadyExists)
{
    typeSample();
    m_form.iAccion = 0;
    m_form.setControlText(ctl::CmbRuc, -1, std::string(kRuc) + "       EMPRESA SAC");
    m_form.sNueva = "N";
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::DeclaracionExiste);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, consistency::kMsgDeclaracionExiste);
    EXPECT_EQ(m_form.tab(ctl::SSTab1), 0);
    EXPECT_EQ(m_form.focusName(), ctl::CmbRuc);
    EXPECT_EQ(m_form.giEstadoDecl, 0);
}

// The accountant RUC in box 208 fails after the rules have already written their line. The file
// keeps it and the count is 1, but the list is never opened and only the check's own message
// appears.
TEST_F(ValidarRun, FailedIdentityCheckKeepsTheLinesAndShowsNoList)
{
    typeSample({876}, {{208, kRucMalo}});
    m_script.clear();
    bool consist = false;
    m_consist->FrmConsist = [&] { consist = true; };
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::ChequeoFallido);
    EXPECT_FALSE(consist);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, "El RUC del Contador no es Válido.");
    EXPECT_NE(mensTxt().find("Ingresos Netos Anuales"), std::string::npos);
    EXPECT_EQ(m_consist->giInconsistencia, 1);
    EXPECT_EQ(m_form.giEstadoDecl, 0);
}

// Box 146 is 8,100 in the sample. A 180 of 9,000 is above it and gets the overpayment note, while
// 8,000 is below it and gets the other note. Ok lets the run go on to the all-clear. Cancel stops
// it with CanceladoImporte, flags focus for box 180 and moves SSTab1 to page 4.
TEST_F(ValidarRun, NotesOnTheAmountToPay)
{
    struct Case {
        const char *c180;
        msg::Answer answer;
        const char *note;
        FinValidar fin;
    };
    const Case kCases[] = {
        {"9,000", msg::Answer::Ok,
         "El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en "
         "exceso.",
         FinValidar::SinInconsistencias},
        {"9,000", msg::Answer::Cancel,
         "El importe a pagar es mayor que el saldo definitivo a pagar. Se generará un pago en "
         "exceso.",
         FinValidar::CanceladoImporte},
        {"8,000", msg::Answer::Cancel,
         "El importe a pagar es menor que el saldo definitivo a pagar.La Orbana emitirá una "
         "Orden de Pago.",
         FinValidar::CanceladoImporte},
    };
    typeSample();
    // The three notes depend on this premise, so the test stops here if the sample changes.
    ASSERT_EQ(m_form.text(146), "8,100");
    for (const Case &c : kCases) {
        m_form.setText(180, c.c180);
        // Each pass resets the tab to 0, so seeing page 4 afterwards proves the cancel moved it.
        m_form.setTab(ctl::SSTab1, 0);
        m_script.clear();
        // The queued answer is what the next OkCancel box returns.
        m_script.answer(c.answer);
        const auto res = m_consist->CmdValidar_Click();
        EXPECT_EQ(res.fin, c.fin) << c.c180;
        // At least one box is required, not exactly one, because after Ok the all-clear box
        // follows the note.
        ASSERT_GE(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].text, c.note);
        EXPECT_EQ(m_script.shown()[0].buttons, msg::Buttons::OkCancel);
        EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Information);
        if (c.fin == FinValidar::CanceladoImporte) {
            EXPECT_TRUE(res.gotFocusCasilla180);
            EXPECT_EQ(m_form.tab(ctl::SSTab1), 4);
        }
    }
}

// Box 146 written in parentheses reads as negative through BoxAmount. With 180 at 0, neither note
// is shown, so the only box is the all-clear.
TEST_F(ValidarRun, NoNoteForANegativeBalanceAndNothingToPay)
{
    typeSample({}, {{180, "0"}, {146, "(900)"}});
    ASSERT_LT(numfmt::BoxAmount(m_form.text(146)), 0) << m_form.text(146);
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::SinInconsistencias);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, consistency::kMsgSinInconsistencias);
}

// Cheque payment checks the bank and the cheque number in that order, and errors land on page 4.
// XX and blanks both count as no bank. A cheque number of 0 is treated like an empty one, while
// 000 is a separate invalid case. 0012 and ABC pass.
TEST_F(ValidarRun, ChequePayment)
{
    struct Case {
        const char *banco;
        const char *numcheque;
        const char *message; // nullptr: none
    };
    const Case kCases[] = {
        {"XX", "123", "Ingrese el banco."},
        {"  ", "123", "Ingrese el banco."},
        {"02", "0", "Debe ingresar el número de cheque."},
        {"02", "", "Debe ingresar el número de cheque."},
        {"02", "000", "Número de cheque no es válido."},
        {"02", "0012", nullptr},
        {"02", "ABC", nullptr},
    };
    typeSample();
    for (const Case &c : kCases) {
        // Every field is set again on each pass, because a failed pass leaves the form on page 4
        // with its own values.
        m_form.setFormaPago("C");
        m_form.setBanco(c.banco);
        m_form.setNumCheque(c.numcheque);
        m_form.setTab(ctl::SSTab1, 0);
        m_script.clear();
        const auto res = m_consist->CmdValidar_Click();
        // Even the passing rows show a box, the all-clear, so shown() is never empty here.
        ASSERT_FALSE(m_script.shown().empty());
        if (c.message) {
            EXPECT_EQ(res.fin, FinValidar::PagoCheque) << c.banco << "/" << c.numcheque;
            EXPECT_EQ(m_script.shown()[0].text, c.message);
            EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
            EXPECT_EQ(m_form.tab(ctl::SSTab1), 4);
        } else {
            EXPECT_EQ(res.fin, FinValidar::SinInconsistencias) << c.numcheque;
        }
    }
    // With cash payment (E), an empty bank passes, so the bank test applies only to payment by
    // cheque.
    m_form.setFormaPago("E");
    m_form.setBanco("");
    m_script.clear();
    EXPECT_EQ(m_consist->CmdValidar_Click().fin, FinValidar::SinInconsistencias);
}

// mkpath creates both the Mens.txt folder and a subfolder inside it, so the folder is not empty
// and the file cannot take its place. The write fails before the list is opened, and the single
// box names the full path.
TEST_F(ValidarRun, UnwritableFileIsReportedAndNothingHalfWritten)
{
    typeSample({876});
    // A folder where the file should be: the rename into place cannot succeed.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_sysPath + "Mens.txt/dentro")));
    m_script.clear();
    bool consist = false;
    m_consist->FrmConsist = [&] { consist = true; };
    const auto res = m_consist->CmdValidar_Click();
    EXPECT_EQ(res.fin, FinValidar::ArchivoNoGrabado);
    EXPECT_FALSE(consist);
    ASSERT_EQ(m_script.shown().size(), 1u);
    // The message ends with the full path followed by a period.
    EXPECT_EQ(m_script.shown()[0].text,
              "No se pudo grabar el archivo de inconsistencias " + m_sysPath + "Mens.txt.");
    EXPECT_EQ(m_form.giEstadoDecl, 0);
    // QDir::Files leaves out the Mens.txt folder itself, so any match would be a leftover file
    // whose name begins with Mens.
    const QStringList left = QDir(m_dir.path()).entryList({"Mens*"}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << "no temporary file left behind";
}

// With the folder made read-only, the run must report ArchivoNoGrabado and leave the earlier file
// exactly as it was.
TEST_F(ValidarRun, ReadOnlySysPathIsReportedAndTheOldFileKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, which writes into a read-only folder: the failed write "
                        "cannot be made";
    {
        std::ofstream old(m_sysPath + "Mens.txt", std::ios::binary);
        old << "anterior\r\n";
    }
    typeSample({876});
    // Owner read and execute only: files in the folder can be listed and read, but none can be
    // created, renamed or removed.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    m_script.clear();
    const auto res = m_consist->CmdValidar_Click();
    // Write access is restored straight after the call and before any expectation, so the folder
    // can be cleaned up whatever the outcome.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ExeOwner);
    EXPECT_EQ(res.fin, FinValidar::ArchivoNoGrabado);
    EXPECT_EQ(mensTxt(), "anterior\r\n");
}

// ---- The page gate

namespace {

// One step of the page gate: the form change that makes that step the first to fail, the expected
// box text, the SSTab2 page, and the control the gate should target. focused false means the
// destination is recorded but focus is not moved.
struct GateCase {
    const char *name;
    std::function<void(ConsistFixture &)> setup;
    const char *message;
    int sstab2; // -1: left as it was (the test leaves it on 0)
    const char *focus;
    bool focused;
};

// Selects option 1 of the agrarian question and types the period date into its mask.
void agraria(ConsistFixture &f, const char *fecha)
{
    f.m_form.selectOption(ctl::OptAgraria, 1);
    f.m_form.setControlText("MkePeriodo", -1, fecha);
}

// With Frame21 disabled, the gate skips the location question: the fiscal domicile case uses this
// helper and gets the domicile message, not the location one.
void amazoniaSi(ConsistFixture &f)
{
    f.m_form.selectOption(ctl::OptLeyAmazonia, 1);
    f.m_form.setControlEnabled("Frame21", -1, false);
    f.m_form.clearOption(ctl::OptUbicAmazonia);
}

// Fills all six domicile fields with X1, so each later case blanks exactly one and that field
// becomes the first failure.
void domicilioFiscalSi(ConsistFixture &f)
{
    amazoniaSi(f);
    f.m_form.selectOption(ctl::OptDomFiscal, 1);
    f.m_form.selectOption(ctl::OptZona, 1);
    for (const char *c :
         {"TxtUbigeo", "TxtOfReg", "TxtFicha", "TxtFolio", "TxtAsiento", "TxtActFijAmazonia"})
        f.m_form.setControlText(c, -1, "X1");
}

// Each case changes only the default form, so its message is the earliest failing step. Cases with
// sstab2 -1 expect SSTab2 to stay on 0. Unanswered option groups expect the destination
// CmdCancelar.
const GateCase kGateCases[] = {
    {"no taxpayer",
     [](ConsistFixture &f) {
         f.m_form.iAccion = 0;
         f.m_form.setControlText(ctl::CmbRuc, -1, "");
     },
     "Debe seleccionar un Contribuyente.", -1, "CmbRuc", true},
    {"short telephone",
     [](ConsistFixture &f) { f.m_form.setControlText("TxtTelefono", -1, "12"); },
     "Ingrese su número de teléfono o un número de referencia.", -1, "TxtTelefono", true},
    {"existing return",
     [](ConsistFixture &f) {
         f.m_form.iAccion = 0;
         f.m_form.setControlText(ctl::CmbRuc, -1, kRuc);
         f.m_form.sNueva = "N";
     },
     "La declaración que desea registrar ya existe, elija la opción modificar declaración o "
     "elija otro contribuyente.",
     -1, "CmbRuc", true},
    {"agrarian unanswered", [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptAgraria); },
     "Indique si esta acogido o no a la ley de prom. agraria.", -1, "CmdCancelar", true},
    {"agrarian date 31/02/2003", [](ConsistFixture &f) { agraria(f, "31/02/2003"); },
     "Registre la fecha correctamente.", 1, "MkePeriodo", true},
    {"agrarian date of 2004", [](ConsistFixture &f) { agraria(f, "15/06/2004"); },
     "Registre la fecha correctamente.", 1, "MkePeriodo", true},
    {"agrarian date untyped", [](ConsistFixture &f) { agraria(f, "__/__/____"); },
     "Registre la fecha correctamente.", 1, "MkePeriodo", true},
    {"rectification unanswered",
     [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptRectifica); },
     "Indique si la presente declaración rectifica o sustituye a otra.", -1, "CmdCancelar", true},
    {"exoneration unanswered", [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptTipoCont); },
     "Indique si esta exonerado totalmente del impuesto a la renta.", 1, "CmdCancelar", true},
    {"legal basis missing", [](ConsistFixture &f) { f.m_form.selectOption(ctl::OptTipoCont, 1); },
     "Ingrese la base legal.", 1, "TxtBaseLegal", true},
    {"exoneration order number disabled and empty: passes, then the next step",
     [](ConsistFixture &f) {
         f.m_form.selectOption(ctl::OptTipoCont, 1);
         f.m_form.setControlText("TxtBaseLegal", -1, "LEY");
         // With the order box left disabled it is not checked, so clearing the domicile option is
         // what makes the gate fail, at the next step.
         f.m_form.clearOption(ctl::OptDomiciliado);
     },
     "Indique la condición de domicilio.", 1, "CmdCancelar", true},
    {"exoneration order number short",
     [](ConsistFixture &f) {
         f.m_form.selectOption(ctl::OptTipoCont, 1);
         f.m_form.setControlText("TxtBaseLegal", -1, "LEY");
         // Once the order box is enabled, its text is checked: 123 is refused, while eight zeros
         // pass in GatePass.
         f.m_form.setControlEnabled("TxtNumOrdenF2119", -1, true);
         f.m_form.setControlText("TxtNumOrdenF2119", -1, "123");
     },
     "Ingrese correctamente el número de orden del formulario con el que comunicó la "
     "exoneración.",
     1, "TxtNumOrdenF2119", true},
    {"agreement unanswered", [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptConvEstab); },
     "Indique si tiene o no convenio de estabilidad.", -1, "CmdCancelar", true},
    {"agreement order number on a tab not shown",
     [](ConsistFixture &f) { f.m_form.selectOption(ctl::OptConvEstab, 1); },
     "Registre correctamente el número de orden del formulario con el que comunicó el "
     "Convenio de Estabilidad.",
     -1, "TxtNumOrdenF2305", false},
    {"Amazon law unanswered", [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptLeyAmazonia); },
     "Señale si tiene acogimiento a la ley de amazonía.", 2, "CmdCancelar", true},
    {"Amazon location unanswered",
     [](ConsistFixture &f) { f.m_form.clearOption(ctl::OptUbicAmazonia); },
     "Señale si esta ubicado en la amazonía.", 2, "CmdCancelar", true},
    {"fiscal domicile unanswered", amazoniaSi,
     "Indique si su domicilio fiscal se encuentra ubicado en la Amazonia y coincide con el "
     "lugar donde tiene su administración y contabilidad.",
     2, "CmdCancelar", true},
    {"zone unanswered",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.clearOption(ctl::OptZona);
     },
     "Señale la zona a la que corresponde su domicilio.", 2, "CmdCancelar", true},
    {"location code missing",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtUbigeo", -1, "");
     },
     "Señale el ubigeo al que corresponde su zona.", 2, "CmdZona1", true},
    {"registry office blank",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtOfReg", -1, "   ");
     },
     "Ingrese la oficina registral.", 2, "TxtOfReg", true},
    {"volume missing",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtFicha", -1, "");
     },
     "Ingrese el tomo o ficha.", 2, "TxtFicha", true},
    {"folio missing",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtFolio", -1, "");
     },
     "Ingrese el folio.", 2, "TxtFolio", true},
    {"entry missing",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtAsiento", -1, "");
     },
     "Ingrese el asiento.", 2, "TxtAsiento", true},
    {"fixed assets missing",
     [](ConsistFixture &f) {
         domicilioFiscalSi(f);
         f.m_form.setControlText("TxtActFijAmazonia", -1, "");
     },
     "Monto de activos fijos al 31/12/2003 ubicados en la Amazonia.", 2, "TxtActFijAmazonia",
     true},
};

class Gate : public ConsistFixture, public ::testing::WithParamInterface<GateCase> {};

} // namespace

// The gate tests start from the fixture's form without typeSample. The tabs start on 3 and 0 and
// focus on TxtTelefono, so the test can see what the gate moves. Each failure must give one
// critical OK box with the caption, SSTab1 on 0, and the recorded destination.
TEST_P(Gate, MessagePageAndFocus)
{
    const GateCase &c = GetParam();
    // Setup runs before the tab and focus settings, so it cannot change these start values.
    c.setup(*this);
    m_form.setTab(ctl::SSTab1, 3);
    m_form.setTab(ctl::SSTab2, 0);
    m_form.SetFocus("TxtTelefono");
    m_script.clear();
    EXPECT_FALSE(m_consist->ValidaContForm1());
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, c.message);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(m_script.shown()[0].buttons, msg::Buttons::Ok);
    EXPECT_EQ(m_script.shown()[0].title, kCaption);
    EXPECT_EQ(m_form.tab(ctl::SSTab1), 0);
    EXPECT_EQ(m_form.tab(ctl::SSTab2), c.sstab2 < 0 ? 0 : c.sstab2);
    const consistency::Destino &d = m_consist->ultimoDestino();
    EXPECT_EQ(d.control, c.focus);
    EXPECT_EQ(d.enfocado, c.focused);
    // In the short telephone case both branches expect TxtTelefono, so that case cannot tell
    // whether focus moved.
    EXPECT_EQ(m_form.focusName(), c.focused ? c.focus : "TxtTelefono");
}

INSTANTIATE_TEST_SUITE_P(Steps, Gate, ::testing::ValuesIn(kGateCases), test_support::CaseName());

using GatePass = ConsistFixture;

// The steps build on one another: each keeps the settings made before it, and no box is raised
// across the whole sequence.
TEST_F(GatePass, PassesWhereOnlyTheRunsRefuse)
{
    // A 6-digit mobile, an 8-digit line and an exoneration order number 00000000 pass the gate.
    for (const char *tel : {"", "987654", "42512345"}) {
        m_form.setControlText("TxtTelefono", -1, tel);
        // An empty telephone passes the gate, while two digits are refused.
        EXPECT_TRUE(m_consist->ValidaContForm1()) << tel;
    }
    m_form.selectOption(ctl::OptTipoCont, 1);
    m_form.setControlText("TxtBaseLegal", -1, "LEY");
    m_form.setControlEnabled("TxtNumOrdenF2119", -1, true);
    m_form.setControlText("TxtNumOrdenF2119", -1, "00000000");
    EXPECT_TRUE(m_consist->ValidaContForm1());
    // Tab 2 hidden ends the gate before the Amazon questions.
    m_form.clearOption(ctl::OptLeyAmazonia);
    m_form.setTabVisible(ctl::SSTab2, 2, false);
    EXPECT_TRUE(m_consist->ValidaContForm1());
    // An existing return skips the taxpayer tests whatever the list holds.
    m_form.setControlText(ctl::CmbRuc, -1, "");
    m_form.sNueva = "N";
    EXPECT_TRUE(m_consist->ValidaContForm1());
    // Fiscal domicile "No" asks for nothing more.
    m_form.setTabVisible(ctl::SSTab2, 2, true);
    amazoniaSi(*this);
    // Option 0 is the No answer, which ends the domicile questions.
    m_form.selectOption(ctl::OptDomFiscal, 0);
    EXPECT_TRUE(m_consist->ValidaContForm1());
    EXPECT_TRUE(m_script.shown().empty());
}

// ---- The identity checks

namespace {

// One identity check case. The boxes are typed after setup. page is the expected SSTab1 page, and
// index is the box number the destination carries, or -1 for none.
struct IdentityCase {
    const char *name;
    BoxTexts boxes;
    std::function<void(ConsistFixture &)> setup;
    const char *message; // nullptr: every check passes
    int page;
    const char *focus;
    int index;
    bool focused;
};

// Types a negative amount (parentheses, as BoxAmount reads them) into box 150. Every beneficiary
// and investment case calls this first.
void beneficiarios(ConsistFixture &f)
{
    f.m_form.setText(150, "(100)");
}

// Order matters: the first failing check wins. A duplicate beneficiary is reported on box 231, and
// a 10-digit RUC is refused like a bad one. For box 230, 600 + 401 = 1,001 exceeds 1,000 and
// fails, while 600 + 400 = 1,000 passes. With RUC as the document type, an empty box 226 passes. A
// disabled DNI box still fails but does not take focus. For the agrarian date, the outcomes match
// ValidaPeriodo's table when the answer is left at No and EsFecha's when it is Si.
const IdentityCase kIdentityCases[] = {
    {"nothing filled", {}, {}, nullptr, 0, "", -1, false},
    {"beneficiary with a bad RUC",
     {{231, kRucMalo}},
     beneficiarios,
     "El RUC del principal beneficiario de la reinversión en la Amazonía no es Válido.",
     5,
     "TxtValor",
     231,
     true},
    {"beneficiary with a RUC of 10 digits",
     {{231, "2060321457"}},
     beneficiarios,
     "El RUC del principal beneficiario de la reinversión en la Amazonía no es Válido.",
     5,
     "TxtValor",
     231,
     true},
    {"beneficiary is the taxpayer",
     {{231, kRuc}},
     beneficiarios,
     "El RUC del principal beneficiario de la reinversión en la Amazonía no puede ser igual al "
     "RUC del Contribuyente.",
     5,
     "TxtValor",
     231,
     true},
    {"second beneficiary with a bad RUC",
     {{232, kRucMalo}},
     beneficiarios,
     "El del principal beneficiario de la reinversión en la Amazonía RUC no es Válido.",
     5,
     "TxtValor",
     232,
     true},
    {"second beneficiary is the taxpayer",
     {{232, kRuc}},
     beneficiarios,
     "El del principal beneficiario de la reinversión en la Amazonía RUC no puede ser igual al "
     "RUC del Contribuyente.",
     5,
     "TxtValor",
     232,
     true},
    {"same beneficiary twice",
     {{231, kOtroRuc}, {232, kOtroRuc}},
     beneficiarios,
     "Los RUC de los principales beneficiarios deben ser distintos.",
     5,
     "TxtValor",
     231,
     true},
    {"investment total below its parts",
     {{230, "1,000"}, {234, "600"}, {235, "401"}},
     beneficiarios,
     "La casilla 230 (Inversión en la Amazonía)  no puede ser menor que la suma de las casillas "
     "234 y 235.",
     5,
     "TxtValor",
     230,
     true},
    {"investment total equal to its parts",
     {{230, "1,000"}, {234, "600"}, {235, "400"}},
     beneficiarios,
     nullptr,
     0,
     "",
     -1,
     false},
    {"accountant with a bad RUC",
     {{208, kRucMalo}},
     {},
     "El RUC del Contador no es Válido.",
     5,
     "TxtValor",
     208,
     true},
    {"accountant is the taxpayer",
     {{208, kRuc}},
     {},
     "El RUC del Contador no puede ser igual al RUC del Contribuyente.",
     5,
     "TxtValor",
     208,
     true},
    {"representative RUC invalid",
     {{226, kRucMalo}},
     [](ConsistFixture &f) { f.m_form.setControlText(ctl::cboTipDocRepLegal, -1, "06  -  RUC"); },
     "El RUC no es Válido.",
     5,
     "TxtValor",
     226,
     true},
    {"representative RUC is the taxpayer",
     {{226, kRuc}},
     [](ConsistFixture &f) { f.m_form.setControlText(ctl::cboTipDocRepLegal, -1, "06  -  RUC"); },
     "El RUC no puede ser igual al RUC del Contribuyente.",
     5,
     "TxtValor",
     226,
     true},
    {"representative RUC empty",
     {{226, ""}},
     [](ConsistFixture &f) { f.m_form.setControlText(ctl::cboTipDocRepLegal, -1, "06  -  RUC"); },
     nullptr,
     0,
     "",
     -1,
     false},
    {"DNI of seven digits",
     {{226, "1234567"}},
     {},
     "El DNI o LE debe ser de 8 digitos.",
     5,
     "TxtValor",
     226,
     true},
    {"DNI of seven digits in a disabled box",
     {{226, "1234567"}},
     [](ConsistFixture &f) { f.m_form.setEnabled(226, false); },
     "El DNI o LE debe ser de 8 digitos.",
     5,
     "TxtValor",
     226,
     false},
    {"other document type is not tested",
     {{226, "1"}},
     [](ConsistFixture &f) { f.m_form.setControlText(ctl::cboTipDocRepLegal, -1, "07  -  PAS"); },
     nullptr,
     0,
     "",
     -1,
     false},
    {"agrarian Si with 31/02/2003",
     {},
     [](ConsistFixture &f) {
         f.m_form.selectOption(ctl::OptAgraria, 1);
         f.m_form.setControlText("MkePeriodo", -1, "31/02/2003");
     },
     "La fecha no es Válida.",
     0,
     "MkePeriodo",
     -1,
     false},
    {"agrarian No with 15/06/2004",
     {},
     [](ConsistFixture &f) { f.m_form.setControlText("MkePeriodo", -1, "15/06/2004"); },
     "La fecha no es Válida.",
     0,
     "MkePeriodo",
     -1,
     false},
    {"agrarian No with 31/02/2003",
     {},
     [](ConsistFixture &f) { f.m_form.setControlText("MkePeriodo", -1, "31/02/2003"); },
     nullptr,
     0,
     "",
     -1,
     false},
    {"agrarian Si with 15/06/2003",
     {},
     [](ConsistFixture &f) {
         f.m_form.selectOption(ctl::OptAgraria, 1);
         f.m_form.setControlText("MkePeriodo", -1, "15/06/2003");
     },
     nullptr,
     0,
     "",
     -1,
     false},
    {"agrarian unanswered with 15/06/2004",
     {},
     [](ConsistFixture &f) {
         f.m_form.clearOption(ctl::OptAgraria);
         f.m_form.setControlText("MkePeriodo", -1, "15/06/2004");
     },
     nullptr,
     0,
     "",
     -1,
     false},
};

class Identity : public ConsistFixture, public ::testing::WithParamInterface<IdentityCase> {};

} // namespace

// SSTab1 starts on page 2, SSTab4 on 3 and focus on CmdValidar. A failure on page 5 also resets
// SSTab4 to 0, while a failure on page 0 leaves SSTab4 alone.
TEST_P(Identity, FirstFailureWithPageAndFocus)
{
    const IdentityCase &c = GetParam();
    typeSample();
    if (c.setup)
        c.setup(*this);
    // Boxes are typed after setup, so a setup that disables box 226 does not stop its value from
    // being set.
    for (const auto &[box, t] : c.boxes)
        m_form.setText(box, t);
    m_form.setTab(ctl::SSTab1, 2);
    m_form.setTab(ctl::SSTab4, 3);
    m_form.SetFocus("CmdValidar");
    m_script.clear();

    const bool ok = m_consist->ChequeosIdentidad();
    // A passing case must raise no box at all, so the rest of the checks are skipped.
    if (!c.message) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(m_script.shown().empty());
        return;
    }
    EXPECT_FALSE(ok);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, c.message);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(m_script.shown()[0].title, kCaption);
    EXPECT_EQ(m_form.tab(ctl::SSTab1), c.page);
    EXPECT_EQ(m_form.tab(ctl::SSTab4), c.page == 5 ? 0 : 3);
    const consistency::Destino &d = m_consist->ultimoDestino();
    EXPECT_EQ(d.control, c.focus);
    EXPECT_EQ(d.indice, c.index);
    EXPECT_EQ(d.enfocado, c.focused);
    if (c.focused) {
        EXPECT_EQ(m_form.focusName(), c.focus);
        EXPECT_EQ(m_form.focusIndex(), c.index);
    } else {
        EXPECT_EQ(m_form.focusName(), "CmdValidar");
    }
}

INSTANTIATE_TEST_SUITE_P(Checks, Identity, ::testing::ValuesIn(kIdentityCases),
                         test_support::CaseName());

// ---- UIT and the vehicle bands

using Vehicles = ConsistFixture;

// With the UIT at 1,000, each bound is income in UIT times 1,000: 3,200, 16,100, 24,200 and 32,300
// UIT. Each bound is inclusive, so 16,100,000 stays at 2 and 16,100,001 gives 3. An empty or zero
// income gives 1.
TEST_F(Vehicles, AllowedCountByUitBands)
{
    setUit({{"2003", "1000"}});
    const std::pair<const char *, int> kCases[] = {
        {"", 1},           {"0", 1},          {"3,200,000", 1},  {"3,200,001", 2},
        {"16,100,000", 2}, {"16,100,001", 3}, {"24,200,000", 3}, {"24,200,001", 4},
        {"32,300,000", 4}, {"32,300,001", 5},
    };
    for (const auto &[ingresos, permitidos] : kCases) {
        m_form.setText(876, ingresos);
        EXPECT_EQ(m_consist->VehiculosPermitidos(), permitidos) << ingresos;
    }
    // sUIT is loaded as a side effect of asking for the count, with no separate pObtieneUIT call.
    EXPECT_EQ(m_consist->sUIT, "1000");
}

// Given rows for 2002 and 2004, the 2002 value is taken. With only a 2004 row, none is taken and
// sUIT is left empty.
TEST_F(Vehicles, UitInForceForTheTaxYear)
{
    setUit({{"2002", "3100"}, {"2004", "3200"}});
    m_consist->pObtieneUIT();
    EXPECT_EQ(m_consist->sUIT, "3100");

    setUit({{"2004", "3200"}});
    m_consist->pObtieneUIT();
    EXPECT_EQ(m_consist->sUIT, "");
    m_form.setText(876, "1");
    // With no UIT, any positive income is above every bound and gets the top count, while an empty
    // income still gets 1.
    EXPECT_EQ(m_consist->VehiculosPermitidos(), 5) << "every bound is 0";
    m_form.setText(876, "");
    EXPECT_EQ(m_consist->VehiculosPermitidos(), 1);
}

// A negative box 108 makes the return incomplete. Instead of binding the list itself, the code
// hands the SQL and its three parameters to the enlazaPerdidas hook, the first parameter being the
// taxpayer RUC.
TEST_F(Vehicles, LossesQueryIsHandedToTheList)
{
    typeSample({}, {{108, "(1,000)"}});
    std::string sql;
    dao::Params params;
    m_consist->enlazaPerdidas = [&](const std::string &s, const dao::Params &p) {
        sql = s;
        params = p;
    };
    // The hook runs during DeclaracionCompleta, so sql and params are filled only once this call
    // returns.
    EXPECT_FALSE(m_consist->DeclaracionCompleta());
    EXPECT_NE(sql.find("FROM TMPF863PTCEA"), std::string::npos);
    EXPECT_NE(sql.find("ORDER BY ANHO"), std::string::npos);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].toString(), kRuc);
}

// A full Validar run (every rule, then the identity checks) on a complete return, without
// writing Mens.txt.
#include "return_form/consistency/frm863_consist.h"

#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

namespace ctl = boxcalc::ctl;

// The same value fills the form's RUC control in sampleReturn and the doc_id_d of the vehicle row
// that prepareDatabase inserts.
const char *const kRuc = "20451789032";

// Box number and text pairs, written through setText at the end of sampleReturn. Amounts are given
// as display text, with thousands commas and parentheses.
const std::pair<int, const char *> kSample[] = {
    {461, "100,000"}, {462, "(60,000)"}, {464, "(10,000)"},  {300, "50,000"},
    {400, "50,000"},  {331, "20,000"},   {431, "20,000"},    {344, "20,000"},
    {444, "20,000"},  {354, "10,000"},   {454, "10,000"},    {180, "8,100"},
    {225, "01"},      {226, "12345678"}, {876, "1,500,000"}, {877, "1"},
};

// Builds a Text field of the given size, with its two trailing flags left false.
dao::FieldDef text(const char *name, int size)
{
    return {name, dao::FieldType::Text, size, false, false};
}

// Points the shared app state's system path and database at a new familia.db in `folder`, creates
// the three tables, and seeds them. The file name is appended directly to `folder`, so `folder`
// must end in a separator, which is why both callers add "/".
void prepareDatabase(const std::string &folder)
{
    AppState &app = app_state();
    app.gsSysPath = folder;
    app.gdbBase = dao::Database::CreateDatabase(folder + "familia.db");
    dao::Database &db = *app.gdbBase;
    db.CreateTable(
        {"PARAM", {text("Numero", 3), text("Argumento", 20), text("Funcion", 255)}, "", {}});
    db.CreateTable({"F863PTCEA",
                    {{"tip_doc_d", dao::FieldType::Byte},
                     text("doc_id_d", 15),
                     text("periodo", 6),
                     text("formulario", 4),
                     text("Anho", 4),
                     text("Importe", 15)},
                    "",
                    {}});
    db.CreateTable({"TMPF863VEHIC",
                    {{"tip_doc_d", dao::FieldType::Byte},
                     text("doc_id_d", 15),
                     text("periodo", 6),
                     text("formulario", 4),
                     text("cod_categ", 2)},
                    "",
                    {}});
    // Adds four PARAM rows, all with Numero "404" and Funcion "3100"; Argumento is the year
    // followed by "01", so "2001" gives "200101".
    for (const char *anho : {"2001", "2002", "2003", "2004"})
        db.Execute("INSERT INTO PARAM VALUES (?,?,?)", {"404", std::string(anho) + "01", "3100"});
    // Adds one vehicle row for kRuc, with periodo "2003", formulario "0863" and category "A2".
    db.Execute("INSERT INTO TMPF863VEHIC VALUES (?,?,?,?,?)", {6, kRuc, "2003", "0863", "A2"});
}

// Fills the form as a user would: the action, RUC, phone and an empty period mask, one choice in
// each option group, the representative's document type, tab 2 of SSTab4 hidden, the payment form,
// and then the boxes.
void sampleReturn(boxcalc::Frm863Model &m)
{
    m.iAccion = 1;
    m.setControlText(ctl::TxtNumRuc, -1, kRuc);
    m.setControlText("TxtTelefono", -1, "4251234");
    m.setControlText("MkePeriodo", -1, "__/__/____");
    m.selectOption(ctl::OptRectifica, 0);
    m.selectOption(ctl::OptAgraria, 0);
    m.selectOption(ctl::OptTipoCont, 0);
    m.selectOption(ctl::OptDomiciliado, 1);
    m.selectOption(ctl::OptConvEstab, 0);
    m.selectOption(ctl::OptLeyAmazonia, 0);
    m.selectOption(ctl::OptUbicAmazonia, 0);
    m.setControlText(ctl::cboTipDocRepLegal, -1, "01  -  DNI/LE");
    m.setTabVisible(ctl::SSTab4, 2, false);
    m.setFormaPago("E");
    for (const auto &[box, t] : kSample)
        m.setText(box, t);
}

void BM_ValidarRun(benchmark::State &state)
{
    QTemporaryDir dir;
    prepareDatabase(dir.path().toStdString() + "/");
    // Declared before any run, so that script.shown(), read after the loop, can fail the benchmark
    // on any message a run showed.
    msg::Script script;
    boxcalc::Frm863Model form;
    sampleReturn(form);
    consistency::Frm863Consist consist(form);
    for (auto _ : state) {
        // Reset before each pass, so the value checked after the loop is the count from the last
        // pass alone, not a sum over every pass.
        consist.giInconsistencia = 0;
        std::vector<std::string> lines = consist.ReglasValidar();
        const bool ok = consist.ChequeosIdentidad();
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(ok);
    }
    // This check runs after timing, so the sample return is checked without the check adding to
    // the measured time.
    if (consist.giInconsistencia != 0 || !script.shown().empty())
        state.SkipWithError("the sample return is not consistent");
    // Releases the database before `dir`, declared first and so destroyed last, removes the
    // folder. Otherwise the global app state would keep holding a deleted file.
    app_state().gdbBase.reset();
}
BENCHMARK(BM_ValidarRun)->Unit(benchmark::kMicrosecond);

void BM_DeclaracionCompleta(benchmark::State &state)
{
    QTemporaryDir dir;
    prepareDatabase(dir.path().toStdString() + "/");
    boxcalc::Frm863Model form;
    sampleReturn(form);
    consistency::Frm863Consist consist(form);
    // Starts true, so a run of zero iterations reports no error; otherwise the last pass decides.
    bool completa = true;
    for (auto _ : state) {
        completa = consist.DeclaracionCompleta();
        benchmark::DoNotOptimize(completa);
    }
    if (!completa)
        state.SkipWithError("the sample return is not complete");
    app_state().gdbBase.reset();
}
BENCHMARK(BM_DeclaracionCompleta)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

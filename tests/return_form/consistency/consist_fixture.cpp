/*
 * Prepares each consistency test. SetUp points the shared application state at a fresh temporary
 * folder and creates familia.db with the PARAM, loss and vehicle tables and their seed rows. It
 * fills the form's identification page as a complete domiciled return and only then builds
 * Frm863Consist over that form. The helpers write through app_state().gdbBase, so they work only
 * between SetUp and TearDown, which drops the database.
 */
#include "consist_fixture.h"

#include "shell/app_state.h"
#include "tests/support/box_texts.h"

#include <fstream>
#include <sstream>

namespace consist_test {

namespace {

namespace ctl = boxcalc::ctl;

dao::FieldDef text(const char *name, int size)
{
    return {name, dao::FieldType::Text, size, false, false};
}

dao::FieldDef byte(const char *name)
{
    return {name, dao::FieldType::Byte, 0, false, false};
}

BoxTexts readSample()
{
    return test_support::readBoxTexts(std::string(CONSIST_FIXTURES)
                                      + "/sample_return_complete.txt");
}

// A PARAM 044 Funcion: length at 46-47, digits-only flag at 128, exact-length flag at 130.
std::string tipoDoc(const std::string &nombre, const std::string &largo, char digitos, char exacto)
{
    // A 130-blank field puts the 1-based positions of the comment at indexes 45–46, 127 and 129.
    std::string f(130, ' ');
    f.replace(0, nombre.size(), nombre);
    f.replace(45, 2, largo);
    f[127] = digitos;
    f[129] = exacto;
    return f;
}

} // namespace

void ConsistFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // The trailing slash lets file names be appended directly, as in familia.db and Mens.txt.
    m_sysPath = m_dir.path().toStdString() + "/";
    AppState &app = app_state();
    app.gsSysPath = m_sysPath;
    // The application state is shared across tests, so leftovers from an earlier test are cleared.
    app.gsAcepta.clear();
    app.gsArchivo.clear();
    app.gdbBase = dao::Database::CreateDatabase(m_sysPath + "familia.db");
    dao::Database &db = *app.gdbBase;

    db.CreateTable(
        {"PARAM",
         {text("Numero", 3), text("Argumento", 20), text("Funcion", 255), text("Correl_param", 5)},
         "",
         {}});
    // The key covers all five identifying columns, so one loss row exists per year for a taxpayer,
    // period and form.
    db.CreateTable({"TMPF863PTCEA",
                    {byte("tip_doc_d"), text("doc_id_d", 15), text("periodo", 6),
                     text("formulario", 4), text("Anho", 4), text("Importe", 15)},
                    "PK_F857PTCEA",
                    {"tip_doc_d", "doc_id_d", "periodo", "formulario", "Anho"}});
    db.CreateTable(
        {"TMPF863VEHIC",
         {byte("tip_doc_d"), text("doc_id_d", 15), text("periodo", 6), text("formulario", 4),
          byte("semana"), text("cod_categ", 2), text("des_placa", 10)},
         "",
         {}});
    // The 2003 UIT is stored with surrounding blanks.
    setUit({{"2002", "3100"}, {"2003", " 3100 "}, {"2004", "3200"}});
    // Argument "6" is the document type that the loss and vehicle rows use with kRuc. RUC takes
    // length 11 and DNI/LE length 08, both digits-only and exact.
    db.Execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?,?,?,?)",
               {"044", "6", tipoDoc("RUC", "11", '1', '1'), "1"});
    db.Execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) VALUES (?,?,?,?)",
               {"044", "1", tipoDoc("DNI/LE", "08", '1', '1'), "1"});

    // The identification page as a complete return of a domiciled taxpayer shows it.
    m_form.iAccion = 1;
    m_form.sRuc = kRuc;
    m_form.setControlText(ctl::TxtNumRuc, -1, kRuc);
    m_form.setControlText("TxtTelefono", -1, "4251234");
    m_form.setControlText("MkePeriodo", -1, "__/__/____");
    m_form.selectOption(ctl::OptRectifica, 0);
    m_form.selectOption(ctl::OptAgraria, 0);
    m_form.selectOption(ctl::OptTipoCont, 0);
    m_form.selectOption(ctl::OptDomiciliado, 1);
    m_form.selectOption(ctl::OptConvEstab, 0);
    m_form.selectOption(ctl::OptLeyAmazonia, 0);
    m_form.selectOption(ctl::OptUbicAmazonia, 0);
    m_form.setControlEnabled("TxtNumOrdenF2119", -1, false);
    m_form.setControlText(ctl::cboTipDocRepLegal, -1, "01  -  DNI/LE");
    m_form.setTabVisible(ctl::SSTab4, 2, false); // hidden by the load until box 108 has a loss
    m_form.setFormaPago("E");
    // Built last, over the already-filled form.
    m_consist = std::make_unique<consistency::Frm863Consist>(m_form);
}

void ConsistFixture::TearDown()
{
    // Releases the database between tests.
    app_state().gdbBase.reset();
}

void ConsistFixture::typeSample(const std::set<int> &omit, const BoxTexts &extra)
{
    // The sample comes first and `extra` after it, so an extra entry overrides a sample box with
    // the same number.
    for (const auto &[box, t] : readSample()) {
        if (!omit.count(box))
            m_form.setText(box, t);
    }
    for (const auto &[box, t] : extra)
        m_form.setText(box, t);
}

void ConsistFixture::addLossRow(const std::string &anho)
{
    // Stores a row for the taxpayer's 2003 return on form 0863 with a fixed amount of 1000. Only
    // the year varies.
    app_state().gdbBase->Execute(
        "INSERT INTO TMPF863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho, Importe) "
        "VALUES (?,?,?,?,?,?)",
        {6, kRuc, "2003", "0863", anho, "1000"});
}

void ConsistFixture::addVehicles(int count)
{
    // Each plate gets a distinct suffix (PL0, PL1, …), all of category A2.
    for (int i = 0; i < count; ++i) {
        app_state().gdbBase->Execute(
            "INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana, "
            "cod_categ, des_placa) VALUES (?,?,?,?,?,?,?)",
            {6, kRuc, "2003", "0863", 0, "A2", "PL" + std::to_string(i)});
    }
}

void ConsistFixture::setUit(const std::vector<std::pair<std::string, std::string>> &rows)
{
    dao::Database &db = *app_state().gdbBase;
    // The old rows are deleted first, so each call replaces the whole table rather than adding to
    // it.
    db.Execute("DELETE FROM PARAM WHERE Numero=?", {"404"});
    for (const auto &[anho, uit] : rows) {
        db.Execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                   "VALUES (?,?,?,?)",
                   {"404", anho + "01", uit, "1"});
    }
}

std::string ConsistFixture::mensTxt() const
{
    // Read in binary so the exact bytes are returned.
    std::ifstream in(m_sysPath + "Mens.txt", std::ios::binary);
    if (!in)
        return "<none>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace consist_test

// Grabar on the demo family: checks, the stored rows and their control numbers, the payment
// factors, the module tables, and the all-or-nothing rule.
#include "load_save_fixture.h"

#include "return_form/load_save/boxes.h"

#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/dao/fault_points.h"
#include "platform/format/numfmt.h"
#include "tests/support/disk_faults.h"
#include "shell/app_state.h"

#include <QDate>

#include <sqlite3.h>

#include <functional>

namespace {

using loadsave::FinGrabar;
using loadsave_test::Rows;
namespace bc = boxcalc::ctl;

const char *const kOtroRuc = famdb::kRucSent; // a valid RUC of someone else
const char *const kRucMalo = "20603214571";   // bad check digit

// Fixture around the demo's unsent return: openUnsent reopens it for modification, stored()
// snapshots every table a save may write, and expectControlNumbers and det read back what the save
// wrote for kRucUnsent.
class SaveTest : public loadsave_test::LoadSaveTest {
protected:
    // Opens the unsent demo return ready to be stored: its accountant's number is no RUC.
    void openUnsent(bool completa = true)
    {
        ASSERT_TRUE(openModify(famdb::kRucUnsent, "INDUSTRIAS ANDINAS DEL SUR S.A."));
        // Box 208 gets a valid RUC of another taxpayer so that the RUC checks on it pass.
        m_form->setText(208, kOtroRuc);
        // Replaces the completeness check with a fixed answer: true leads to the "complete"
        // message and CAB estado "0", false to the "with inconsistencies" message and estado "9"
        // (see ClosingMessagesAndState).
        m_ls->DeclaracionCompleta = [completa] { return completa; };
        // Clears what the open displayed, so texts() after a save holds only the save's messages.
        m_script.clear();
    }

    // Only the outcome is returned; the messages are read from m_script through texts().
    FinGrabar grabar() { return m_ls->CmdGrabar_Click().fin; }

    // The stored rows of the return that a save may change.
    Rows stored(bool conVehiculos = true)
    {
        Rows all;
        // TMPACTA's factor column is included because the save writes the computed factors back
        // into the working copy (see PaymentFactors).
        for (const char *sql :
             {"SELECT * FROM CAB ORDER BY doc_id_d",
              "SELECT * FROM DET ORDER BY doc_id_d, casilla",
              "SELECT * FROM ACTA ORDER BY doc_id_d, per_pag, tipo_asist",
              "SELECT * FROM F863VEHIC ORDER BY doc_id_d, des_placa",
              "SELECT * FROM F863CASEF ORDER BY doc_id_d", "SELECT * FROM F863PTCEA",
              "SELECT per_pag, tipo_asist, factor FROM TMPACTA ORDER BY per_pag, tipo_asist"}) {
            // Skipped once F863VEHIC has been dropped, since reading a missing table fails.
            if (!conVehiculos && std::string(sql).find("VEHIC") != std::string::npos)
                continue;
            for (auto &r : rows(sql))
                all.push_back(r);
            // The "--" marker closes each table's block, so a row that moves from one table to the
            // next still changes the snapshot.
            all.push_back({"--"});
        }
        return all;
    }

    // Every row of `table` for the return carries the control number with that n.
    void expectControlNumbers(const std::string &table, int n)
    {
        auto rs = db().OpenRecordset("SELECT * FROM " + table + " WHERE doc_id_d=?",
                                     {dao::Value(famdb::kRucUnsent)});
        int rowsSeen = 0;
        // rowsSeen counts the rows checked, and the EXPECT_GT after the loop keeps a table with no
        // rows for the return from passing unnoticed.
        for (; !rs->EOF_(); rs->MoveNext(), ++rowsSeen) {
            // Each cnumero must equal the number fNumeroControl computes over that same row with
            // the table's n.
            EXPECT_EQ(rs->field("cnumero").toString(), db::fNumeroControl(*rs, n))
                << table << " row " << rowsSeen;
        }
        EXPECT_GT(rowsSeen, 0) << table;
    }

    std::string det(const char *casilla)
    {
        return one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla=?",
                   {dao::Value(famdb::kRucUnsent), dao::Value(casilla)});
    }
};

TEST_F(SaveTest, SaveThenReloadGivesTheSameReturn)
{
    openUnsent();
    // Typed with a thousands separator, stored as "90000", and shown again as "90,000" after
    // reopening.
    m_form->setText(300, "90,000");
    // The blanks around the phone number are dropped: box 028 stores "999888".
    m_form->setControlText("TxtTelefono", -1, " 999888 ");
    // The dd/MM/yyyy date is stored in box 200 as "20030415".
    m_form->setControlText("MkePeriodo", -1, "15/04/2003");
    // The name is longer than fifteen characters; box 815 keeps the first fifteen, "PAREDES LUNA
    // DE", just as box 801 keeps "INDUSTRIAS ANDI".
    m_form->setControlText("TxtNombreA", -1, "PAREDES LUNA DE LA TORRE");
    m_form->selectOption(bc::OptAgraria, 1);
    m_form->selectOption(bc::OptRectifica, 1);
    // Added only to the working copy; the save copies it to F863VEHIC, where two rows then stand
    // for kRucUnsent.
    db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " cod_categ, des_placa, des_marca, anho_adquisic, por_deprec, cnumero)"
                 " VALUES (6, ?, '2003', '0863', 0, 'A3', 'XY-123', 'FORD', '1999', '20',"
                 " '000000')",
                 {dao::Value(famdb::kRucUnsent)});
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist,"
                 " factor) VALUES ('200401', '900', '0', '0', '0', '4', 1)");
    db().Execute("INSERT INTO TMPF863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " tipo_doc, nro_doc, Beneficiario, cod_pais, direccion, No_retencion,"
                 " retencion, mto_retenido, cnumero) VALUES (6, ?, '2003', '0863', 0,"
                 " 'PASAPORTE', 'X1', 'JOHN SMITH LTD', '9023', 'MAIN ST 100', '12000', '0',"
                 " '0', '000000')",
                 {dao::Value(famdb::kRucUnsent)});

    ASSERT_EQ(grabar(), FinGrabar::Grabado) << (texts().empty() ? "" : texts().front());
    EXPECT_FALSE(m_form->AlgunCambio);
    // After a successful save the form's declaration state is 1 and AlgunCambio is cleared.
    EXPECT_EQ(m_form->giEstadoDecl, 1);

    EXPECT_EQ(det("300"), "90000");
    EXPECT_EQ(det("462"), "-780000");
    EXPECT_EQ(det("002"), famdb::kRucUnsent);
    EXPECT_EQ(det("801"), "INDUSTRIAS ANDI");
    EXPECT_EQ(det("815"), "PAREDES LUNA DE");
    EXPECT_EQ(det("028"), "999888");
    EXPECT_EQ(det("200"), "20030415");
    EXPECT_EQ(det("802"), "1");
    EXPECT_EQ(det("805"), "1");
    EXPECT_EQ(det("005"), "1");
    EXPECT_EQ(det("721"), "1.1");
    EXPECT_EQ(det("599"), "E");
    EXPECT_EQ(det("015"), "<none>");
    EXPECT_EQ(one("SELECT idcasilla FROM DET WHERE casilla='180' AND doc_id_d=?",
                  {dao::Value(famdb::kRucUnsent)}),
              "05");
    // estado is "0" because the stubbed completeness check says complete; fec_pro is the day of
    // the save in dd/MM/yyyy form, which is why the expected value is computed.
    EXPECT_EQ(rows("SELECT estado, rectifica, fec_pro FROM CAB WHERE doc_id_d=?",
                   {dao::Value(famdb::kRucUnsent)}),
              (Rows{{"0", "1",
                     QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString()}}));
    EXPECT_EQ(count("SELECT * FROM ACTA WHERE doc_id_d=?", {dao::Value(famdb::kRucUnsent)}), 14);
    EXPECT_EQ(count("SELECT * FROM F863VEHIC WHERE doc_id_d=?", {dao::Value(famdb::kRucUnsent)}),
              2);
    // Each table has its own second argument to fNumeroControl: 5 for CAB and ACTA, 6 for DET, 7
    // for F863VEHIC and F863NODOMIC, 8 for F863CASEF, 9 for F863REDUIT and F863INVEXT.
    expectControlNumbers("CAB", 5);
    expectControlNumbers("DET", 6);
    expectControlNumbers("ACTA", 5);
    expectControlNumbers("F863VEHIC", 7);
    expectControlNumbers("F863CASEF", 8);
    expectControlNumbers("F863REDUIT", 9);
    expectControlNumbers("F863INVEXT", 9);
    expectControlNumbers("F863NODOMIC", 7);
    // The display names stay in the working copies.
    EXPECT_EQ(one("SELECT des_razon FROM F863CASEF"), "DISTRIBUIDORA LOS ANDES S.A.");

    // A second save without changes writes the same rows.
    const Rows first = stored();
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_TRUE(stored() == first);

    // Opening it again shows what was stored.
    ASSERT_TRUE(openModify(famdb::kRucUnsent, "INDUSTRIAS ANDINAS DEL SUR S.A."));
    // The stored "90000" comes back formatted with its separator.
    EXPECT_EQ(m_form->text(300), "90,000");
    EXPECT_EQ(m_form->text(208), kOtroRuc);
    EXPECT_EQ(m_form->controlText("TxtTelefono"), "999888");
    EXPECT_EQ(m_form->controlText("MkePeriodo"), "15/04/2003");
    EXPECT_TRUE(m_form->optionSelected(bc::OptAgraria, 1));
    EXPECT_TRUE(m_form->optionSelected(bc::OptRectifica, 1));
    // Opening refills the working copies from the stored tables.
    EXPECT_EQ(count("SELECT * FROM TMPF863VEHIC"), 2);
    EXPECT_EQ(count("SELECT * FROM TMPF863NODOMIC"), 1);
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 14);
}

TEST_F(SaveTest, NegativeBox140TravelsAsBox142AndAssistantRowsStay)
{
    // A box-530 row is placed straight in DET before the open; the save must carry it through the
    // working copy and store it again.
    db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, cnumero) VALUES (6, ?, '2003', '0863', '530', '777', '01',"
                 " '123456')",
                 {dao::Value(famdb::kRucUnsent)});
    // Both payment tables are emptied, so no payment row takes part in this save.
    db().Execute("DELETE FROM TMPACTA");
    db().Execute("DELETE FROM ACTA");
    openUnsent();
    m_form->setText(481, "1,000");
    // A negative 140 stays negative on screen, but the save stores 0 in box 140 and moves the -500
    // to box 142.
    m_form->setText(140, "-500");
    ASSERT_EQ(m_form->text(140), "-500");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(det("140"), "0");
    EXPECT_EQ(det("142"), "-500");
    // The assistant's row goes through the working copy and is stored with its control
    // number.
    EXPECT_EQ(rows("SELECT i_valor, length(cnumero) FROM DET WHERE casilla='530'"),
              (Rows{{"777", "6"}}));

    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    // Reopening turns box 142 back into -500 in box 140 and in sCasilla140.
    EXPECT_EQ(m_form->text(140), "-500");
    EXPECT_EQ(m_form->sCasilla140, "-500");
}

// The rows of the boxes that only the assistants write (the detail of 103 and 105, the asset
// class boxes of 317 and 328 and of their adjusted twins 417 and 428) stand on no page:
// opened and stored again, each is kept as it was.
TEST_F(SaveTest, EveryBoxOfTheAssistantsIsKeptByGrabar)
{
    // Each range covers the boxes from desde to hasta, and when ajustada is set it also covers the
    // box a hundred on. For example, {"317", 318, 319, true} gives 318 → "3180", 418 → "3181", 319
    // → "3190", 419 → "3191".
    const struct {
        const char *asistente;
        int desde;
        int hasta;
        bool ajustada; // the same classes a hundred boxes on, for the adjusted box
    } rangos[] = {
        {"103", 520, 545, false}, {"105", 546, 552, false}, {"317", 318, 319, true},
        {"317", 321, 324, true},  {"317", 395, 397, true},  {"328", 555, 559, true},
        {"328", 594, 597, true},
    };
    std::vector<std::pair<std::string, std::string>> casillas; // box, stored amount
    for (const auto &r : rangos) {
        for (int n = r.desde; n <= r.hasta; ++n) {
            // Every amount is distinct (n*10, or n*10+1 for the twin), so a value that lands in
            // the wrong box fails.
            casillas.emplace_back(std::to_string(n), std::to_string(n * 10));
            if (r.ajustada)
                casillas.emplace_back(std::to_string(n + 100), std::to_string(n * 10 + 1));
        }
    }
    for (const auto &[casilla, valor] : casillas) {
        // Written straight into DET before the open, as the assistants would leave them.
        db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla,"
                     " i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', '0863', ?, ?, '01',"
                     " '000000')",
                     {dao::Value(famdb::kRucUnsent), dao::Value(casilla), dao::Value(valor)});
    }
    openUnsent();
    ASSERT_EQ(grabar(), FinGrabar::Grabado) << (texts().empty() ? "" : texts().front());
    // Each box must come back unchanged after the open and the save.
    for (const auto &[casilla, valor] : casillas)
        EXPECT_EQ(det(casilla.c_str()), valor) << "box " << casilla;
}

// One check: a setup that breaks a rule, the single message expected, the SSTab1 page the form
// should switch to, and the box that should get focus.
struct CheckCase {
    const char *name;
    std::function<void(boxcalc::Frm863Model &, loadsave::Frm863LoadSave &)> setup;
    const char *message;
    int page;
    int box; // focused box, 0 for MkePeriodo
};

TEST_F(SaveTest, ChecksStopTheSaveBeforeAnyWrite)
{
    // Builds a setup that picks an item of the representative's document-type list, so that a case
    // can combine it with a value in box 226.
    const auto tipoDoc = [](const char *item) {
        return [item](boxcalc::Frm863Model &f, loadsave::Frm863LoadSave &) {
            f.setControlText(bc::cboTipDocRepLegal, -1, item);
        };
    };
    const CheckCase cases[] = {
        {"partial date", [](auto &f, auto &) { f.setControlText("MkePeriodo", -1, "15/04/____"); },
         loadsave::kMsgFechaInvalida, 0, 0},
        {"date outside 2003",
         [](auto &f, auto &) { f.setControlText("MkePeriodo", -1, "15/04/2004"); },
         loadsave::kMsgFechaInvalida, 0, 0},
        {"231 no RUC", [](auto &f, auto &) { f.setText(231, kRucMalo); },
         loadsave::kMsgRucInvalido, 5, 231},
        {"231 the taxpayer", [](auto &f, auto &) { f.setText(231, famdb::kRucUnsent); },
         loadsave::kMsgRucIgual, 5, 231},
        {"232 no RUC", [](auto &f, auto &) { f.setText(232, "123"); }, loadsave::kMsgRucInvalido,
         5, 232},
        {"231 and 232 equal",
         [](auto &f, auto &) {
             // Two valid beneficiary RUCs that are equal are refused, even though neither is the
             // taxpayer's.
             f.setText(231, famdb::kRucOtherUser);
             f.setText(232, famdb::kRucOtherUser);
         },
         loadsave::kMsgRucBeneficiarios, 5, 231},
        {"230 below 234 + 235",
         [](auto &f, auto &) {
             // 999 is below 500 + 500 = 1000, so box 230 fails; LimitsThatPass shows that 1,000
             // against the same sum passes.
             f.setText(230, "999");
             f.setText(234, "500");
             f.setText(235, "500");
         },
         loadsave::kMsgCasilla230, 5, 230},
        {"208 the taxpayer", [](auto &f, auto &) { f.setText(208, famdb::kRucUnsent); },
         loadsave::kMsgRucIgual, 5, 208},
        {"representative RUC invalid",
         [&](auto &f, auto &ls) {
             tipoDoc("06  -  RUC")(f, ls);
             f.setText(226, kRucMalo);
         },
         loadsave::kMsgRucInvalido, 5, 226},
        {"representative is the taxpayer",
         [&](auto &f, auto &ls) {
             tipoDoc("06  -  RUC")(f, ls);
             f.setText(226, famdb::kRucUnsent);
         },
         loadsave::kMsgRucIgual, 5, 226},
        {"DNI of 7 digits",
         [&](auto &f, auto &ls) {
             tipoDoc("01  -  L.E / DNI")(f, ls);
             f.setText(226, "1234567");
         },
         loadsave::kMsgDni, 5, 226},
        {"DNI empty",
         [&](auto &f, auto &ls) {
             tipoDoc("01  -  L.E / DNI")(f, ls);
             // With a DNI chosen, an empty box 226 is refused; LimitsThatPass shows it is accepted
             // when RUC is chosen.
             f.setText(226, "");
         },
         loadsave::kMsgDni, 5, 226},
    };
    for (const CheckCase &c : cases) {
        // Reopening for each case discards the previous case's setup.
        openUnsent();
        const Rows before = stored();
        c.setup(*m_form, *m_ls);
        m_script.clear();
        // Focus first moves to a sentinel, so the checks below can tell whether the save moved it.
        m_form->SetFocus("nada");
        EXPECT_EQ(grabar(), FinGrabar::Rechazado) << c.name;
        EXPECT_EQ(texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(m_form->tab(bc::SSTab1), c.page) << c.name;
        // Box 0 means the date field. An enabled box takes focus in TxtValor at its index. A
        // disabled one cannot take focus, so focus stays on the sentinel.
        if (c.box == 0) {
            EXPECT_EQ(m_form->focusName(), "MkePeriodo") << c.name;
        } else if (m_form->enabled(c.box)) {
            EXPECT_EQ(m_form->focusName(), bc::TxtValor) << c.name;
            EXPECT_EQ(m_form->focusIndex(), c.box) << c.name;
        } else {
            EXPECT_EQ(m_form->focusName(), "nada") << c.name;
        }
        // The snapshot taken before the setup must still match, so a failed check writes nothing.
        EXPECT_TRUE(stored() == before) << c.name;
    }
}

TEST_F(SaveTest, LimitsThatPass)
{
    openUnsent();
    // Box 230 equal to 234 + 235 (1000 = 500 + 500) passes the limit.
    m_form->setText(230, "1,000");
    m_form->setText(234, "500");
    m_form->setText(235, "500");
    // RUC chosen for the representative with box 226 left empty is accepted.
    m_form->setControlText(bc::cboTipDocRepLegal, -1, "06  -  RUC");
    m_form->setText(226, "");
    EXPECT_EQ(grabar(), FinGrabar::Grabado) << (texts().empty() ? "" : texts().front());
}

TEST_F(SaveTest, AFailingSaveLeavesTheStoredReturnAsItWas)
{
    openUnsent();
    m_form->setText(300, "1");
    m_form->setText(481, "1,000");
    // The snapshot is taken without F863VEHIC, which is dropped next.
    const Rows before = stored(false);
    // The last step fails: the module table is gone.
    db().DropTable("F863VEHIC");
    ASSERT_EQ(grabar(), FinGrabar::Fallo);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].title, loadsave::kTituloErrorSql);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    // Every table written before the failing one is as it was, TMPACTA's factors included.
    EXPECT_TRUE(stored(false) == before);
    // Box 300 still holds the demo's stored "85000", not the typed "1".
    EXPECT_EQ(det("300"), "85000");
    // The form is left unsaved, with state 0 and AlgunCambio still set, so the clerk can try
    // again.
    EXPECT_EQ(m_form->giEstadoDecl, 0);
    EXPECT_TRUE(m_form->AlgunCambio);
}

// A disk that fails once the return is stored: the clerk is told it is saved, then of the
// failure. A disk that fails to flush the commit: the clerk is told that the save may stand
// or not, and how to find out.
TEST_F(SaveTest, ADiskFailureIsToldWithWhatBecameOfTheSave)
{
    // The statement hook captures nothing, so it reaches this test's DiskFaults through a static
    // pointer.
    static DiskFaults *disk = nullptr;
    DiskFaults faults;
    disk = &faults;
    // The database opened again over the failing disk.
    m_family.close();
    m_family.open();
    // The disk's failure names the database it failed on.
    const std::string fallo = "Error Número : 3043\nError de disco o de red en el archivo '"
                              + m_family.dir() + famdb::kDatabaseName + "'.";
    const auto cabRows = [&] {
        return count("SELECT count(*) FROM CAB WHERE doc_id_d=? AND estado=9",
                     {dao::Value(famdb::kRucUnsent)});
    };

    // Incomplete on purpose, so the first message is the "with inconsistencies" one with an
    // Exclamation icon.
    openUnsent(false);
    // Every read fails from the commit on.
    dao::faults::setStatementHook([](std::string_view sql, bool) {
        // The comparison is exact, so only the statement text "COMMIT" arms the failure.
        if (sql == "COMMIT")
            disk->failReads(SQLITE_IOERR_READ);
    });
    const FinGrabar stored = grabar();
    // Both faults are reset before any check, so the checks' own queries read normally.
    dao::faults::setStatementHook(nullptr);
    faults.failReads(0);
    EXPECT_EQ(stored, FinGrabar::Grabado);
    // The save stands, so its own message comes first and the disk error second.
    EXPECT_EQ(texts(), (std::vector<std::string>{loadsave::kMsgGrabadaConInconsistencias, fallo}));
    ASSERT_EQ(m_script.shown().size(), 2u);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Exclamation);
    EXPECT_EQ(m_script.shown()[1].title, loadsave::kTituloErrorSql);
    EXPECT_EQ(cabRows(), 1);
    EXPECT_FALSE(m_form->AlgunCambio);
    EXPECT_EQ(m_form->giEstadoDecl, 1);

    openUnsent(true);
    m_form->setText(300, "1");
    // A failed fsync at the commit leaves it unknown whether the data reached the disk.
    faults.failSyncs(SQLITE_IOERR_FSYNC);
    const FinGrabar uncertain = grabar();
    faults.failSyncs(0);
    // Reported as Fallo with a single message: the disk error, a blank line, then
    // kMsgGrabacionIncierta. AlgunCambio stays set, so the return still counts as unsaved.
    EXPECT_EQ(uncertain, FinGrabar::Fallo);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{fallo + "\n\n" + loadsave::kMsgGrabacionIncierta}));
    EXPECT_TRUE(m_form->AlgunCambio);
    EXPECT_EQ(cabRows(), 1);
}

TEST_F(SaveTest, PaymentFactors)
{
    // Removes the PARAM row the May 2003 factor is read from, so that month has no index.
    db().Execute("DELETE FROM PARAM WHERE Numero='975' AND Argumento='200305'");
    openUnsent();
    // Working-copy rows with preset factors: 200401 with 0.5, and 200404 of kind 7 with 0.777.
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist,"
                 " factor) VALUES ('200401', '900', '0', '0', '0', '4', 0.5),"
                 " ('200404', '300', '0', '0', '0', '7', 0.777)");
    // Box 481 in parentheses is no adjustment: every factor is 1.
    m_form->setText(481, "(1,000)");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    const auto factor = [this](const char *mes, const char *tipo) {
        return numfmt::Val(one("SELECT factor FROM ACTA WHERE per_pag=? AND tipo_asist=?",
                               {dao::Value(mes), dao::Value(tipo)}));
    };
    // Unadjusted, the factors read 1, 200401's preset 0.5 included; only 200404's 0.777 is kept.
    EXPECT_EQ(factor("200301", "4"), 1);
    EXPECT_EQ(factor("200305", "4"), 1);
    EXPECT_EQ(factor("200401", "4"), 1);
    EXPECT_EQ(factor("200404", "7"), 0.777);

    m_form->setText(481, "1,000");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    // The ratio is 1.02170…, stored rounded to three decimals as 1.022; December's own factor is
    // 1.
    EXPECT_EQ(factor("200301", "4"), 1.022); // 157.506072 / 154.161062
    EXPECT_EQ(factor("200312", "4"), 1);
    // A month without an index gets factor 0, for every kind of payment.
    EXPECT_EQ(factor("200305", "4"), 0); // no index for May
    EXPECT_EQ(factor("200305", "7"), 0);
    EXPECT_EQ(factor("200401", "4"), 1);
    EXPECT_EQ(factor("200404", "7"), 0.777); // outside the fifteen months
    // The computed 0 is also written back into the working copy.
    EXPECT_EQ(numfmt::Val(one("SELECT factor FROM TMPACTA WHERE per_pag='200305'"
                              " AND tipo_asist='4'")),
              0);
    // Control numbers are recomputed over the rows with their new factors.
    expectControlNumbers("ACTA", 5);
}

// Without December's index, or with one that reads 0, an adjusted return is not stored; an
// unadjusted one is, with every factor 1.
TEST_F(SaveTest, AdjustedPaymentsNeedDecembersIndex)
{
    // Each case pairs boxes 481 and 483 with the expected outcome. "1,000" in 481, or "(5)" or "7"
    // in 483, asks for adjustment and is refused. "(1,000)" in 481, both blank, or both "0" is
    // stored unadjusted.
    const struct {
        const char *t481;
        const char *t483;
        FinGrabar fin;
    } cases[] = {
        {"1,000", "", FinGrabar::Rechazado}, {"", "(5)", FinGrabar::Rechazado},
        {"", "7", FinGrabar::Rechazado},     {"(1,000)", "", FinGrabar::Grabado},
        {"", "", FinGrabar::Grabado},        {"0", "0", FinGrabar::Grabado},
    };
    // nullptr: no row for December.
    for (const char *indice : {"0", "0.000", static_cast<const char *>(nullptr)}) {
        const std::string como = indice ? indice : "no row";
        if (indice) {
            // "0" and "0.000" leave the row in place but reading zero; both must count as no
            // index.
            db().Execute("UPDATE PARAM SET Funcion=? WHERE Numero='975' AND Argumento='200312'",
                         {dao::Value(indice)});
        } else {
            // The last pass removes December's row altogether.
            db().Execute("DELETE FROM PARAM WHERE Numero='975' AND Argumento='200312'");
        }
        for (const auto &c : cases) {
            // Each case reopens, so the values of one case do not carry into the next.
            openUnsent();
            m_form->setText(481, c.t481);
            m_form->setText(483, c.t483);
            const Rows before = stored();
            m_script.clear();
            EXPECT_EQ(grabar(), c.fin) << como << ": " << c.t481 << "|" << c.t483;
            if (c.fin == FinGrabar::Rechazado) {
                EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgSinIndiceDiciembre});
                // A refused save writes nothing.
                EXPECT_TRUE(stored() == before) << como << ": " << c.t481 << "|" << c.t483;
            } else {
                // A stored save sets every 2003 factor to 1.
                for (const auto &r : rows("SELECT factor FROM ACTA WHERE per_pag LIKE '2003%'"))
                    EXPECT_EQ(numfmt::Val(r.at(0)), 1) << como << ": " << c.t481 << "|" << c.t483;
            }
        }
    }
}

TEST_F(SaveTest, AnImportedPaymentAfterTheFifteenMonthsIsNotAdjusted)
{
    openUnsent();
    // As the zip import writes them: no factor.
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, tipo_asist) VALUES"
                 " ('200404', '300', '7'), ('200212', '100', '4')");
    // A factor already present for a month outside the range is kept as it is.
    db().Execute("INSERT INTO TMPACTA (per_pag, saluti, tipo_asist, factor) VALUES"
                 " ('200404', '50', '4', 0.777)");
    m_form->setText(481, "1,000");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    const auto factor = [this](const char *tabla, const char *mes, const char *tipo) {
        return one(std::string("SELECT factor FROM ") + tabla
                       + " WHERE per_pag=? AND tipo_asist=?",
                   {dao::Value(mes), dao::Value(tipo)});
    };
    for (const char *tabla : {"TMPACTA", "ACTA"}) {
        EXPECT_EQ(numfmt::Val(factor(tabla, "200404", "7")), 1) << tabla;
        EXPECT_EQ(numfmt::Val(factor(tabla, "200212", "4")), 1) << tabla;
        EXPECT_EQ(numfmt::Val(factor(tabla, "200404", "4")), 0.777) << tabla;
    }
}

TEST_F(SaveTest, HiddenAmazonTabClearsItsAnswers)
{
    openUnsent();
    m_form->selectOption(bc::OptLeyAmazonia, 1);
    m_form->setControlText("TxtUbigeo", -1, "160101");
    m_form->setControlText("TxtOfReg", -1, "IQUITOS");
    // Set so that the later check shows hiding the tab also clears gsUbigeo.
    app_state().gsUbigeo = "160101";

    // With the tab shown, its answers are stored in boxes 810, 812 and 280.
    m_form->setTabVisible(bc::SSTab2, 2, true);
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(det("810"), "1");
    EXPECT_EQ(det("812"), "160101");
    EXPECT_EQ(det("280"), "IQUITOS");

    // With the tab hidden, its boxes are removed from DET, and its options, texts and gsUbigeo are
    // reset on the form.
    m_form->setTabVisible(bc::SSTab2, 2, false);
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    for (const char *c : {"809", "810", "811", "860", "812", "280", "223"})
        EXPECT_EQ(det(c), "<none>") << c;
    EXPECT_FALSE(m_form->optionSelected(bc::OptLeyAmazonia, 1));
    EXPECT_FALSE(m_form->optionSelected(bc::OptUbicAmazonia, 0));
    EXPECT_EQ(m_form->controlText("TxtUbigeo"), "");
    EXPECT_EQ(m_form->controlText("TxtOfReg"), "");
    EXPECT_EQ(app_state().gsUbigeo, "");
}

TEST_F(SaveTest, PaymentKindDecidesTheHeaderAndTheBankRow)
{
    openUnsent();
    // Cheque: the bank and cheque number go to the CAB columns and to DET boxes 015 and 012, with
    // box 180 empty.
    m_form->setFormaPago("C");
    m_form->setBanco("03");
    m_form->setNumCheque("778899");
    m_form->setText(180, "");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(rows("SELECT bcolibrad, nrocheque, cheque, efectivo FROM CAB WHERE doc_id_d=?",
                   {dao::Value(famdb::kRucUnsent)}),
              (Rows{{"03", "778899", "", " "}}));
    EXPECT_EQ(det("015"), "03");
    EXPECT_EQ(det("012"), "778899");

    // Cash: 1,500 goes to efectivo as "1500", the bank and cheque columns become a single blank,
    // and the bank row 015 is deleted.
    m_form->setFormaPago("E");
    m_form->setText(180, "1,500");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(rows("SELECT bcolibrad, nrocheque, cheque, efectivo FROM CAB WHERE doc_id_d=?",
                   {dao::Value(famdb::kRucUnsent)}),
              (Rows{{" ", " ", " ", "1500"}}));
    EXPECT_EQ(det("015"), "<none>");
}

TEST_F(SaveTest, PatrimonialNoLeavesItsBoxesOut)
{
    openUnsent();
    // Box 840 is stored without its separator, as "1000".
    m_form->setText(840, "1,000");
    m_form->setText(853, "2");
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(det("840"), "1000");

    // Answering no removes the rows of both boxes on the next save.
    m_form->selectOption("OptPatrimonial", 0);
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(det("840"), "<none>");
    EXPECT_EQ(det("853"), "<none>");
}

TEST_F(SaveTest, ClosingMessagesAndState)
{
    struct Case {
        bool completa;
        const char *p180;
        const char *p146;
        std::vector<std::string> mensajes;
        const char *estado;
    };
    const std::string completa = "La declaración ha sido grabada y se encuentra completa.";
    const std::string incompleta = "La declaración ha sido grabada con inconsistencias. Ejecute"
                                   " la opción Validar para revisarlas.";
    // 180 above 146 (200 against 100) adds kMsgPagoExceso before the closing message. 180 below
    // 146 adds kMsgOrdenPago. A bracketed 146 with 180 at 0 adds nothing.
    const Case cases[] = {
        {true, "100", "100", {completa}, "0"},
        {false, "100", "100", {incompleta}, "9"},
        {true, "200", "100", {loadsave::kMsgPagoExceso, completa}, "0"},
        {true, "100", "200", {loadsave::kMsgOrdenPago, completa}, "0"},
        {true, "0", "(100)", {completa}, "0"},
    };
    for (const Case &c : cases) {
        openUnsent(c.completa);
        m_form->setText(180, c.p180);
        m_form->setText(146, c.p146);
        m_script.clear();
        ASSERT_EQ(grabar(), FinGrabar::Grabado);
        EXPECT_EQ(texts(), c.mensajes) << c.p180 << " " << c.p146;
        // Only the last message's icon depends on completeness: Information when complete,
        // Exclamation otherwise.
        EXPECT_EQ(m_script.shown().back().icon,
                  c.completa ? msg::Icon::Information : msg::Icon::Exclamation);
        EXPECT_EQ(one("SELECT estado FROM CAB WHERE doc_id_d=?", {dao::Value(famdb::kRucUnsent)}),
                  c.estado);
        // Whatever the messages, a stored return leaves state 1 and no pending change.
        EXPECT_EQ(m_form->giEstadoDecl, 1);
        EXPECT_FALSE(m_form->AlgunCambio);
    }
}

TEST_F(SaveTest, NewReturnOfAChosenTaxpayer)
{
    ASSERT_TRUE(openNew());
    // Incomplete, so the new return's header gets estado "9".
    m_ls->DeclaracionCompleta = [] { return false; };
    // Nothing can be stored until a taxpayer is chosen.
    EXPECT_EQ(grabar(), FinGrabar::Rechazado);
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgSinContribuyente});

    // A taxpayer who has a return already is refused at the choice and at the save.
    const auto item = [this](const char *ruc) {
        // Returns the index of the first list entry that starts with the RUC, or -1 if none does.
        for (std::size_t i = 0; i < m_ls->CmbRucItems.size(); ++i) {
            if (m_ls->CmbRucItems[i].rfind(ruc, 0) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    m_script.clear();
    // For a taxpayer who already has a return, the choice is refused: sNueva stays "N" and no RUC
    // is taken, so the save that follows is refused too.
    m_ls->CmbRuc_Click(item(famdb::kRucUnsent));
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgDeclaracionExiste});
    EXPECT_EQ(m_form->sNueva, "N");
    EXPECT_EQ(m_form->sRuc, "");
    m_script.clear();
    EXPECT_EQ(grabar(), FinGrabar::Rechazado);
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgDeclaracionExiste});

    m_script.clear();
    // A taxpayer without a return is accepted without a message and marked new with "S".
    m_ls->CmbRuc_Click(item(famdb::kRucOtherUser2));
    EXPECT_TRUE(m_script.shown().empty());
    EXPECT_EQ(m_form->sNueva, "S");
    EXPECT_EQ(m_form->sRuc, famdb::kRucOtherUser2);
    // The name box shows the name after three blanks; box 801 holds the name itself.
    EXPECT_EQ(m_form->controlText("TxtRazon"), "   AGROINDUSTRIAS SELVA VERDE S.A.");
    m_form->setText(300, "5,000");
    ASSERT_EQ(grabar(), FinGrabar::Grabado) << texts().front();
    // Box 801 holds the name's first fifteen characters, "AGROINDUSTRIAS " with its trailing
    // blank, without the three blanks of the display.
    EXPECT_EQ(one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla='801'",
                  {dao::Value(famdb::kRucOtherUser2)}),
              "AGROINDUSTRIAS ");
    EXPECT_EQ(one("SELECT estado FROM CAB WHERE doc_id_d=?", {dao::Value(famdb::kRucOtherUser2)}),
              "9");
    EXPECT_EQ(one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla='300'",
                  {dao::Value(famdb::kRucOtherUser2)}),
              "5000");
    EXPECT_EQ(one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla='002'",
                  {dao::Value(famdb::kRucOtherUser2)}),
              famdb::kRucOtherUser2);
    // A second save changes the header it created.
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    // Still one header: the second save updated it and added no other.
    EXPECT_EQ(count("SELECT * FROM CAB WHERE doc_id_d=?", {dao::Value(famdb::kRucOtherUser2)}), 1);
    // Saved, the form back in front keeps the taxpayer on the status bar, name and all.
    std::string barraRuc;
    std::string barraRazon;
    // The stub records what the form sends to the status bar.
    m_ls->BarraEstado = [&](const std::string &ruc, const std::string &razon, const std::string &,
                            const std::string &) {
        barraRuc = ruc;
        barraRazon = razon;
    };
    m_ls->Form_Activate();
    EXPECT_EQ(barraRuc, famdb::kRucOtherUser2);
    EXPECT_EQ(barraRazon, "AGROINDUSTRIAS SELVA VERDE S.A.");
}

TEST_F(SaveTest, OnlyTheOpenReturnsRowsAreWritten)
{
    openUnsent();
    // A working-copy row of another taxpayer must not reach that taxpayer's return.
    db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " cod_categ, des_placa, cnumero) VALUES (6, ?, '2003', '0863', 0, 'A2',"
                 " 'OTRO-1', '000000')",
                 {dao::Value(famdb::kRucOtherUser)});
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    // The other taxpayer's working row is not stored; only the return's own vehicle is.
    EXPECT_EQ(count("SELECT * FROM F863VEHIC WHERE des_placa='OTRO-1'"), 0);
    EXPECT_EQ(count("SELECT * FROM F863VEHIC WHERE doc_id_d=?", {dao::Value(famdb::kRucUnsent)}),
              1);

    // A user who does not own the taxpayer writes nothing.
    const Rows before = stored();
    // The user is switched after the open, so the save itself must check access; it writes
    // nothing.
    app_state().gsUsuario = famdb::kOtherUser;
    m_script.clear();
    EXPECT_EQ(grabar(), FinGrabar::SinAcceso);
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgSinAcceso});
    EXPECT_TRUE(stored() == before);
}

TEST_F(SaveTest, ARestrictedUserCannotSaveAnotherUsersReturnUnderItsOwnRuc)
{
    // The return opened is ADMIN's; the RUC on screen is one the restricted user owns.
    openUnsent();
    const Rows before = stored();
    // Read as text so it can be compared after the refused save.
    const std::string ownCab = one("SELECT count(*) FROM CAB WHERE doc_id_d=?",
                                   {dao::Value(famdb::kRucOtherUser)});
    app_state().gsUsuario = famdb::kOtherUser;
    // The RUC on screen is changed to one the restricted user owns, and RucDeclaracion follows it,
    // yet the save is still refused.
    m_form->setControlText("TxtNumRuc", -1, famdb::kRucOtherUser);
    ASSERT_EQ(m_form->RucDeclaracion(), famdb::kRucOtherUser);
    m_script.clear();
    EXPECT_EQ(grabar(), FinGrabar::SinAcceso);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, loadsave::kMsgSinAcceso);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_TRUE(stored() == before);
    // No header appears under the user's own RUC.
    EXPECT_EQ(one("SELECT count(*) FROM CAB WHERE doc_id_d=?", {dao::Value(famdb::kRucOtherUser)}),
              ownCab);
}

TEST_F(SaveTest, PriorYearLossesFollowTheirPage)
{
    const auto perdida = [this](const char *ruc) {
        // Stores a 2002 loss directly in F863PTCEA for the given RUC.
        db().Execute("INSERT INTO F863PTCEA (tip_doc_d, doc_id_d, periodo, formulario, Anho,"
                     " Importe, cnumero) VALUES (6, ?, '2003', '0863', '2002', '5000',"
                     " '000000')",
                     {dao::Value(ruc)});
    };
    perdida(famdb::kRucUnsent);
    perdida(famdb::kRucOtherUser);
    int refrescos = 0;
    openUnsent();
    // Counts the refreshes of the loss list.
    m_ls->RefrescaPerdidas = [&] { ++refrescos; };

    // With the page shown, both losses are kept and the list is not refreshed.
    m_form->setTabVisible(bc::SSTab4, 2, true);
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(count("SELECT * FROM F863PTCEA"), 2);
    EXPECT_EQ(refrescos, 0);

    // With the page hidden, the return's loss row is deleted, the other taxpayer's stays, and the
    // list is refreshed once.
    m_form->setTabVisible(bc::SSTab4, 2, false);
    ASSERT_EQ(grabar(), FinGrabar::Grabado);
    EXPECT_EQ(rows("SELECT doc_id_d FROM F863PTCEA"), (Rows{{famdb::kRucOtherUser}}));
    EXPECT_EQ(refrescos, 1);
}

// The loss list refreshed after the commit fails: the return stands stored, and the clerk is
// told so before the failure.
TEST_F(SaveTest, AFailureAfterTheCommitIsToldAfterTheSaveItself)
{
    openUnsent(true);
    // The refresh throws a disk error; with the loss page hidden, the save calls it after the
    // commit.
    m_ls->RefrescaPerdidas = [] {
        throw dao::DaoError(dao::errDisk, dao::standardMessage(dao::errDisk));
    };
    m_form->setTabVisible(bc::SSTab4, 2, false);
    m_form->setText(300, "1");
    m_script.clear();
    EXPECT_EQ(grabar(), FinGrabar::Grabado);
    // The closing message comes first, then the error with its number prefixed.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"La declaración ha sido grabada y se encuentra completa.",
                                        "Error Número : 3043\n"
                                            + dao::standardMessage(dao::errDisk)}));
    // Box 300 holds "1": the failure did not undo the committed save.
    EXPECT_EQ(one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla='300'",
                  {dao::Value(famdb::kRucUnsent)}),
              "1");
    EXPECT_FALSE(m_form->AlgunCambio);
}

} // namespace

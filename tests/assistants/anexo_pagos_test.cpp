/*
 * Drives the box 128 and box 126 monthly-payment assistants through loading, factors, totals,
 * storing, cancelling, importing and keyboard movement, and checks each outcome against the
 * TMPACTA rows of the demo family database. Each test seeds TMPACTA through the fixture first,
 * then opens the screen with open, which sets the public fields and calls Form_Load, so rows added
 * after open are not shown. Tests that register an import handler with pRegistraImportacionPagos
 * register an empty function again at their end, since the registration is made by kind and not on
 * one screen. Keyboard tests show the form and wait for activation before sending keys.
 */
#include "assistant_fixture.h"

#include "assistants/frmanexo126.h"
#include "assistants/frmanexo128.h"
#include "famdb/famdb.h"
#include "platform/controls/commandbutton.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// Every screen here opens on this taxpayer, and the cancel and failure tests read its CAB row by
// it.
const std::string kRuc = famdb::kRucUnsent;

class PagosTest : public AssistantTest {
protected:
    // Sets the fields Form_Load reads, then loads; c481 and c483 are the box 481 and 483 texts
    // that switch the factors on, and historico true opens the read-only screen.
    void open(asistentes::FrmAnexoPagos &frm, const std::string &c481 = "",
              const std::string &c483 = "", int iAccion = 1, bool historico = false)
    {
        frm.sRuc = kRuc;
        frm.iAccion = iAccion;
        frm.sCasilla481 = c481;
        frm.sCasilla483 = c483;
        frm.bHistorico = historico;
        frm.Form_Load();
    }
    // Returns the first matching row, or an empty map when none is stored, so a removed row can be
    // checked with empty().
    std::map<std::string, std::string> acta(const std::string &perPag, const std::string &tipo)
    {
        auto r = rows("SELECT * FROM TMPACTA WHERE per_pag=? AND tipo_asist=?",
                      {dao::Value(perPag), dao::Value(tipo)});
        return r.empty() ? std::map<std::string, std::string>{} : r[0];
    }
    // Runs the event loop five times so queued focus and activation events are handled before the
    // next key or check.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Opens the assistant as the clerk meets it: shown, with the keyboard, its focus settled.
    bool openActive(asistentes::FrmAnexoPagos &frm)
    {
        open(frm);
        frm.show();
        QApplication::setActiveWindow(&frm);
        // The result lets callers ASSERT activation before sending keys that need an active
        // window.
        const bool active = QTest::qWaitForWindowActive(&frm);
        settle();
        return active;
    }
};

TEST_F(PagosTest, JanuaryIsAdjustedByTheDemoIndexWhenBox481HoldsAnAmount)
{
    addTmpActa("200301", "4", "1000");
    FrmAnexo128 frm;
    open(frm, "1");
    EXPECT_EQ(frm.windowTitle(), "Asistente de Cálculo de Casilla 128");
    // With box 481 holding 1, January takes the demo index: 1000 times 1.022 gives the 1,022 shown
    // as the updated amount and the updated total.
    EXPECT_DOUBLE_EQ(frm.factor(1), 1.022);
    EXPECT_EQ(frm.TxtUtilSaldo(1)->Text(), "1,000");
    EXPECT_EQ(frm.TxtTotal(1)->Text(), "1,000");
    EXPECT_EQ(frm.TxtActual(1)->Text(), "1,022");
    EXPECT_EQ(frm.TxtTotalImp->Text(), "1,022");
    EXPECT_EQ(frm.dTotal, 0); // box 128's screen sets it only on Aceptar

    // Aceptar sets dTotal and writes the factor used into the January row.
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 1022);
    auto enero = acta("200301", "4");
    EXPECT_EQ(enero["saluti"], "1000");
    EXPECT_EQ(enero["compen"], " ");
    EXPECT_DOUBLE_EQ(std::stod(enero["factor"]), 1.022);
}

TEST_F(PagosTest, FactorsFollowBoxes481And483)
{
    // Without this PARAM row March has no index, which the adjusted cases read as a factor of 0.
    db().Execute("DELETE FROM PARAM WHERE Numero='975' AND Argumento='200303'");
    const struct {
        const char *c481;
        const char *c483;
        bool adjusted;
    } cases[] = {{"", "", false}, {"0", "0", false}, {"-5", "", false}, {"(5)", "", false},
                 {"1", "", true}, {"", "(5)", true}, {"", "5", true},   {"1,500", "", true}};
    for (const auto &c : cases) {
        FrmAnexo128 frm;
        open(frm, c.c481, c.c483);
        SCOPED_TRACE(std::string(c.c481) + " / " + c.c483);
        if (!c.adjusted) {
            // All fifteen months of the screen are checked.
            for (int i = 1; i <= 15; ++i)
                EXPECT_EQ(frm.factor(i), 1) << i;
            continue;
        }
        EXPECT_DOUBLE_EQ(frm.factor(1), 1.022);
        EXPECT_EQ(frm.factor(3), 0); // no index for March
        EXPECT_DOUBLE_EQ(frm.factor(5), 1.013);
        EXPECT_DOUBLE_EQ(frm.factor(12), 1.0);
        // Months 13 to 15 keep factor 1 even when the others are adjusted.
        for (int i = 13; i <= 15; ++i)
            EXPECT_EQ(frm.factor(i), 1) << i;
    }
}

TEST_F(PagosTest, Box128StoresAllFifteenMonthsAndOnlyItsKind)
{
    // February gets all four amounts: 100 + 20 + 3 + 4 makes the 127 in its total.
    addTmpActa("200302", "4", "100", "20", "3", "4");
    addTmpActa("200404", "4", "77");   // outside the screen: removed
    addTmpActa("200305", "7", "1200"); // the other kind stays
    FrmAnexo128 frm;
    open(frm);
    EXPECT_EQ(frm.TxtTotal(2)->Text(), "127");
    // Month 15 is the row stored as period 200403, checked below as pago_r 50.
    QTest::keyClicks(frm.TxtPagos(15), "50");
    // Typing then clearing March's compensation runs its change handling on an empty row, which
    // writes 0 into its total and updated amount.
    frm.TxtCompen(3)->setText("1");
    frm.TxtCompen(3)->setText("");
    EXPECT_EQ(frm.TxtTotal(3)->Text(), "0");
    EXPECT_EQ(frm.TxtActual(3)->Text(), "0");
    // 127 from February plus 50 from month 15, both at factor 1, gives 177.
    EXPECT_EQ(frm.TxtTotalImp->Text(), "177");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 177);
    // Storing writes one row for each of the fifteen months of kind 4, empty months included,
    // removes the kind 4 row outside the screen and leaves kind 7 alone.
    EXPECT_EQ(count("SELECT * FROM TMPACTA WHERE tipo_asist='4'"), 15);
    EXPECT_TRUE(acta("200404", "4").empty());
    EXPECT_EQ(acta("200305", "7")["saluti"], "1200");
    auto marzo = acta("200303", "4");
    // A month with no amounts is stored with a single space in its amount columns.
    EXPECT_EQ(marzo["saluti"], " ");
    EXPECT_EQ(marzo["pago_r"], " ");
    EXPECT_EQ(acta("200403", "4")["pago_r"], "50");
    EXPECT_EQ(acta("200302", "4")["otrcre"], "3");
}

TEST_F(PagosTest, Box126StoresOnlyMonthsWithAPaymentAndHandsBackItsLoadedTotal)
{
    addTmpActa("200305", "7", "1000");
    addTmpActa("200301", "7", "9"); // outside the screen: removed
    addTmpActa("200301", "4", "2500");
    FrmAnexo126 frm;
    // Box 483 holding (5) switches the factors on, so May's 1000 becomes 1,013 while June, with no
    // amount, shows nothing.
    open(frm, "", "(5)");
    EXPECT_EQ(frm.windowTitle(), "Asistente de Cálculo de Casilla 126");
    EXPECT_EQ(frm.TxtActual(5)->Text(), "1,013");
    EXPECT_EQ(frm.TxtActual(6)->Text(), "");
    EXPECT_EQ(frm.TxtTotal->Text(), "1,000");
    EXPECT_EQ(frm.TxtTotalAct->Text(), "1,013");
    // Unlike box 128, this screen hands back the loaded updated total in dTotal before Aceptar.
    EXPECT_EQ(frm.dTotal, 1013);

    // Month 12 given 0 still counts as a payment and is stored as 0; month 16 is the row stored as
    // period 200404.
    frm.TxtUtilSaldo(12)->setText("0");
    frm.TxtUtilSaldo(16)->setText("500");
    EXPECT_EQ(frm.TxtActual(12)->Text(), "0");
    // 1,013 plus month 16's 500 gives 1,513; month 12's 0 adds nothing.
    EXPECT_EQ(frm.TxtTotalAct->Text(), "1,513");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 1513);
    auto r = rows("SELECT * FROM TMPACTA WHERE tipo_asist='7' ORDER BY per_pag");
    // Only the three months with an amount are stored, so the January kind 7 row outside the
    // screen is gone.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["per_pag"], "200305");
    EXPECT_EQ(r[1]["per_pag"], "200312");
    EXPECT_EQ(r[1]["saluti"], "0");
    EXPECT_EQ(r[2]["per_pag"], "200404");
    // Month 16 had only its amount typed, so its compensation column is stored as null.
    EXPECT_EQ(r[2]["compen"], "<null>");
    // The kind 4 row is left as seeded.
    EXPECT_EQ(acta("200301", "4")["saluti"], "2500");
}

TEST_F(PagosTest, CancelarStoresNothing)
{
    addTmpActa("200305", "7", "1000");
    FrmAnexo126 frm;
    open(frm, "", "", 0);
    frm.TxtUtilSaldo(5)->setText("5");
    // Cancelar discards the edit: dTotal stays the loaded 1000, the stored row keeps its amount
    // and no rows are added.
    frm.cmdCerrar->click();
    EXPECT_EQ(frm.dTotal, 1000);
    EXPECT_EQ(acta("200305", "7")["saluti"], "1000");
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 1);
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    // Cancelling does not leave the taxpayer's CAB cnumero at 0.
    EXPECT_NE(cab[0]["cnumero"], "0");
}

TEST_F(PagosTest, NegativeSumsShowZero)
{
    addTmpActa("200301", "4", "-500");
    FrmAnexo128 frm;
    open(frm);
    // A month's updated amount may be negative, but the updated total and dTotal are held at 0.
    EXPECT_EQ(frm.TxtActual(1)->Text(), "-500");
    EXPECT_EQ(frm.TxtTotalImp->Text(), "0");
    frm.CmdGrabar->click();
    EXPECT_EQ(frm.dTotal, 0);
}

TEST_F(PagosTest, AFailingStoreLeavesThePaymentsAsTheyWere)
{
    addTmpActa("200301", "4", "10");
    addTmpActa("200302", "4", "20");
    // The trigger aborts the insert of period 200403, month 15, so the store fails on that one
    // month.
    db().Execute("CREATE TRIGGER no2004 BEFORE INSERT ON TMPACTA WHEN NEW.per_pag='200403' "
                 "BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
    // Records the message boxes the screen shows; the failure must raise exactly one.
    msg::Script script;
    FrmAnexo128 frm;
    open(frm, "", "", 0);
    frm.TxtUtilSaldo(1)->setText("99");
    frm.CmdGrabar->click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(frm.dTotal, 0);
    // After the failure TMPACTA holds only the two seeded rows and January keeps 10, not the typed
    // 99: the store is undone as a whole and dTotal stays 0.
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 2);
    EXPECT_EQ(acta("200301", "4")["saluti"], "10");
    auto cab = rows("SELECT cnumero FROM CAB WHERE doc_id_d=?", {dao::Value(kRuc)});
    EXPECT_NE(cab[0]["cnumero"], "0");
}

TEST_F(PagosTest, ASentReturnIsReadOnly)
{
    addTmpActa("200310", "4", "1500");
    FrmAnexo128 frm;
    // historico true opens the screen read-only: Aceptar and Importar hidden, and locked cells
    // that drop typed keys.
    open(frm, "", "", 1, true);
    EXPECT_EQ(frm.TxtUtilSaldo(10)->Text(), "1,500");
    EXPECT_FALSE(frm.CmdGrabar->isVisibleTo(&frm));
    EXPECT_FALSE(frm.CmdImportar->isVisibleTo(&frm));
    EXPECT_TRUE(frm.TxtPagos(3)->Locked());
    QTest::keyClicks(frm.TxtPagos(3), "7");
    EXPECT_EQ(frm.TxtPagos(3)->Text(), "");
    frm.cmdCerrar->click();
    // Closing stores nothing, so the loaded row keeps 1500.
    EXPECT_EQ(acta("200310", "4")["saluti"], "1500");
}

TEST_F(PagosTest, ASuccessfulImportReloadsTheMonthsItBrought)
{
    std::string rucSeen;
    // The handler registered for kind 7 receives the taxpayer and replaces the kind 7 rows with
    // June's 300; returning true makes the screen reload from TMPACTA.
    asistentes::pRegistraImportacionPagos("7", [&](const std::string &ruc) {
        rucSeen = ruc;
        db().Execute("DELETE FROM TMPACTA WHERE tipo_asist='7'");
        addTmpActa("200306", "7", "300");
        return true;
    });
    FrmAnexo126 frm;
    open(frm);
    frm.TxtUtilSaldo(7)->setText("40"); // a month the file lacks is emptied
    frm.CmdImportar->click();
    EXPECT_EQ(rucSeen, kRuc);
    EXPECT_EQ(frm.TxtUtilSaldo(6)->Text(), "300");
    EXPECT_EQ(frm.TxtUtilSaldo(7)->Text(), "");
    EXPECT_EQ(frm.TxtActual(7)->Text(), "");
    EXPECT_EQ(frm.TxtTotal->Text(), "300");
    EXPECT_EQ(frm.dTotal, 300);
    frm.cmdCerrar->click();
    // Closing after the import keeps the row the import wrote.
    EXPECT_EQ(count("SELECT * FROM TMPACTA WHERE tipo_asist='7'"), 1);

    // A handler returning false leaves the screen as it was: June still 300 from the store, July
    // keeps the typed 40.
    asistentes::pRegistraImportacionPagos("7", [](const std::string &) { return false; });
    FrmAnexo126 otra;
    open(otra);
    otra.TxtUtilSaldo(7)->setText("40");
    otra.CmdImportar->click();
    EXPECT_EQ(otra.TxtUtilSaldo(6)->Text(), "300");
    EXPECT_EQ(otra.TxtUtilSaldo(7)->Text(), "40");
    // Registering an empty function clears the kind 7 handler for the tests that follow.
    asistentes::pRegistraImportacionPagos("7", {});
}

TEST_F(PagosTest, AnImportThatRemovedMonthsLeavesThemEmptyAndTheTotalsFollow)
{
    addTmpActa("200301", "4", "1000");
    addTmpActa("200402", "4", "500");
    asistentes::pRegistraImportacionPagos("4", [&](const std::string &) {
        db().Execute("DELETE FROM TMPACTA WHERE tipo_asist='4'");
        addTmpActa("200303", "4", "200");
        return true;
    });
    FrmAnexo128 frm;
    open(frm);
    // 1000 plus 500, both at factor 1.
    EXPECT_EQ(frm.TxtTotalImp->Text(), "1,500");
    frm.TxtPagos(5)->setText("70"); // typed, never stored
    frm.CmdImportar->click();
    // Months 1 and 14 held stored rows and month 5 a typed amount; the reload empties all three.
    for (int i : {1, 5, 14}) {
        EXPECT_EQ(frm.TxtUtilSaldo(i)->Text(), "") << i;
        EXPECT_EQ(frm.TxtPagos(i)->Text(), "") << i;
        // The cleared cells' change handling ran: the row's totals read 0.
        EXPECT_EQ(frm.TxtTotal(i)->Text(), "0") << i;
        EXPECT_EQ(frm.TxtActual(i)->Text(), "0") << i;
    }
    EXPECT_EQ(frm.TxtUtilSaldo(3)->Text(), "200");
    EXPECT_EQ(frm.TxtTotalImp->Text(), "200");
    // The emptied months are stored with a space, and March with the imported 200.
    frm.CmdGrabar->click();
    EXPECT_EQ(acta("200301", "4")["saluti"], " ");
    EXPECT_EQ(acta("200402", "4")["saluti"], " ");
    EXPECT_EQ(acta("200303", "4")["saluti"], "200");
    asistentes::pRegistraImportacionPagos("4", {});
}

TEST_F(PagosTest, ActivationAndEnterFollowTheMonths)
{
    FrmAnexo128 frm;
    ASSERT_TRUE(openActive(frm));
    // The assistant opens with the keyboard in January's amount.
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtUtilSaldo(1));
    // Typed at a clerk's pace from the cell where the assistant opens: Enter walks the first
    // month as every other, and nothing reaches Importar.
    for (const char *monto : {"1000", "200", "300", "4000", "4100"}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(monto));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), frm.TxtCompen(2));
    EXPECT_EQ(QApplication::activeWindow(), &frm);
    // After the last month: Aceptar, Cancelar, Importar, and round to the first cell.
    frm.TxtPagos(15)->setFocus();
    settle();
    for (QWidget *siguiente :
         {static_cast<QWidget *>(frm.CmdGrabar), static_cast<QWidget *>(frm.cmdCerrar),
          static_cast<QWidget *>(frm.CmdImportar), static_cast<QWidget *>(frm.TxtUtilSaldo(1))}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), siguiente) << siguiente->objectName().toStdString();
    }
    // Tab onto Aceptar did not press it: the form is still shown.
    EXPECT_TRUE(frm.isVisible());
    frm.CmdGrabar->click();
    const auto enero = acta("200301", "4");
    // at() makes a missing column fail the test instead of reading an empty value.
    EXPECT_EQ(enero.at("saluti"), "1000");
    EXPECT_EQ(enero.at("compen"), "200");
    EXPECT_EQ(enero.at("otrcre"), "300");
    EXPECT_EQ(enero.at("pago_r"), "4000");
    EXPECT_EQ(acta("200302", "4").at("saluti"), "4100");
}

// The keyboard back from another program finds the cell it left; back from a window of the
// program, the activation starts at the first month again.
TEST_F(PagosTest, BackFromAnotherProgramTheKeysGoWhereTheyWent)
{
    // que names the case, otraVentana whether another window of the program is activated in
    // between, alPrimerMes where the focus must come back, and primerMes and dejada the expected
    // texts of January and of the cell left.
    const struct {
        const char *que;
        bool otraVentana;
        bool alPrimerMes;
        const char *primerMes;
        const char *dejada;
    } casos[] = {
        {"another program", false, false, "1,000", "24"},
        // The first month's amount is selected there: the key replaces it.
        {"another program, then a window of the program", true, true, "4", "2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        FrmAnexo128 frm;
        ASSERT_TRUE(openActive(frm));
        QTest::keyClicks(frm.TxtUtilSaldo(1), QStringLiteral("1000"));
        QTest::keyClick(frm.TxtUtilSaldo(1), Qt::Key_Return);
        settle();
        QWidget *dejada = QApplication::focusWidget();
        // Enter has moved on to January's compensation, where 2 is typed before the form loses
        // activation.
        ASSERT_NE(dejada, frm.TxtUtilSaldo(1));
        QTest::keyClicks(dejada, QStringLiteral("2"));
        QApplication::setActiveWindow(nullptr);
        settle();
        QWidget otra;
        if (c.otraVentana) {
            otra.show();
            QApplication::setActiveWindow(&otra);
            settle();
        }
        QApplication::setActiveWindow(&frm);
        settle();
        // Back from another program only, the focus returns to the cell left, so the 4 makes its
        // text 24; after a window of the program, the 4 replaces January's amount.
        EXPECT_EQ(QApplication::focusWidget(), c.alPrimerMes ? frm.TxtUtilSaldo(1) : dejada);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("4"));
        settle();
        const auto texto = [](QWidget *w) {
            return static_cast<controls::TextBox *>(w)->Text().toStdString();
        };
        EXPECT_EQ(texto(frm.TxtUtilSaldo(1)), c.primerMes);
        EXPECT_EQ(texto(dejada), c.dejada);
    }
}

// The import screen, closed by Enter on its button, hands the keyboard back to the first month,
// whose stored amount is selected: what is typed replaces it.
TEST_F(PagosTest, AfterTheImportTheFirstMonthTypedByKeysReplacesItsAmount)
{
    // The handler runs a modal import screen whose Aceptar is pressed by Enter from a zero-delay
    // timer, which fires only once exec has started the dialog's event loop.
    asistentes::pRegistraImportacionPagos("4", [&](const std::string &) {
        db().Execute("DELETE FROM TMPACTA WHERE tipo_asist='4'");
        addTmpActa("200301", "4", "1500");
        controls::Form importacion;
        auto *aceptar = new controls::CommandButton(QStringLiteral("&Aceptar"), &importacion);
        QObject::connect(aceptar, &controls::CommandButton::Click, &importacion, &QDialog::accept);
        QTimer::singleShot(0, &importacion, [&] {
            settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        importacion.exec();
        return true;
    });
    FrmAnexo128 frm;
    ASSERT_TRUE(openActive(frm));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    settle();
    EXPECT_EQ(QApplication::activeWindow(), &frm);
    ASSERT_EQ(QApplication::focusWidget(), frm.TxtUtilSaldo(1));
    // The reloaded 1,500 is selected, so 7 replaces it instead of being appended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
    EXPECT_EQ(frm.TxtUtilSaldo(1)->Text(), "7");
    // Alt+A stores through Aceptar, so January is stored as 7.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    settle();
    EXPECT_EQ(acta("200301", "4")["saluti"], "7");
    asistentes::pRegistraImportacionPagos("4", {});
}

TEST_F(PagosTest, TheLastRowsAndTheButtonsLieInsideTheWindow)
{
    FrmAnexo128 frm128;
    FrmAnexo126 frm126;
    for (asistentes::FrmAnexoPagos *frm :
         std::initializer_list<asistentes::FrmAnexoPagos *>{&frm128, &frm126}) {
        // As shown: a design whose buttons lie past its client area grows to show them.
        frm->show();
        for (QWidget *w :
             {static_cast<QWidget *>(frm->CmdImportar), static_cast<QWidget *>(frm->CmdGrabar),
              static_cast<QWidget *>(frm->cmdCerrar)}) {
            // Each button's geometry must lie within the shown form's rect, for both screens.
            EXPECT_TRUE(frm->rect().contains(w->geometry()))
                << frm->windowTitle().toStdString() << " " << w->objectName().toStdString();
        }
        // Hidden so the next screen is checked on its own.
        frm->hide();
    }
}

} // namespace

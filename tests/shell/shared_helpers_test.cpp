/*
 * Exercises the shared shell helpers: SQL execution and its error box, feedback while another
 * program holds a database lock, the user's type and the taxpayer list it filters, error texts,
 * date, position and counter helpers, Enter as Tab, window placement in twips, the combo drop-down
 * width and the status bar. The tests share global state through app_state() and screen_state(),
 * so each test that sets MDIFrm or a lock-wait observer sets it back before its locals go away.
 * msg::Script captures message boxes so their title, icon, buttons and text can be read from
 * shown() instead of being displayed.
 */
#include "shell/shared_helpers.h"

#include "family_fixture.h"
#include "db/connection.h"
#include "famdb/famdb.h"
#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/screen_compat.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/lock_wait_pointer.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>
#include <stdexcept>

namespace {

// --- SQL execution and its error box -------------------------------------------------------

using PEjecutaSQLTest = FamilyTest;

// Quotes in bound values reach the table unchanged and raise no error box, so the values are
// bound, not pasted into the SQL text.
TEST_F(PEjecutaSQLTest, RunsWithBoundValuesThatHoldQuotes)
{
    msg::Script script;
    pEjecutaSQL("INSERT INTO CLAVES (Usuario, Tipo, Nombre) VALUES (?, ?, ?)",
                {dao::Value("O'BRIEN"), dao::Value("1"), dao::Value("x' OR '1'='1")});
    EXPECT_TRUE(script.shown().empty());
    auto rs = db().OpenRecordset("SELECT Nombre FROM CLAVES WHERE Usuario=?", {"O'BRIEN"});
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field(0).toString(), "x' OR '1'='1");
}

// The fixture already holds a CLAVES row for kAdminUser, so this insert fails; rfind(..., 0) == 0
// checks that the text starts with the error number.
TEST_F(PEjecutaSQLTest, FailureIsShownAndTheCallerGoesOn)
{
    msg::Script script;
    pEjecutaSQL("INSERT INTO CLAVES (Usuario, Tipo) VALUES (?, ?)",
                {dao::Value(famdb::kAdminUser), dao::Value("0")});
    ASSERT_EQ(script.shown().size(), 1u);
    const msg::Message &m = script.shown()[0];
    EXPECT_EQ(m.title, "Error al Ejecutar Sentencia SQL");
    EXPECT_EQ(m.icon, msg::Icon::Critical);
    EXPECT_EQ(m.buttons, msg::Buttons::Ok);
    EXPECT_EQ(m.text.rfind("Error Número : 3022\n", 0), 0u) << m.text;

    // A second failure adds a second message rather than throwing, so the caller keeps running
    // after each error.
    pEjecutaSQL("UPDATE NO_SUCH_TABLE SET x=1");
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text.rfind("Error Número : ", 0), 0u);
}

// A window that counts the times it is drawn.
class PaintCounter : public QWidget {
public:
    // Public so the test can compare counts before and at the start of a wait.
    int paints = 0;

protected:
    // The event is only counted; nothing is drawn.
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// The loop runs once with the default pointer and once with the hourglass already on, to check
// that the pointer returns to whichever state it had.
TEST_F(PEjecutaSQLTest, HourglassWhileWaitingForAnotherProgramsLock)
{
    using controls::MousePointer;
    // A second connection to the same database file plays the other program that holds the lock.
    auto other = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    pRelojEnEsperas();
    // setLockWaitObserver returns the observer it replaces, so this takes back the one
    // pRelojEnEsperas installed and lets the test wrap it.
    const dao::LockWaitObserver hourglass = dao::setLockWaitObserver(nullptr);
    PaintCounter screen;
    screen.show();
    for (const MousePointer before : {MousePointer::Default, MousePointer::Hourglass}) {
        SCOPED_TRACE(before == MousePointer::Default ? "pointer off" : "pointer on");
        controls::setMousePointer(before);
        QCoreApplication::processEvents();
        // An open transaction that has written to CLAVES keeps the lock until CommitTrans, so the
        // update below must wait.
        other->BeginTrans();
        other->Execute("UPDATE CLAVES SET Nombre = Nombre");
        // The other program lets go on the third look at the pointer.
        std::vector<bool> waitCursor;
        // The screen is drawn as it stands when the wait begins, though the event loop waits:
        // a question answered just before leaves the display.
        const int paintsBefore = screen.paints;
        // Stays -1 if the observer never sees the start of a wait, which makes the later
        // comparison fail.
        int paintsAtWait = -1;
        // The helper's observer runs first, so the pointer and override cursor checked next are
        // the ones it set.
        dao::setLockWaitObserver([&](const dao::LockWait &w) {
            hourglass(w);
            if (w.starting)
                paintsAtWait = screen.paints;
            const QCursor *cursor = QApplication::overrideCursor();
            waitCursor.push_back(controls::mousePointer() == MousePointer::Hourglass && cursor
                                 && cursor->shape() == Qt::WaitCursor);
            // Committing on the third call ends the wait, so pEjecutaSQL succeeds and shows no
            // box.
            if (waitCursor.size() == 3)
                other->CommitTrans();
        });
        msg::Script script;
        pEjecutaSQL("UPDATE CLAVES SET Nombre = ? WHERE Usuario = ?",
                    {dao::Value("ESPERA"), dao::Value(famdb::kAdminUser)});
        // Removed before the lambda's captured locals go out of scope.
        dao::setLockWaitObserver(nullptr);
        EXPECT_TRUE(script.shown().empty());
        // All three looks must find the hourglass with a wait cursor override, in both loop
        // passes.
        EXPECT_EQ(waitCursor, (std::vector<bool>{true, true, true}));
        EXPECT_GT(paintsAtWait, paintsBefore);

        // Back in the event loop the pointer is as the screen had it.
        QCoreApplication::processEvents();
        EXPECT_EQ(controls::mousePointer(), before);
        // Reset so the next pass starts from the state it names.
        controls::setMousePointer(MousePointer::Default);
    }
    // No override cursor may be left behind once both waits are over.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// rentform's terminal hears of a wait that passes a second as sumprint's and tabload's do, once.
TEST_F(PEjecutaSQLTest, AWaitPastASecondIsToldOnTheTerminal)
{
    // The lock is taken before the observer is installed, so the first update already waits.
    auto other = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    other->BeginTrans();
    other->Execute("UPDATE CLAVES SET Nombre = Nombre");
    std::ostringstream err;
    // With a stream given, the wait message goes to err instead of the terminal.
    pRelojEnEsperas(err);
    const dao::LockWaitObserver rentform = dao::setLockWaitObserver(nullptr);
    bool released = false;
    dao::setLockWaitObserver([&](const dao::LockWait &w) {
        rentform(w);
        // The other program lets go once the wait was told.
        if (!released && !err.str().empty()) {
            released = true;
            other->CommitTrans();
        }
    });
    msg::Script script;
    pEjecutaSQL("UPDATE CLAVES SET Nombre = ? WHERE Usuario = ?",
                {dao::Value("ESPERA"), dao::Value(famdb::kAdminUser)});
    dao::setLockWaitObserver(nullptr);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(released);
    // The whole output is one line even though the observer may be called many times, so the wait
    // is told once.
    EXPECT_EQ(err.str(),
              "rentform: la base de datos está bloqueada por otro programa; esperando...\n");
}

// No fixture here, and resetting gdbBase leaves no open database; the call still returns and the
// failure appears as a box.
TEST(PEjecutaSQLNoDatabase, WithoutDatabaseTheFailureIsShown)
{
    msg::Script script;
    app_state().gdbBase.reset();
    pEjecutaSQL("DELETE FROM CAB");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text.rfind("Error Número : 91\n", 0), 0u);
}

// --- The user's rights and the taxpayer list -----------------------------------------------

using UsuarioTest = FamilyTest;

TEST_F(UsuarioTest, TipoUsuarioFromClavesAndOneForAnUnknownUser)
{
    // The admin row in CLAVES gives type "0"; a user without a row, and a name carrying quotes,
    // get "1".
    app_state().gsUsuario = famdb::kAdminUser;
    EXPECT_EQ(fTipoUsuario(), "0");
    app_state().gsUsuario = famdb::kOtherUser;
    EXPECT_NE(fTipoUsuario(), "0");
    app_state().gsUsuario = famdb::kGuestUser;
    EXPECT_EQ(fTipoUsuario(), "1");
    app_state().gsUsuario = "X' OR '1'='1";
    EXPECT_EQ(fTipoUsuario(), "1");
}

// Runs the statement fSqlContribuyentes builds for the current form and gathers Doc_id_d, as a set
// so order and duplicates do not matter.
std::set<std::string> taxpayersListed()
{
    const SqlStatement st = fSqlContribuyentes(app_state().gsFormulario);
    std::set<std::string> rucs;
    auto rs = app_state().gdbBase->OpenRecordset(st.sql, st.params);
    for (; !rs->EOF_(); rs->MoveNext())
        rucs.insert(rs->field("Doc_id_d").toString());
    return rucs;
}

// Type "0" sees taxpayers of every user; other users see exactly the rows they own.
TEST_F(UsuarioTest, TypeZeroSeesEveryTaxpayerOthersOnlyTheirOwn)
{
    app_state().gsUsuario = famdb::kAdminUser;
    const std::set<std::string> admin = taxpayersListed();
    EXPECT_TRUE(admin.count(famdb::kRucUnsent));
    EXPECT_TRUE(admin.count(famdb::kRucOtherUser));
    EXPECT_TRUE(admin.count(famdb::kRucGuest));

    app_state().gsUsuario = famdb::kOtherUser;
    EXPECT_EQ(taxpayersListed(),
              (std::set<std::string>{famdb::kRucOtherUser, famdb::kRucOtherUser2}));

    app_state().gsUsuario = famdb::kGuestUser; // no CLAVES row: type "1"
    EXPECT_EQ(taxpayersListed(), std::set<std::string>{famdb::kRucGuest});

    // Quote text in the user name matches no owner, so nothing is listed.
    app_state().gsUsuario = "CONTADOR' OR '1'='1";
    EXPECT_TRUE(taxpayersListed().empty());
}

// A ten-digit number with document type 6 and an eight-digit one with type 1 are added for the
// admin user.
TEST_F(UsuarioTest, RucOfElevenDigitsOnlyWhenTheDocumentTypeSaysSo)
{
    db().Execute("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) VALUES (6, ?, ?, ?)",
                 {"2045178903", "CORTA S.A.", famdb::kAdminUser});
    db().Execute("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Nombre, Usuario) VALUES (1, ?, ?, ?)",
                 {"41236587", "PERSONA", famdb::kAdminUser});
    app_state().gsUsuario = famdb::kAdminUser;

    FuncionText ruc;
    // FuncionText writes each text at a fixed column, building the row that addParam stores under
    // "044" and "6".
    ruc.at(1, "REG. UNICO DE CONTRIBUYENTES").at(46, "11").at(128, "1").at(130, "1");
    addParam("044", "6", ruc.str());
    // With the row in place, the ten-digit type 6 number fails the length rule and is not listed.
    std::set<std::string> listed = taxpayersListed();
    EXPECT_FALSE(listed.count("2045178903"));
    EXPECT_FALSE(listed.count("41236587"));

    // Without the RUC row (or with a length that is not exact) no length condition applies.
    ruc.at(130, "0");
    addParam("044", "6", ruc.str());
    EXPECT_TRUE(taxpayersListed().count("2045178903"));
    // The eight-digit type 1 row is absent in every case, so only the type 6 row shows the length
    // rule at work.
    clearParam("044");
    listed = taxpayersListed();
    EXPECT_TRUE(listed.count("2045178903"));
    EXPECT_FALSE(listed.count("41236587"));
}

// --- Message texts -------------------------------------------------------------------------

using MensajeErrorTest = FamilyTest;

TEST_F(MensajeErrorTest, CodeIsLookedUpWithFourDigits)
{
    // Clears both spellings first so the inserts below cannot collide with rows already there.
    db().Execute("DELETE FROM ERROR WHERE CodError IN ('0039', '39')");
    db().Execute("INSERT INTO ERROR (CodError, DescError) VALUES ('0039', ?)",
                 {"Debe seleccionar el ubigeo."});
    db().Execute("INSERT INTO ERROR (CodError, DescError) VALUES ('39', 'sin ceros')");
    // Both '0039' and '39' exist, and the result comes from '0039', so the code is padded to four
    // digits.
    EXPECT_EQ(fMensajeError(39), "Debe seleccionar el ubigeo.");
    db().Execute("DELETE FROM ERROR WHERE CodError='9999'");
    // A code with no row yields an empty string, not an exception.
    EXPECT_EQ(fMensajeError(9999), "");
}

// --- Dates, positions and counters ---------------------------------------------------------

TEST(FechaDMA, Cases)
{
    // YYYYMMDD becomes DD/MM/YYYY; 29 February is accepted only in a leap year such as 2004, and
    // empty input gives empty output.
    EXPECT_EQ(fFechaDMA("20031231"), "31/12/2003");
    EXPECT_EQ(fFechaDMA("20040229"), "29/02/2004");
    EXPECT_EQ(fFechaDMA(""), "");
    // Wrong length, month 13, 30 February, letters and blanks all throw invalid_argument.
    for (const char *bad : {"2003123", "20031331", "20030230", "2003AB01", "        "})
        EXPECT_THROW(fFechaDMA(bad), std::invalid_argument) << bad;
}

TEST(UltimaPosicion, Cases)
{
    struct Case {
        const char *texto;
        const char *caracter;
        int posicion;
    };
    // Positions count from 1 and 0 means not found: in C:\TMP\A.TXT the last backslash is
    // character 7 and the dot is 9.
    const Case cases[] = {
        {"C:\\TMP\\A.TXT", "\\", 7},
        {"C:\\TMP\\A.TXT", ".", 9},
        {"C:/TMP/A.TXT", "\\", 0},
        {"", "\\", 0},
        {"ABCA", "a", 0}, // case counts
        {"ÁÉÁX", "Á", 3}, // characters, not bytes
        {"ABC", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fUltimaPosicion(c.texto, c.caracter), c.posicion) << c.texto;
}

// The int16 counter is changed in place and its new value returned as text: 1000 + 270 = 1270,
// then 1270 - 1300 = -30.
TEST(Incrementa, AddsStoresAndReturnsText)
{
    std::int16_t linea = 1000;
    EXPECT_EQ(fIncrementa(linea, 270), "1270");
    EXPECT_EQ(linea, 1270);
    EXPECT_EQ(fIncrementa(linea, -1300), "-30");
    EXPECT_EQ(linea, -30);

    std::int16_t tope = 32700;
    // 32700 + 100 = 32800 is above 32767, so the call throws and leaves the counter as it was.
    EXPECT_THROW(fIncrementa(tope, 100), std::overflow_error);
    EXPECT_EQ(tope, 32700);
}

// --- Enter as Tab --------------------------------------------------------------------------

TEST(EnterTab, OnlyExactlyTabMovesTheFocus)
{
    test_support::application();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());

    // Other case, extra spaces and the empty string never move the focus.
    for (const char *other : {"tab", "TAB ", " TAB", "", "Tab"}) {
        pEnterTab(other);
        QApplication::processEvents();
        EXPECT_TRUE(first->hasFocus()) << '"' << other << '"';
    }
    pEnterTab("TAB");
    EXPECT_TRUE(first->hasFocus()); // queued: moves once the current event is over
    QApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
}

// --- Window placement and the combo drop-down width ----------------------------------------

TEST(Placement, UbicaFormularioInTwips)
{
    test_support::application();
    QWidget form;
    form.setWindowState(Qt::WindowMaximized);
    // Twips are divided by 15: -60 gives -4, the fourth value 9720 gives a width of 648 and the
    // third 7320 a height of 488.
    pUbicaFormulario(&form, -60, -60, 7320, 9720);
    // Placing the form also clears its maximized state.
    EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    EXPECT_EQ(form.pos(), QPoint(-4, -4));
    EXPECT_EQ(form.size(), QSize(648, 488));
}

// Centred by the main window's size, wherever the main window stands: its own -60 twips (where
// a window manager leaves it) or another place are not added.
TEST(Placement, CentraFormularioByTheMainWindowsSizeAndFrm863Higher)
{
    test_support::application();
    // The same result at each main window position shows that only its size is used, not its
    // place.
    for (const QPoint mainAt : {QPoint(-4, -4), QPoint(0, 0), QPoint(30, 45)}) {
        SCOPED_TRACE(testing::Message() << "main window at " << mainAt.x() << ", " << mainAt.y());
        QWidget mdi;
        mdi.setGeometry(QRect(mainAt, QSize(648, 488)));
        screen_state().MDIFrm = &mdi;

        QWidget form;
        form.resize(300, 200);
        pCentraFormulario(&form);
        // (648 - 300) / 2 = 174 and (488 - 200) / 2 = 144 pixels.
        EXPECT_EQ(form.pos(), QPoint(174, 144));

        QWidget frm863;
        frm863.setObjectName("Frm863");
        frm863.resize(300, 200);
        pCentraFormulario(&frm863);
        // 240 twips at 15 per pixel is 16 pixels.
        EXPECT_EQ(frm863.pos(), QPoint(174, 144 - 16)); // 240 twips higher

        QWidget about;
        about.resize(301, 201);
        pCentraEnMDI(&mdi, &about);
        // Odd differences round down: 5205 / 2 -> 2602 twips, 4305 / 2 -> 2152 twips.
        EXPECT_EQ(about.pos(), QPoint(173, 143));
        // Cleared because mdi is a local that is destroyed at the end of this pass.
        screen_state().MDIFrm = nullptr;
    }
}

TEST(ComboWidth, DropDownWidthOfNMinusTwoCharacters)
{
    test_support::application();
    QWidget form;
    controls::Combo combo(&form);
    // The width of one character on the form, in pixels, the unit of the drop-down width below.
    const int ancho = fAnchoCaracter(&form);
    EXPECT_GT(ancho, 0);
    // Asking for 42 gives a list 40 characters wide.
    pAnchoListaCombo(&form, &combo, 42);
    EXPECT_EQ(combo.droppedWidth(), 40 * ancho);
    pAnchoListaCombo(&form, &combo, 2);
    EXPECT_EQ(combo.droppedWidth(), 0); // as wide as the combo
}

} // namespace

namespace {

TEST(BarraEstado, WritesTheFourTextsOfTheMainWindowsStatusBar)
{
    test_support::application();
    QWidget mdi;
    // The bar is parented to the main window and given the object name under which the helper is
    // expected to find it.
    auto *barra = new controls::BarradeEstadoZRV(&mdi);
    barra->setObjectName("BarradeEstadoZRV1");
    screen_state().MDIFrm = &mdi;
    pBarraEstado("20451789032", "COMERCIAL ANDINA S.A.C.", "2003", "0863");
    EXPECT_EQ(barra->esruc(), "1");
    EXPECT_EQ(barra->numdoc(), "20451789032");
    EXPECT_EQ(barra->razonsocial(), "COMERCIAL ANDINA S.A.C.");
    EXPECT_EQ(barra->periodo_ejercicio(), "2003");
    EXPECT_EQ(barra->formulario(), "0863");
    // Empty number and name clear those two fields.
    pBarraEstado("", "", "2003", "0863");
    EXPECT_EQ(barra->numdoc(), "");
    EXPECT_EQ(barra->razonsocial(), "");
    screen_state().MDIFrm = nullptr;
    // With no main window the call must return without writing or failing.
    pBarraEstado("1", "2", "3", "4"); // no main window yet: nothing to write
}

} // namespace

TEST(Placement, CentraFormularioKeepsALargerFormInsideTheScreen)
{
    test_support::application();
    QWidget mdi;
    mdi.setGeometry(-4, -4, 648, 488);
    screen_state().MDIFrm = &mdi;
    // The limits are the usable area of the screen the main window is on.
    const QRect area = mdi.screen()->availableGeometry();

    QWidget frm863;
    frm863.setObjectName("Frm863");
    frm863.resize(769, 546);
    // At 769 by 546 the centred place would leave the screen on both sides, so the form is pinned
    // to the area's top-left corner.
    pCentraFormulario(&frm863);
    EXPECT_EQ(frm863.pos(), area.topLeft());

    QWidget ancho;
    ancho.resize(700, 200);
    pCentraFormulario(&ancho);
    // Only the side that would leave the screen moves.
    EXPECT_EQ(ancho.pos(), QPoint(area.left(), 144));
    // Cleared because mdi is about to be destroyed.
    screen_state().MDIFrm = nullptr;
}

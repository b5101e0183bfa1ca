/*
 * Drives the Frm863 return form through its real Qt widgets and checks what a clerk would see and
 * what gets stored. Each test opens a return with abreNueva or abreModificar, then acts through
 * keys, clicks, synthetic events or model().setText. It then reads back box text, focus, the
 * scripted message boxes in m_script, beep counts and database rows. The anonymous-namespace
 * helpers fake pointer input and register PantallaFalsa screens with the dispatcher, so each
 * opening lands in a vector the test owns and no real screen runs. Frm863ReabreTest adds a helper
 * that types and stores one regimes::Caso, and Frm863ReopenTest runs it over every case. Most
 * inputs are followed by processEvents, so focus changes and queued work have settled before
 * anything is read.
 */
#include "frm863_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/frmconsist.h"

#include "tests/support/clerk.h"
#include "tests/support/readback.h"
#include "tests/support/return_regimes.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

namespace pages_test {

namespace {

// Sends a buttonless MouseMove to w at local point (5, 5), which is a plain hover inside the
// widget. The global position is mapped from the same point so the event is consistent for any
// handler that reads either position.
void mueveRaton(QWidget *w)
{
    const QPointF p(5, 5);
    QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    // sendEvent delivers the event to w at once, without the event loop, so anything the handler
    // sets synchronously is readable when this returns.
    QApplication::sendEvent(w, &e);
}

// A dispatched screen that only records what it was given.
struct Apertura {
    // The key the screen was registered under with pRegistraAnexo, so a test can tell which screen
    // opened.
    std::string clave;
    std::string sRuc;
    // -1 is only Apertura's own default. ShowModal always copies the screen's iAccion, which is
    // set by whoever opened it.
    int iAccion = -1;
    std::string sCasilla481;
    std::string sCasilla483;
    // Name/value pairs in the order setMiembro received them, duplicates kept; tests compare the
    // whole vector, so order matters.
    std::vector<std::pair<std::string, std::string>> miembros;
};

// Stands in for a registered screen: members set by the caller are kept, and ShowModal shows
// nothing but appends one Apertura to the test's registry.
class PantallaFalsa : public PantallaAnexo {
public:
    // The registry pointer is not owned; it points at a vector local to the test that registered
    // the screen.
    PantallaFalsa(std::string clave, std::vector<Apertura> *registro, double total)
        : m_clave(std::move(clave))
        , m_registro(registro)
    {
        // Seeds the inherited total so a test can see whether the form copies a screen's dTotal
        // back into a box.
        dTotal = total;
    }
    // Records every member set before ShowModal, including repeats, rather than applying it.
    void setMiembro(std::string_view sNombre, const std::string &sValor) override
    {
        m_miembros.emplace_back(std::string(sNombre), sValor);
    }
    // Returns at once with no window, so a click that opens a screen completes synchronously and
    // leaves exactly one new entry per opening.
    void ShowModal() override
    {
        // Snapshots the inherited sRuc, iAccion and 481/483 texts as they stand at show time,
        // together with the recorded members.
        m_registro->push_back({m_clave, sRuc, iAccion, sCasilla481, sCasilla483, m_miembros});
    }

private:
    std::string m_clave;
    std::vector<Apertura> *m_registro;
    std::vector<std::pair<std::string, std::string>> m_miembros;
};

// Left-clicks six pixels from the left edge at half height. That point lands on an option button's
// mark and inside any text box.
void clic(QWidget *opcion)
{
    QTest::mouseClick(opcion, Qt::LeftButton, {}, QPoint(6, opcion->height() / 2));
}

// Registers a factory under clave that builds a new PantallaFalsa on each call; every instance
// records into the same registro with the given total, 0 by default.
void registraFalsa(const std::string &clave, std::vector<Apertura> *registro, double total = 0)
{
    pRegistraAnexo(clave, [clave, registro, total] {
        return std::make_unique<PantallaFalsa>(clave, registro, total);
    });
}

} // namespace

// Box 461 feeds 463 and 466: after typing 1300000, 463 goes from 470,000 to 520,000 and 466 reads
// 150,000, all without leaving the box.
TEST_F(Frm863Test, TypingABoxRecomputesItsDependantsOnScreen)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    ASSERT_EQ(textoCasilla(463), "470,000");
    // Entering the box switches it to its edit form. Selecting all then makes the typed digits
    // replace the old amount instead of being appended to it.
    entra(461);
    casilla(461)->selectAll();
    QTest::keyClicks(casilla(461), "1300000");
    EXPECT_EQ(textoCasilla(463), "520,000");
    EXPECT_EQ(textoCasilla(466), "150,000");
    // A typed change marks the whole return as changed.
    EXPECT_TRUE(m_form->model().AlgunCambio);
    // Letters never reach a box.
    QTest::keyClicks(casilla(461), "x,");
    // The box still holds the bare edit form of the amount, with no thousands separator, since 'x'
    // and ',' were both refused.
    EXPECT_EQ(textoCasilla(461), "1300000");
}

// For each box, the display form is shown first, then the edit form while focused, then the
// display form again once focus leaves.
TEST_F(Frm863Test, BoxesShowTheEditFormWhileFocusedAndTheDisplayFormWhenLeft)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // 302 is emptied and 303 given a bracketed amount before the table is read, so the empty case
    // and the deduction case have known starting texts.
    m_form->model().setText(302, "");
    m_form->model().setText(303, "(1,234)");
    const struct {
        int casilla;
        const char *mostrado;
        const char *edicion;
    } casos[] = {
        {300, "85,000", "85000"},                    // plain amount
        {462, "(780,000)", "780000"},                // deduction
        {303, "(1,234)", "1234"},     {302, "", ""}, // empty stays empty
        {106, "100,000", "100,000"},                 // locked: left alone
    };
    // Locked box 106 shows the same text both ways; the others drop separators and brackets while
    // edited.
    for (const auto &c : casos) {
        EXPECT_EQ(textoCasilla(c.casilla), c.mostrado) << c.casilla;
        entra(c.casilla);
        EXPECT_EQ(textoCasilla(c.casilla), c.edicion) << c.casilla;
        // Leaves for 300, or for 400 when the case is 300 itself, so the focus really moves and
        // the box has to redraw its display form.
        entra(c.casilla == 300 ? 400 : 300);
        EXPECT_EQ(textoCasilla(c.casilla), c.mostrado) << c.casilla;
    }
}

// Keys are typed ahead after the inflation question: each character is sent to whatever holds the
// focus at that moment, and no events are processed in between.
TEST_F(Frm863Test, KeysTypedAheadAfterTheInflationQuestionGoBoxByBox)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // Each key goes where the focus is when the window reads it; nothing runs in between,
    // as when the user types on without waiting.
    auto teclea = [](const QString &teclas) {
        // The focus is read again for every character, so an Enter that moves the focus sends the
        // following digits to the next box.
        for (QChar c : teclas) {
            QWidget *foco = QApplication::focusWidget();
            if (c == QLatin1Char('\r'))
                QTest::keyClick(foco, Qt::Key_Return);
            else
                QTest::keyClick(foco, c.toLatin1());
        }
    };
    // 300 holds a historic amount, so the inflation question raised from 400 has something to
    // empty.
    m_form->model().setText(300, "85,000");
    entra(400);
    casilla(400)->setText(QString());
    // Scripts a No for the one question the Enter in 400 raises.
    m_script.answer(msg::Answer::No);
    // 90000 then Enter in 400 raises one question; the No empties 300 and moves the focus there.
    teclea(QStringLiteral("90000\r"));
    ASSERT_EQ(mensajes().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), casilla(300));
    EXPECT_EQ(textoCasilla(300), "");

    // 123 goes into the emptied 300 and Enter moves on. Then 456 goes into 400 and the last Enter
    // moves on again, all before any event is processed.
    teclea(QStringLiteral("123\r456\r"));
    // Captured before processEvents, so this is the box that took 456, not wherever the last Enter
    // finally lands.
    QWidget *segunda = QApplication::focusWidget();
    processEvents();
    EXPECT_EQ(textoCasilla(300), "123");
    auto *siguiente = qobject_cast<controls::TextBox *>(segunda);
    ASSERT_NE(siguiente, nullptr);
    EXPECT_EQ(siguiente, casilla(400));
    // Only the tail is pinned, since 400 still held its earlier digits when 456 was appended.
    EXPECT_TRUE(siguiente->text().endsWith(QStringLiteral("456")))
        << siguiente->text().toStdString();
    // After events run, the last Enter has taken the focus out of 400.
    EXPECT_NE(QApplication::focusWidget(), siguiente);
}

// Enter advances like Tab from 461 to 462, but in 113, once unlocked, Enter leaves the focus where
// it is.
TEST_F(Frm863Test, EnterMovesOnAsTabButNotFromBox113)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    entra(461);
    QTest::keyClick(casilla(461), Qt::Key_Return);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), casilla(462));

    // 113 starts locked on this return, so it is opened first or it could not take the focus and
    // the key.
    m_form->model().setLocked(113, false);
    entra(113);
    QTest::keyClick(casilla(113), Qt::Key_Return);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), casilla(113));
}

// With 90,000 in 400, Enter asks one question. The scripted No empties historic box 300 and sends
// the focus there.
TEST_F(Frm863Test, EnterOnAnInflatedMonetaryBoxAsksAndNoEmptiesTheHistoricBox)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    m_form->model().setText(400, "90,000");
    entra(400);
    m_script.answer(msg::Answer::No);
    QTest::keyClick(casilla(400), Qt::Key_Return);
    processEvents();
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(textoCasilla(300), "");
    EXPECT_EQ(QApplication::focusWidget(), casilla(300));
}

// Leaving the identification page requires a chosen taxpayer; without one, a single message with
// the form's caption as title keeps the strip on page 0.
TEST_F(Frm863Test, LeavingTheIdentificationPageRunsItsCheck)
{
    abreNueva();
    clicPestana(2);
    EXPECT_EQ(mensajes(), std::vector<std::string>{"Debe seleccionar un Contribuyente."});
    EXPECT_EQ(m_form->SSTab1->Tab(), 0);
    EXPECT_EQ(m_script.shown().front().title, boxcalc::kFrm863Caption);

    // Clears the recorded messages so the second half starts from none.
    m_script.clear();
    abreModificar(famdb::kRucUnsent, kRazon);
    // With a taxpayer the move succeeds with no message and the focus lands in box 103.
    clicPestana(2);
    EXPECT_TRUE(mensajes().empty());
    EXPECT_EQ(m_form->SSTab1->Tab(), 2);
    EXPECT_EQ(QApplication::focusWidget(), casilla(103));
}

// Answering yes to exoneration opens the legal-basis and order-number fields, hides sub-page 2,
// and sets box 113 to a locked 0.
TEST_F(Frm863Test, ExonerationAnswerOpensAndClosesItsFields)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // The exoneration question lives on sub-page 1 of SSTab2, which must be showing for the click
    // to hit it.
    m_form->SSTab2->setTab(1);
    processEvents();
    ASSERT_FALSE(m_form->TxtBaseLegal->isEnabled());
    ASSERT_TRUE(m_form->SSTab2->TabVisible(2));

    clic(m_form->Opt("OptTipoCont")->item(1));
    EXPECT_TRUE(m_form->TxtBaseLegal->isEnabled());
    EXPECT_TRUE(m_form->TxtNumOrdenF2119->isEnabled());
    EXPECT_FALSE(m_form->SSTab2->TabVisible(2));
    EXPECT_EQ(m_form->model().sExonerado, "1");
    EXPECT_EQ(textoCasilla(113), "0");
    EXPECT_TRUE(casilla(113)->Locked());

    // The field upper-cases letters and refuses '*', so "ley-27a*" becomes "LEY-27A".
    QTest::keyClicks(m_form->TxtBaseLegal, "ley-27a*");
    EXPECT_EQ(m_form->TxtBaseLegal->text(), "LEY-27A");

    // Answering no closes the field again and empties it both on screen and in the model.
    clic(m_form->Opt("OptTipoCont")->item(0));
    EXPECT_FALSE(m_form->TxtBaseLegal->isEnabled());
    EXPECT_EQ(m_form->TxtBaseLegal->text(), "");
    EXPECT_EQ(m_form->model().controlText("TxtBaseLegal"), "");
    EXPECT_TRUE(m_form->SSTab2->TabVisible(2));
}

// Not domiciled clears all three regime answers to no selection (-1), disables their yes option in
// the widget and the model, and leaves the date mask empty.
TEST_F(Frm863Test, NotDomiciledLeavesTheRegimeQuestionsUnansweredAndDisabled)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    m_form->SSTab2->setTab(1);
    processEvents();
    clic(m_form->Opt("OptDomiciliado")->item(0));
    for (const char *o : {"OptTipoCont", "OptConvEstab", "OptAgraria"}) {
        EXPECT_EQ(m_form->Opt(o)->selected(), -1) << o;
        EXPECT_FALSE(m_form->Opt(o)->item(1)->isEnabled()) << o;
        EXPECT_FALSE(m_form->model().controlEnabled(o, 1)) << o;
    }
    EXPECT_FALSE(m_form->SSTab2->TabVisible(2));
    EXPECT_EQ(m_form->MkePeriodo->Text(), "__/__/____");

    // Domiciled again re-enables the yes options, but sub-page 2 stays hidden.
    clic(m_form->Opt("OptDomiciliado")->item(1));
    EXPECT_TRUE(m_form->Opt("OptTipoCont")->item(1)->isEnabled());
    EXPECT_FALSE(m_form->SSTab2->TabVisible(2));
}

// Hovering a computed box writes its formula to the help line. A formula too long for one line,
// like 330's, continues in TxtAyuda1; otherwise TxtAyuda1 is emptied.
TEST_F(Frm863Test, PointingAtAComputedBoxShowsItsFormula)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    mueveRaton(casilla(330));
    EXPECT_EQ(m_form->TxtAyuda->text(),
              "c330=c300+c301+c302+c304-c303+c305+c306+c307+c308+c310+c311+c313+");
    EXPECT_EQ(m_form->TxtAyuda1->text(), "c314+c315+c316+c317-c328+c325-c326+c327+c329");
    mueveRaton(casilla(342));
    EXPECT_EQ(m_form->TxtAyuda->text(),
              "c342 = c331 + c332 + c333 + c335 + c336 + c337 + c338 + c339 + c340 + c341");
    EXPECT_EQ(m_form->TxtAyuda1->text(), "");

    // Hovers 107 first so that 138's help is written over another box's help text.
    mueveRaton(casilla(107));
    mueveRaton(casilla(138));
    EXPECT_EQ(m_form->TxtAyuda1->text(), QString::fromUtf8("(Si es positivo \u2018"
                                                           "0\u2019)"));

    // A box with no formula shows the general instruction and still clears the second line.
    mueveRaton(casilla(180));
    EXPECT_EQ(m_form->TxtAyuda->text(),
              QString::fromUtf8("Anotar los importes en nuevos soles sin considerar céntimos."));
    EXPECT_EQ(m_form->TxtAyuda1->text(), "");
}

// The vehicle buttons open frmDetVehiculos through the dispatcher. Button 0 opens it with action
// 1, and button 1 with action 2 plus the selected row's category and plate.
TEST_F(Frm863Test, VehicleListButtonsOpenTheEntryScreenThroughTheDispatcher)
{
    std::vector<Apertura> aperturas;
    // Registered before the form opens, so both button clicks reach the recording screen.
    registraFalsa("frmDetVehiculos", &aperturas);
    abreModificar(famdb::kRucUnsent, kRazon);
    clicPestana(5);
    ASSERT_EQ(m_form->SSTab1->Tab(), 5);
    ASSERT_EQ(m_form->grdVehiculos->Row(), 0);

    m_form->cmdVehiculos->item(0)->click();
    m_form->cmdVehiculos->item(1)->click();
    // Each click produced exactly one opening, since PantallaFalsa::ShowModal returns at once.
    ASSERT_EQ(aperturas.size(), 2u);
    EXPECT_EQ(aperturas[0].iAccion, 1);
    EXPECT_EQ(aperturas[0].sRuc, famdb::kRucUnsent);
    EXPECT_EQ(aperturas[1].iAccion, 2);
    const std::vector<std::pair<std::string, std::string>> clave = {{"sCategoria", "A2"},
                                                                    {"sPlaca", "PGA-457"}};
    EXPECT_EQ(aperturas[1].miembros, clave);

    // Eliminar answered No keeps the row.
    m_script.answer(msg::Answer::No);
    // Button 2 deletes after a question; answered No, the single row stays.
    m_form->cmdVehiculos->item(2)->click();
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 1);
    m_script.answer(msg::Answer::Yes);
    m_form->cmdVehiculos->item(2)->click();
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 0);
    m_script.clear();
    // With the grid empty, Modificar shows a message and opens nothing, so the registry stays at
    // two entries.
    m_form->cmdVehiculos->item(1)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"No existen datos para modificar."});
    EXPECT_EQ(aperturas.size(), 2u);
}

// Enter in 128 opens the frmanexo131 assistant with 481's display text and the RUC. The fake's
// total of 999 does not replace 128's text, and the focus moves on.
TEST_F(Frm863Test, EnterInBox128OpensItsAssistantAndTheBoxKeepsTheStoredTotal)
{
    std::vector<Apertura> aperturas;
    // The fake total 999 is a marker: if it ever showed up in 128, the box would have taken the
    // screen's dTotal.
    registraFalsa("frmanexo131", &aperturas, 999);
    abreModificar(famdb::kRucUnsent, kRazon);
    const QString antes = textoCasilla(128);
    ASSERT_FALSE(antes.isEmpty());
    m_form->model().setText(481, "5,000");
    entra(128);
    QTest::keyClick(casilla(128), Qt::Key_Return);
    processEvents();
    ASSERT_EQ(aperturas.size(), 1u);
    // The assistant receives 481 in its display form, with separator.
    EXPECT_EQ(aperturas[0].sCasilla481, "5,000");
    EXPECT_EQ(aperturas[0].sRuc, famdb::kRucUnsent);
    EXPECT_NE(textoCasilla(128), "999");
    EXPECT_NE(QApplication::focusWidget(), casilla(128));
}

// Salir on an unchanged return closes it with no question and an Accepted result.
TEST_F(Frm863Test, SalirClosesAnUnchangedReturnWithoutAsking)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    ASSERT_FALSE(m_form->model().AlgunCambio);
    m_form->CmdCancelar->click();
    // The streamed front() only runs when the expectation fails, which is when shown() is
    // non-empty, so it never reads an empty vector.
    EXPECT_TRUE(m_script.shown().empty()) << m_script.shown().front().text;
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->result(), QDialog::Accepted);
}

// A close from outside (the close button, Alt+F4) leaves as Salir does: on a new return whose
// assistant wrote its working copy, its question, and after No nothing of it stored.
TEST_F(Frm863Test, ACloseFromOutsideRunsSalirWithItsQuestionAndCleanUp)
{
    // A new return with a chosen taxpayer, so storing and discarding affect that RUC's rows.
    abreNueva();
    const int indice = eligeRuc(famdb::kRucOtherUser);
    ASSERT_GE(indice, 0);
    ASSERT_EQ(m_form->model().sRuc, famdb::kRucOtherUser);
    // What the 103 assistant's Aceptar leaves: its box row in the working copy, then the total.
    dao::Database &db = *app_state().gdbBase;
    const dao::Params clave = {dao::Value(famdb::kRucOtherUser)};
    // One working-copy row for the chosen RUC, as the 103 assistant would leave it.
    db.Execute("INSERT INTO TMPDET (DOC_ID_D, TIP_DOC_D, PERIODO, FORMULARIO, CASILLA, I_VALOR, "
               "IDCASILLA, CNUMERO) VALUES (?, 6, '2003', '0863', '520', '5000', '01', '0')",
               clave);
    // Setting 103 through the model marks the return as changed, so closing must ask.
    m_form->model().setText(103, "5000");
    ASSERT_TRUE(m_form->model().AlgunCambio);
    m_script.clear();
    m_script.answer(msg::Answer::No);

    // Sent to the QWindow rather than via QWidget::close, the way a window-system close arrives.
    QCloseEvent cierre;
    QApplication::sendEvent(m_form->windowHandle(), &cierre);
    processEvents();
    EXPECT_EQ(mensajes(), std::vector<std::string>{
                              "¿La declaración ha sido modificada, desea guardar los cambios?"});
    EXPECT_FALSE(m_form->isVisible());
    // After No, neither CAB nor DET holds any row for that RUC and period, so nothing of the
    // discarded return was stored.
    for (const char *tabla : {"CAB", "DET"}) {
        EXPECT_TRUE(test_support::rows(db,
                                       std::string("SELECT * FROM ") + tabla
                                           + " WHERE DOC_ID_D=? AND PERIODO='2003'",
                                       clave)
                        .empty())
            << tabla;
    }
}

// Pictures of every page for a person to look at, when FRM863_SHOTS names a folder.
TEST_F(Frm863Test, EveryPageRenders)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // Without the variable, every page is still grabbed and checked non-null, but nothing is
    // written.
    const QString carpeta = qEnvironmentVariable("FRM863_SHOTS");
    // The six pages of the main strip, SSTab1.
    for (int p = 0; p < 6; ++p) {
        m_form->SSTab1->setTab(p);
        processEvents();
        const QPixmap imagen = m_form->grab();
        ASSERT_FALSE(imagen.isNull());
        if (!carpeta.isEmpty()) {
            QDir().mkpath(carpeta);
            imagen.save(carpeta + QStringLiteral("/frm863_page%1.png").arg(p));
            // Pages 0, 1 and 5 hold the sub-strips SSTab2, SSTab3 and SSTab4. Their sub-page 0 is
            // already in the page picture, so only sub-pages from 1 on are grabbed.
            if (p == 0 || p == 1 || p == 5) {
                controls::TabStrip *sub = p == 0   ? m_form->SSTab2
                                          : p == 1 ? m_form->SSTab3
                                                   : m_form->SSTab4;
                for (int s = 1; s < sub->Tabs(); ++s) {
                    sub->setTab(s);
                    processEvents();
                    m_form->grab().save(carpeta
                                        + QStringLiteral("/frm863_page%1_%2.png").arg(p).arg(s));
                }
                // Resets the sub-strip so later grabs of the main pages show its first sub-page.
                sub->setTab(0);
            }
        }
    }
}

// Choosing a taxpayer in a new return selects its combo entry, shows the name from the taxpayer
// table and sets the model's sRuc.
TEST_F(Frm863Test, PickingATaxpayerInANewReturnShowsItsRucAndName)
{
    abreNueva();
    controls::Combo *combo = m_form->CmbRuc;
    const int indice = eligeRuc(famdb::kRucOtherUser);
    ASSERT_GE(indice, 0);
    EXPECT_EQ(combo->ListIndex(), indice);
    EXPECT_TRUE(combo->currentText().startsWith(QString::fromLatin1(famdb::kRucOtherUser)))
        << combo->currentText().toStdString();
    // The name is shown as stored, leading blanks included.
    EXPECT_EQ(m_form->TxtRazon->text(), "   TRANSPORTES SAN MARTIN E.I.R.L.");
    EXPECT_EQ(m_form->model().sRuc, famdb::kRucOtherUser);
}

TEST_F(Frm863Test, TheFormAndItsPagesKeepTheirOwnTwips)
{
    abreNueva();
    // 9615 x 6825 twips less the sizable frame leave 633 x 428; the tab strip and Salir end 60
    // twips past that, and the screen grows to show them.
    EXPECT_EQ(m_form->size(), QSize(642, 428));
    EXPECT_EQ(m_form->SSTab1->geometry(), QRect(4, 4, 633, 380));
    // At 15 twips a pixel: 900 becomes 60, 310 becomes 21 after rounding, 5400 becomes 360, and
    // 300 becomes 20.
    EXPECT_EQ(m_form->CmbRuc->geometry(), QRect(60, 21, 360, 20)); // 900, 310, 5400 x 300
}

// Either path that changes the taxpayer, a click in the open list or a Down key, sets sRuc and
// moves the focus to the telephone.
TEST_F(Frm863Test, ChoosingATaxpayerWithTheMouseOrTheKeysMovesOnToTelefono)
{
    for (bool raton : {true, false}) {
        // Each pass starts from a fresh new return, so the second pass does not begin with the
        // taxpayer already chosen.
        abreNueva();
        controls::Combo *combo = m_form->CmbRuc;
        const int indice = indiceRuc(famdb::kRucOtherUser);
        ASSERT_GE(indice, 0);
        combo->setFocus();
        processEvents();
        if (raton) {
            combo->showPopup();
            processEvents();
            QAbstractItemView *lista = combo->view();
            const QRect celda = lista->visualRect(lista->model()->index(indice, 0));
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, celda.center());
        } else {
            // Starts one entry above the target so a single Down lands on it and the change comes
            // from a key.
            combo->setCurrentIndex(indice - 1);
            QTest::keyClick(combo, Qt::Key_Down);
        }
        processEvents();
        EXPECT_EQ(m_form->model().sRuc, famdb::kRucOtherUser) << raton;
        EXPECT_EQ(QApplication::focusWidget(), m_form->TxtTelefono) << raton;
    }
}

// Every tab strip lays out its visible tabs on one row, never elides captions, matches its tab
// bar's own rectangles, and fits each wrapped caption into its cell.
TEST_F(Frm863Test, EveryStripShowsItsTabsOnOneRowWithWholeCaptions)
{
    abreNueva();
    // Captions were cut ("Identi...", "Estados Fina...") when they did not fit one line.
    for (controls::TabStrip *s :
         {m_form->SSTab1, m_form->SSTab2, m_form->SSTab3, m_form->SSTab4, m_form->SSTab5}) {
        const std::string nombre = s->objectName().toStdString();
        EXPECT_EQ(s->tabBar()->elideMode(), Qt::ElideNone) << nombre;
        const QFontMetrics metricas = s->tabBar()->fontMetrics();
        // The first tab's top is the row every visible tab must share.
        const int arriba = s->TabButtonRect(0).top();
        for (int i = 0; i < s->Tabs(); ++i) {
            const QRect celda = s->TabButtonRect(i);
            if (!s->TabVisible(i))
                continue;
            EXPECT_EQ(celda.top(), arriba) << nombre << " " << i;
            // Clicks aimed by the bar's own tab rectangles land on the same tab.
            EXPECT_EQ(s->tabBar()->tabRect(i), celda) << nombre << " " << i;
            // The bounds are the cell's width and 65536 pixels of height, so only the width forces
            // wrapping; mnemonic handling keeps '&' out of the measured text.
            const QRect texto = metricas.boundingRect(QRect(0, 0, celda.width(), 1 << 16),
                                                      Qt::AlignCenter | Qt::TextWordWrap
                                                          | Qt::TextShowMnemonic,
                                                      s->TabCaption(i));
            EXPECT_LE(texto.height(), celda.height()) << nombre << " " << i;
        }
    }
    // The main strip's six shown tabs share its width.
    EXPECT_EQ(m_form->SSTab1->TabButtonRect(5).right() + 1, m_form->SSTab1->width());
}

TEST_F(Frm863Test, NotDomiciledListShowsTheStoredBeneficiaries)
{
    // One stored non-domiciled beneficiary for the unsent RUC, so the list on sub-page 3 of SSTab4
    // should show one row.
    m_family.db().Execute(
        "INSERT INTO F863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana, tipo_doc,"
        " nro_doc, Beneficiario, cod_pais, direccion, No_retencion, retencion, mto_retenido,"
        " cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', 'X1', 'JOHN SMITH LTD',"
        " '9023', 'MAIN ST 100', '12000', '20000', '6000', '000000')",
        {dao::Value(famdb::kRucUnsent)});
    abreModificar(famdb::kRucUnsent, kRazon);
    clicPestana(5);
    // The user's change of sub-page while the strip already holds the focus: a Click and
    // no GotFocus.
    m_form->SSTab4->tabBar()->setCurrentIndex(3);
    // Several passes so that work posted by the first pass has run before the grid is read.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_EQ(m_form->SSTab4->currentIndex(), 3);
    ASSERT_NE(m_form->grdGastos->DataSource(), nullptr);
    EXPECT_EQ(m_form->grdGastos->DataSource()->rowCount(), 1);
}

// The keystroke filter of each box and field: the steps prepare the form in order, each building
// on the earlier ones, and each case is typed only under its own step.
TEST_F(Frm863Test, EachBoxAndIdentificationFieldKeepsOnlyTheKeysItTakes)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    // What the form must say before a field opens or takes its keys; the steps run in this
    // order, each keeping what the ones before it set.
    enum class Paso { Abierta, Ajustada, Amazonia, RepresentanteDni, RepresentantePasaporte };
    // Picks the first representative document type whose entry begins with the code. A missing
    // code is a non-fatal failure, so the remaining steps still run.
    const auto tipoRepresentante = [&](const char *codigo) {
        for (int i = 0; i < f.cboTipDocRepLegal->ListCount(); ++i) {
            if (f.cboTipDocRepLegal->List(i).startsWith(QLatin1String(codigo))) {
                f.cboTipDocRepLegal->setListIndex(i);
                return;
            }
        }
        ADD_FAILURE() << "no representative type " << codigo;
    };
    const auto prepara = [&](Paso paso) {
        switch (paso) {
        case Paso::Abierta: break;
        case Paso::Amazonia:
            // The Amazon regime's fields open with a yes to the Amazon law.
            f.SSTab2->setTab(2);
            processEvents();
            clic(f.Opt("OptLeyAmazonia")->item(1));
            break;
        case Paso::Ajustada:
            // An amount in 481 adjusts the return, and box 140 opens beside a debt: the
            // adjusted payments would cover the demo's tax, a larger income leaves one.
            f.model().setText(481, "1,000");
            f.model().setText(100, "900000");
            break;
        case Paso::RepresentanteDni: tipoRepresentante("01"); break;
        case Paso::RepresentantePasaporte: tipoRepresentante("07"); break;
        }
    };
    const struct {
        const char *campo;
        QWidget *w;
        const char *teclas;
        const char *esperado;
        Paso paso;
    } casos[] = {
        {"amount 461", casilla(461), "-12a.3,4 5", "12345", Paso::Abierta},
        {"amount 300", casilla(300), "(7)-8", "78", Paso::Abierta},
        {"box 137, one digit", casilla(137), "3102", "1", Paso::Abierta},
        {"box 211", casilla(211), "av. lima*12/b", "AV. LIMA12/B", Paso::Abierta},
        {"telephone", f.TxtTelefono, "45-12x3", "45123", Paso::Abierta},
        {"order number", f.TxtNumOrdenE[0], "12-a3", "123", Paso::Abierta},
        {"name", f.TxtNombreA, "juan-perez 2", "JUANPEREZ 2", Paso::Abierta},
        {"registry office", f.TxtOfReg, "of-3b.", "OF-3B", Paso::Amazonia},
        {"registry sheet", f.TxtFicha, "a 1/2", "A12", Paso::Amazonia},
        {"Amazon assets", f.TxtActFijAmazonia, "1a-2.3", "123", Paso::Amazonia},
        {"box 140, one minus", casilla(140), "-1a2-3.4", "-1234", Paso::Ajustada},
        {"box 226, digits only", casilla(226), "4a-5b6 7", "4567", Paso::RepresentanteDni},
        {"box 226, letters", casilla(226), "ab-1 c2.", "AB1C2", Paso::RepresentantePasaporte},
    };
    // Steps run in the same order as the enum, which is the order their preparations depend on.
    for (const Paso paso : {Paso::Abierta, Paso::Ajustada, Paso::Amazonia, Paso::RepresentanteDni,
                            Paso::RepresentantePasaporte}) {
        prepara(paso);
        for (const auto &c : casos) {
            if (c.paso != paso)
                continue;
            SCOPED_TRACE(c.campo);
            auto *box = qobject_cast<controls::TextBox *>(c.w);
            ASSERT_NE(box, nullptr);
            // A closed or locked box would refuse every key, so the filter is only tested on an
            // open one.
            ASSERT_TRUE(box->isEnabled() && !box->Locked());
            // Emptied first so the expected text is everything the box kept from the typed keys,
            // for example "-12a.3,4 5" leaving "12345".
            box->setText(QString());
            box->setFocus();
            QTest::keyClicks(box, QString::fromUtf8(c.teclas));
            EXPECT_EQ(box->text(), QString::fromUtf8(c.esperado));
        }
    }
}

// The caption of box 146 must wrap into exactly two lines at the label's width, with the formula
// alone on the second.
TEST_F(Frm863Test, TheBalanceCaptionOfBox146BreaksBeforeItsFormula)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    QLabel *titulo = nullptr;
    for (QLabel *l : m_form->findChildren<QLabel *>()) {
        if (l->text().startsWith(QStringLiteral("SALDO DE LA DEUDA TRIBUTARIA")))
            titulo = l;
    }
    ASSERT_NE(titulo, nullptr);
    // The lines as the label lays them out in its width.
    QStringList lineas;
    // Each hard line break starts a paragraph, and each paragraph is laid out separately as the
    // label does.
    for (const QString &parrafo : titulo->text().split(QLatin1Char('\n'))) {
        QTextLayout layout(parrafo, titulo->font());
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opcion);
        layout.beginLayout();
        for (QTextLine linea = layout.createLine(); linea.isValid(); linea = layout.createLine()) {
            // The label's inner width, without its margins, is the width the text actually gets.
            linea.setLineWidth(titulo->contentsRect().width());
            lineas << parrafo.mid(linea.textStart(), linea.textLength()).trimmed();
        }
        layout.endLayout();
    }
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("SALDO DE LA DEUDA TRIBUTARIA"),
                                   QStringLiteral("(Cas. 505 - 141 - 144 + 145)")}));
}

} // namespace pages_test

namespace pages_test {

// A new return starts with the usual answers selected and the fields behind other answers closed,
// and the widgets and the model agree on both.
TEST_F(Frm863Test, ANewReturnOpensWithTheUsualAnswersAndTheirFieldsClosed)
{
    abreNueva();
    const std::pair<const char *, int> respuestas[] = {
        {"OptRectifica", 0}, {"OptAgraria", 0},     {"OptDomiciliado", 1},  {"OptTipoCont", 0},
        {"OptConvEstab", 0}, {"OptLeyAmazonia", 0}, {"OptUbicAmazonia", 0}, {"OptDomFiscal", -1},
        {"OptZona", -1},     {"OptIngAnual", 0}};
    for (const auto &[opcion, indice] : respuestas) {
        EXPECT_EQ(m_form->Opt(opcion)->selected(), indice) << opcion;
        // The model's item 0 is selected exactly when the expected answer is 0, so answers of 1 or
        // -1 must leave item 0 unselected in the model too.
        EXPECT_EQ(m_form->model().optionSelected(opcion, 0), indice == 0) << opcion;
    }
    const std::pair<QWidget *, bool> campos[] = {{m_form->CmbRuc, true},
                                                 {m_form->TxtRazon, false},
                                                 {m_form->TxtTelefono, true},
                                                 {m_form->MkePeriodo, false},
                                                 {m_form->TxtBaseLegal, false},
                                                 {m_form->TxtNumOrdenF2119, false},
                                                 {m_form->TxtNumOrdenF2305, false},
                                                 {m_form->TxtUbigeo, false},
                                                 {m_form->CmdZona1, false},
                                                 {m_form->TxtOfReg, false},
                                                 {m_form->TxtActFijAmazonia, false}};
    for (const auto &[campo, abierto] : campos) {
        EXPECT_EQ(campo->isEnabled(), abierto) << campo->objectName().toStdString();
        EXPECT_EQ(m_form->model().controlEnabled(campo->objectName().toStdString()), abierto)
            << campo->objectName().toStdString();
    }
}

// With every answer that opens the location picker given, the location code itself stays disabled:
// Tab skips it and typed text is ignored.
TEST_F(Frm863Test, TheLocationCodeTakesNoTypingWhateverTheAnswers)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    m_form->SSTab2->setTab(2);
    processEvents();
    clic(m_form->Opt("OptLeyAmazonia")->item(1));
    clic(m_form->Opt("OptDomFiscal")->item(1));
    clic(m_form->Opt("OptZona")->item(0));
    ASSERT_TRUE(m_form->CmdZona1->isEnabled());
    ASSERT_TRUE(m_form->TxtOfReg->isEnabled());
    EXPECT_FALSE(m_form->TxtUbigeo->isEnabled());
    EXPECT_FALSE(m_form->model().controlEnabled("TxtUbigeo"));
    // Tab from the picker's button goes past the code to the registry office.
    m_form->CmdZona1->setFocus();
    QTest::keyClick(m_form->CmdZona1, Qt::Key_Tab);
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(m_form->TxtOfReg));
    // Keys sent straight to the disabled field leave it empty.
    QTest::keyClicks(m_form->TxtUbigeo, "150101xy");
    EXPECT_EQ(m_form->TxtUbigeo->text(), "");
}

// The agrarian filing date takes its digits after a click to the right of its prompts.
TEST_F(Frm863Test, TheAgrarianDateTakesADateTypedAfterAClickToItsRight)
{
    abreNueva();
    ASSERT_GE(eligeRuc(famdb::kRucOtherUser2), 0);
    m_form->SSTab2->setTab(1);
    processEvents();
    clic(m_form->Opt("OptAgraria")->item(1));
    processEvents();
    controls::MaskEdBox *fecha = m_form->MkePeriodo;
    ASSERT_TRUE(fecha->isEnabled());
    ASSERT_EQ(fecha->Text(), QStringLiteral("__/__/____"));
    const int x = fecha->width() - 3;
    // The click point must lie more than six pixels past the drawn prompt text, or the test would
    // not be clicking to its right.
    ASSERT_GT(x, fecha->fontMetrics().horizontalAdvance(fecha->Text()) + 6);
    QTest::mouseClick(fecha, Qt::LeftButton, {}, QPoint(x, fecha->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(fecha));
    QTest::keyClicks(fecha, QStringLiteral("15042003"));
    EXPECT_EQ(fecha->Text(), QStringLiteral("15/04/2003"));
    EXPECT_EQ(m_form->model().controlText("MkePeriodo"), "15/04/2003");
}

// A new return stored, left and opened again shows what it showed; Validar and Salir then ask
// nothing, and Grabar stores the same rows with the same messages.
TEST_F(Frm863Test, AReopenedReturnShowsAndStoresWhatWasSaved)
{
    const struct {
        const char *nombre;
        const char *ruc;
        const char *razon;
        const char *opcion;
        int indice;
        std::vector<std::pair<int, const char *>> casillas;
        const char *saldo;
    } casos[] = {
        {"agrarian",
         famdb::kRucOtherUser2,
         "AGROINDUSTRIAS SELVA VERDE S.A.",
         "OptAgraria",
         1,
         {{461, "1,000,000"}, {464, "(600,000)"}, {180, "10,000"}},
         "60,000"},
        {"not domiciled",
         famdb::kRucOtherUser,
         "TRANSPORTES SAN MARTIN E.I.R.L.",
         "OptDomiciliado",
         0,
         {{461, "1,000,000"}, {464, "(600,000)"}, {113, "58,000"}, {180, "8,000"}},
         "58,000"},
    };
    // The inconsistencies list that Validar may show is accepted at once.
    const auto aceptaLista = [] {
        // Clicks Aceptar on any visible consistency list; it is posted on a zero timer before
        // Validar so it runs once the click has shown the list.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *lista = qobject_cast<FrmConsist *>(w); lista && lista->isVisible())
                lista->cmdAceptar()->click();
        }
    };
    for (const auto &c : casos) {
        abreNueva();
        ASSERT_GE(eligeRuc(c.ruc), 0) << c.nombre;
        clic(m_form->Opt(c.opcion)->item(c.indice));
        processEvents();
        for (const auto &[n, t] : c.casillas)
            m_form->model().setText(n, t);
        // The balance is checked before storing so a wrong computation is not mistaken for a
        // reopening fault.
        ASSERT_EQ(textoCasilla(146), c.saldo) << c.nombre;
        m_script.clear();
        m_form->CmdGrabar->click();
        processEvents();
        const std::vector<std::string> alGrabar = mensajes();
        ASSERT_FALSE(alGrabar.empty()) << c.nombre;
        // Storing this return's numbers first shows the payment-order note.
        EXPECT_EQ(alGrabar.front(), loadsave::kMsgOrdenPago) << c.nombre;
        std::map<int, QString> vistas;
        // Every box's display text right after storing, to compare with the reopened form.
        for (int n : boxcalc::Frm863Model::aCasillas())
            vistas[n] = textoCasilla(n);
        const test_support::Rows almacenadas = filas(c.ruc);
        m_script.clear();
        m_form->CmdCancelar->click();
        processEvents();
        EXPECT_TRUE(mensajes().empty()) << c.nombre;

        abreModificar(c.ruc, c.razon);
        for (int n : boxcalc::Frm863Model::aCasillas())
            EXPECT_EQ(textoCasilla(n), vistas[n]) << c.nombre << ": box " << n;
        EXPECT_FALSE(m_form->model().AlgunCambio) << c.nombre << " opened";
        QTimer::singleShot(0, aceptaLista);
        m_form->CmdValidar->click();
        processEvents();
        EXPECT_FALSE(m_form->model().AlgunCambio) << c.nombre << " after Validar";
        // Cancel on the note of the amount to pay takes the clerk to box 180, which shows its
        // edit form.
        m_script.answer(msg::Answer::Cancel);
        m_form->CmdValidar->click();
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), casilla(180)) << c.nombre;
        EXPECT_FALSE(m_form->model().AlgunCambio) << c.nombre << " after Validar, Cancel";
        // Leaving 180 must bring back exactly its stored display text and still count as no
        // change.
        entra(461);
        EXPECT_EQ(textoCasilla(180), vistas[180]) << c.nombre;
        EXPECT_FALSE(m_form->model().AlgunCambio) << c.nombre << " after leaving box 180";

        m_script.clear();
        m_form->CmdGrabar->click();
        processEvents();
        // A second store with nothing typed repeats the same messages and writes the same rows.
        EXPECT_EQ(mensajes(), alGrabar) << c.nombre;
        EXPECT_EQ(filas(c.ruc), almacenadas) << c.nombre;
        EXPECT_EQ(textoCasilla(146), c.saldo) << c.nombre;
    }
}

// Adds the helpers that type and store one regime case, snapshot each box's own state, and press
// keys where the focus is.
class Frm863ReabreTest : public Frm863Test {
protected:
    std::string razon(const char *ruc) const
    {
        // Returns the first column of the first row; at() throws if the RUC has no taxpayer row.
        return test_support::rows(*app_state().gdbBase, "SELECT nombre FROM CONT WHERE doc_id_d=?",
                                  {dao::Value(ruc)})
            .at(0)
            .at(0);
    }

    // The case typed into a new return as a clerk does: answers clicked, amounts entered.
    void nuevaGrabada(const regimes::Caso &c)
    {
        // ASSERTs here only end this helper, so each caller checks HasFatalFailure afterwards.
        abreNueva();
        ASSERT_GE(eligeRuc(c.ruc), 0);
        m_form->model().setControlText("TxtTelefono", -1, "215678");
        for (const auto &[opcion, indice] : c.opciones) {
            clic(m_form->Opt(opcion)->item(indice));
            processEvents();
        }
        // The agrarian yes needs a filing date before the return can be stored.
        if (m_form->model().optionSelected(boxcalc::ctl::OptAgraria, 1))
            m_form->model().setControlText("MkePeriodo", -1, "15/04/2003");
        // Payment rows go into TMPACTA before the amounts, so the 128 recalculation below can read
        // them.
        for (const auto &[periodo, importe] : c.pagos) {
            app_state().gdbBase->Execute(
                "INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r, tipo_asist)"
                " VALUES (?, ?, '0', '0', '0', '4')",
                {dao::Value(periodo), dao::Value(importe)});
        }
        for (const auto &[n, t] : c.casillas)
            m_form->model().setText(n, t);
        // Recomputes 128 only when the case brings payments; otherwise 128 keeps what setText gave
        // it.
        if (!c.pagos.empty())
            m_form->model().Calcular128_131(128);
        if (c.saldo) {
            ASSERT_EQ(textoCasilla(146), c.saldo);
        }
        m_form->CmdGrabar->click();
        processEvents();
        // A store that succeeded clears the changed flag; the messages are printed if it did not.
        ASSERT_FALSE(m_form->model().AlgunCambio) << testing::PrintToString(mensajes());
    }

    // Each box open or closed and shown or hidden by its own state, whatever its frame's.
    std::map<int, std::string> abiertas() const
    {
        std::map<int, std::string> estados;
        for (int n : boxcalc::Frm863Model::aCasillas()) {
            const controls::TextBox *t = casilla(n);
            // WA_ForceDisabled is set only when the box itself was disabled, not when it inherits
            // a disabled frame, and isHidden reports the box's own hidden flag.
            std::string e = t->testAttribute(Qt::WA_ForceDisabled) ? "closed" : "open";
            if (t->isHidden())
                e += " hidden";
            estados[n] = e;
        }
        return estados;
    }

    // A key where the focus is, as the clerk presses it.
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *destino = QApplication::focusWidget();
        // Falls back to the form when nothing has the focus, so the key is never sent to a null
        // widget.
        QTest::keyClick(destino ? destino : m_form.get(), key, mods);
        processEvents();
    }
};

// Reopened with a balance owed and no inflation adjustment, the update of the balance stays
// closed: the payment page's access key lands in the exporter's balance, which keeps a digit.
TEST_F(Frm863ReabreTest, AltULandsInTheFirstOpenBoxOfAReopenedAgrarianDebt)
{
    // Picked by index and checked by name, so a reordered case table fails here instead of testing
    // the wrong case.
    const regimes::Caso &c = regimes::kCasos[5];
    ASSERT_STREQ(c.nombre, "agrarian15_debt");
    nuevaGrabada(c);
    // The ASSERT inside nuevaGrabada only returned from the helper, so the test stops here
    // instead.
    if (HasFatalFailure())
        return;
    m_form->CmdCancelar->click();
    processEvents();

    abreModificar(c.ruc, razon(c.ruc));
    // Alt+U switches to page 4 and lands in 141, the first open box there.
    tecla(Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(m_form->SSTab1->Tab(), 4);
    ASSERT_EQ(QApplication::focusWidget(), casilla(141));
    // 141 keeps the digit and the focus stays put.
    tecla(Qt::Key_7);
    EXPECT_EQ(QApplication::focusWidget(), casilla(141));
    EXPECT_EQ(textoCasilla(141), "7");
    // With no inflation adjustment, 140 stays closed and empty.
    EXPECT_FALSE(casilla(140)->isEnabled());
    EXPECT_EQ(textoCasilla(140), "");
}

// A new return of each regime stored, left and opened again: every box is open or closed,
// locked, shown and a tab stop as it was when stored, the return opens unchanged, and a second
// Grabar stores the same rows.
class Frm863ReopenTest : public Frm863ReabreTest,
                         public ::testing::WithParamInterface<regimes::Caso> {};

// Each box's text and state, every other control's state, and the stored rows are compared between
// the first store and the reopened form.
TEST_P(Frm863ReopenTest, EveryBoxOpensAsItWasStored)
{
    const regimes::Caso &c = GetParam();
    nuevaGrabada(c);
    if (HasFatalFailure())
        return;
    std::map<int, QString> textos;
    for (int n : boxcalc::Frm863Model::aCasillas())
        textos[n] = textoCasilla(n);
    // Taken while the new return is still open, to compare with the reopened form.
    const std::map<int, std::string> estados = estadoCasillas();
    const test_support::Rows almacenadas = filas(c.ruc);
    m_form->CmdCancelar->click();
    processEvents();

    // Taken after Cancel and before reopening.
    const std::map<std::string, std::string> campos = estadoCampos();
    abreModificar(c.ruc, razon(c.ruc));
    EXPECT_FALSE(m_form->model().AlgunCambio);
    const std::map<int, std::string> reabierta = estadoCasillas();
    for (int n : boxcalc::Frm863Model::aCasillas()) {
        EXPECT_EQ(reabierta.at(n), estados.at(n)) << "box " << n;
        EXPECT_EQ(textoCasilla(n), textos[n]) << "box " << n;
    }
    // So is every other control, but the taxpayer's: chosen in a list on a new return, shown
    // as a number on a stored one.
    std::map<std::string, std::string> antes = campos;
    std::map<std::string, std::string> ahora = estadoCampos();
    // The taxpayer is shown in a different control on each kind of opening, so both controls are
    // dropped from both snapshots.
    for (const char *porModo : {"CmbRuc", "TxtNumRuc"}) {
        antes.erase(porModo);
        ahora.erase(porModo);
    }
    // operator[] adds an empty entry for any name the reopened form lacks, which both fails the
    // comparison and grows ahora.
    for (const auto &[nombre, estado] : antes)
        EXPECT_EQ(ahora[nombre], estado) << nombre;
    // Equal sizes also catch controls that exist only in the reopened form.
    EXPECT_EQ(ahora.size(), antes.size());
    // Stored again with nothing typed, it stores the same rows.
    m_form->CmdGrabar->click();
    processEvents();
    EXPECT_EQ(filas(c.ruc), almacenadas);
}

// Its sent copy, opened to view, is locked and grey but keeps each box open or closed and
// shown or hidden as stored.
TEST_P(Frm863ReopenTest, TheSentCopyOpensEveryBoxAsItWasStored)
{
    const regimes::Caso &c = GetParam();
    nuevaGrabada(c);
    if (HasFatalFailure())
        return;
    const std::map<int, std::string> estados = abiertas();
    m_form->CmdCancelar->click();
    processEvents();
    // Copies the stored return to the sent tables under a correlative and a control number, which
    // the opening below must name.
    m_family.copyToSent(c.ruc, "001", "90316254");

    DatosDeclaracion d;
    d.iAccion = 1;
    d.sRuc = c.ruc;
    d.sRazon = razon(c.ruc);
    d.bHistorico = true;
    d.sCorrel = "001";
    d.sNumControl = "90316254";
    // Set before abre, since the form is opened with giOpcion already set to 1.
    app_state().giOpcion = 1;
    abre(d);
    // Box 300 opening read-only stands for the copy being locked.
    EXPECT_TRUE(casilla(300)->isReadOnly());
    const std::map<int, std::string> enviada = abiertas();
    for (int n : boxcalc::Frm863Model::aCasillas())
        EXPECT_EQ(enviada.at(n), estados.at(n)) << "box " << n;
}

// Each case's nombre becomes the test's name suffix, so names must be unique and made only of
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(EveryRegime, Frm863ReopenTest, ::testing::ValuesIn(regimes::kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

} // namespace pages_test

namespace pages_test {

// Letters composed from dead keys, or given by an input method, meet each box's own rule as
// typed keys do: an amount keeps its digits only, a name keeps every letter as its bare
// capital; every character refused beeps, and Grabar stores what the box shows.
TEST_F(Frm863Test, ComposedLettersMeetEachBoxRuleAndGrabarStoresWhatIsShown)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    const struct {
        const char *campo;
        QWidget *w;
        std::vector<const char *> compuestas;
        const char *queda;
        int pitidos;
        const char *casilla; // its stored row, if it is a box
    } casos[] = {
        {"amount 300", casilla(300), {"á", "5", "\"", "è"}, "850005", 3, "300"},
        {"amount 461, one text", casilla(461), {"1ñ2"}, "12", 1, "461"},
        {"box 211", casilla(211), {"a", "é", "-1"}, "A-1", 1, "211"},
        {"accountant's surname", f.TxtNombreA, {"á", "é", "ü", "p"}, "AEUP", 0, nullptr},
        {"telephone", f.TxtTelefono, {"4", "´", "5"}, "45", 1, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        auto *box = qobject_cast<controls::TextBox *>(c.w);
        ASSERT_NE(box, nullptr);
        // Walks up from the box and brings forward every tab strip page that contains it, so the
        // box is visible and can be clicked.
        for (QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
            auto *strip = qobject_cast<controls::TabStrip *>(w);
            for (int i = 0; strip && i < strip->Tabs(); ++i) {
                if (strip->widget(i)->isAncestorOf(box) && strip->Tab() != i)
                    strip->setTab(i);
            }
        }
        processEvents();
        clic(box);
        processEvents();
        ASSERT_TRUE(box->hasFocus());
        // Select-all and Backspace empty the box through the keyboard rather than setText.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        // Amount 300 is refilled with 85000, so its case checks appending: "á", "\"" and "è" are
        // refused with three beeps and "5" makes "850005".
        if (std::string(c.campo) == "amount 300")
            QTest::keyClicks(box, QStringLiteral("85000"));
        const int pitidos = controls::beepCount();
        for (const char *compuesta : c.compuestas) {
            // Each commit string is sent as one event; "1ñ2" in 461 keeps "12" and beeps once.
            QInputMethodEvent e;
            e.setCommitString(QString::fromUtf8(compuesta));
            QApplication::sendEvent(box, &e);
        }
        EXPECT_EQ(box->Text().toStdString(), c.queda);
        EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos);
    }
    // Moves the focus out of the last edited box before storing, so no box is still showing its
    // edit form.
    f.CmdGrabar->setFocus();
    processEvents();
    std::map<std::string, std::string> mostradas;
    for (const auto &c : casos) {
        // Only cases tied to a box have a stored row; the expected value is the shown text passed
        // through the same number pattern.
        if (c.casilla)
            mostradas[c.casilla] = numfmt::Format(
                std::string_view(qobject_cast<controls::TextBox *>(c.w)->Text().toStdString()),
                "###########0");
    }
    m_script.clear();
    f.CmdGrabar->click();
    processEvents();
    for (const auto &[n, mostrada] : mostradas) {
        const auto guardada = test_support::rows(
            *app_state().gdbBase, "SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla=?",
            {dao::Value(famdb::kRucUnsent), dao::Value(n)});
        // Exactly one DET row per box for this RUC.
        ASSERT_EQ(guardada.size(), 1u) << "box " << n;
        EXPECT_EQ(guardada[0][0], mostrada) << "box " << n;
    }
}

// The names and registry fields keep each letter a Spanish clerk types, the marked ones as
// their bare capitals, take no paste of them either, and Grabar stores what they show.
TEST_F(Frm863Test, NamesAndRegistryFieldsKeepMarkedLettersBareAndGrabarStoresThem)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    // The registry fields open with a yes to the Amazon law.
    f.SSTab2->setTab(2);
    processEvents();
    clic(f.Opt("OptLeyAmazonia")->item(1));
    const struct {
        const char *campo;
        controls::TextBox *box;
        const char *teclas;
        const char *queda;
        int pitidos; // the blank or "-" the field refuses; never a letter
        const char *casilla;
    } casos[] = {
        {"accountant's surname", f.TxtNombreA, "Peña Gómez", "PENA GOMEZ", 0, "815"},
        {"accountant's name", f.TxtNombreN, "ÁNGEL Ñuño", "ANGEL NUNO", 0, "814"},
        {"representative's surname", f.txtApellidoRL, "Müller-Ibáñez", "MULLERIBANEZ", 1, "817"},
        {"representative's name", f.txtNombreRL, "JOSÉ ÜRSULA", "JOSE URSULA", 0, "818"},
        {"registry office", f.TxtOfReg, "Cañete-Ü1", "CANETE-U1", 0, "280"},
        {"registry sheet", f.TxtFicha, "ñ í", "NI", 1, "281"},
    };
    // The clipboard holds marked capitals, so the Ctrl+V below has something to refuse.
    QApplication::clipboard()->setText(QStringLiteral("ÑANDÚ"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        ASSERT_TRUE(c.box->isEnabled() && !c.box->Locked());
        c.box->setText(QString());
        c.box->setFocus();
        const int pitidos = controls::beepCount();
        test_support::typeCharacters(c.box, QString::fromUtf8(c.teclas));
        // "Müller-Ibáñez" gives "MULLERIBANEZ" with one beep for the refused '-'.
        EXPECT_EQ(c.box->Text().toStdString(), c.queda);
        EXPECT_EQ(controls::beepCount() - pitidos, c.pitidos);
        // The paste leaves the text exactly as typed.
        QTest::keyClick(c.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.box->Text().toStdString(), c.queda);
    }
    // Moves the focus to Grabar first so every field has been left before storing.
    f.CmdGrabar->setFocus();
    processEvents();
    m_script.clear();
    f.CmdGrabar->click();
    processEvents();
    for (const auto &c : casos) {
        const auto guardada = test_support::rows(
            *app_state().gdbBase, "SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla=?",
            {dao::Value(famdb::kRucUnsent), dao::Value(c.casilla)});
        ASSERT_EQ(guardada.size(), 1u) << c.campo;
        // The stored value is exactly the shown text of each field.
        EXPECT_EQ(guardada[0][0], c.queda) << c.campo;
    }
}

} // namespace pages_test
namespace pages_test {

// A click into a closed or locked box of the return, the clerk having left an open box of the
// same page, then a digit and Backspace: each beeps, no box changes, and the focus stays in
// the box the clerk left (a closed box takes no click) or the one the click put it in. A key
// that moves nothing there (an Alt chord no control takes, Esc, a function key, Up or Down, a
// modifier alone, a dead key) keeps the refusal: the digit after it beeps and changes nothing
// either, until a click into the open box gives it the digit.
TEST_F(Frm863Test, KeysAfterAClickIntoAClosedOrLockedBoxBeepAndChangeNothing)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    // Snapshot of every box's text, used to show that no box changed.
    const auto textos = [this] {
        std::map<int, std::string> t;
        for (int n : boxcalc::Frm863Model::aCasillas())
            t[n] = textoCasilla(n).toStdString();
        return t;
    };
    // Leaves an open box of the page of box n and clicks into n; where the focus then is.
    const auto dejaYClica = [this](int n, bool tomaElFoco) -> QWidget * {
        controls::TextBox *clicada = casilla(n);
        // Entering n first brings its page forward, so the first visible open box found below is
        // on the same page.
        entra(n);
        controls::TextBox *dejada = nullptr;
        for (int m : boxcalc::Frm863Model::aCasillas()) {
            controls::TextBox *t = casilla(m);
            // Boxes on other pages are not visible, so the first visible, enabled, writable box is
            // an open box of n's page.
            if (t->isVisible() && t->isEnabled() && !t->isReadOnly()) {
                dejada = t;
                break;
            }
        }
        EXPECT_NE(dejada, nullptr);
        if (!dejada)
            return nullptr;
        // TabFocusReason makes the focus arrive as a keyboard move, not as a click.
        dejada->setFocus(Qt::TabFocusReason);
        processEvents();
        EXPECT_TRUE(dejada->hasFocus());
        // The clicked box must have a visible area, or the click would land on some other widget.
        EXPECT_FALSE(clicada->visibleRegion().isEmpty());
        clic(clicada);
        processEvents();
        // A closed box takes no click, so the focus stays in the box that was left; a locked box
        // takes it.
        return tomaElFoco ? static_cast<QWidget *>(clicada) : dejada;
    };
    const struct {
        int casilla;
        bool tomaElFoco;
    } casos[] = {{137, false}, {140, false}, {215, false}, {230, false},
                 {139, true},  {342, true},  {463, true},  {466, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.casilla);
        QWidget *enfocada = dejaYClica(c.casilla, c.tomaElFoco);
        ASSERT_NE(enfocada, nullptr);
        const std::map<int, std::string> antes = textos();
        const int pitidos = controls::beepCount();
        // Each key goes where the click left the focus, or the case says where the focus was.
        for (Qt::Key tecla : {Qt::Key_7, Qt::Key_Backspace}) {
            ASSERT_EQ(QApplication::focusWidget(), enfocada) << "before " << tecla;
            QTest::keyClick(enfocada, tecla);
            processEvents();
        }
        // One beep each for the digit and for Backspace.
        EXPECT_EQ(controls::beepCount() - pitidos, 2);
        EXPECT_EQ(textos(), antes);
        EXPECT_EQ(QApplication::focusWidget(), enfocada);
    }
    const struct {
        const char *que;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    } teclas[] = {
        {"Alt+J", Qt::Key_J, Qt::AltModifier},
        {"Alt+Shift+9", Qt::Key_9, Qt::AltModifier | Qt::ShiftModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},
        {"F12", Qt::Key_F12, Qt::NoModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier},
        {"a dead key", Qt::Key_Dead_Acute, Qt::NoModifier},
    };
    for (const auto &t : teclas) {
        SCOPED_TRACE(t.que);
        // 215 is one of the closed boxes above, so the focus stays in the open box that was left.
        QWidget *enfocada = dejaYClica(215, false);
        ASSERT_NE(enfocada, nullptr);
        const std::map<int, std::string> antes = textos();
        // QTest sends no text for a dead key, so it is sent with an empty text explicitly.
        if (t.tecla == Qt::Key_Dead_Acute) {
            // The test library has no text for a dead key.
            QTest::sendKeyEvent(QTest::Click, enfocada, t.tecla, QString(), t.modificadores);
        } else {
            QTest::keyClick(enfocada, t.tecla, t.modificadores);
        }
        processEvents();
        ASSERT_EQ(QApplication::focusWidget(), enfocada);
        const int pitidos = controls::beepCount();
        QTest::keyClick(enfocada, Qt::Key_7);
        processEvents();
        // The key in between did not end the refusal: the digit still beeps once.
        EXPECT_EQ(controls::beepCount() - pitidos, 1);
        EXPECT_EQ(textos(), antes);
        // A click into the open box ends it: the digit goes in there.
        auto *dejada = qobject_cast<controls::TextBox *>(enfocada);
        ASSERT_NE(dejada, nullptr);
        clic(dejada);
        processEvents();
        // End first so the typed digit is appended whatever the click did to the cursor position.
        QTest::keyClick(dejada, Qt::Key_End);
        QTest::keyClick(dejada, Qt::Key_7);
        processEvents();
        EXPECT_TRUE(dejada->Text().endsWith(QLatin1Char('7'))) << dejada->Text().toStdString();
    }
}

} // namespace pages_test
namespace pages_test {

// A right click on every closed box of the return shows one menu, the locked box's: Copiar and
// Seleccionar todo, whether the box is locked (a computed total) or shows an assistant's total
// that no edit would change. An open box keeps the editing menu.
TEST_F(Frm863Test, EveryClosedBoxOffersOneMenuThatEditsNothing)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    const auto menuDe = [this](int n) {
        controls::TextBox *t = casilla(n);
        // Selects the text first so that actions needing a selection are offered.
        t->selectAll();
        const QPoint at(4, 4);
        QContextMenuEvent clicDerecho(QContextMenuEvent::Mouse, at, t->mapToGlobal(at));
        QApplication::sendEvent(t, &clicDerecho);
        std::vector<std::string> textos;
        // Reads the menu the event left open; no menu yields an empty list, which fails the
        // comparison.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return textos;
        for (const QAction *a : menu->actions()) {
            // Keeps the caption before any tab, dropping the shortcut text, and skips separators.
            if (!a->isSeparator())
                textos.push_back(a->text().section(QLatin1Char('\t'), 0, 0).toStdString());
        }
        menu->close();
        processEvents();
        return textos;
    };
    const std::vector<std::string> cerrada = {"&Copiar", "Seleccionar todo"};
    // Covers both kinds of closed box: locked computed totals and boxes that show an assistant's
    // total.
    for (int n : {100, 106, 301, 103, 105, 126, 128, 317, 417, 328, 428}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(menuDe(n), cerrada);
    }
    // Open box 300 offers the editing actions, Cortar among them.
    const std::vector<std::string> abierta = menuDe(300);
    EXPECT_NE(std::find(abierta.begin(), abierta.end(), "Cor&tar"), abierta.end())
        << testing::PrintToString(abierta);
}

} // namespace pages_test

/*
 * Tests the financial-statement box assistant on the demo family's unsent taxpayer, covering both
 * the line entry screen frmAsisCasillasEFIng and the list screen frmAsisCasillasEF. abre opens an
 * entry screen for a box, and lineaRuc fills in a RUC line and presses button 0 to save it. Each
 * check reads TMPF863CASEF directly, together with the messages recorded by the fixture's script,
 * so each test sees what the screen stored and what it told the user.
 */
#include "anexo_fixture.h"

#include "annex_entry/frmasiscasillasef.h"
#include "annex_entry/frmasiscasillasefing.h"
#include "famdb/famdb.h"

#include <QLabel>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

using anexo::frmAsisCasillasEF;
using anexo::frmAsisCasillasEFIng;

const char *kRuc = famdb::kRucUnsent;

class CasillaEFTest : public AnexoTest {
protected:
    // The members are set through setMiembro before Form_Load, which reads them. The screen is
    // shown so that focus and geometry behave as they do on a real window. The modify test passes
    // iAccion 2 with a stored type and number, and the other tests pass 1.
    std::unique_ptr<frmAsisCasillasEFIng> abre(int iAccion, const std::string &casilla,
                                               const std::string &tipo = {},
                                               const std::string &numero = {})
    {
        auto f = std::make_unique<frmAsisCasillasEFIng>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        f->setMiembro("sCasilla", casilla);
        f->setMiembro("sTipoDoc", tipo);
        f->setMiembro("sNumDoc", numero);
        f->Form_Load();
        f->show();
        return f;
    }

    // The type is chosen before the number is typed, because a number typed with no type chosen is
    // refused and wiped. The number and the name go in key by key, and the balance is set
    // directly.
    void lineaRuc(frmAsisCasillasEFIng &f, const QString &razon, const QString &saldo)
    {
        elige(f.documento->cboDocumento, QStringLiteral("06"));
        teclea(f.documento->TxtNumDoc, QString::fromLatin1(famdb::kRucSent));
        teclea(f.documento->TxtRazon, razon);
        f.txtSaldo->setText(saldo);
        f.cmdAccion(0)->click();
    }

    // The nine columns come back in this fixed order, so each test can compare a whole row or pick
    // a column by index: 4 is the name, 7 the balance.
    std::vector<std::vector<std::string>> lineas()
    {
        return filas("SELECT casilla, tipo_doc, nro_doc, tipo_des, des_nom_razon, des_razon,"
                     " des_apellido_p, saldo, cnumero FROM TMPF863CASEF ORDER BY casilla, saldo");
    }
};

// With sUIT at 3100, three UIT is 9300. A balance of exactly 9300 is refused with a message and no
// row is stored, while 9301 is stored. A RUC line is saved with tipo_des "0", the company name in
// both name columns, no surname and cnumero "000000". After the save, the type list is left with
// nothing chosen.
TEST_F(CasillaEFTest, LineAboveThreeUitIsStoredAndExactlyThreeUitIsRefused)
{
    auto f = abre(1, "301");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Detalle de Asistente Casilla 301"));
    QStringList etiquetas;
    for (const QLabel *l : f->documento->fraDocumento->findChildren<QLabel *>())
        etiquetas << l->text();
    EXPECT_TRUE(etiquetas.contains(QStringLiteral("Codigo. :")))
        << etiquetas.join(u'|').toStdString();
    EXPECT_EQ(f->sUIT, "3100");
    lineaRuc(*f, QStringLiteral("CLIENTE UNO SAC"), QStringLiteral("9300"));
    EXPECT_EQ(mensajes(), std::vector<std::string>{"El Saldo debe ser Mayor a 3 UIT"});
    EXPECT_EQ(cuenta("TMPF863CASEF"), 0);

    // Only the balance is changed here, which shows that the type, number and name survive the
    // refusal.
    f->txtSaldo->setText(QStringLiteral("9301"));
    f->cmdAccion(0)->click();
    ASSERT_EQ(lineas().size(), 1u);
    EXPECT_EQ(lineas()[0],
              (std::vector<std::string>{"301", "6", famdb::kRucSent, "0", "CLIENTE UNO SAC",
                                        "CLIENTE UNO SAC", "", "9301", "000000"}));
    EXPECT_EQ(f->documento->cboDocumento->ListIndex(), -1);
}

// None of these steps may move or resize the window: neither choosing a type nor switching between
// the two description options.
TEST_F(CasillaEFTest, NameChoiceKeepsTheScreenStillAndLongNamesShowWhole)
{
    auto f = abre(1, "301");
    QApplication::processEvents();
    const QRect lugar = f->geometry();
    elige(f->documento->cboDocumento, QStringLiteral("06"));
    QApplication::processEvents();
    EXPECT_EQ(f->geometry(), lugar);
    f->documento->optDesc(1)->setValue(true);
    QApplication::processEvents();
    EXPECT_EQ(f->geometry(), lugar);
    f->documento->optDesc(0)->setValue(true);
    QApplication::processEvents();
    EXPECT_EQ(f->geometry(), lugar);

    // A name of forty characters, and the longest document type in the closed list.
    controls::TextBox *razon = f->documento->TxtRazon;
    razon->setText(QStringLiteral("EMPRESA DISTRIBUIDORA COMERCIAL ANDINA S"));
    ASSERT_EQ(razon->text().size(), 40);
    // The 40-character name must fit inside the box: its pixel width plus a frame on each side and
    // 4 pixels of margin must not exceed the box's width.
    const int marco = razon->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, razon);
    EXPECT_LE(razon->fontMetrics().horizontalAdvance(razon->text()) + 2 * marco + 4,
              razon->width());
    controls::Combo *tipo = f->documento->cboDocumento;
    QStyleOptionComboBox opcion;
    opcion.initFrom(tipo);
    const QRect texto = tipo->style()->subControlRect(QStyle::CC_ComboBox, &opcion,
                                                      QStyle::SC_ComboBoxEditField, tipo);
    // The entry's hidden tail follows a run of blanks.
    const QString visible = tipo->currentText().section(QStringLiteral("   "), 0, 0);
    EXPECT_LE(tipo->fontMetrics().horizontalAdvance(visible), texto.width());
    EXPECT_TRUE(tipo->currentText().contains(QStringLiteral("REG. UNICO DE CONTRIBUYENTES")));
}

// On box 335, type "99" fills the number with twelve zeros and the name with kConsolidado, greys
// both boxes and selects option 0. A balance of 1 is accepted, so this box has no three-UIT floor.
// A second "99" line has the same key and is refused, leaving the count at one.
TEST_F(CasillaEFTest, ConsolidatedLineHasAFixedKeyAndNoLowerLimit)
{
    auto f = abre(1, "335");
    elige(f->documento->cboDocumento, QStringLiteral("99"));
    EXPECT_EQ(f->documento->TxtNumDoc->Text(), QStringLiteral("000000000000"));
    EXPECT_FALSE(f->documento->TxtNumDoc->isEnabled());
    EXPECT_EQ(f->documento->TxtRazon->Text(), QString::fromLatin1(anexo::kConsolidado));
    EXPECT_FALSE(f->documento->TxtRazon->isEnabled());
    EXPECT_TRUE(f->documento->optDesc(0)->Value());
    f->txtSaldo->setText(QStringLiteral("1"));
    f->cmdAccion(0)->click();
    ASSERT_EQ(cuenta("TMPF863CASEF"), 1);

    elige(f->documento->cboDocumento, QStringLiteral("99"));
    f->txtSaldo->setText(QStringLiteral("5"));
    // The earlier messages are cleared so that only the second save's message is compared.
    m_script->clear();
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"Ya se registró el dato."});
    EXPECT_EQ(cuenta("TMPF863CASEF"), 1);
}

// The consolidated type greys the name box that the choice of "Razón Social" gave the focus to.
// The keys typed next must not land in the balance already typed, nor press a button.
TEST_F(CasillaEFTest, TheConsolidatedTypeChosenByKeysKeepsTheTypedBalanceAndPressesNothing)
{
    auto f = abre(1, "335");
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    // The focus is given with MouseFocusReason, as a click would give it, before the balance is
    // typed.
    f->txtSaldo->setFocus(Qt::MouseFocusReason);
    teclea(f->txtSaldo, QStringLiteral("5000"));
    f->documento->cboDocumento->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    elige(f->documento->cboDocumento, QStringLiteral("99"));
    QApplication::processEvents();
    ASSERT_FALSE(f->documento->TxtRazon->isEnabled());
    // Each key goes to whatever holds the focus after the greying, or to the form when nothing
    // does. This way the test follows the focus wherever the choice moved it.
    for (Qt::Key k : {Qt::Key_7, Qt::Key_Return, Qt::Key_Space}) {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : f.get(), k);
        QApplication::processEvents();
    }
    EXPECT_EQ(f->txtSaldo->Text(), QStringLiteral("5000"));
    EXPECT_EQ(f->documento->fCodigo(), "99");
    EXPECT_EQ(f->documento->TxtRazon->Text(), QString::fromLatin1(anexo::kConsolidado));
    EXPECT_EQ(cuenta("TMPF863CASEF"), 0);
    EXPECT_TRUE(mensajes().empty()) << testing::PrintToString(mensajes());
    EXPECT_TRUE(f->isVisible());
}

// Button 1 (Salir), pressed on a changed screen, asks whether to save the changes. Answering Yes
// runs the same key check as a save: it shows the duplicate message, keeps the screen open and
// leaves the stored row's name and balance untouched.
TEST_F(CasillaEFTest, SalirWithYesRefusesAStoredKeyAsGrabarDoes)
{
    auto f = abre(1, "301");
    lineaRuc(*f, QStringLiteral("CLIENTE UNO SAC"), QStringLiteral("9301"));
    ASSERT_EQ(cuenta("TMPF863CASEF"), 1);

    elige(f->documento->cboDocumento, QStringLiteral("06"));
    teclea(f->documento->TxtNumDoc, QString::fromLatin1(famdb::kRucSent));
    teclea(f->documento->TxtRazon, QStringLiteral("OTRO"));
    teclea(f->txtSaldo, QStringLiteral("50000"));
    m_script->clear();
    // The answer is queued before the click, so the question takes it without a window appearing.
    m_script->answer(msg::Answer::Yes);
    f->cmdAccion(1)->click();
    EXPECT_EQ(mensajes(), (std::vector<std::string>{
                              "¿El formulario ha sido modificado, desea guardar los cambios?",
                              "Ya se registró el dato."}));
    EXPECT_FALSE(f->Descargado());
    ASSERT_EQ(lineas().size(), 1u);
    EXPECT_EQ(lineas()[0][4], "CLIENTE UNO SAC");
    EXPECT_EQ(lineas()[0][7], "9301");
}

// On box 304, type "01" selects the natural-person option and disables the company option. The
// letter in "12A34567" is dropped, leaving seven digits, which the save refuses. One more digit
// makes eight, and the line is stored with the name "surname , first name".
TEST_F(CasillaEFTest, DniNeedsEightDigitsAndTakesNoLetters)
{
    auto f = abre(1, "304");
    elige(f->documento->cboDocumento, QStringLiteral("01"));
    EXPECT_TRUE(f->documento->optDesc(1)->Value());
    EXPECT_FALSE(f->documento->optDesc(0)->isEnabled());
    teclea(f->documento->TxtNumDoc, QStringLiteral("12A34567"));
    EXPECT_EQ(f->documento->TxtNumDoc->Text(), QStringLiteral("1234567"));
    f->documento->TxtApePat->setText(QStringLiteral("QUISPE"));
    f->documento->txtNombre1->setText(QStringLiteral("ANA"));
    f->txtSaldo->setText(QStringLiteral("10000"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"El número de documento no es válido."});
    teclea(f->documento->TxtNumDoc, QStringLiteral("8"));
    f->cmdAccion(0)->click();
    ASSERT_EQ(lineas().size(), 1u);
    EXPECT_EQ(lineas()[0][4], "QUISPE , ANA");
}

// The typed digit brings the message and the box stays empty. Saving afterwards then refuses the
// empty number.
TEST_F(CasillaEFTest, NumberTypedBeforeTheTypeIsRefused)
{
    auto f = abre(1, "301");
    teclea(f->documento->TxtNumDoc, QStringLiteral("1"));
    EXPECT_EQ(mensajes(),
              std::vector<std::string>{"Debe seleccionar primero el tipo de documento."});
    EXPECT_TRUE(f->documento->TxtNumDoc->Text().isEmpty());
    m_script->clear();
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"El número de documento no es válido."});
}

TEST_F(CasillaEFTest, ModifyToANaturalPersonKeepsTheFormerCompanyName)
{
    {
        auto f = abre(1, "301");
        lineaRuc(*f, QStringLiteral("CLIENTE UNO SAC"), QStringLiteral("12500"));
        lineaRuc(*f, QStringLiteral("X"), QStringLiteral("1"));
    }
    // A line for the same RUC in box 304 checks that the modify screen changes only the row of box
    // 301.
    db().Execute("INSERT INTO TMPF863CASEF (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " casilla, tipo_doc, nro_doc, tipo_des, des_nom_razon, des_razon, saldo,"
                 " cnumero) VALUES (6, ?, '2003', '0863', 0, '304', 6, ?, '0', 'OTRA', 'OTRA',"
                 " '20000', '000000')",
                 {dao::Value(kRuc), dao::Value(famdb::kRucSent)});
    // Modify mode loads the stored name and locks the number. Switching to the natural-person
    // option rewrites tipo_des, the name and the surname, but des_razon keeps "CLIENTE UNO SAC". A
    // successful save closes the screen.
    auto f = abre(2, "301", "6", famdb::kRucSent);
    EXPECT_EQ(f->documento->TxtRazon->Text(), QStringLiteral("CLIENTE UNO SAC"));
    EXPECT_FALSE(f->documento->TxtNumDoc->isEnabled());
    f->documento->optDesc(1)->setValue(true);
    f->documento->TxtApePat->setText(QStringLiteral("PEREZ"));
    f->documento->txtNombre1->setText(QStringLiteral("LUIS"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    const auto rows = lineas();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"301", "6", famdb::kRucSent, "1", "PEREZ , LUIS",
                                                 "CLIENTE UNO SAC", "PEREZ", "12500", "000000"}));
    EXPECT_EQ(rows[1][4], "OTRA");
}

TEST_F(CasillaEFTest, ListTotalsItsOwnBoxAndDeletesTheCurrentLine)
{
    auto insert = [&](const char *casilla, const char *numero, const char *saldo) {
        db().Execute("INSERT INTO TMPF863CASEF (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, casilla, tipo_doc, nro_doc, tipo_des, des_nom_razon, saldo,"
                     " cnumero) VALUES (6, ?, '2003', '0863', 0, ?, 1, ?, '1', 'X', ?,"
                     " '000000')",
                     {dao::Value(kRuc), dao::Value(casilla), dao::Value(numero),
                      dao::Value(saldo)});
    };
    // Box 301 totals 12500 + 9400 = 21,900. The 70000 row of box 304 is left out of the list and
    // the total.
    insert("301", "12345678", "12500");
    insert("301", "O'HARA;1", "9400");
    insert("304", "11111111", "70000");

    frmAsisCasillasEF f;
    f.sRuc = kRuc;
    f.setMiembro("sCasilla", "301");
    f.setMiembro("sTitulo", "Ingrese el Detalle de Clientes : ");
    f.Form_Load();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Asistente de la Casilla 301"));
    EXPECT_EQ(f.TextoResultado("TxtTotalImp"), "21,900");
    EXPECT_EQ(f.grdDetalleCasilla->Columns(5).CellText(0).trimmed(), QStringLiteral("L.E / DNI"));

    // The line at position 1 is the 9400 one: deleting it after Yes drops the total to 12,500 and
    // leaves two rows. Answering No deletes nothing.
    f.grdDetalleCasilla->DataSource()->Recordset()->setAbsolutePosition(1);
    m_script->answer(msg::Answer::Yes);
    f.cmdAccion(2)->click();
    EXPECT_EQ(f.TextoResultado("TxtTotalImp"), "12,500");
    EXPECT_EQ(cuenta("TMPF863CASEF"), 2);

    m_script->answer(msg::Answer::No);
    f.cmdAccion(2)->click();
    EXPECT_EQ(cuenta("TMPF863CASEF"), 2);
    // Button 3 closes the list.
    f.cmdAccion(3)->click();
    EXPECT_TRUE(f.Descargado());
}

// A sent return (bHistorico) disables saving and deleting but keeps closing enabled. An empty box
// shows an empty total, and a double click on the grid shows no message.
TEST_F(CasillaEFTest, SentReturnListOnlyShowsAndStillHandsBackTheTotal)
{
    frmAsisCasillasEF f;
    f.sRuc = kRuc;
    f.bHistorico = true;
    f.setMiembro("sCasilla", "337");
    f.Form_Load();
    EXPECT_FALSE(f.cmdAccion(0)->isEnabled());
    EXPECT_FALSE(f.cmdAccion(2)->isEnabled());
    EXPECT_TRUE(f.cmdAccion(3)->isEnabled());
    EXPECT_EQ(f.TextoResultado("TxtTotalImp"), "");
    emit f.grdDetalleCasilla->DblClick();
    EXPECT_TRUE(mensajes().empty());
}

} // namespace

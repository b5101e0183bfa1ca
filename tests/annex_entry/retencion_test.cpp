/*
 * Exercises the retention entry screen frmRetDistribucionUtil and the functions behind it,
 * checking the rows it writes to TMPF863REDUIT in the fixture's database. abre builds a screen for
 * one action, new (1) or modify (2), and sets its key members before Form_Load. llena fills in a
 * RUC shareholder through the screen's document part and its date and base boxes, and retenciones
 * and filas read the stored rows back. m_script answers the message boxes and records the ones
 * shown, so tests clear it just before the step whose messages they check. Validation, the rate
 * and storage are also called directly, without a screen.
 */
#include "anexo_fixture.h"

#include "annex_entry/frmretdistribucionutil.h"
#include "famdb/famdb.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>

namespace {

using anexo::frmRetDistribucionUtil;

// The taxpayer the entries belong to; each stored row carries it in doc_id_d, as the expected row
// in the new-row test shows.
const char *kRuc = famdb::kRucUnsent;

class RetencionTest : public AnexoTest {
protected:
    // sRuc, iAccion and the four key members are set before Form_Load because the load is the step
    // that uses them: in modify mode they pick the stored row the screen shows.
    std::unique_ptr<frmRetDistribucionUtil> abre(int iAccion, const std::string &tipo = {},
                                                 const std::string &numero = {},
                                                 const std::string &fecDist = {},
                                                 const std::string &fecPago = {})
    {
        auto f = std::make_unique<frmRetDistribucionUtil>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        f->setMiembro("sTipoDoc", tipo);
        f->setMiembro("sNumDoc", numero);
        f->setMiembro("sFecDist", fecDist);
        f->setMiembro("sFecPago", fecPago);
        f->Form_Load();
        f->show();
        return f;
    }

    // A RUC shareholder with the given dates and base.
    void llena(frmRetDistribucionUtil &f, const QString &razon, const QString &fecDist,
               const QString &fecPago, const QString &base)
    {
        // Type 06 is the RUC type, as the validation test's "06  -  RUC" entry shows, and the sent
        // family's RUC passes the RUC check. The name is set directly, while the dates are typed
        // digit by digit into their masks, so 31122003 is stored as 31/12/2003.
        elige(f.documento->cboDocumento, QStringLiteral("06"));
        teclea(f.documento->TxtNumDoc, QString::fromLatin1(famdb::kRucSent));
        f.documento->TxtRazon->setText(razon);
        teclea(f.mkeFecDistrib, fecDist);
        teclea(f.mkeFecPago, fecPago);
        // The base box gets the focus before its digits, as it would for a user; the retention box
        // follows the base, so 1001 at 0.041 shows 41.04.
        f.txtBaseImponible->setFocus();
        teclea(f.txtBaseImponible, base);
    }

    std::vector<std::vector<std::string>> retenciones()
    {
        // The columns come in the order the expected rows list them; ordering by payment date
        // keeps rows from several saves in a fixed order.
        return filas("SELECT tipo_doc, nro_doc, format(fec_dist_div,'dd/mm/yyyy'),"
                     " format(fec_pago,'dd/mm/yyyy'), tipo_des, des_razon, mto_imp_base,"
                     " mto_retenc, cnumero, semana, doc_id_d FROM TMPF863REDUIT"
                     " ORDER BY fec_pago");
    }
};

// Typed ahead of the screen after the type is chosen: the RUC, Enter past the person options
// (one stop) and the company name, which lands whole in its box.
TEST_F(RetencionTest, KeysAloneNameARucShareholderPastThePersonOptions)
{
    // Only key clicks reach the screen once the type is chosen, and each goes to whatever widget
    // has the focus at that moment, so the test proves where the focus moves.
    auto f = abre(1);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    elige(f->documento->cboDocumento, QStringLiteral("06"));
    QApplication::processEvents();
    // Choosing the type must leave the focus in the number box, or the typed digits would land
    // elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), f->documento->TxtNumDoc);
    const auto teclea = [](const QString &texto) {
        for (const QChar c : texto)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    };
    teclea(QString::fromLatin1(famdb::kRucSent));
    // The first Return leaves the number box and the second passes the person options with the
    // company option (0) still chosen, so the name goes into TxtRazon.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    teclea(QStringLiteral("acme sa"));
    QApplication::processEvents();
    EXPECT_EQ(f->documento->TxtNumDoc->Text(), QString::fromLatin1(famdb::kRucSent));
    EXPECT_EQ(f->documento->optDesc.selected(), 0);
    // The name box turns the typed lower case into upper case, and the surname box stays empty.
    EXPECT_EQ(f->documento->TxtRazon->Text(), QStringLiteral("ACME SA"));
    EXPECT_TRUE(f->documento->TxtApePat->Text().isEmpty());
}

TEST_F(RetencionTest, NewRowIsStoredWithItsKeyAndTheScreenClearsForTheNext)
{
    auto f = abre(1);
    llena(*f, QStringLiteral("DISTRIBUIDORA ANDINA S.A."), QStringLiteral("31122003"),
          QStringLiteral("07042004"), QStringLiteral("1001"));
    // 1001 × 0.041 = 41.041, shown with two decimals as 41.04.
    EXPECT_EQ(f->mkeRetencion->Text(), QStringLiteral("41.04"));
    // Button 0 saves; in new mode the screen stays open for the next entry.
    f->cmdAccion(0)->click();

    const auto rows = retenciones();
    // When the row is missing, the last message shown is printed to explain why.
    ASSERT_EQ(rows.size(), 1u) << (mensajes().empty() ? "" : mensajes().back());
    // The type is stored as 6 although 06 was chosen, tipo_des 0 marks the company option, and the
    // taxpayer's RUC lands in doc_id_d.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"6", famdb::kRucSent, "31/12/2003", "07/04/2004",
                                                 "0", "DISTRIBUIDORA ANDINA S.A.", "1001", "41.04",
                                                 "000000", "0", kRuc}));
    // After a save in new mode the screen is cleared for the next entry: no type chosen, an empty
    // date mask, no base and no pending change.
    EXPECT_FALSE(f->Descargado());
    EXPECT_EQ(f->documento->cboDocumento->ListIndex(), -1);
    EXPECT_EQ(f->mkeFecPago->Text(), QStringLiteral("__/__/____"));
    EXPECT_TRUE(f->txtBaseImponible->Text().isEmpty());
    EXPECT_FALSE(f->bModificado);
}

// The key is type, number, distribution date and payment date: a different base alone does not
// make a new row.
TEST_F(RetencionTest, SameFourKeyValuesAgainAreRefusedAnotherPaymentDateIsANewRow)
{
    auto f = abre(1);
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("1000"));
    f->cmdAccion(0)->click();
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("2000"));
    // Cleared so that only the refused save's message is compared.
    m_script->clear();
    f->cmdAccion(0)->click();
    ASSERT_EQ(mensajes(), std::vector<std::string>{"La retención ya existe"});
    // A refused save keeps what was typed, so it can be corrected.
    EXPECT_EQ(f->txtBaseImponible->Text(), QStringLiteral("2000"));

    // The payment box is emptied first so that the eight typed digits fill the mask from its
    // start.
    f->mkeFecPago->setText(QString());
    teclea(f->mkeFecPago, QStringLiteral("16012004"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(retenciones().size(), 2u);
}

TEST_F(RetencionTest, ModifyChangesTheBaseOnlyAndLocksTheKey)
{
    {
        // The inner block destroys this screen before the modify screen opens, after storing two
        // rows that differ only in distribution date and base.
        auto f = abre(1);
        llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
              QStringLiteral("1000"));
        f->cmdAccion(0)->click();
        llena(*f, QStringLiteral("OTRA"), QStringLiteral("30122003"), QStringLiteral("15012004"),
              QStringLiteral("500"));
        f->cmdAccion(0)->click();
    }
    // Modify mode opens on the stored row named by type, number and the two dates, given in their
    // stored dd/mm/yyyy form.
    auto f = abre(2, "6", famdb::kRucSent, "31/12/2003", "15/01/2004");
    EXPECT_EQ(f->documento->TxtNumDoc->Text(), QString::fromLatin1(famdb::kRucSent));
    // Loaded from the stored base: 1000 × 0.041 = 41.00.
    EXPECT_EQ(f->mkeRetencion->Text(), QStringLiteral("41.00"));
    // The key boxes are disabled, so a modification cannot move the row to another key.
    EXPECT_FALSE(f->documento->cboDocumento->isEnabled());
    EXPECT_FALSE(f->mkeFecPago->isEnabled());
    f->txtBaseImponible->setText(QStringLiteral("3000"));
    f->cmdAccion(0)->click();
    // A save in modify mode unloads the screen, unlike a save in new mode.
    EXPECT_TRUE(f->Descargado());

    const auto rows = filas("SELECT format(fec_dist_div,'dd/mm/yyyy'), mto_imp_base, mto_retenc"
                            " FROM TMPF863REDUIT ORDER BY fec_dist_div");
    ASSERT_EQ(rows.size(), 2u);
    // The other row keeps its base of 500 (20.50); the modified row has 3000, and 3000 × 0.041 =
    // 123.00.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"30/12/2003", "500", "20.50"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"31/12/2003", "3000", "123.00"}));
}

// Each case is a valid entry with one field spoiled, listed in the order the checks run, so each
// case expects its own field's message. fValidaRetencion returns a value, holding the message,
// only on failure.
TEST_F(RetencionTest, ChecksReportTheFirstFailureInOrder)
{
    struct Caso {
        const char *tipo;
        const char *numero;
        const char *fecDist;
        const char *fecPago;
        const char *base;
        const char *mensaje;
    };
    const std::string ruc = famdb::kRucSent;
    const Caso casos[] = {
        {"06", "", "31/12/2003", "07/04/2004", "10", "El número de documento no es válido."},
        {"01", "1234567", "31/12/2003", "07/04/2004", "10",
         "El número de documento no es válido."},
        {"06", "20603214571", "31/12/2003", "07/04/2004", "10", "El número de RUC no es válido."},
        {"06", ruc.c_str(), "31/12/20__", "07/04/2004", "10",
         "Ingrese correctamente la fecha de Acuerdo."},
        {"06", ruc.c_str(), "31/02/2003", "07/04/2004", "10", "La fecha de Acuerdo no es Válida."},
        {"06", ruc.c_str(), "01/01/2004", "07/04/2004", "10",
         "El año de la fecha de Acuerdo no es Válido."},
        {"06", ruc.c_str(), "31/12/2003", "07/04/2004", "", "Debe ingresar la Base Imponible."},
        {"06", ruc.c_str(), "31/12/2003", "07/04/2004", "0",
         "La Base Imponible debe ser mayor a 0."},
        {"06", ruc.c_str(), "31/12/2003", "31/12/2002", "10",
         "El año de la fecha de Pago no es Válido."},
        {"06", ruc.c_str(), "31/12/2003", "01/01/2005", "10",
         "El año de la fecha de Pago no es Válido."},
        {"06", ruc.c_str(), "31/12/2003", "08/04/2004", "10",
         "La fecha de Pago no puede ser mayor a 07/04/2004."},
    };
    for (const Caso &c : casos) {
        anexo::DatosRetencion d;
        // sEntrada is the two-character type code, two blanks, a dash, two blanks and a
        // description.
        d.sEntrada = std::string(c.tipo) + "  -  X";
        d.sNumDoc = c.numero;
        d.persona.iOpcion = 0;
        d.persona.sRazon = "ANDINA";
        d.sFecDist = c.fecDist;
        d.sFecPago = c.fecPago;
        d.sBase = c.base;
        const anexo::Resultado r = anexo::fValidaRetencion(d);
        // A check that fails to fail stops the loop and names the message that was expected.
        ASSERT_TRUE(r.has_value()) << c.mensaje;
        EXPECT_EQ(r->sMensaje, c.mensaje);
    }
    // A person (option 1) with surname and names, and every other field valid, passes every check.
    anexo::DatosRetencion ok;
    ok.sEntrada = "06  -  RUC";
    ok.sNumDoc = ruc;
    ok.persona.iOpcion = 1;
    ok.persona.sApePat = "QUISPE";
    ok.persona.sNombres = "ANA";
    ok.sFecDist = "31/12/2003";
    ok.sFecPago = "07/04/2004";
    ok.sBase = "10";
    EXPECT_FALSE(anexo::fValidaRetencion(ok).has_value());
}

TEST_F(RetencionTest, DateBoxesReportAWrongYearOnceComplete)
{
    // The date box reports a wrong year only once its mask is full. Seven digits leave it silent,
    // and the eighth completes 01/01/2004, whose year the check table also refuses.
    auto f = abre(1);
    teclea(f->mkeFecDistrib, QStringLiteral("0101200"));
    EXPECT_TRUE(mensajes().empty());
    teclea(f->mkeFecDistrib, QStringLiteral("4"));
    EXPECT_EQ(mensajes(), std::vector<std::string>{"El año de la fecha de Acuerdo no es Válido."});
}

TEST_F(RetencionTest, RateIsTheOneInForceBeforeTheTaxYear)
{
    // 0.041 is the rate from the fixture's PARAM rows; 1000 at that rate gives 41.00 with two
    // decimals, and an empty base gives an empty retention.
    EXPECT_DOUBLE_EQ(anexo::fTasaRetencion(), 0.041);
    EXPECT_EQ(anexo::fRetencion("1000", 0.041), "41.00");
    EXPECT_EQ(anexo::fRetencion("", 0.041), "");
    // With this 916 row added, the rate comes out as 0.03 from its Funcion text; once every 916
    // row is deleted, the rate falls to 0.
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES "
                 "('916', '20020101', '000.03000')");
    EXPECT_DOUBLE_EQ(anexo::fTasaRetencion(), 0.03);
    db().Execute("DELETE FROM PARAM WHERE Numero='916'");
    EXPECT_DOUBLE_EQ(anexo::fTasaRetencion(), 0);
}

TEST_F(RetencionTest, QuotesAndSemicolonsInNamesAreStoredAsData)
{
    // The apostrophes and the semicolon with dashes must reach the table unchanged through
    // GrabarRetencion and be found again by ExisteRetencion.
    anexo::DatosRetencion d;
    d.sEntrada = "01  -  DNI";
    d.sNumDoc = "12345678";
    d.persona.iOpcion = 1;
    d.persona.sApePat = "O'NEILL";
    d.persona.sApeMat = "D'ARCY;--";
    d.persona.sNombres = "ANA";
    d.sFecDist = "31/12/2003";
    d.sFecPago = "07/04/2004";
    d.sBase = "10";
    d.sRetencion = "0.41";
    anexo::GrabarRetencion(kRuc, d);
    EXPECT_TRUE(anexo::ExisteRetencion(kRuc, d));
    const auto rows = filas("SELECT des_apellido_p, des_apellido_m, des_nom_razon, tipo_des"
                            " FROM TMPF863REDUIT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "O'NEILL");
    EXPECT_EQ(rows[0][1], "D'ARCY;--");
    // For a person, the stored name joins the two surnames, a comma and the names, and tipo_des is
    // 1.
    EXPECT_EQ(rows[0][2], "O'NEILL D'ARCY;--, ANA");
    EXPECT_EQ(rows[0][3], "1");
}

TEST_F(RetencionTest, SentReturnWritesNothingAndLeavesWithoutAQuestion)
{
    // Built by hand rather than with abre because bHistorico must be set before Form_Load. With it
    // set, the save button is disabled, and Salir (button 1) unloads without asking and writes
    // nothing.
    auto f = std::make_unique<frmRetDistribucionUtil>();
    f->sRuc = kRuc;
    f->iAccion = 1;
    f->bHistorico = true;
    f->Form_Load();
    f->show();
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("1000"));
    EXPECT_FALSE(f->cmdAccion(0)->isEnabled());
    f->cmdAccion(1)->click();
    EXPECT_TRUE(f->Descargado());
    EXPECT_EQ(cuenta("TMPF863REDUIT"), 0);
}

TEST_F(RetencionTest, SalirAsksWhenModifiedAndYesRefusesAStoredKey)
{
    // Salir on a modified screen asks whether to save. Yes tries the save, and a duplicate key is
    // refused with the screen left open and the stored base unchanged.
    auto f = abre(1);
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("1000"));
    f->cmdAccion(0)->click();
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("2000"));
    // The answer is set before the click because the question is asked during it.
    m_script->answer(msg::Answer::Yes);
    m_script->clear();
    f->cmdAccion(1)->click();
    ASSERT_EQ(m_script->shown().size(), 2u);
    EXPECT_EQ(m_script->shown()[0].text,
              "¿El formulario ha sido modificado, desea guardar los cambios?");
    EXPECT_EQ(m_script->shown()[1].text, "La retención ya existe");
    EXPECT_FALSE(f->Descargado());
    auto rows = filas("SELECT mto_imp_base FROM TMPF863REDUIT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1000");

    // A new key is stored on leaving.
    f->mkeFecDistrib->setText(QString());
    // The boxes are emptied so that llena types a new distribution date, 30/12/2003, into clean
    // masks. With a new key, Yes stores the entry and Salir unloads.
    f->mkeFecPago->setText(QString());
    f->txtBaseImponible->setText(QString());
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("30122003"), QStringLiteral("15012004"),
          QStringLiteral("2000"));
    m_script->answer(msg::Answer::Yes);
    f->cmdAccion(1)->click();
    EXPECT_TRUE(f->Descargado());
    // Ordered by base, so the second row is the new 2000.
    rows = filas("SELECT mto_imp_base FROM TMPF863REDUIT ORDER BY mto_imp_base");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], "2000");
}

TEST_F(RetencionTest, AWindowSystemCloseLeavesTheTypedEntryOpen)
{
    // Only Salir leaves, with its question about the changes: a close from outside (Alt+F4)
    // would drop what was typed without asking.
    auto f = abre(1);
    f->show();
    llena(*f, QStringLiteral("ANDINA"), QStringLiteral("31122003"), QStringLiteral("15012004"),
          QStringLiteral("1000"));
    m_script->clear();
    // A close event sent to the window, as the window system sends one, is refused: the screen
    // stays shown and loaded, and no question is asked.
    QCloseEvent cierre;
    QApplication::sendEvent(f->windowHandle(), &cierre);
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->Descargado());
    EXPECT_TRUE(m_script->shown().empty());
    // No to the question leaves without saving and unloads the screen.
    m_script->answer(msg::Answer::No);
    f->cmdAccion(1)->click();
    EXPECT_TRUE(f->Descargado());
    EXPECT_FALSE(f->isVisible());
}

} // namespace

/*
 * Tests three annex screens against their working-copy tables: prior-year losses in TMPF863PTCEA,
 * vehicles in TMPF863VEHIC and foreign investments in TMPF863INVEXT. Each fixture opens its screen
 * in a mode, with the key values a modify starts from. Tests type, click action buttons and
 * compare stored rows and shown messages. The check functions fValidaPerdida, fValidaVehiculo and
 * fValidaInversion are also called directly with tables of cases, and their order of checks is
 * pinned down. The loss screen's placement and resizing over the main window are measured in
 * twips.
 */
#include "anexo_fixture.h"

#include "annex_entry/frmdetvehiculos.h"
#include "annex_entry/frminverextranjero.h"
#include "annex_entry/frmperdidaejercant.h"
#include "annex_entry/perdida_reglas.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"
#include "tests/support/clerk.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <cstdlib>

namespace {

using namespace anexo;

const char *kRuc = famdb::kRucUnsent;

class PerdidaTest : public AnexoTest {
protected:
    // Opens the loss screen. Mode 0 is a new entry and 1 a modify. The year and amount a modify
    // starts from are passed in gsAnexoTipoDoc and gsAnexoNumDoc.
    std::unique_ptr<frmPerdidaEjercAnt> abre(const std::string &modo, const std::string &anho = {},
                                             const std::string &importe = {})
    {
        auto f = std::make_unique<frmPerdidaEjercAnt>();
        f->gsRucAnexo = kRuc;
        f->gsModoAnexo = modo;
        f->gsAnexoTipoDoc = anho;
        f->gsAnexoNumDoc = importe;
        f->Form_Load();
        f->show();
        return f;
    }
    std::vector<std::vector<std::string>> perdidas()
    {
        return filas("SELECT Anho, Importe, cnumero FROM TMPF863PTCEA WHERE doc_id_d=?"
                     " ORDER BY Anho",
                     {dao::Value(kRuc)});
    }
    // Recomputes the control number from the stored row for the year, so a test can match it
    // against cnumero.
    std::string control(const std::string &anho)
    {
        auto rs = db().OpenRecordset("SELECT * FROM TMPF863PTCEA WHERE doc_id_d=? AND Anho=?",
                                     {dao::Value(kRuc), dao::Value(anho)});
        return db::fNumeroControl(*rs, 5);
    }
};

TEST_F(PerdidaTest, TheScreenIsCentredOverTheMainWindowAtItsOwnSize)
{
    QWidget principal;
    controls::placeTwips(&principal, 600, 450, 9720, 7320);
    // MDIFrm points at the local widget only while the screen opens. It is cleared before
    // principal goes out of scope.
    screen_state().MDIFrm = &principal;
    auto f = abre("0");
    screen_state().MDIFrm = nullptr;
    const QRect antes = f->geometry();
    QApplication::processEvents();
    // Showing it neither resizes nor moves it: it was centred at the size it shows.
    EXPECT_EQ(f->geometry(), antes);
    // Centred, frame included, by the main window's size; the main window's own place is not
    // added.
    EXPECT_LE(std::abs(controls::leftTwips(f.get()) + controls::widthTwips(f.get()) / 2
                       - controls::widthTwips(&principal) / 2),
              15);
    // The vertical centre is checked the same way as the horizontal one: half the main window's
    // height, within 15 twips.
    EXPECT_LE(std::abs(controls::topTwips(f.get()) + controls::heightTwips(f.get()) / 2
                       - controls::heightTwips(&principal) / 2),
              15);

    // Its border is resizable: it grows, but does not shrink past its controls.
    EXPECT_NE(f->minimumSize(), f->maximumSize());
    // Growing by 120 by 80 is kept as asked. Shrinking by 100 by 60 is held at the opened size,
    // its minimum.
    const QSize tamano = f->size();
    f->resize(tamano + QSize(120, 80));
    QApplication::processEvents();
    EXPECT_EQ(f->size(), tamano + QSize(120, 80));
    f->resize(tamano - QSize(100, 60));
    QApplication::processEvents();
    EXPECT_EQ(f->size(), tamano);
}

TEST_F(PerdidaTest, NewYearIsKeptInTheWorkingCopyWithItsControlNumberAndCloses)
{
    auto f = abre("0");
    teclea(f->MkeAnho, QStringLiteral("2002"));
    // Focus signals are emitted by hand because the amount is formatted on losing focus. 98765
    // then shows as 98,765, while the row stores 98765.
    emit f->txtImporte->GotFocus();
    teclea(f->txtImporte, QStringLiteral("98765"));
    emit f->txtImporte->LostFocus();
    EXPECT_EQ(f->txtImporte->Text(), QStringLiteral("98,765"));
    f->cmdAccion(0)->click();
    // A saved new loss closes the screen.
    EXPECT_TRUE(f->Descargado());
    const auto rows = perdidas();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2002");
    EXPECT_EQ(rows[0][1], "98765");
    // cnumero holds the control number computed from the stored row, not 000000.
    EXPECT_EQ(rows[0][2], control("2002"));
}

TEST_F(PerdidaTest, YearsOutsideTheRangeAndAStoredYearAreRefused)
{
    const struct {
        const char *anho;
        const char *importe;
        const char *mensaje;
    } casos[] = {{"2003", "1", "El año no es válido."},
                 {"1949", "1", "El año no es válido."},
                 {"19__", "1", "El año no es válido."},
                 {"1950", "", "Ingrese el Importe de la pérdida consignada en la DDJJ Anual"}};
    for (const auto &c : casos) {
        // A value in r means the check refused. 2003 and 1949 fall outside the accepted years, and
        // 19__ is an unfilled mask. 1950 passes the year and fails on the empty amount.
        const Resultado r = fValidaPerdida(c.anho, c.importe);
        ASSERT_TRUE(r.has_value()) << c.anho;
        EXPECT_EQ(r->sMensaje, c.mensaje);
    }
    // A zero amount is accepted.
    EXPECT_FALSE(fValidaPerdida("1950", "0").has_value());

    auto f = abre("0");
    teclea(f->MkeAnho, QStringLiteral("2001"));
    f->txtImporte->setText(QStringLiteral("0"));
    f->cmdAccion(0)->click();
    // A second screen for the year already stored is refused and stays open. The first row keeps
    // its 0.
    auto g = abre("0");
    teclea(g->MkeAnho, QStringLiteral("2001"));
    g->txtImporte->setText(QStringLiteral("5"));
    g->cmdAccion(0)->click();
    EXPECT_FALSE(g->Descargado());
    EXPECT_EQ(mensajes().back(), "Ya se registro importe para el año 2001");
    ASSERT_EQ(perdidas().size(), 1u);
    EXPECT_EQ(perdidas()[0][1], "0");
}

TEST_F(PerdidaTest, ModifyRewritesTheAmountAndAFreshControlNumberOnly)
{
    // GrabarPerdidaNueva takes 1,000 with its comma, and the row compares as 1000 when modify
    // opens on it.
    ASSERT_TRUE(GrabarPerdidaNueva(kRuc, "2000", "1,000"));
    ASSERT_TRUE(GrabarPerdidaNueva(kRuc, "2001", "7"));
    auto f = abre("1", "2000", "1000");
    EXPECT_FALSE(f->MkeAnho->isEnabled());
    EXPECT_EQ(f->MkeAnho->Text(), QStringLiteral("2000"));
    f->txtImporte->setText(QStringLiteral("2500"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    const auto rows = perdidas();
    EXPECT_EQ(rows[0][1], "2500");
    // Only the modified year's amount and control number change; 2001 keeps its 7.
    EXPECT_EQ(rows[0][2], control("2000"));
    EXPECT_EQ(rows[1][1], "7");

    // Modify on a year with no stored row closes the screen and adds nothing.
    auto g = abre("1", "1999", "5");
    g->txtImporte->setText(QStringLiteral("9"));
    g->cmdAccion(0)->click();
    EXPECT_TRUE(g->Descargado());
    EXPECT_EQ(perdidas().size(), 2u);
}

class VehiculoTest : public AnexoTest {
protected:
    // In this screen iAccion 1 opens a new entry and 2 a modify. cat and placa fill the key a
    // modify opens on.
    std::unique_ptr<frmDetVehiculos> abre(int iAccion, const std::string &cat = {},
                                          const std::string &placa = {})
    {
        auto f = std::make_unique<frmDetVehiculos>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        f->setMiembro("sCategoria", cat);
        f->setMiembro("sPlaca", placa);
        f->Form_Load();
        f->show();
        return f;
    }
    std::vector<std::vector<std::string>> vehiculos()
    {
        return filas("SELECT cod_categ, des_placa, des_marca, anho_adquisic, por_deprec,"
                     " cnumero FROM TMPF863VEHIC ORDER BY cod_categ, des_placa");
    }
};

TEST_F(VehiculoTest, NewVehicleWithOptionalFieldsEmptyAndThePlateUpperCased)
{
    auto f = abre(1);
    // With nothing chosen, the category is the first thing checked.
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "Debe Seleccionar la Categoría del Vehículo.");
    // Option 1 is stored as category A3; the modify test shows index 0 stored as A2.
    f->optCategVeh(1)->setValue(true);
    teclea(f->txtPlaca, QStringLiteral("ab-123"));
    teclea(f->txtMarca, QStringLiteral("toyota"));
    f->cmdAccion(0)->click();
    const auto rows = vehiculos();
    ASSERT_EQ(rows.size(), 1u);
    // Plate and brand are upper-cased. The empty year and percentage are stored as empty strings.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"A3", "AB-123", "TOYOTA", "", "", "000000"}));
    // After a new save the screen stays open, cleared and not marked modified.
    EXPECT_EQ(f->optCategVeh.selected(), -1);
    EXPECT_EQ(f->MkeAnho->Text(), QStringLiteral("____"));
    EXPECT_FALSE(f->bModificado);

    f->optCategVeh(1)->setValue(true);
    teclea(f->txtPlaca, QStringLiteral("AB-123"));
    teclea(f->txtMarca, QStringLiteral("X"));
    m_script->clear();
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"Ya se registró el dato."});
    // The same plate under another category is accepted, so category and plate together form the
    // key.
    f->optCategVeh(2)->setValue(true);
    f->cmdAccion(0)->click();
    EXPECT_EQ(vehiculos().size(), 2u);
}

// The year box is wider than its prompts: a click in its middle or at its right end, then
// the year typed, stores the year with the row.
TEST_F(VehiculoTest, AYearTypedAfterAClickInTheEmptyBoxIsStored)
{
    const char *placas[] = {"AB-101", "AB-102"};
    for (int i = 0; i < 2; ++i) {
        auto f = abre(1);
        f->optCategVeh(1)->setValue(true);
        teclea(f->txtPlaca, QString::fromLatin1(placas[i]));
        teclea(f->txtMarca, QStringLiteral("KIA"));
        controls::MaskEdBox *anho = f->MkeAnho;
        ASSERT_EQ(anho->Text(), QStringLiteral("____"));
        // The first pass clicks in the box's middle, the second 3 pixels from its right edge.
        const int x = i == 0 ? anho->width() / 2 : anho->width() - 3;
        // The click must land to the right of the prompt text plus a margin, in the box's empty
        // part.
        ASSERT_GT(x, anho->fontMetrics().horizontalAdvance(anho->Text()) + 6);
        QTest::mouseClick(anho, Qt::LeftButton, {}, QPoint(x, anho->height() / 2));
        QTest::keyClicks(anho, QStringLiteral("2001"));
        EXPECT_EQ(anho->Text(), QStringLiteral("2001")) << placas[i];
        f->cmdAccion(0)->click();
        // No message means the year was accepted and the row saved.
        EXPECT_EQ(mensajes(), std::vector<std::string>{}) << placas[i];
    }
    EXPECT_EQ(vehiculos(),
              (std::vector<std::vector<std::string>>{{"A3", "AB-101", "KIA", "2001", "", "000000"},
                                                     {"A3", "AB-102", "KIA", "2001", "",
                                                      "000000"}}));
}

TEST_F(VehiculoTest, SalirWithYesRefusesAStoredVehicleAsAceptarDoes)
{
    auto f = abre(1);
    f->optCategVeh(1)->setValue(true);
    teclea(f->txtPlaca, QStringLiteral("AB-123"));
    teclea(f->txtMarca, QStringLiteral("TOYOTA"));
    f->cmdAccion(0)->click();
    ASSERT_EQ(vehiculos().size(), 1u);

    f->optCategVeh(1)->setValue(true);
    teclea(f->txtPlaca, QStringLiteral("AB-123"));
    teclea(f->txtMarca, QStringLiteral("NISSAN"));
    m_script->clear();
    // Salir with Yes runs Aceptar's duplicate check. The screen stays open, and the stored row
    // keeps TOYOTA.
    m_script->answer(msg::Answer::Yes);
    f->cmdAccion(1)->click();
    EXPECT_EQ(mensajes(), (std::vector<std::string>{
                              "¿El formulario ha sido modificado, desea guardar los cambios?",
                              "Ya se registró el dato."}));
    EXPECT_FALSE(f->Descargado());
    const auto rows = vehiculos();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "TOYOTA");
}

TEST_F(VehiculoTest, PercentageIsCappedAndChecked)
{
    auto f = abre(1);
    f->txtSaldo->setFocus();
    // Typing 1505 goes past 100, so the box caps the value at 100.00.
    teclea(f->txtSaldo, QStringLiteral("1505"));
    EXPECT_EQ(f->txtSaldo->Text(), QStringLiteral("100.00"));
    f->txtSaldo->setText(QString());
    // A second point is dropped, so 12.5.3 keeps 12.53.
    teclea(f->txtSaldo, QStringLiteral("12.5.3"));
    EXPECT_EQ(f->txtSaldo->Text(), QStringLiteral("12.53"));

    const struct {
        const char *anho;
        const char *porcentaje;
        bool ok;
    } casos[] = {{"____", "", true},    {"1799", "", false}, {"1800", "", true},
                 {"2003", "100", true}, {"20__", "", false}, {"____", "0", false}};
    // An empty year and percentage pass. 1800 passes while 1799 fails. A half-typed year or a 0
    // percentage fails.
    for (const auto &c : casos) {
        // Category index 0 with a fixed plate and brand; only the year and percentage vary.
        DatosVehiculo d{0, "P1", "M", c.anho, c.porcentaje};
        EXPECT_EQ(!fValidaVehiculo(d).has_value(), c.ok) << c.anho << " " << c.porcentaje;
    }
}

TEST_F(VehiculoTest, TheKeypadsDecimalKeyIsThePointOfThePercentage)
{
    auto f = abre(1);
    test_support::expectKeypadPoint(f->txtSaldo, "100.00");
}

TEST_F(VehiculoTest, ModifyLocksCategoryAndPlateAndKeepsOtherRows)
{
    // The plate with a quote and semicolon is stored and later matched verbatim. Its year and
    // percentage must come back when modify opens on it.
    GrabarVehiculo(kRuc, DatosVehiculo{0, "O'B;1", "MAZDA", "2001", "20.00"});
    GrabarVehiculo(kRuc, DatosVehiculo{1, "XY-1", "KIA", "____", ""});
    // Modify on A2 O'B;1 locks plate and category and refills the year. It rewrites only that row;
    // the KIA row stays.
    auto f = abre(2, "A2", "O'B;1");
    EXPECT_FALSE(f->txtPlaca->isEnabled());
    EXPECT_FALSE(f->optCategVeh(0)->isEnabled());
    EXPECT_EQ(f->MkeAnho->Text(), QStringLiteral("2001"));
    f->txtMarca->setText(QStringLiteral("MAZDA 3"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    const auto rows = vehiculos();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"A2", "O'B;1", "MAZDA 3", "2001", "20.00", "000000"}));
    EXPECT_EQ(rows[1][2], "KIA");
}

class InversionTest : public AnexoTest {
protected:
    // k must hold four values, one per member in nombres; the default gives four empty strings.
    std::unique_ptr<frmInverExtranjero> abre(int iAccion,
                                             std::vector<std::string> k = {"", "", "", ""})
    {
        auto f = std::make_unique<frmInverExtranjero>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        const char *nombres[] = {"sEmpresa", "sPais", "sVinculo", "sOperacion"};
        for (int i = 0; i < 4; ++i)
            f->setMiembro(nombres[i], k[i]);
        f->Form_Load();
        f->show();
        return f;
    }
};

TEST_F(InversionTest, CountriesLeaveOutTheHomeCountryAndComeByName)
{
    auto f = abre(0);
    QStringList nombres;
    for (int i = 0; i < f->cboPais->ListCount(); ++i) {
        // No entry begins with 9589. The names, read from column 17 of each entry, are in
        // alphabetical order with ALEMANIA first.
        EXPECT_NE(f->cboPais->List(i).left(4), QStringLiteral("9589"));
        nombres << f->cboPais->List(i).mid(17).trimmed();
    }
    QStringList ordenados = nombres;
    ordenados.sort();
    EXPECT_EQ(nombres, ordenados);
    EXPECT_EQ(nombres.first(), QStringLiteral("ALEMANIA"));
}

TEST_F(InversionTest, LinkWithPercentageIsStoredAsShownAndDuplicatesRefused)
{
    auto f = abre(0);
    teclea(f->TxtBeneficiario, QStringLiteral("ACME HOLDINGS"));
    elige(f->cboPais, QStringLiteral("9249"), 4);
    // Choosing a country by its code shows the country's name in lblPais.
    EXPECT_EQ(f->lblPais->Caption(), QStringLiteral("ESTADOS UNIDOS"));
    elige(f->cboVinculacion, QStringLiteral("02"));
    // Link type 02 opens the percentage box, which must then be filled before saving.
    EXPECT_TRUE(f->txtPorcentaje->isEnabled());
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "Ingrese el porcentaje.");
    elige(f->cboTipoOper, QStringLiteral("05"));
    f->txtPorcentaje->setText(QStringLiteral("100.00"));
    emit f->txtSaldo->GotFocus();
    teclea(f->txtSaldo, QStringLiteral("1234567"));
    emit f->txtSaldo->LostFocus();
    // The balance is formatted on losing focus. Unlike the loss amount, it is stored with its
    // commas.
    EXPECT_EQ(f->txtSaldo->Text(), QStringLiteral("1,234,567"));
    f->cmdAccion(0)->click();
    const auto rows = filas("SELECT des_emp_ext, cod_pais, cod_vinc, tipo_oper, mto_porc,"
                            " mto_saldo, cnumero FROM TMPF863INVEXT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"ACME HOLDINGS", "9249", "02", "05", "100.00",
                                                 "1,234,567", "000000"}));

    // The percentage and balance here differ from the stored row yet still match, so they are not
    // part of the key. The operation type is, since 06 finds nothing.
    DatosInversion d{"ACME HOLDINGS", "9249", "02", "05", true, "50", "1"};
    EXPECT_TRUE(ExisteInversion(kRuc, d));
    d.sEntradaOper = "06";
    EXPECT_FALSE(ExisteInversion(kRuc, d));
}

// A beneficiary typed with marked letters keeps them as bare capitals (the signs × and ÷ beside
// the O's are refused), a percentage typed with the keypad's decimal key has its point, and the
// row stores both as shown.
TEST_F(InversionTest, AMarkedBeneficiaryAndAKeypadPercentageAreStoredAsTyped)
{
    auto f = abre(0);
    f->TxtBeneficiario->setFocus();
    test_support::typeCharacters(f->TxtBeneficiario, QStringLiteral("Compañía× Ñandú÷-Über"));
    // ×, ÷ and the hyphen are dropped, and the marked letters become bare capitals.
    EXPECT_EQ(f->TxtBeneficiario->Text(), QStringLiteral("COMPANIA NANDUUBER"));
    QApplication::clipboard()->setText(QStringLiteral("ÑANDÚ"));
    QTest::keyClick(f->TxtBeneficiario, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->TxtBeneficiario->Text(), QStringLiteral("COMPANIA NANDUUBER"));
    elige(f->cboPais, QStringLiteral("9249"), 4);
    elige(f->cboVinculacion, QStringLiteral("02"));
    elige(f->cboTipoOper, QStringLiteral("05"));
    ASSERT_TRUE(f->txtPorcentaje->isEnabled());
    test_support::expectKeypadPoint(f->txtPorcentaje, "100.00");
    // Losing focus formats the percentage to two decimals, 12.50.
    emit f->txtPorcentaje->LostFocus();
    EXPECT_EQ(f->txtPorcentaje->Text(), QStringLiteral("12.50"));
    f->txtSaldo->setText(QStringLiteral("900"));
    f->cmdAccion(0)->click();
    const auto rows = filas("SELECT des_emp_ext, mto_porc FROM TMPF863INVEXT");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"COMPANIA NANDUUBER", "12.50"}));
}

TEST_F(InversionTest, ChecksInTheirOrder)
{
    // vinc02 is 123 characters: 02, then spaces, then a 1 last. The cases that use it also set the
    // fifth field true.
    std::string vinc02(122, ' ');
    vinc02.replace(0, 2, "02");
    vinc02 += "1";
    const struct {
        DatosInversion d;
        const char *mensaje;
    } casos[] = {
        {{" ", "9249", "01", "05", false, "", "1"}, "Ingrese el beneficiario."},
        {{"A", "", "01", "05", false, "", "1"}, "Seleccione el País."},
        {{"A", "9249", "", "05", false, "", "1"}, "Seleccione la vinculación."},
        {{"A", "9249", vinc02, "", true, "", "1"}, "Ingrese el porcentaje."},
        {{"A", "9249", "01", "", false, "", "1"}, "Seleccione el tipo de operación."},
        {{"A", "9249", "01", "05", false, "", ""}, "Debe registrar el Saldo ."},
        {{"A", "9249", "01", "05", false, "", "0"}, "El Saldo debe ser mayor a 0."},
        {{"A", "9249", vinc02, "05", true, "0.00", "1"},
         "El porcentaje debe ser mayor que 0 y menor o igual a 100%."},
    };
    // A beneficiary of one space counts as empty. Each case lacks one value, except the fourth,
    // which lacks both the percentage and the operation type. That case reports the percentage, so
    // the percentage is checked first.
    for (const auto &c : casos) {
        const Resultado r = fValidaInversion(c.d);
        ASSERT_TRUE(r.has_value()) << c.mensaje;
        EXPECT_EQ(r->sMensaje, c.mensaje);
    }
}

TEST_F(InversionTest, ModifyChangesTheBalanceAndSentReturnWritesNothing)
{
    // The name, quote and semicolon included, is stored and later matched as given.
    GrabarInversion(kRuc, DatosInversion{"O'REILLY; SA", "9101", "01", "03", false, "", "500"});
    auto f = abre(1, {"O'REILLY; SA", "9101", "01", "03"});
    // In modify the key, country included, is locked, and 9101 shows as ARGENTINA.
    EXPECT_FALSE(f->cboPais->isEnabled());
    EXPECT_EQ(f->lblPais->Caption(), QStringLiteral("ARGENTINA"));
    f->txtSaldo->setText(QStringLiteral("900"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    EXPECT_EQ(filas("SELECT mto_saldo FROM TMPF863INVEXT")[0][0], "900");

    auto g = abre(1, {"O'REILLY; SA", "9101", "01", "03"});
    // With bHistorico set, Aceptar writes nothing and Salir closes, so the balance stays 900.
    g->bHistorico = true;
    g->txtSaldo->setText(QStringLiteral("1"));
    g->cmdAccion(0)->click();
    g->cmdAccion(1)->click();
    EXPECT_TRUE(g->Descargado());
    EXPECT_EQ(filas("SELECT mto_saldo FROM TMPF863INVEXT")[0][0], "900");
}

} // namespace

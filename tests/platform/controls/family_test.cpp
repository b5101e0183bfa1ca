/*
 * Exercises three composite controls against fixed data: the status bar's four panel texts, the
 * payment control's kind, bank, cheque and amount values, and the location picker that filters
 * departments, provinces and districts by zone selector strings. Each test builds a control and
 * feeds it lists directly, or loads them from a PARAM table in a temporary database. It then
 * checks what the getters and combo boxes report. The payment tests also separate value changes
 * made by code, which raise no Change signal, from ones made by mouse or keyboard.
 */
#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/formadepagozrv.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/textbox.h"
#include "platform/controls/ubigeozrv.h"
#include "tests/support/qt_application.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/dao/dao.h"
#include <QTemporaryDir>

using namespace controls;

namespace {

class FamilyTest : public ::testing::Test {
protected:
    // Widgets need an application object before any of them is built, so each test gets one here
    // first.
    void SetUp() override { test_support::application(); }
};

// Three bank code and name pairs shared by the payment tests; the order matters, because list
// index 1 maps to code "03" and index 2 to "11" in the checks below.
std::vector<std::pair<QString, QString>> banks()
{
    return {{"02", "BANCO DE CREDITO DEL PERU"},
            {"03", "BANCO INTERBANK"},
            {"11", "BANCO CONTINENTAL"}};
}

} // namespace

TEST_F(FamilyTest, StatusBarShowsTheFourTexts)
{
    BarradeEstadoZRV bar;
    bar.setEsruc(QStringLiteral("1"));
    bar.setNumdoc(QStringLiteral("20100066603"));
    bar.setRazonsocial(QStringLiteral("COMERCIAL ANDINA S.A."));
    bar.setPeriodo_ejercicio(QStringLiteral("2003"));
    bar.setFormulario(QStringLiteral("0863"));
    // With the flag set to "1", the first panel prefixes the document number with "RUC : ". The
    // period and form panels add their own labels, while the name panel shows the bare text.
    EXPECT_EQ(bar.panelText(0), QStringLiteral("RUC : 20100066603"));
    EXPECT_EQ(bar.panelText(1), QStringLiteral("COMERCIAL ANDINA S.A."));
    EXPECT_EQ(bar.panelText(2), QStringLiteral("Periodo : 2003"));
    EXPECT_EQ(bar.panelText(3), QStringLiteral("Formulario : 0863"));
    // Clearing only the name empties panel 1 and leaves the others as they were, so each panel is
    // set on its own.
    bar.setRazonsocial(QString());
    EXPECT_EQ(bar.panelText(1), QString());
    EXPECT_EQ(bar.panelText(0), QStringLiteral("RUC : 20100066603"));
}

TEST_F(FamilyTest, PaymentKindTexts)
{
    FormaDePagoZRV pago;
    pago.setBancos(banks());
    // Before any choice the kind reads "X" and the bank combo is disabled; choosing "C" enables
    // it, as checked next.
    EXPECT_EQ(pago.formapago(), QStringLiteral("X"));
    EXPECT_FALSE(pago.cboBanco()->isEnabled());
    int changes = 0;
    // Counts Change signals; every setter call up to the next block must leave it at zero.
    QObject::connect(&pago, &FormaDePagoZRV::Change, [&] { ++changes; });
    pago.setFormapago(QStringLiteral("C"));
    EXPECT_EQ(pago.formapago(), QStringLiteral("C"));
    EXPECT_TRUE(pago.cboBanco()->isEnabled());
    pago.setFormapago(QStringLiteral("E"));
    EXPECT_EQ(pago.formapago(), QStringLiteral("E"));
    pago.setFormapago(QStringLiteral("X"));
    EXPECT_EQ(pago.formapago(), QStringLiteral("X"));
    EXPECT_EQ(changes, 0); // code changes are no user's change

    // The widget must be shown for the simulated click and key presses to reach its children.
    pago.show();
    QTest::mouseClick(pago.optCheque(), Qt::LeftButton);
    EXPECT_EQ(pago.formapago(), QStringLiteral("C"));
    // A cheque chosen by click starts with no bank; picking index 1 of banks() then yields "03".
    EXPECT_EQ(pago.banco(), QString());
    pago.cboBanco()->setListIndex(1);
    EXPECT_EQ(pago.banco(), QStringLiteral("03"));
    QTest::keyClicks(pago.txtCheque(), QStringLiteral("00012345"));
    EXPECT_EQ(pago.numcheque(), QStringLiteral("00012345"));
    // The click, the bank pick and the typing each add to the count, and typing may add more than
    // one, so only a lower bound of 3 is checked.
    EXPECT_GE(changes, 3);
}

TEST_F(FamilyTest, PaymentKeepsAStoredBankWithoutEntry)
{
    FormaDePagoZRV pago;
    pago.setBancos(banks());
    pago.setFormapago(QStringLiteral("C"));
    // A known code selects its entry: "11" is the third pair in banks(), so the list index is 2.
    pago.setBanco(QStringLiteral("11"));
    EXPECT_EQ(pago.cboBanco()->ListIndex(), 2);
    // An unknown code is still returned by banco() while the combo shows no selection, so a stored
    // value survives a missing list entry.
    pago.setBanco(QStringLiteral("XX"));
    EXPECT_EQ(pago.banco(), QStringLiteral("XX"));
    EXPECT_EQ(pago.cboBanco()->ListIndex(), -1);
    pago.setNumcheque(QStringLiteral("0"));
    // Cheque number and amount come back exactly as given, including a lone "0" and the
    // comma-grouped "1,500".
    pago.setImporte(QStringLiteral("1,500"));
    EXPECT_EQ(pago.numcheque(), QStringLiteral("0"));
    EXPECT_EQ(pago.importe(), QStringLiteral("1,500"));
}

TEST_F(FamilyTest, LocationPickerRestrictsToTheZone)
{
    UbigeoZRV ubigeo;
    using P = UbigeoZRV::Place;
    // Codes grow by two digits per level, as in "16", "1601" and "160101"; only the districts
    // carry non-blank flag characters, and the selector strings set next are tested against those
    // flags.
    ubigeo.setPlaces({P{"15", "LIMA", ' ', ' '}, P{"16", "LORETO", ' ', ' '}},
                     {P{"1501", "LIMA", ' ', ' '}, P{"1601", "MAYNAS", ' ', ' '}},
                     {P{"150101", "LIMA", '0', '0'}, P{"160101", "IQUITOS", '1', ' '},
                      P{"160102", "ALTO NANAY", '2', ' '}});
    EXPECT_EQ(ubigeo.cboDepartamento()->ListCount(), 2); // selectors "T": everything
    // The four setters run twice, so setting the same values again must give the same filtered
    // lists.
    for (int pass = 0; pass < 2; ++pass) {
        ubigeo.setRegionamazonia(QStringLiteral("1000000000"));
        ubigeo.setZonafrontera(QStringLiteral("1000000000"));
        ubigeo.setSelamazonia(QStringLiteral("A"));
        ubigeo.setSelfrontera(QStringLiteral("A"));
    }
    // As the cases below show, "1000000000" admits only a district flagged '1', and IQUITOS under
    // LORETO is the only one, so one department remains.
    ASSERT_EQ(ubigeo.cboDepartamento()->ListCount(), 1);
    EXPECT_EQ(ubigeo.cboDepartamento()->List(0), QStringLiteral("LORETO"));
    ubigeo.cboDepartamento()->setListIndex(0);
    ubigeo.cboProvincia()->setListIndex(0);
    ASSERT_EQ(ubigeo.cboDistrito()->ListCount(), 1);
    // Choosing department and province alone yields no code; only a district choice does.
    EXPECT_EQ(ubigeo.codigoubigeo(), QString());
    ubigeo.cboDistrito()->setListIndex(0);
    EXPECT_EQ(ubigeo.codigoubigeo(), QStringLiteral("160101"));

    // A preset code of the zone comes back unchanged; one of another zone is no choice.
    UbigeoZRV again;
    again.setPlaces({P{"16", "LORETO", ' ', ' '}}, {P{"1601", "MAYNAS", ' ', ' '}},
                    {P{"160101", "IQUITOS", '1', ' '}, P{"160102", "ALTO NANAY", '2', ' '}});
    again.setRegionamazonia(QStringLiteral("0100000000"));
    again.setSelamazonia(QStringLiteral("A"));
    again.setCodigoubigeo(QStringLiteral("160102"));
    EXPECT_EQ(again.codigoubigeo(), QStringLiteral("160102"));
    EXPECT_EQ(again.cboDistrito()->Text(), QStringLiteral("ALTO NANAY"));
    again.setCodigoubigeo(QStringLiteral("160101"));
    // IQUITOS carries flag '1', which "0100000000" does not admit, so the setter leaves no choice
    // and the code reads empty.
    EXPECT_EQ(again.codigoubigeo(), QString());
}

TEST_F(FamilyTest, BanksAndPlacesComeFromTheReferenceTable)
{
    // The database file lives in a temporary folder that is removed together with dir when the
    // test ends.
    QTemporaryDir dir;
    auto db = dao::Database::CreateDatabase((dir.path() + "/param.mdb").toStdString());
    // Rows are grouped by Numero: "004" for banks, "030" for departments, "031" for provinces and
    // "001" for districts, as the loads below read them.
    db->Execute("CREATE TABLE PARAM (Numero TEXT(3), Argumento TEXT(8), Funcion TEXT(255),"
                " Correl_param TEXT(3))");
    const char *sql = "INSERT INTO PARAM VALUES (?, ?, ?, '')";
    // The padded " 00 " entry is not taken as a bank: bancoCount() below is 2, not 3.
    db->Execute(sql, {"004", " 00 ", "NINGUNO"});
    db->Execute(sql, {"004", "02", "BANCO DE CREDITO DEL PERU"});
    db->Execute(sql, {"004", "11", "BANCO CONTINENTAL"});
    db->Execute(sql, {"030", "16", "LORETO"});
    db->Execute(sql, {"031", "1601", "MAYNAS"});
    // A district's Funcion holds the name padded to 30 characters followed by its two flag
    // characters "1 ", the fixed layout that Carga must split.
    const std::string iquitos = QStringLiteral("IQUITOS").leftJustified(30).toStdString() + "1 ";
    db->Execute(sql, {"001", "160101", iquitos});

    FormaDePagoZRV pago;
    pago.CargaBancos(*db);
    ASSERT_EQ(pago.bancoCount(), 2);
    // A bank's list entry begins with its code.
    EXPECT_TRUE(pago.cboBanco()->List(0).startsWith(QStringLiteral("02")));

    UbigeoZRV ubigeo;
    ubigeo.Carga(*db);
    ubigeo.setRegionamazonia(QStringLiteral("1000000000"));
    ubigeo.setSelamazonia(QStringLiteral("A"));
    ubigeo.setCodigoubigeo(QStringLiteral("160101"));
    EXPECT_EQ(ubigeo.codigoubigeo(), QStringLiteral("160101"));
    // The padding is trimmed, so the district shows as plain IQUITOS.
    EXPECT_EQ(ubigeo.cboDistrito()->Text(), QStringLiteral("IQUITOS"));
}

// Renders a small screen with the status bar and the payment control. The picture goes to
// the folder named by RENTFORM_SHOTS_DIR, when set.
TEST_F(FamilyTest, SmallScreenRenders)
{
    // Only the grab is checked here; the picture is written out only when RENTFORM_SHOTS_DIR is
    // set.
    QWidget screen;
    screen.setWindowTitle(QString::fromUtf8("0863 Declaración Pago Anual Impuesto a la Renta"));
    auto *layout = new QVBoxLayout(&screen);
    auto *pago = new FormaDePagoZRV(&screen);
    pago->setBancos(banks());
    pago->setFormapago(QStringLiteral("C"));
    pago->setBanco(QStringLiteral("02"));
    pago->setNumcheque(QStringLiteral("00012345"));
    pago->setImporte(QStringLiteral("12,500"));
    auto *bar = new BarradeEstadoZRV(&screen);
    bar->setEsruc(QStringLiteral("1"));
    bar->setNumdoc(QStringLiteral("20100066603"));
    bar->setRazonsocial(QStringLiteral("COMERCIAL ANDINA S.A."));
    bar->setPeriodo_ejercicio(QStringLiteral("2003"));
    bar->setFormulario(QStringLiteral("0863"));
    layout->addWidget(pago);
    layout->addStretch(1);
    layout->addWidget(bar);
    layout->setContentsMargins(8, 8, 0, 0);
    screen.resize(640, 260);
    screen.show();
    // Lets pending layout and paint events run, so the grab shows the controls laid out.
    QApplication::processEvents();
    const QPixmap picture = screen.grab();
    EXPECT_FALSE(picture.isNull());
    const QByteArray dir = qgetenv("RENTFORM_SHOTS_DIR");
    if (!dir.isEmpty()) {
        // mkpath also creates any missing parent folders, so the save does not fail on a new path.
        QDir().mkpath(QString::fromLocal8Bit(dir));
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(dir) + "/controls_small_screen.png"));
    }
}

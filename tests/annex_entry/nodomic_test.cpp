/*
 * Exercises the non-domiciled beneficiary screen, its services list and its service detail screen
 * against the working-copy tables TMPF863NODOMIC and TMPF863GNDOMRRTA. The fixture's servicio
 * inserts service rows for the same PASAPORTE X123 document that abreServicio opens the detail
 * screen on, so the list and detail screens see those rows. Tests type or set values, click action
 * buttons, script message-box answers through m_script, and compare stored rows or the messages
 * shown. A second namespace checks that keys with letters beyond A to Z compare without regard to
 * case in four tables, while the database file still passes SQLite's own checks.
 */
#include "anexo_fixture.h"

#include "annex_entry/frmasistgastossujret.h"
#include "annex_entry/frmgastosnodomdet.h"
#include "annex_entry/fideicomiso_reglas.h"
#include "annex_entry/frmnodomic.h"
#include "famdb/famdb.h"
#include "platform/controls/textbox.h"
#include "shell/app_state.h"
#include "tests/support/clerk.h"
#include "tests/support/plain_sqlite.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <functional>

namespace {

using namespace anexo;

const char *kRuc = famdb::kRucUnsent;

class NoDomicTest : public AnexoTest {
protected:
    // Opens the detail screen on the PASAPORTE X123 document that servicio writes. cod fills
    // sCodServ, which is empty for a new service.
    std::unique_ptr<frmGastosNoDomDet> abreServicio(int iAccion, const std::string &cod = {})
    {
        auto f = std::make_unique<frmGastosNoDomDet>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        f->setMiembro("sTipoDoc", "PASAPORTE");
        f->setMiembro("sNumeroDoc", "X123");
        f->setMiembro("sCodServ", cod);
        f->Form_Load();
        f->show();
        return f;
    }
    std::unique_ptr<frmNoDomic> abre(int iAccion)
    {
        auto f = std::make_unique<frmNoDomic>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        f->Form_Load();
        f->show();
        return f;
    }
    // Inserts one service row for kRuc's PASAPORTE X123 with rate 40, expense 1 and cnumero
    // 000000. The base and retention are stored as the strings given.
    void servicio(const char *cod, const char *base, const char *retenc)
    {
        db().Execute("INSERT INTO TMPF863GNDOMRRTA (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, tipo_doc, nro_doc, cod_denom, mto_tasa, mto_base,"
                     " mto_gasto_costo, mto_retenc, cnumero) VALUES (6, ?, '2003', '0863', 0,"
                     " 'PASAPORTE', 'X123', ?, '40', ?, '1', ?, '000000')",
                     {dao::Value(kRuc), dao::Value(cod), dao::Value(base), dao::Value(retenc)});
    }
};

TEST_F(NoDomicTest, ServiceBaseAndTributeFollowTheReferenceRow)
{
    auto f = abreServicio(0);
    // Choosing 09 takes its rate, 40, from the reference row and locks the rate box.
    elige(f->cboGastos, QStringLiteral("09"));
    EXPECT_EQ(f->txtTasa->Text(), QStringLiteral("40"));
    EXPECT_FALSE(f->txtTasa->isEnabled());
    // The comma is a thousands separator: 1,001 is stored as 1001. The base is 40% of it, 400.40.
    f->txtGastoCosto->setText(QStringLiteral("1,001"));
    EXPECT_EQ(f->txtBaseImp->Text(), QStringLiteral("400.40"));
    EXPECT_EQ(f->txtTributo->Text(), QStringLiteral("120.00"));
    f->cmdAccion(0)->click();

    // Service 16 brings a rate of 100, so a 1000 expense is its own base, 1000.00. The tribute
    // shown is 49.90.
    elige(f->cboGastos, QStringLiteral("16"));
    f->txtGastoCosto->setText(QStringLiteral("1000"));
    EXPECT_EQ(f->txtTributo->Text(), QStringLiteral("49.90"));
    f->cmdAccion(0)->click();

    // A second 09 for the same document is refused. The trailing space belongs to the message.
    elige(f->cboGastos, QStringLiteral("09"));
    f->txtGastoCosto->setText(QStringLiteral("5"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "El servicio ya se encuentra registrado ");

    const auto rows = filas("SELECT cod_denom, mto_tasa, mto_gasto_costo, mto_base, mto_retenc"
                            " FROM TMPF863GNDOMRRTA ORDER BY cod_denom");
    ASSERT_EQ(rows.size(), 2u);
    // Rows come ordered by service code, so 09 is first.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"09", "40", "1001", "400.40", "120.00"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"16", "100", "1000", "1000.00", "49.90"}));
}

// The service's amounts stand right-aligned, typed or computed.
TEST_F(NoDomicTest, ServiceAmountsAreRightAligned)
{
    auto f = abreServicio(0);
    for (const controls::TextBox *caja :
         {f->txtGastoCosto, f->txtTasa, f->txtBaseImp, f->txtTributo})
        EXPECT_TRUE(caja->alignment() & Qt::AlignRight) << caja->objectName().toStdString();
}

TEST_F(NoDomicTest, ServiceWithoutPercentageTakesTypedValuesAndChecksThem)
{
    auto f = abreServicio(0);
    // Service 19 brings no rate, so the rate box stays open for typing.
    elige(f->cboGastos, QStringLiteral("19"));
    EXPECT_TRUE(f->txtTasa->isEnabled());
    f->txtGastoCosto->setText(QStringLiteral("2000"));
    // A rate above 100 is cut to 100 as it is typed.
    f->txtTasa->setText(QStringLiteral("150"));
    EXPECT_EQ(f->txtTasa->Text(), QStringLiteral("100"));
    // Zero is kept in the box but refused at save.
    f->txtTasa->setText(QStringLiteral("0"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "El porcentaje debe ser de 1 a 100.");
    // With the rate at 10 the base follows the expense: 2000 × 10 / 100 = 200.00.
    f->txtTasa->setText(QStringLiteral("10"));
    EXPECT_EQ(f->txtBaseImp->Text(), QStringLiteral("200.00"));
    f->cmdAccion(0)->click();
    // For a typed-rate service the tribute is not filled in and must be entered before saving.
    EXPECT_EQ(mensajes().back(), "Debe ingresar el Tributo correctamente.");
    f->txtTributo->setText(QStringLiteral("12.5"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(cuenta("TMPF863GNDOMRRTA"), 1);
}

// The tribute typed with the keypad's decimal key has its point, and it is stored as typed.
TEST_F(NoDomicTest, TheKeypadsDecimalKeyIsThePointOfTheTribute)
{
    auto f = abreServicio(0);
    elige(f->cboGastos, QStringLiteral("19"));
    f->txtGastoCosto->setText(QStringLiteral("2000"));
    f->txtTasa->setText(QStringLiteral("10"));
    ASSERT_TRUE(f->txtTributo->isEnabled());
    // The tribute is typed through the keypad's decimal key, and the stored value reads 12.50 with
    // two decimals.
    test_support::expectKeypadPoint(f->txtTributo, "125");
    f->cmdAccion(0)->click();
    EXPECT_EQ(filas("SELECT mto_retenc FROM TMPF863GNDOMRRTA"),
              (std::vector<std::vector<std::string>>{{"12.50"}}));
}

TEST_F(NoDomicTest, ServicesListTotalsAndDeletes)
{
    // Amounts with decimals, to show how the list rounds its totals.
    servicio("01", "100.50", "30.15");
    servicio("02", "200.25", "20.03");
    frmAsistGastosSujRet f;
    f.sRuc = kRuc;
    f.setMiembro("sTipoDoc", "PASAPORTE");
    f.setMiembro("sNumeroDoc", "X123");
    f.Form_Load();
    // Totals show whole numbers: 100.50 + 200.25 = 300.75 shows as 301, and 30.15 + 20.03 = 50.18
    // shows as 50.
    EXPECT_EQ(f.TextoResultado("lblTotBase"), "301");
    EXPECT_EQ(f.TextoResultado("lblTotMtoRet"), "50");
    // Each total shows its digits clear of its box's lines.
    f.show();
    // Events are processed so the labels have their shown geometry before it is measured.
    QApplication::processEvents();
    for (const controls::Label *total : {f.lblTotBase, f.lblTotMtoRet})
        EXPECT_GT(total->contentsRect().height(), total->fontMetrics().height());
    // Delete asks first. Yes removes one row; No leaves the remaining row in place.
    m_script->answer(msg::Answer::Yes);
    f.cmdAccion(2)->click();
    EXPECT_EQ(cuenta("TMPF863GNDOMRRTA"), 1);
    m_script->answer(msg::Answer::No);
    f.cmdAccion(2)->click();
    EXPECT_EQ(cuenta("TMPF863GNDOMRRTA"), 1);

    // A document with no service rows shows blank totals.
    frmAsistGastosSujRet vacio;
    vacio.sRuc = kRuc;
    vacio.setMiembro("sTipoDoc", "DNI");
    vacio.setMiembro("sNumeroDoc", "1");
    vacio.Form_Load();
    EXPECT_EQ(vacio.TextoResultado("lblTotBase"), "");
    // Clearing the script first leaves only the modify refusal in mensajes().
    m_script->clear();
    vacio.cmdAccion(1)->click();
    EXPECT_EQ(mensajes(), std::vector<std::string>{"No existen datos para modificar."});
}

// The beneficiary waits in the working copy with its services; the return's save stores it.
TEST_F(NoDomicTest, NewBeneficiaryIsKeptInTheWorkingCopy)
{
    auto f = abre(0);
    teclea(f->txtTipoDoc, QStringLiteral("PASAPORTE"));
    // Spaces typed into the document number are dropped.
    teclea(f->txtNumDoc, QStringLiteral("X 123"));
    EXPECT_EQ(f->txtNumDoc->Text(), QStringLiteral("X123"));
    teclea(f->TxtBeneficiario, QStringLiteral("JOHN SMITH"));
    elige(f->cboPais, QStringLiteral("9249"), 4);
    teclea(f->txtDireccion, QStringLiteral("MAIN ST 1"));
    // The comma is dropped at save, so 12,000 is stored as 12000. The retention fields not typed
    // are stored as 0.
    f->txtSinRetencion->setText(QStringLiteral("12,000"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    auto rs = db().OpenRecordset("SELECT * FROM TMPF863NODOMIC WHERE doc_id_d=?"
                                 " AND nro_doc='X123'",
                                 {dao::Value(kRuc)});
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->field("semana").toString(), "0");
    EXPECT_EQ(rs->field("cod_pais").toString(), "9249");
    EXPECT_EQ(rs->field("No_retencion").toString(), "12000");
    EXPECT_EQ(rs->field("retencion").toString(), "0");
    EXPECT_EQ(rs->field("cnumero").toString(), "000000");
    // The stored table F863NODOMIC is untouched; only the working copy has the row.
    EXPECT_EQ(cuenta("F863NODOMIC"), 0);

    // A second new entry on the same document is refused, and that screen stays open.
    auto g = abre(0);
    g->txtTipoDoc->setText(QStringLiteral("PASAPORTE"));
    g->txtNumDoc->setText(QStringLiteral("X123"));
    g->TxtBeneficiario->setText(QStringLiteral("OTRO"));
    elige(g->cboPais, QStringLiteral("9249"), 4);
    g->txtDireccion->setText(QStringLiteral("X"));
    g->txtSinRetencion->setText(QStringLiteral("1"));
    g->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "Ya se registró el gasto.");
    EXPECT_FALSE(g->Descargado());

    // Leaving with Yes refuses the stored document too; the stored row stays as it was.
    g->bModificado = true;
    // bModificado is set by hand so Salir asks to save. Yes runs the same duplicate check as
    // Aceptar, shows both messages in this order and leaves the first row's name unchanged.
    m_script->clear();
    m_script->answer(msg::Answer::Yes);
    g->cmdAccion(1)->click();
    EXPECT_EQ(mensajes(),
              (std::vector<std::string>{"¿Los datos han sido modificados, desea guardar los "
                                        "cambios?",
                                        "Ya se registró el gasto."}));
    EXPECT_FALSE(g->Descargado());
    const auto rows = filas("SELECT Beneficiario FROM TMPF863NODOMIC WHERE doc_id_d=?"
                            " AND nro_doc='X123'",
                            {dao::Value(kRuc)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "JOHN SMITH");
}

// The document, beneficiary and address keep each letter a Spanish clerk types, the marked
// ones as their bare capitals, take no paste, and the row stores what they show.
TEST_F(NoDomicTest, MarkedLettersAreKeptBareAndStoredAsShown)
{
    auto f = abre(0);
    // Each case names the stored column, its box, the keys typed and the text the box must keep.
    // The cases follow the SELECT's column order, so rows[0][i] pairs with casos[i].
    const struct {
        const char *columna;
        controls::TextBox *box;
        const char *teclas;
        const char *queda;
    } casos[] = {
        {"tipo_doc", f->txtTipoDoc, "Cédula Ñ", "CEDULA N"},
        {"nro_doc", f->txtNumDoc, "ñ 12ü", "N12U"},
        {"Beneficiario", f->TxtBeneficiario, "Peña Gómez", "PENA GOMEZ"},
        {"direccion", f->txtDireccion, "Av. Übeda Núñez 5", "AV UBEDA NUNEZ 5"},
    };
    // With marked letters on the clipboard, a Ctrl+V that was taken would change the box, so an
    // unchanged text shows the paste was refused.
    QApplication::clipboard()->setText(QStringLiteral("ÑANDÚ"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.columna);
        c.box->setFocus();
        // Marks are stripped to bare capitals and the point is dropped. In the document number the
        // space goes too, so ñ 12ü becomes N12U.
        test_support::typeCharacters(c.box, QString::fromUtf8(c.teclas));
        EXPECT_EQ(c.box->Text().toStdString(), c.queda);
        QTest::keyClick(c.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.box->Text().toStdString(), c.queda);
    }
    elige(f->cboPais, QStringLiteral("9249"), 4);
    f->txtSinRetencion->setText(QStringLiteral("12,000"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    // The row is looked up by N12U, the number as shown, not as typed.
    const auto rows = filas("SELECT tipo_doc, nro_doc, Beneficiario, direccion FROM TMPF863NODOMIC"
                            " WHERE doc_id_d=? AND nro_doc='N12U'",
                            {dao::Value(kRuc)});
    ASSERT_EQ(rows.size(), 1u);
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(rows[0][i], casos[i].queda) << casos[i].columna;
}

// Whatever the services list did to the document's services, No puts every row back as it
// stood, to the last column; another beneficiary's services are no part of it.
TEST_F(NoDomicTest, LeavingANewRowWithoutSavingPutsTheDocumentsServicesBack)
{
    // The document's rows are 01 and 03. The 03 row gets its own cnumero, so a restore that
    // rewrote control numbers would not match the snapshot.
    servicio("01", "100", "30");
    servicio("03", "300", "90");
    db().Execute("UPDATE TMPF863GNDOMRRTA SET cnumero='123456' WHERE cod_denom='03'");
    // A copy of the 01 row under document Y999, which leaving this screen must not touch.
    db().Execute("INSERT INTO TMPF863GNDOMRRTA SELECT tip_doc_d, doc_id_d, periodo, formulario,"
                 " semana, tipo_doc, 'Y999', cod_denom, mto_tasa, mto_base, mto_gasto_costo,"
                 " mto_retenc, cnumero FROM TMPF863GNDOMRRTA WHERE cod_denom='01'");
    const std::string todas = "SELECT * FROM TMPF863GNDOMRRTA ORDER BY nro_doc, cod_denom";
    // Snapshot of every column of every row, compared whole at the end.
    const auto antes = filas(todas);

    auto f = abre(0);
    f->txtTipoDoc->setText(QStringLiteral("pasaporte"));
    f->txtNumDoc->setText(QStringLiteral("X123"));
    teclea(f->txtConRetencion, QStringLiteral("x")); // locks the document, opens nothing
    EXPECT_FALSE(f->txtTipoDoc->isEnabled());
    // As the services list would leave them: one added, one changed, one deleted.
    servicio("02", "200", "20");
    // The 01 row's retention is changed in place, so the restore has to rewrite a changed column
    // as well as re-add and remove rows.
    db().Execute("UPDATE TMPF863GNDOMRRTA SET mto_retenc='99.00' WHERE nro_doc='X123'"
                 " AND cod_denom='01'");
    db().Execute("DELETE FROM TMPF863GNDOMRRTA WHERE cod_denom='03'");
    // bModificado makes Salir ask. With No the screen closes, and the table must equal the
    // snapshot, Y999's row included.
    f->bModificado = true;
    m_script->answer(msg::Answer::No);
    f->cmdAccion(1)->click();
    EXPECT_TRUE(f->Descargado());
    EXPECT_EQ(filas(todas), antes);
}

TEST_F(NoDomicTest, ModifyRefillsFromTheListAndRewritesTheRow)
{
    DatosNoDomic d{"PASAPORTE", "X123", "JOHN", "9249", "CALLE 1", "500", "0", "0"};
    GrabarNoDomic(kRuc, d);
    // Modify mode refills the form from these app_state fields. They carry the same values
    // GrabarNoDomic stored.
    AppState &g = app_state();
    g.gsAnexoTipoDoc = "PASAPORTE";
    g.gsAnexoNumDoc = "X123";
    g.gsAnexoBeneficiario = "JOHN";
    g.gsAnexoPais = "9249";
    g.gsAnexoDireccion = "CALLE 1";
    g.gsAnexoSinRetencion = "500";
    g.gsAnexoConRetencion = "0";
    g.gsAnexoRetenido = "0";
    auto f = abre(1);
    EXPECT_EQ(f->TxtBeneficiario->Text(), QStringLiteral("JOHN"));
    // Opening in modify already counts as modified, and the document number is locked.
    EXPECT_TRUE(f->bModificado);
    EXPECT_FALSE(f->txtNumDoc->isEnabled());
    // Here a quote and semicolon are stored verbatim, unlike the trust company's name on the trust
    // screen.
    f->TxtBeneficiario->setText(QStringLiteral("JOHN O'HARA;"));
    f->cmdAccion(0)->click();
    EXPECT_TRUE(f->Descargado());
    const auto rows = filas("SELECT Beneficiario FROM TMPF863NODOMIC WHERE doc_id_d=?",
                            {dao::Value(kRuc)});
    // One row: modify rewrites the stored row instead of adding another.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "JOHN O'HARA;");
}

} // namespace

namespace {

// A key typed again with its letters in another case is the row stored before (a
// non-domiciled beneficiary's document, an investee's name, a trust company's name), and
// the file stays one that any SQLite client checks and reindexes without harm.
TEST_F(NoDomicTest, KeysBeyondAToZAreOneWhateverTheirCase)
{
    using Claves = anexo::Claves;
    // Each table comes with a lambda that builds its key from a varying text t. Only the text keys
    // carry t; the other key values stay fixed.
    const struct {
        const char *tabla;
        std::function<Claves(const std::string &)> claves;
    } casos[] = {
        {"F863NODOMIC",
         [](const std::string &t) {
             return Claves{{"tipo_doc", TipoClave::Texto, "pasaporte " + t},
                           {"nro_doc", TipoClave::Texto, t}};
         }},
        {"TMPF863NODOMIC",
         [](const std::string &t) {
             return Claves{{"tipo_doc", TipoClave::Texto, "pasaporte " + t},
                           {"nro_doc", TipoClave::Texto, t}};
         }},
        {"TMPF863INVEXT",
         [](const std::string &t) {
             return Claves{{"des_emp_ext", TipoClave::Texto, "ñandú " + t},
                           {"cod_pais", TipoClave::Texto, "9249"},
                           {"cod_vinc", TipoClave::Texto, "01"},
                           {"tipo_oper", TipoClave::Texto, "05"}};
         }},
        {"TMPF863FIDEICO",
         [](const std::string &t) {
             // The trust table's key comes from fClavesFideicomiso, fed seven values as the trust
             // screen's key members are.
             return fClavesFideicomiso("6", "20100066603", "01", "fiduciaria " + t, "6",
                                       "20451789032", "01");
         }},
    };
    // Path of the database file, so the checks below run on the file itself rather than through
    // db().
    const std::string archivo = m_family.dir() + famdb::kDatabaseName;
    // Writes no other column; only the key is under test.
    auto nada = [](dao::Recordset &) {};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tabla);
        const int antes = cuenta(c.tabla);
        // Two keys that SQLite's NOCASE and the wider case rule put in different orders.
        EXPECT_TRUE(fGrabaFila(c.tabla, kRuc, c.claves("éa"), nada));
        // éa and Éb differ beyond case, so both are stored.
        EXPECT_TRUE(fGrabaFila(c.tabla, kRuc, c.claves("Éb"), nada));
        // ÉA is éa in other case, so it is refused. Likewise fExisteFila finds Éb when asked for
        // éB.
        EXPECT_FALSE(fGrabaFila(c.tabla, kRuc, c.claves("ÉA"), nada));
        EXPECT_TRUE(fExisteFila(c.tabla, kRuc, c.claves("éB")));
        EXPECT_EQ(cuenta(c.tabla), antes + 2);
        // After case-blind inserts, the file must still pass integrity_check, and REINDEX must
        // give no output.
        EXPECT_EQ(test_support::integrityCheck(archivo), "ok\n");
        EXPECT_EQ(test_support::plainSql(archivo, std::string("REINDEX ") + c.tabla), "");
        // The same refusals hold after the reindex, and the count stays at two added.
        EXPECT_FALSE(fGrabaFila(c.tabla, kRuc, c.claves("Éa"), nada));
        EXPECT_FALSE(fGrabaFila(c.tabla, kRuc, c.claves("éb"), nada));
        EXPECT_EQ(cuenta(c.tabla), antes + 2);
        EXPECT_EQ(test_support::integrityCheck(archivo), "ok\n");
    }
}

} // namespace

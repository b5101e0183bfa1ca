/*
 * Drives the trust entry screen and checks what it stores in TMPF863FIDEICO. A fixture opens the
 * screen in a mode, optionally with the key values a modify starts from. A second helper fills the
 * settlor, trust company, beneficiary, estate and balance controls. Tests click the action buttons
 * and compare the stored row or the last message shown. A last test checks that pRegistraAnexos
 * registers the nine listed annex screens under their keys.
 */
#include "anexo_fixture.h"

#include "annex_entry/frmfideicomiso.h"
#include "annex_entry/registro.h"
#include "famdb/famdb.h"
#include "shell/dispatcher.h"
#include "tests/support/dispatched_screens.h"

namespace {

using namespace anexo;

const char *kRuc = famdb::kRucUnsent;

class FideicomisoTest : public AnexoTest {
protected:
    // Opens the screen in mode iAccion. When k is given, it fills the key members in the order of
    // nombres before Form_Load reads them, so k holds at most seven values.
    std::unique_ptr<frmFideicomiso> abre(int iAccion, std::vector<std::string> k = {})
    {
        auto f = std::make_unique<frmFideicomiso>();
        f->sRuc = kRuc;
        f->iAccion = iAccion;
        const char *nombres[] = {"sTipoDocFide", "sNroDocFide", "sTipoEmpFidu", "sRazonFidu",
                                 "sTipoDocBen",  "sNroDocBen",  "sCodPatFide"};
        for (size_t i = 0; i < k.size(); ++i)
            f->setMiembro(nombres[i], k[i]);
        f->Form_Load();
        f->show();
        return f;
    }
    // Fills every field a new entry needs. Only the trust company's name and the balance vary, so
    // two calls with the same name repeat the whole key.
    void llena(frmFideicomiso &f, const QString &fidu, const QString &saldo)
    {
        elige(f.fide->cboDocumento, QStringLiteral("06"));
        teclea(f.fide->TxtNumDoc, QString::fromLatin1(famdb::kRucSent));
        teclea(f.fide->TxtRazon, QStringLiteral("inversiones sur"));
        elige(f.cboTipoFid, QStringLiteral("01"));
        teclea(f.txtRazonFidu, fidu);
        elige(f.ben->cboDocumento, QStringLiteral("01"));
        teclea(f.ben->TxtNumDoc, QStringLiteral("12345678"));
        teclea(f.ben->TxtApePat, QStringLiteral("rojas"));
        teclea(f.ben->txtNombre1, QStringLiteral("eva"));
        elige(f.cboPatrimonio, QStringLiteral("02"));
        teclea(f.txtSaldo, saldo);
    }
};

TEST_F(FideicomisoTest, NewTrustIsStoredWithBothBlocksAndItsSevenKeyValues)
{
    auto f = abre(0);
    // The settlor's document list offers no entry beginning with 00.
    bool cero = false;
    for (int i = 0; i < f->fide->cboDocumento->ListCount(); ++i)
        cero = cero || f->fide->cboDocumento->List(i).startsWith(QStringLiteral("00"));
    EXPECT_FALSE(cero);
    llena(*f, QStringLiteral("fiduciaria o'hara;"), QStringLiteral("5000"));
    f->cmdAccion(0)->click();
    const auto rows = filas(
        "SELECT tipo_doc_fide, nro_doc_fide, tipo_des_fide, des_razon_fide, tip_emp_fidu,"
        " des_razon_fidu, tipo_doc_ben, nro_doc_ben, tipo_des_ben, des_nom_razon_ben,"
        " cod_pat_fide, mto_saldo, cnumero FROM TMPF863FIDEICO");
    ASSERT_EQ(rows.size(), 1u) << (mensajes().empty() ? "" : mensajes().back());
    // The 06 chosen is stored as 6. The trust company's name is stored in capitals with its quote
    // kept and its semicolon dropped. The beneficiary's surname and first name join as ROJAS ,
    // EVA.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"6", famdb::kRucSent, "0", "INVERSIONES SUR",
                                                 "01", "FIDUCIARIA O'HARA", "1", "12345678", "1",
                                                 "ROJAS , EVA", "02", "5000", "000000"}));
    // A saved new entry leaves the screen open and cleared for the next one.
    EXPECT_EQ(f->fide->cboDocumento->ListIndex(), -1);

    // Same key with another balance: the balance is not part of the key, so the entry is refused.
    llena(*f, QStringLiteral("fiduciaria o'hara;"), QStringLiteral("10"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "Ya se registró el dato.");
    // Another trust company name is another key, so a second row is added.
    f->txtRazonFidu->setText(QStringLiteral("OTRA FIDUCIARIA"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(cuenta("TMPF863FIDEICO"), 2);
}

TEST_F(FideicomisoTest, ModifyChangesTheBalanceAndLocksTheKey)
{
    {
        auto f = abre(0);
        llena(*f, QStringLiteral("FIDU"), QStringLiteral("5000"));
        f->cmdAccion(0)->click();
    }
    // Modify opens on the seven key values in the order abre assigns them. The estate type is part
    // of the key and stays locked, and the beneficiary is refilled from the stored row.
    auto f = abre(1, {"6", famdb::kRucSent, "01", "FIDU", "1", "12345678", "02"});
    EXPECT_FALSE(f->cboPatrimonio->isEnabled());
    EXPECT_EQ(f->ben->TxtApePat->Text(), QStringLiteral("ROJAS"));
    f->txtSaldo->setText(QStringLiteral("7000"));
    f->cmdAccion(0)->click();
    // Unlike a new entry, a saved modify closes the screen.
    EXPECT_TRUE(f->Descargado());
    EXPECT_EQ(filas("SELECT mto_saldo FROM TMPF863FIDEICO")[0][0], "7000");
}

TEST_F(FideicomisoTest, ChecksNameTheirBlock)
{
    auto f = abre(0);
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "Seleccione el Tipo de Documento del Fideicomitente.");
    llena(*f, QStringLiteral("FIDU"), QStringLiteral("0"));
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(), "El Saldo debe ser mayor a 0.");
    // The balance is still 0, yet the beneficiary's message is shown, so the beneficiary is
    // checked before the balance.
    f->ben->txtNombre1->setText(QString());
    f->cmdAccion(0)->click();
    EXPECT_EQ(mensajes().back(),
              "Debe ingresar el apellido paterno y los nombres del Beneficiario");
    // No refused entry leaves a row behind.
    EXPECT_EQ(cuenta("TMPF863FIDEICO"), 0);
}

TEST(Registro, EveryScreenIsRegisteredUnderItsKey)
{
    const test_support::DispatchedScreensDropped dropped;
    pRegistraAnexos();
    // Each key is streamed into the failure, so a missing registration is named.
    for (const char *clave : {"frasiscasillasef", "frasiscasillasefing", "frmRetDistribucionUtil",
                              "frmNoDomic", "frmAsistGastosSujRet", "frmGastosNoDomDet",
                              "frmInverExtranjero", "frmFideicomiso", "frmDetVehiculos"})
        EXPECT_TRUE(fAnexoRegistrado(clave)) << clave;
}

} // namespace

// The order number of a sent return: checked against its control number and stored in HCAB
// and as box 806 of HDET, nothing else.
#include "load_save_fixture.h"

#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/app_state.h"

namespace {

using loadsave::FinGrabar;
using loadsave_test::Rows;

// Fixture for saving an order number: openFitting opens a sent copy and types both parts of the
// number, and the readers fetch HCAB.norden, the single HDET box-806 row, and every other row that
// saving the number must leave alone.
class OrderNumberTest : public loadsave_test::LoadSaveTest {
protected:
    // Opens sent copy `correl` with a control number that fits (first, second).
    void openFitting(const char *correl, const std::string &first, const std::string &second)
    {
        // The string only has to end with the digits DigitosOrden gives for the two parts, because
        // the save compares the control number's end against them (see
        // ANumberThatDoesNotFitWritesNothing); the leading characters are filler.
        const std::string control = "4711" + Utilitarios::DigitosOrden(first, second);
        // ASSERT_TRUE in a void helper returns only from this helper, so a failed open does not
        // stop the calling test; the test's later checks fail instead.
        ASSERT_TRUE(openSent(famdb::kRucSent, correl, control));
        // The parts are typed after the open, because opening fills TxtNumOrdenE from the stored
        // number (see TheStoredSecondPartShowsWhenTheReturnOpens) and would overwrite any earlier
        // text.
        type(first, second);
    }
    void type(const std::string &first, const std::string &second)
    {
        m_form->setControlText("TxtNumOrdenE", 0, first);
        m_form->setControlText("TxtNumOrdenE", 1, second);
        // Clearing here means that shown() afterwards holds only what the save itself displays,
        // which the tests count as exactly one message.
        m_script.clear();
    }
    std::string norden(const char *correl)
    {
        // A NULL norden reads back as "<null>", which is how the tests tell that no number is
        // stored.
        return one("SELECT norden FROM HCAB WHERE correl=?", {dao::Value(correl)});
    }
    Rows row806(const char *correl)
    {
        // Column order matters: the tests index i_valor, idcasilla, estado and cnumero as 0 to 3.
        return rows("SELECT i_valor, idcasilla, estado, cnumero FROM HDET WHERE correl=?"
                    " AND casilla='806'",
                    {dao::Value(correl)});
    }
    // What no order number may touch.
    Rows untouched()
    {
        // The listed tables' rows are concatenated in the listed order, so two snapshots are equal
        // only if no table gained, lost or changed a row; HCAB and the 806 row are left out
        // because a fitting save may change them.
        Rows all;
        for (const char *sql : {"SELECT * FROM CAB", "SELECT * FROM DET", "SELECT * FROM ACTA",
                                "SELECT * FROM HACTA", "SELECT * FROM F863VEHIC",
                                "SELECT * FROM HDET WHERE casilla<>'806'"}) {
            for (auto &r : rows(sql))
                all.push_back(r);
        }
        return all;
    }
};

TEST_F(OrderNumberTest, ANumberThatDoesNotFitWritesNothing)
{
    // The control number's last two digits are 63, so the typed parts must give another pair for
    // the save to see a mismatch.
    ASSERT_TRUE(openSent(famdb::kRucSent, famdb::kCorrelFirst, "52718463"));
    const Rows before = rows("SELECT * FROM HCAB");
    const Rows hdet = rows("SELECT * FROM HDET");
    // The control number ends with 63; this order number gives another pair of digits.
    const std::string digits = Utilitarios::DigitosOrden("12345678", "01");
    // Guards the premise: if DigitosOrden gave 63 for these parts, the test would no longer be
    // about a mismatch.
    ASSERT_NE(digits, "63");
    type("12345678", "01");
    const loadsave::ResultadoGrabar r = m_ls->CmdGrabar_Click();
    // A mismatch is reported as OrdenNoCorresponde and keeps the form open so the clerk can type
    // the number again.
    EXPECT_EQ(r.fin, FinGrabar::OrdenNoCorresponde);
    EXPECT_FALSE(r.cerrarFormulario);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, loadsave::kMsgOrdenNoCorresponde);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Information);
    EXPECT_EQ(m_script.shown()[0].title, boxcalc::kFrm863Caption);
    // Neither table may change, not even the 806 row, so the check must run before any write.
    EXPECT_TRUE(rows("SELECT * FROM HCAB") == before);
    EXPECT_TRUE(rows("SELECT * FROM HDET") == hdet);
}

TEST_F(OrderNumberTest, AFittingNumberIsStoredAndTheFormCloses)
{
    const Rows before = untouched();
    openFitting(famdb::kCorrelFirst, "00012345", "07");
    // Set beforehand so that the check after the save shows a registered order number clears
    // gsUbigeo.
    app_state().gsUbigeo = "150101";
    const loadsave::ResultadoGrabar r = m_ls->CmdGrabar_Click();
    EXPECT_EQ(r.fin, FinGrabar::OrdenRegistrada);
    EXPECT_TRUE(r.cerrarFormulario);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, loadsave::kMsgOrdenRegistrada);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Exclamation);
    EXPECT_EQ(m_script.shown()[0].title, "Mensaje");
    EXPECT_EQ(app_state().gsUbigeo, "");

    // The typed "00012345" is stored as "12345": the first part loses its leading zeros.
    EXPECT_EQ(norden(famdb::kCorrelFirst), "12345");
    const Rows r806 = row806(famdb::kCorrelFirst);
    ASSERT_EQ(r806.size(), 1u);
    // The second part "07" becomes the 806 row's amount, with idcasilla "01" and estado "0".
    EXPECT_EQ(r806[0][0], "07");
    EXPECT_EQ(r806[0][1], "01");
    EXPECT_EQ(r806[0][2], "0");
    auto rs = db().OpenRecordset("SELECT * FROM HDET WHERE correl=? AND casilla='806'",
                                 {dao::Value(famdb::kCorrelFirst)});
    // The 806 row's cnumero is recomputed over the row just written, with 7 as fNumeroControl's
    // second argument.
    EXPECT_EQ(rs->field("cnumero").toString(), db::fNumeroControl(*rs, 7));
    // The other copy keeps its number.
    EXPECT_NE(norden(famdb::kCorrelSecond), "<null>");
    EXPECT_TRUE(untouched() == before);
}

// The sent header gone while the form was open: the number is not stored anywhere.
TEST_F(OrderNumberTest, AMissingSentHeaderWritesNothing)
{
    openFitting(famdb::kCorrelFirst, "00012345", "07");
    // The header is deleted after the open while the form still holds the copy, so the save finds
    // no sent header when it runs.
    db().Execute("DELETE FROM HCAB WHERE correl=?", {dao::Value(famdb::kCorrelFirst)});
    const Rows hdet = rows("SELECT * FROM HDET");
    const loadsave::ResultadoGrabar r = m_ls->CmdGrabar_Click();
    EXPECT_EQ(r.fin, FinGrabar::Fallo);
    EXPECT_FALSE(r.cerrarFormulario);
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgEnviadaNoEncontrada});
    // The HDET snapshot is taken after the delete, so equality shows the save wrote no HDET row of
    // its own, box 806 included.
    EXPECT_TRUE(rows("SELECT * FROM HDET") == hdet);
    EXPECT_TRUE(row806(famdb::kCorrelFirst).empty());
}

TEST_F(OrderNumberTest, ARestrictedUserRegistersNoNumberForAnotherUsersTaxpayer)
{
    const Rows before = untouched();
    const Rows hcab = rows("SELECT * FROM HCAB");
    const Rows hdet = rows("SELECT * FROM HDET");
    openFitting(famdb::kCorrelFirst, "00012345", "07");
    // The user is switched after the open, so the access check has to happen at the save and not
    // only when the copy is opened.
    app_state().gsUsuario = famdb::kOtherUser;
    const loadsave::ResultadoGrabar r = m_ls->CmdGrabar_Click();
    EXPECT_EQ(r.fin, FinGrabar::SinAcceso);
    EXPECT_FALSE(r.cerrarFormulario);
    ASSERT_EQ(m_script.shown().size(), 1u);
    EXPECT_EQ(m_script.shown()[0].text, loadsave::kMsgSinAcceso);
    EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_TRUE(rows("SELECT * FROM HCAB") == hcab);
    EXPECT_TRUE(rows("SELECT * FROM HDET") == hdet);
    EXPECT_TRUE(untouched() == before);
}

TEST_F(OrderNumberTest, AZeroFirstPartStoresNoNumber)
{
    // Both "0" and "" count as a zero first part; each pass reopens kCorrelSecond, whose norden is
    // not NULL in the demo family, and the save clears it to NULL yet still reports
    // OrdenRegistrada.
    for (const char *first : {"0", ""}) {
        openFitting(famdb::kCorrelSecond, first, "05");
        ASSERT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::OrdenRegistrada) << first;
        EXPECT_EQ(norden(famdb::kCorrelSecond), "<null>") << first;
    }
}

TEST_F(OrderNumberTest, Box806FollowsTheSecondPart)
{
    const Rows old = row806(famdb::kCorrelSecond);
    ASSERT_EQ(old.size(), 1u);

    // A new number over the old one: the row keeps its control number.
    openFitting(famdb::kCorrelSecond, "87654321", "42");
    ASSERT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::OrdenRegistrada);
    EXPECT_EQ(norden(famdb::kCorrelSecond), "87654321");
    // Only i_valor follows the new second part; idcasilla, estado and cnumero stay as the row
    // already had them.
    EXPECT_EQ(row806(famdb::kCorrelSecond), (Rows{{"42", old[0][1], old[0][2], old[0][3]}}));

    // An empty second part removes the row, and adds none where there is none.
    openFitting(famdb::kCorrelSecond, "87654321", "");
    ASSERT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::OrdenRegistrada);
    EXPECT_TRUE(row806(famdb::kCorrelSecond).empty());
    openFitting(famdb::kCorrelFirst, "87654321", "");
    ASSERT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::OrdenRegistrada);
    EXPECT_TRUE(row806(famdb::kCorrelFirst).empty());
}

TEST_F(OrderNumberTest, TheStoredSecondPartShowsWhenTheReturnOpens)
{
    openFitting(famdb::kCorrelFirst, "555", "09");
    ASSERT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::OrdenRegistrada);
    // On reopening, the first part comes from HCAB.norden and the second from the 806 row; "555"
    // has no leading zeros, so it reads back unchanged.
    ASSERT_TRUE(openSent(famdb::kRucSent, famdb::kCorrelFirst, "x", "555"));
    EXPECT_EQ(m_form->controlText("TxtNumOrdenE", 0), "555");
    EXPECT_EQ(m_form->controlText("TxtNumOrdenE", 1), "09");
}

} // namespace

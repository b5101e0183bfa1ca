// Opening the return form in its three modes on the demo family.
#include "load_save_fixture.h"

#include "return_form/load_save/boxes.h"

#include "famdb/famdb.h"
#include "shell/app_state.h"

#include <algorithm>

namespace {

using loadsave_test::LoadSaveTest;
namespace bc = boxcalc::ctl;

TEST_F(LoadSaveTest, ModifyShowsStoredBoxesAnswersAndPayments)
{
    // Modify mode shows the stored boxes formatted, such as 85,000 and (780,000). sCasilla113
    // keeps the plain stored 27000 beside the shown 27,000.
    ASSERT_TRUE(openModify(famdb::kRucUnsent, "INDUSTRIAS ANDINAS DEL SUR S.A."));
    boxcalc::Frm863Model &f = *m_form;
    EXPECT_EQ(f.text(300), "85,000");
    EXPECT_EQ(f.text(462), "(780,000)");
    EXPECT_EQ(f.text(358), "415,000");
    EXPECT_EQ(f.text(225), "01");
    EXPECT_EQ(f.text(226), "29456123");
    // Box 113 as stored, whatever the rate recomputed, shown as its row shows.
    EXPECT_EQ(f.text(113), "27,000");
    EXPECT_EQ(f.sCasilla113, "27000");
    // Payments on account: twelve months of 1,500 at factor 1; one advance of 1,200.
    EXPECT_EQ(f.text(128), "(18,000)");
    EXPECT_EQ(f.text(126), "(1,200)");

    EXPECT_EQ(f.controlText("TxtTelefono"), "215678");
    EXPECT_EQ(f.controlText("TxtNombreN"), "ROSA MARIA");
    EXPECT_EQ(f.controlText("txtApellidoRL"), "VARGAS ROJAS");
    EXPECT_EQ(f.controlText(bc::TxtNumRuc), famdb::kRucUnsent);
    // The payment form, the domiciled answer and the option buttons all come from the stored
    // answers.
    EXPECT_EQ(f.FormaDePagoZRV1().formapago, "E");
    EXPECT_EQ(f.sDomiciliado, "1");
    EXPECT_TRUE(f.optionSelected(bc::OptDomiciliado, 1));
    EXPECT_TRUE(f.optionSelected(bc::OptTipoCont, 0));
    EXPECT_TRUE(f.optionSelected(bc::OptRectifica, 0));
    EXPECT_EQ(m_ls->sRectifica, "0");
    EXPECT_EQ(m_ls->sIngAnual, "0");
    // No answer stored for the fiscal domicile: neither option.
    EXPECT_FALSE(f.optionSelected(bc::OptDomFiscal, 0));
    EXPECT_FALSE(f.optionSelected(bc::OptDomFiscal, 1));
    // Zone 04 of the accountant's registration.
    const int zona = f.controlNumber("CmbZona");
    ASSERT_GE(zona, 0);
    EXPECT_EQ(loadsave::Derecha(m_ls->CmbZonaItems[static_cast<std::size_t>(zona)], 2), "04");
    // WithoutDecemberIndexANewReturnCanOnlyBeLeft deletes PARAM 975 for 200312 and finds this
    // factor empty, so it is read from that row.
    EXPECT_EQ(f.gsFactorDic, "157.506072");
    // After the load neither flag may be left set: filling the boxes is not counted as a change,
    // and the loading flag is cleared.
    EXPECT_FALSE(f.AlgunCambio);
    EXPECT_FALSE(f.bCargando);
    // Page 2 of SSTab4 only appears when box 108 holds a non-zero value, as
    // StoredLossesShowTheirPage shows.
    EXPECT_FALSE(f.tabVisible(bc::SSTab4, 2));
    EXPECT_FALSE(f.controlVisible("fraNOrden"));
    // Any message shown during the load fails the test and prints the first one.
    EXPECT_TRUE(m_script.shown().empty()) << texts().front();
}

TEST_F(LoadSaveTest, WorkingCopiesHoldOnlyTheOpenReturn)
{
    // A row of another return in a live table stays out of the copies.
    db().Execute("INSERT INTO F863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                 " cod_categ, des_placa, cnumero) VALUES (6, ?, '2003', '0863', 0, 'A3',"
                 " 'ZZZ-111', '123456')",
                 {dao::Value(famdb::kRucOtherUser)});
    // Clearing des_apellido_m on every row sets up the display-name check below.
    db().Execute("UPDATE F863REDUIT SET des_apellido_m=NULL");
    ASSERT_TRUE(openModify(famdb::kRucUnsent));

    // 13 payment rows are copied for this return; the one for 200305 with tipo_asist 7 carries
    // factor 1.
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 13);
    EXPECT_EQ(one("SELECT factor FROM TMPACTA WHERE per_pag='200305' AND tipo_asist='7'"), "1");
    EXPECT_EQ(rows("SELECT des_placa, cnumero FROM TMPF863VEHIC"),
              (loadsave_test::Rows{{"PGA-457", "000000"}}));
    EXPECT_EQ(rows("SELECT des_nom_razon, cnumero FROM TMPF863CASEF"),
              (loadsave_test::Rows{{"DISTRIBUIDORA LOS ANDES S.A.", "000000"}}));
    // A natural person without a second surname: a blank before the comma.
    EXPECT_EQ(one("SELECT des_nom_razon FROM TMPF863REDUIT"), "RAMIREZ , ANA LUCIA");
    EXPECT_EQ(count("SELECT * FROM TMPF863INVEXT"), 1);

    // The grids are bound to the copies of the return.
    ASSERT_EQ(m_ls->EnlacesGrillas.size(), 3u);
    EXPECT_EQ(m_ls->EnlacesGrillas[2].grilla, "grdVehiculos");
    EXPECT_EQ(count(m_ls->EnlacesGrillas[2].sql, m_ls->EnlacesGrillas[2].params), 1);

    // A new return starts from empty copies.
    ASSERT_TRUE(openNew());
    for (const char *t : {"TMPACTA", "TMPF863CASEF", "TMPF863REDUIT", "TMPF863GNDOMRRTA",
                          "TMPF863INVEXT", "TMPF863FIDEICO", "TMPF863VEHIC"})
        EXPECT_EQ(count(std::string("SELECT * FROM ") + t), 0) << t;
}

TEST_F(LoadSaveTest, DisplayNameOfLongNaturalPersonIsCutAt60)
{
    // Three 20-character parts would make 20 + 1 + 20 + 2 + 20 = 63 characters as des_apellido_p,
    // space, des_apellido_m, comma, space, des_nombres. The cut at 60 leaves 17 characters of
    // des_nombres.
    db().Execute("UPDATE F863REDUIT SET des_apellido_p=?, des_apellido_m=?, des_nombres=?",
                 {dao::Value(std::string(20, 'P')), dao::Value(std::string(20, 'M')),
                  dao::Value(std::string(20, 'N'))});
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    const std::string nombre = one("SELECT des_nom_razon FROM TMPF863REDUIT");
    EXPECT_EQ(nombre,
              std::string(20, 'P') + " " + std::string(20, 'M') + ", " + std::string(17, 'N'));
}

TEST_F(LoadSaveTest, NewReturnListsTheUsersTaxpayersAndStartsAtNo)
{
    ASSERT_TRUE(openNew());
    // Each item is the RUC padded to 18 characters and then the name: an 11-digit RUC is followed
    // by seven spaces. The default user lists five taxpayers.
    ASSERT_EQ(m_ls->CmbRucItems.size(), 5u);
    EXPECT_EQ(m_ls->CmbRucItems[0].substr(0, 18), "10412365874       ");
    const auto unsent = std::find_if(m_ls->CmbRucItems.begin(), m_ls->CmbRucItems.end(),
                                     [](const std::string &i) {
                                         // rfind at position 0 is a prefix test on the item.
                                         return i.rfind(famdb::kRucUnsent, 0) == 0;
                                     });
    ASSERT_NE(unsent, m_ls->CmbRucItems.end());
    EXPECT_EQ(*unsent, std::string(famdb::kRucUnsent) + "       INDUSTRIAS ANDINAS DEL SUR S.A.");
    // Both answers start at 0 with option 0 selected. The RUC text box is hidden and the period
    // field disabled, while saving is enabled.
    EXPECT_EQ(m_ls->sLeyAmazonia, "0");
    EXPECT_EQ(m_ls->sUbicAmazonia, "0");
    EXPECT_TRUE(m_form->optionSelected(bc::OptLeyAmazonia, 0));
    EXPECT_FALSE(m_form->controlVisible(bc::TxtNumRuc));
    EXPECT_FALSE(m_form->controlEnabled("MkePeriodo"));
    EXPECT_TRUE(m_form->controlEnabled("CmdGrabar"));

    // A user of another type sees only its own taxpayers.
    app_state().gsUsuario = famdb::kOtherUser;
    ASSERT_TRUE(openNew());
    ASSERT_EQ(m_ls->CmbRucItems.size(), 2u);
    EXPECT_EQ(m_ls->CmbRucItems[0].substr(0, 11), famdb::kRucOtherUser);
}

TEST_F(LoadSaveTest, AmazonClicksRunThroughTheScreensHook)
{
    std::vector<std::pair<std::string, int>> clicks;
    // The objects are built directly rather than through openNew, so the Click hook is in place
    // before Form_Load. The load must raise exactly these two clicks, in this order.
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
    m_ls->Click = [&](const std::string &c, int i) { clicks.emplace_back(c, i); };
    ASSERT_TRUE(m_ls->Form_Load());
    EXPECT_EQ(clicks, (std::vector<std::pair<std::string, int>>{{"OptLeyAmazonia", 0},
                                                                {"OptUbicAmazonia", 0}}));
}

TEST_F(LoadSaveTest, WithoutDecemberIndexANewReturnCanOnlyBeLeft)
{
    // Without the PARAM 975 row for 200312, a new return opens with its tabs, validation and
    // saving disabled and cancel as the default, and shows no message.
    db().Execute("DELETE FROM PARAM WHERE Numero='975' AND Argumento='200312'");
    ASSERT_TRUE(openNew());
    for (const char *c : {"SSTab1", "SSTab2", "CmdValidar", "CmdGrabar"})
        EXPECT_FALSE(m_form->controlEnabled(c)) << c;
    EXPECT_TRUE(m_ls->bCancelarPorDefecto);
    EXPECT_TRUE(m_script.shown().empty());

    // A modify open still enables them all and only leaves gsFactorDic empty.
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    for (const char *c : {"SSTab1", "SSTab2", "CmdValidar", "CmdGrabar"})
        EXPECT_TRUE(m_form->controlEnabled(c)) << c;
    EXPECT_EQ(m_form->gsFactorDic, "");
}

TEST_F(LoadSaveTest, SentReturnIsReadOnlyButForItsOrderNumber)
{
    // The order number comes in padded with blanks and is shown trimmed as 1234567.
    ASSERT_TRUE(openSent(famdb::kRucSent, famdb::kCorrelSecond, "90316254", "  1234567 "));
    boxcalc::Frm863Model &f = *m_form;
    // These boxes are locked and painted kButtonFace; the boxes in the next list must have a
    // different back color.
    for (int n : {300, 106, 462, 180}) {
        EXPECT_TRUE(f.locked(n)) << n;
        EXPECT_EQ(f.backColor(n), boxcalc::kButtonFace) << n;
    }
    for (int n : {103, 105, 126, 128, 301, 304, 335, 337})
        EXPECT_NE(f.backColor(n), boxcalc::kButtonFace) << n;
    for (const char *c : {"CmdValidar", "TxtTelefono", "CmbZona", "Datos del Contador"})
        EXPECT_FALSE(f.controlEnabled(c)) << c;
    // Index 3 of cmdDistribucion is disabled too, while saving stays enabled and the order-number
    // frame is shown.
    EXPECT_FALSE(f.controlEnabled("cmdDistribucion", 3));
    EXPECT_TRUE(f.controlEnabled("CmdGrabar"));
    EXPECT_TRUE(f.controlVisible("fraNOrden"));
    EXPECT_EQ(f.controlText("TxtNumOrdenE", 0), "1234567");
    EXPECT_EQ(f.text(113), "18,360");
    EXPECT_EQ(f.FormaDePagoZRV1().formapago, "C");
    EXPECT_EQ(f.FormaDePagoZRV1().banco, "02");
    EXPECT_EQ(f.FormaDePagoZRV1().numcheque, "00457812");
    // The second order-number field is filled as well, though its value is not pinned here.
    EXPECT_FALSE(f.controlText("TxtNumOrdenE", 1).empty());

    // Only the rows of this CORREL reach the copies.
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 3);
    EXPECT_EQ(rows("SELECT des_placa FROM TMPF863VEHIC"), (loadsave_test::Rows{{"BQX-902"}}));

    // Order number 0 shows as an empty field, and this CORREL has no vehicle rows.
    ASSERT_TRUE(openSent(famdb::kRucSent, famdb::kCorrelFirst, "52718463", "0"));
    EXPECT_EQ(m_form->controlText("TxtNumOrdenE", 0), "");
    EXPECT_EQ(count("SELECT * FROM TMPF863VEHIC"), 0);

    // With no edit made, activation puts the focus on the order number.
    m_ls->Form_Activate();
    EXPECT_EQ(m_form->focusName(), "TxtNumOrdenE");
    EXPECT_EQ(m_form->focusIndex(), 0);
    // Page 6 of SSTab1 stays hidden for this sent return.
    EXPECT_FALSE(m_form->tabVisible(bc::SSTab1, 6));
}

TEST_F(LoadSaveTest, StoredLossesShowTheirPage)
{
    // A non-zero box 108 row makes page 2 of SSTab4 visible and shows as (5,000). Once the row
    // holds 0, the next open hides the page again.
    db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                 " idcasilla, cnumero) VALUES (6, ?, '2003', '0863', '108', '-5000', '01',"
                 " '000000')",
                 {dao::Value(famdb::kRucUnsent)});
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    EXPECT_TRUE(m_form->tabVisible(bc::SSTab4, 2));
    EXPECT_EQ(m_form->text(108), "(5,000)");

    db().Execute("UPDATE DET SET i_valor='0' WHERE casilla='108'");
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    EXPECT_FALSE(m_form->tabVisible(bc::SSTab4, 2));
}

TEST_F(LoadSaveTest, CodedRowsFillTheirFields)
{
    // Row 200 holds 20030415 and is shown in MkePeriodo as 15/04/2003. Row 812 fills TxtUbigeo and
    // gsUbigeo, 280 fills TxtOfReg, and 142 with 140 at 0 gives box 140 the value -500. The
    // remaining rows are loaded but not checked here.
    const std::pair<const char *, const char *> extra[]
        = {{"200", "20030415"},    {"812", "160101"}, {"142", "-500"},
           {"140", "0"},           {"530", "999"},    {"872", "X"},
           {"002", "20451789032"}, {"280", "LIMA"},   {"481", "1000"}};
    for (const auto &[c, v] : extra) {
        db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla,"
                     " i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', '0863', ?, ?, '01',"
                     " '000000')",
                     {dao::Value(famdb::kRucUnsent), dao::Value(c), dao::Value(v)});
    }
    // Without payments the tax is owed, so box 140 stays open.
    db().Execute("DELETE FROM ACTA");
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    EXPECT_EQ(m_form->controlText("MkePeriodo"), "15/04/2003");
    EXPECT_EQ(m_form->controlText("TxtUbigeo"), "160101");
    EXPECT_EQ(app_state().gsUbigeo, "160101");
    EXPECT_EQ(m_form->controlText("TxtOfReg"), "LIMA");
    // Row 142 gives box 140 back its sign (box 140 is open only with an adjustment).
    EXPECT_EQ(m_form->text(140), "-500");
    EXPECT_EQ(m_form->sCasilla140, "-500");
}

TEST_F(LoadSaveTest, ReturnWithoutBoxRowsEmptiesTheBoxes)
{
    // Box 300 is set before the load, so the check shows the load empties boxes that have no
    // stored row rather than leaving them as they were. CargaCasillas then reports false.
    db().Execute("DELETE FROM DET WHERE doc_id_d=?", {dao::Value(famdb::kRucUnsent)});
    m_form = std::make_unique<boxcalc::Frm863Model>();
    m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_form);
    m_form->setText(300, "1");
    m_form->iAccion = 1;
    m_form->sRuc = famdb::kRucUnsent;
    ASSERT_TRUE(m_ls->Form_Load());
    EXPECT_EQ(m_form->text(300), "");
    EXPECT_EQ(m_form->text(113), "");
    EXPECT_FALSE(m_ls->CargaCasillas());
}

TEST_F(LoadSaveTest, ATaxpayerOfAnotherUserDoesNotOpen)
{
    // The foreign taxpayer fails with the single kMsgSinAcceso message and fills no copy. After
    // the script is cleared, the user's own taxpayer opens without a message.
    app_state().gsUsuario = famdb::kOtherUser;
    EXPECT_FALSE(openModify(famdb::kRucUnsent));
    EXPECT_EQ(texts(), std::vector<std::string>{loadsave::kMsgSinAcceso});
    EXPECT_EQ(count("SELECT * FROM TMPACTA"), 0);
    m_script.clear();
    EXPECT_TRUE(openModify(famdb::kRucOtherUser));
    EXPECT_TRUE(m_script.shown().empty());
}

// A database whose installer predates a working copy: the opening names the table and the
// installer, and touches nothing.
TEST_F(LoadSaveTest, AMissingWorkingCopyIsReportedAndTheFormCloses)
{
    // A successful modify fills the copies that the failing opens must leave alone.
    ASSERT_TRUE(openModify(famdb::kRucUnsent));
    ASSERT_EQ(count("SELECT * FROM TMPACTA"), 13);
    for (const char *tabla : {"TMPDET", "TMPF863VEHIC"}) {
        SCOPED_TRACE(tabla);
        m_script.clear();
        // Tables are not restored between passes, so the second pass runs with both TMPDET and
        // TMPF863VEHIC dropped.
        db().DropTable(tabla);
        EXPECT_FALSE(openSent(famdb::kRucSent, famdb::kCorrelSecond, "90316254"));
        ASSERT_EQ(m_script.shown().size(), 1u);
        EXPECT_EQ(m_script.shown()[0].title, boxcalc::kFrm863Caption);
        EXPECT_EQ(m_script.shown()[0].icon, msg::Icon::Critical);
        const std::string &texto = m_script.shown()[0].text;
        // The message names the table after "tabla de trabajo " followed by a comma, and mentions
        // (tabload).
        EXPECT_NE(texto.find(std::string("tabla de trabajo ") + tabla + ","), std::string::npos)
            << texto;
        EXPECT_NE(texto.find("(tabload)"), std::string::npos) << texto;
        // The previous return's copies stay as they were.
        EXPECT_EQ(count("SELECT * FROM TMPACTA"), 13);
        EXPECT_EQ(count("SELECT * FROM TMPF863CASEF"), 1);
    }
}

TEST_F(LoadSaveTest, GridValueLists)
{
    // A document type outside the grids' use and one with a short Funcion.
    std::string fuera(88, ' ');
    // Both Funcion texts are 88 characters long. Type 96 ends in 0 and is left out of the list,
    // while type 98 ends in 1 and is kept. Its text is the 12 characters from offset 31, so "CORT"
    // plus eight blanks, the same width as "RUC         ".
    fuera[87] = '0';
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('044', '96', ?)",
                 {dao::Value(fuera)});
    std::string corto(87, ' ');
    corto.replace(31, 4, "CORT");
    corto += "1";
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('044', '98', ?)",
                 {dao::Value(corto)});
    // The 55-character country text for 9999 appears as the last item, cut to 50 characters.
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES ('976', '9999', ?)",
                 {dao::Value(std::string(55, 'X'))});
    ASSERT_TRUE(openModify(famdb::kRucUnsent));

    const auto &listas = m_ls->ListasGrillas;
    // The first of the eight lists, for grdDistribucion, must be strictly ascending by numeric
    // code, and lists 1 and 2 repeat it item for item.
    ASSERT_EQ(listas.size(), 8u);
    EXPECT_EQ(listas[0].grilla, "grdDistribucion");
    const auto &tipos = listas[0].items;
    ASSERT_FALSE(tipos.empty());
    for (std::size_t i = 1; i < tipos.size(); ++i)
        EXPECT_LT(tipos[i - 1].codigo.toInt(), tipos[i].codigo.toInt());
    for (int l : {1, 2}) {
        ASSERT_EQ(listas[static_cast<std::size_t>(l)].items.size(), tipos.size());
        for (std::size_t i = 0; i < tipos.size(); ++i) {
            EXPECT_EQ(listas[static_cast<std::size_t>(l)].items[i].texto, tipos[i].texto);
            EXPECT_EQ(listas[static_cast<std::size_t>(l)].items[i].codigo, tipos[i].codigo);
        }
    }
    // Looks an item up by integer code; items whose code is not an integer never match.
    const auto codigo = [&](int c) {
        return std::find_if(tipos.begin(), tipos.end(), [c](const loadsave::ItemValor &i) {
            return i.codigo.isInteger() && i.codigo.toInt() == c;
        });
    };
    EXPECT_EQ(codigo(96), tipos.end());
    ASSERT_NE(codigo(98), tipos.end());
    EXPECT_EQ(codigo(98)->texto, std::string("CORT") + std::string(8, ' '));
    ASSERT_NE(codigo(6), tipos.end());
    EXPECT_EQ(codigo(6)->texto, "RUC         ");

    const auto &paises = listas[5].items;
    EXPECT_EQ(listas[5].columna, "cod_pais");
    ASSERT_FALSE(paises.empty());
    EXPECT_EQ(paises.back().codigo.toString(), "9999");
    EXPECT_EQ(paises.back().texto, std::string(50, 'X'));
    // Lists 3, 4, 6 and 7 only need to be non-empty.
    for (int l : {3, 4, 6, 7})
        EXPECT_FALSE(listas[static_cast<std::size_t>(l)].items.empty()) << l;
}

} // namespace

// Save, open, save: a new return of each regime and kind, stored and opened again, shows
// what it showed when it was stored; a second Grabar without a change stores the same rows;
// its sent copy shows and prints the same amounts.
#include "load_save_fixture.h"

#include "return_form/load_save/boxes.h"

#include "platform/format/numfmt.h"
#include "printing/imprep.h"
#include "tests/support/return_regimes.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

using loadsave::FinGrabar;
using loadsave_test::Rows;
using regimes::Caso;
using regimes::kCasos;
namespace bc = boxcalc::ctl;

// What the form shows: every box with its state, the answers and the fields that are stored.
using Vista = std::map<std::string, std::string>;

// Open or closed, locked, shown, and the colour that tells the clerk which.
std::string estado(const boxcalc::BoxState &b)
{
    std::string s = b.enabled ? "open" : "closed";
    if (b.locked)
        s += " locked";
    if (!b.visible)
        s += " hidden";
    if (b.backColor != boxcalc::kWhite)
        s += b.backColor == boxcalc::kButtonFace ? " grey" : " coloured";
    return s;
}

class ReopenTest : public loadsave_test::LoadSaveTest, public ::testing::WithParamInterface<Caso> {
protected:
    Vista vista() const
    {
        Vista v;
        for (int n : boxcalc::Frm863Model::aCasillas()) {
            v["box " + std::to_string(n)] = m_form->text(n);
            v["state " + std::to_string(n)] = estado(m_form->box(n));
        }
        for (const char *o : {bc::OptRectifica, bc::OptAgraria, bc::OptTipoCont, bc::OptConvEstab,
                              bc::OptDomiciliado, bc::OptLeyAmazonia, bc::OptUbicAmazonia,
                              bc::OptDomFiscal, bc::OptZona}) {
            v[o] = m_ls->fValorOpcion(o);
        }
        for (const char *c : {boxcalc::ctl::TxtTelefono, boxcalc::ctl::MkePeriodo})
            v[c] = m_form->controlText(c);
        return v;
    }

    // Every row of every stored table (the working copies apart), sorted; the header's day
    // of the save, and the control number that counts it, read as "<day>".
    std::map<std::string, Rows> almacenadas()
    {
        std::map<std::string, Rows> tablas;
        for (const auto &t : rows("SELECT name FROM sqlite_master WHERE type = 'table'"
                                  " AND upper(name) NOT LIKE 'TMP%'")) {
            std::string columnas;
            for (const auto &c :
                 rows("SELECT name FROM pragma_table_info(?)", {dao::Value(t[0])})) {
                const bool delDia = t[0] == "CAB" && (c[0] == "fec_pro" || c[0] == "cnumero");
                columnas += (columnas.empty() ? "" : ", ")
                            + (delDia ? std::string("'<day>'") : "\"" + c[0] + "\"");
            }
            Rows &filas = tablas[t[0]];
            filas = rows("SELECT " + columnas + " FROM \"" + t[0] + "\"");
            std::sort(filas.begin(), filas.end());
        }
        return tablas;
    }

    void esperaAlmacenadas(const char *como)
    {
        const auto tablas = almacenadas();
        EXPECT_EQ(tablas.size(), m_filas.size()) << como;
        for (const auto &[tabla, filas] : m_filas)
            EXPECT_EQ(tablas.count(tabla) ? tablas.at(tabla) : Rows(), filas)
                << como << ": " << tabla;
    }

    std::vector<std::string> grabar()
    {
        m_script.clear();
        EXPECT_EQ(m_ls->CmdGrabar_Click().fin, FinGrabar::Grabado)
            << testing::PrintToString(texts());
        return texts();
    }

    // A new return of the case, stored once.
    void nuevaGrabada(const Caso &c)
    {
        ASSERT_TRUE(openNew());
        int indice = -1;
        for (std::size_t i = 0; i < m_ls->CmbRucItems.size(); ++i) {
            if (m_ls->CmbRucItems[i].rfind(c.ruc, 0) == 0)
                indice = static_cast<int>(i);
        }
        ASSERT_GE(indice, 0);
        m_ls->CmbRuc_Click(indice);
        ASSERT_EQ(m_form->sRuc, c.ruc);
        m_form->setControlText(boxcalc::ctl::TxtTelefono, -1, "215678");
        // A non-domiciled beneficiary and its service, waiting in their working copies as the
        // annex entry leaves them: stored by the save, brought back by the opening.
        db().Execute(
            "INSERT INTO TMPF863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
            " tipo_doc, nro_doc, Beneficiario, cod_pais, direccion, No_retencion,"
            " retencion, mto_retenido, cnumero) VALUES (6, ?, '2003', '0863', 0,"
            " 'PASAPORTE', 'A100', 'ACME LTD', '9249', 'FIFTH AVE 1', '0', '1000', '300',"
            " '000000')",
            {dao::Value(c.ruc)});
        db().Execute("INSERT INTO TMPF863GNDOMRRTA (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, tipo_doc, nro_doc, cod_denom, mto_tasa, mto_base, mto_gasto_costo,"
                     " mto_retenc, cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', 'A100',"
                     " '15', '100', '1000.00', '1000', '300.00', '000000')",
                     {dao::Value(c.ruc)});
        // A vehicle, as its entry screen leaves it.
        db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                     " cod_categ, des_placa, des_marca, anho_adquisic, por_deprec, cnumero)"
                     " VALUES (6, ?, '2003', '0863', 0, 'A2', 'XYZ-123', 'TOYOTA', '2001', '20',"
                     " '000000')",
                     {dao::Value(c.ruc)});
        // Every answer as the identification page's set-up and its clicks leave it.
        for (const char *o : {bc::OptRectifica, bc::OptTipoCont, bc::OptConvEstab, bc::OptAgraria})
            m_form->selectOption(o, 0);
        m_form->selectOption(bc::OptDomiciliado, 1);
        for (const auto &[o, i] : c.opciones)
            m_form->selectOption(o, i);
        if (m_form->optionSelected(bc::OptAgraria, 1))
            m_form->setControlText(boxcalc::ctl::MkePeriodo, -1, "15/04/2003");
        for (const auto &[periodo, importe] : c.pagos) {
            db().Execute("INSERT INTO TMPACTA (per_pag, saluti, compen, otrcre, pago_r,"
                         " tipo_asist) VALUES (?, ?, '0', '0', '0', '4')",
                         {dao::Value(periodo), dao::Value(importe)});
        }
        for (const auto &[n, t] : c.casillas)
            m_form->setText(n, t);
        m_form->Calcular113();
        if (!c.pagos.empty())
            m_form->Calcular128_131(128);
        if (c.saldo) {
            ASSERT_EQ(m_form->text(146), c.saldo);
        }
        m_primera = grabar();
        m_vista = vista();
        m_filas = almacenadas();
    }

    void esperaVista(const Vista &esperada, const char *como)
    {
        const Vista v = vista();
        for (const auto &[clave, texto] : esperada)
            EXPECT_EQ(v.at(clave), texto) << como << ": " << clave;
    }

    std::vector<std::string> m_primera;
    Vista m_vista;
    std::map<std::string, Rows> m_filas;
};

TEST_P(ReopenTest, SaveOpenSaveIsAnIdentity)
{
    const Caso &c = GetParam();
    nuevaGrabada(c);
    if (HasFatalFailure())
        return;
    // The stored name is the taxpayer's, not the padding of the list's entry.
    EXPECT_EQ(
        one("SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla='801'", {dao::Value(c.ruc)}),
        loadsave::Izquierda(one("SELECT nombre FROM CONT WHERE doc_id_d=?", {dao::Value(c.ruc)}),
                            15));

    for (const char *t : {"F863NODOMIC", "F863GNDOMRRTA", "F863VEHIC"}) {
        EXPECT_EQ(one(std::string("SELECT count(*) FROM ") + t + " WHERE doc_id_d=?",
                      {dao::Value(c.ruc)}),
                  "1")
            << t;
    }

    ASSERT_TRUE(
        openModify(c.ruc, one("SELECT nombre FROM CONT WHERE doc_id_d=?", {dao::Value(c.ruc)})));
    EXPECT_FALSE(m_form->AlgunCambio);
    esperaVista(m_vista, "opened");
    esperaAlmacenadas("opened");

    EXPECT_EQ(grabar(), m_primera);
    esperaAlmacenadas("saved again");
    esperaVista(m_vista, "saved again");
}

INSTANTIATE_TEST_SUITE_P(EveryRegime, ReopenTest, ::testing::ValuesIn(kCasos),
                         [](const auto &info) { return std::string(info.param.nombre); });

class SentReopenTest : public ReopenTest {};

// The sent copy of a stored return, opened read-only and printed, shows the same amounts.
TEST_P(SentReopenTest, SentCopyShowsAndPrintsWhatWasStored)
{
    const Caso &c = GetParam();
    nuevaGrabada(c);
    if (HasFatalFailure())
        return;
    m_family.copyToSent(c.ruc, "001", "90316254");

    ASSERT_TRUE(openSent(c.ruc, "001", "90316254"));
    Vista cajas;
    for (const auto &[clave, texto] : m_vista) {
        if (clave.rfind("box ", 0) == 0)
            cajas[clave] = texto;
    }
    esperaVista(cajas, "sent copy");

    printing::PrintContext contexto;
    contexto.gsRuc = c.ruc;
    contexto.gsPeriodo = "2003";
    contexto.gsFormulario = "0863";
    contexto.gsCorrel = "001";
    contexto.gbHistorico = true;
    printing::ImpRep impreso(contexto);
    impreso.pConsulta();
    for (int n : boxcalc::Frm863Model::aCasillas()) {
        const auto p = loadsave::PresentacionCasilla(n);
        if (p == loadsave::Presentacion::Literal || p == loadsave::Presentacion::Documento)
            continue;
        const std::string &mostrado = m_vista.at("box " + std::to_string(n));
        EXPECT_EQ(numfmt::BoxAmount(impreso.fImporte(n)), numfmt::BoxAmount(mostrado))
            << "box " << n << " printed " << impreso.fImporte(n) << " shown " << mostrado;
    }
}

INSTANTIATE_TEST_SUITE_P(DebtAndFavour, SentReopenTest,
                         ::testing::Values(kCasos[5], kCasos[1], kCasos[8], kCasos[4]),
                         [](const auto &info) { return std::string(info.param.nombre); });

} // namespace

// The screen dispatcher and its openers with fake screens registered under the keys.

#include "family_fixture.h"

#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/mdifrm.h"
#include "tests/support/qt_application.h"

#include <QAction>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the last fake screen received, and what it hands back.
struct Registro {
    // Counts how many screens the factory built, so a test can tell that the dispatcher stopped
    // before constructing one.
    int creadas = 0;
    std::string sRuc;
    int iAccion = -1;
    std::string sCasilla481;
    std::string sCasilla483;
    bool bHistorico = false;
    std::string sCorrel;
    // Name and value pairs in the order setMiembro was called, compared index by index with the
    // data given to fAbreAnexo.
    std::vector<std::pair<std::string, std::string>> miembros;
    double dTotal = 0;
    std::map<std::string, std::string> textos;
    // Runs inside ShowModal after the context is recorded and before dTotal is written back, so a
    // test can dispatch another screen from within a shown one.
    std::function<void()> alMostrar;
};

// Stands in for a real screen: it writes what the dispatcher set on it into the shared Registro
// and answers results from it, showing nothing.
class PantallaFalsa : public PantallaAnexo {
public:
    explicit PantallaFalsa(Registro &r) : m_r(r) { ++m_r.creadas; }
    void setMiembro(std::string_view sNombre, const std::string &sValor) override
    {
        m_r.miembros.emplace_back(std::string(sNombre), sValor);
    }
    void ShowModal() override
    {
        m_r.sRuc = sRuc;
        m_r.iAccion = iAccion;
        m_r.sCasilla481 = sCasilla481;
        m_r.sCasilla483 = sCasilla483;
        m_r.bHistorico = bHistorico;
        m_r.sCorrel = sCorrel;
        if (m_r.alMostrar)
            m_r.alMostrar();
        dTotal = m_r.dTotal;
    }
    std::string TextoResultado(std::string_view sControl) const override
    {
        const auto it = m_r.textos.find(std::string(sControl));
        // A control with no entry in textos reads as an empty string.
        return it == m_r.textos.end() ? std::string() : it->second;
    }

private:
    // A reference, so the Registro must outlive every screen built on it.
    Registro &m_r;
};

class DispatcherTest : public ::testing::Test {
protected:
    // Registers a factory that builds a fake on r, failing the test if the key is refused, and
    // remembers the key so TearDown can unregister it.
    void registra(const std::string &clave, Registro &r)
    {
        ASSERT_TRUE(pRegistraAnexo(clave, [&r] { return std::make_unique<PantallaFalsa>(r); }));
        m_claves.push_back(clave);
    }
    // Registrations are kept by the dispatcher and MDIFrm rather than by this fixture, so each one
    // is cleared here to keep one test's fakes and openers out of the next.
    void TearDown() override
    {
        for (const std::string &clave : m_claves)
            pRegistraAnexo(clave, nullptr);
        pRegistraDeclaracion(nullptr);
        pRegistraPreview(nullptr);
        MDIFrm::setAbridor(MDIFrm::Pantalla::ListaPendientes, nullptr);
        MDIFrm::setAbridor(MDIFrm::Pantalla::ListaEnviadas, nullptr);
    }
    std::vector<std::string> m_claves;
};

// Opens a screen with one fixed context (RUC 20451789032, action 2, boxes 481 and 483, historical,
// correlative 002) that the tests compare against.
ResultadoAnexo abre(const std::string &clave, const std::vector<std::string> &aDatos = {})
{
    return fAbreAnexo("20451789032", 2, clave, "481", "483", true, "002", aDatos);
}

TEST_F(DispatcherTest, AssistantGetsItsContextAndReturnsItsTotal)
{
    Registro r;
    r.dTotal = 30000;
    registra("frmanexo131", r);
    const ResultadoAnexo res = abre("frmanexo131");
    ASSERT_TRUE(std::holds_alternative<double>(res));
    EXPECT_EQ(std::get<double>(res), 30000);
    // The total as text shows no decimals: 30000.0 reads as "30000".
    EXPECT_EQ(fTextoResultado(res), "30000");
    EXPECT_EQ(r.sRuc, "20451789032");
    EXPECT_EQ(r.iAccion, 2);
    EXPECT_EQ(r.sCasilla481, "481");
    EXPECT_EQ(r.sCasilla483, "483");
    EXPECT_TRUE(r.bHistorico);
    EXPECT_EQ(r.sCorrel, "002");
    EXPECT_TRUE(r.miembros.empty());
}

TEST_F(DispatcherTest, EachKeySetsOnlyTheMembersItsScreenTakes)
{
    // One row per key: the member names it fills from the data in order, whether it receives the
    // 481/483 boxes, and whether it receives only the RUC, which leaves action 0 and the
    // correlative empty.
    const struct {
        const char *clave;
        std::vector<std::string> miembros;
        bool casillas;
        bool soloRuc;
    } casos[] = {
        {"frmAnexo105", {}, false, false},
        {"frasiscasillasefing", {"sCasilla", "sTipoDoc", "sNumDoc"}, false, false},
        {"frasiscasillasefimp", {"sCasilla"}, false, true},
        {"frmImportarU41", {}, false, true},
        {"frmRetDistribucionUtil", {"sTipoDoc", "sNumDoc", "sFecDist", "sFecPago"}, false, false},
        {"frmGastosNoDomDet", {"sTipoDoc", "sNumeroDoc", "sCodServ"}, false, false},
        {"frmInverExtranjero", {"sEmpresa", "sPais", "sVinculo", "sOperacion"}, false, false},
        {"frmFideicomiso",
         {"sTipoDocFide", "sNroDocFide", "sTipoEmpFidu", "sRazonFidu", "sTipoDocBen", "sNroDocBen",
          "sCodPatFide"},
         false,
         false},
        {"frmDetVehiculos", {"sCategoria", "sPlaca"}, false, false},
        {"frmanexo328B", {}, true, false},
    };
    // Seven values, as many as the longest member list (frmFideicomiso) takes, so member i is
    // checked against aDatos[i].
    const std::vector<std::string> aDatos{"a0", "a1", "a2", "a3", "a4", "a5", "a6"};
    for (const auto &c : casos) {
        Registro r;
        registra(c.clave, r);
        const ResultadoAnexo res = abre(c.clave, aDatos);
        ASSERT_EQ(r.creadas, 1) << c.clave;
        ASSERT_EQ(r.miembros.size(), c.miembros.size()) << c.clave;
        for (size_t i = 0; i < c.miembros.size(); ++i) {
            EXPECT_EQ(r.miembros[i].first, c.miembros[i]) << c.clave;
            EXPECT_EQ(r.miembros[i].second, aDatos[i]) << c.clave;
        }
        EXPECT_EQ(r.sCasilla481, c.casillas ? "481" : "") << c.clave;
        EXPECT_EQ(r.iAccion, c.soloRuc ? 0 : 2) << c.clave;
        EXPECT_EQ(r.sCorrel, c.soloRuc ? "" : "002") << c.clave;
        EXPECT_EQ(r.sRuc, "20451789032") << c.clave;
        // Every other key in the table must hand back empty text.
        if (std::string(c.clave) != "frmAnexo105" && std::string(c.clave) != "frmanexo328B") {
            EXPECT_EQ(fTextoResultado(res), "") << c.clave;
        }
    }
}

TEST_F(DispatcherTest, ListsHandBackTheirTotalsAsText)
{
    test_support::application();
    Registro ef;
    ef.textos["TxtTotalImp"] = "1,250,000";
    registra("frasiscasillasef", ef);
    // The first datum becomes the sCasilla member, and the list's total comes back unchanged as
    // the text of its TxtTotalImp control.
    const ResultadoAnexo total = abre("frasiscasillasef", {"301", "Ingrese el Detalle"});
    EXPECT_EQ(fTextoResultado(total), "1,250,000");
    EXPECT_EQ(ef.miembros[0], std::make_pair(std::string("sCasilla"), std::string("301")));

    Registro servicios;
    servicios.textos["lblTotBase"] = "12,500";
    registra("frmAsistGastosSujRet", servicios);
    // This key's text is two fields of 30 characters: lblTotBase's "12,500" (6 characters) plus 24
    // blanks, then 30 blanks for the second field, 60 in all.
    const std::string dos = fTextoResultado(abre("frmAsistGastosSujRet", {"06", "123"}));
    ASSERT_EQ(dos.size(), 60u);
    EXPECT_EQ(dos.substr(0, 30), "12,500" + std::string(24, ' '));
    EXPECT_EQ(dos.substr(30), std::string(30, ' '));
}

TEST_F(DispatcherTest, KeysMatchExactlyAndUnknownOnesOpenNothing)
{
    msg::Script script;
    Registro r;
    registra("frmanexo131", r);
    registra("frasiscasillasef", r);
    // Keys compare exactly: other casing, another key, the empty string and a prefix of a
    // registered key each give monostate, with no message and no screen built.
    for (const char *clave : {"FRMANEXO131", "frmAnexo131", "frmanexo128", "", "frasiscasillas"}) {
        const ResultadoAnexo res = abre(clave, {"x", "y", "z"});
        EXPECT_TRUE(std::holds_alternative<std::monostate>(res)) << clave;
    }
    EXPECT_EQ(r.creadas, 0);
    EXPECT_TRUE(script.shown().empty());
    // An unknown key can't be registered either; only keys the dispatcher already knows are
    // accepted.
    EXPECT_FALSE(
        pRegistraAnexo("frmAnexo999", [&r] { return std::make_unique<PantallaFalsa>(r); }));
}

TEST_F(DispatcherTest, AnUnregisteredScreenSaysSoAndReturnsEmpty)
{
    msg::Script script;
    // frmAnexo103 is a known key with no factory, and unlike an unknown key it shows a message
    // naming it.
    const ResultadoAnexo res = abre("frmAnexo103");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(res));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("frmAnexo103"), std::string::npos);
}

TEST_F(DispatcherTest, TooFewDataRaiseBeforeTheScreenIsCreated)
{
    Registro r;
    registra("frmDetVehiculos", r);
    // frmDetVehiculos takes two members; with one datum the dispatcher throws out_of_range before
    // calling the factory.
    EXPECT_THROW(abre("frmDetVehiculos", {"M1"}), std::out_of_range);
    EXPECT_EQ(r.creadas, 0);
}

TEST_F(DispatcherTest, ADispatchedScreenMayOpenAnother)
{
    Registro lista;
    Registro linea;
    registra("frasiscasillasef", lista);
    registra("frasiscasillasefing", linea);
    // The list's ShowModal opens a line screen, so dispatch must allow a second screen while the
    // first is still showing.
    lista.alMostrar = [] { abre("frasiscasillasefing", {"301", "06", "20451789032"}); };
    abre("frasiscasillasef", {"301", "t"});
    EXPECT_EQ(lista.creadas, 1);
    EXPECT_EQ(linea.creadas, 1);
}

TEST_F(DispatcherTest, ReturnFormOpenerReadsOnlyWhatItsActionNeeds)
{
    std::vector<DatosDeclaracion> abiertas;
    pRegistraDeclaracion([&](const DatosDeclaracion &d) { abiertas.push_back(d); });
    // Action 0 reads no data, so an empty list is accepted.
    pAbreDeclaracion(0, {});
    pAbreDeclaracion(1, {"20451789032", "INDUSTRIAS", "False"});
    // A historic copy reads two more data, the correlative and the control number, and the
    // optional third argument becomes sNorden.
    pAbreDeclaracion(1, {"20603214570", "COMERCIAL", "True", "002", "90316254"}, "457812");
    ASSERT_EQ(abiertas.size(), 3u);
    EXPECT_EQ(abiertas[0].iAccion, 0);
    EXPECT_EQ(abiertas[0].sRuc, "");
    EXPECT_EQ(abiertas[1].sRuc, "20451789032");
    EXPECT_FALSE(abiertas[1].bHistorico);
    EXPECT_TRUE(abiertas[2].bHistorico);
    EXPECT_EQ(abiertas[2].sCorrel, "002");
    EXPECT_EQ(abiertas[2].sNumControl, "90316254");
    EXPECT_EQ(abiertas[2].sNorden, "457812");
    // A historic flag with too few data throws before the opener is called, so nothing is added.
    EXPECT_THROW(pAbreDeclaracion(1, {"20603214570", "COMERCIAL", "True"}), std::out_of_range);
    EXPECT_EQ(abiertas.size(), 3u);
}

// Logs which of its two entry points the dispatcher used, with the file name and type it received.
struct PreviewFalso : PantallaPreview {
    explicit PreviewFalso(std::vector<std::string> &log) : m_log(log) {}
    void ShowModal() override { m_log.push_back("ver " + sRut); }
    void pDesencripta(const std::string &sNombreArchivo, const std::string &sTipo) override
    {
        m_log.push_back("imprimir " + sNombreArchivo + " " + sTipo);
    }
    std::vector<std::string> &m_log;
};

TEST_F(DispatcherTest, PreviewOnlyForExactlyVprevia)
{
    std::vector<std::string> log;
    pRegistraPreview([&log] { return std::make_unique<PreviewFalso>(log); });
    // Only the exact type "Vprevia" shows the file; any other type, including "vprevia", is passed
    // to pDesencripta as given.
    pAbrePreview("00000012.PRN", "Vprevia");
    pAbrePreview("00000012.PRN", "vprevia");
    pAbrePreview("00000013.PRN", "xx");
    EXPECT_EQ(log, (std::vector<std::string>{"ver 00000012.PRN", "imprimir 00000012.PRN vprevia",
                                             "imprimir 00000013.PRN xx"}));
}

TEST_F(DispatcherTest, MenusFollowWhatIsRegistered)
{
    test_support::application();
    // Registering the lists enables Modificar and Registrar; Nueva stays disabled until a
    // declaration opener is registered.
    pRegistraListas();
    {
        // The first frame is scoped to end before the opener is registered, and a new frame is
        // built to check Nueva.
        MDIFrm mdi;
        EXPECT_TRUE(mdi.menuItem(QStringLiteral("mnuModificar"))->isEnabled());
        EXPECT_TRUE(mdi.menuItem(QStringLiteral("mnuRegistrar"))->isEnabled());
        EXPECT_FALSE(mdi.menuItem(QStringLiteral("mnuNueva"))->isEnabled());
    }
    pRegistraDeclaracion([](const DatosDeclaracion &) {});
    MDIFrm mdi;
    EXPECT_TRUE(mdi.menuItem(QStringLiteral("mnuNueva"))->isEnabled());
}

class ValorCasillaTest : public FamilyTest {};

TEST_F(ValorCasillaTest, StoredValueOrZero)
{
    // The expected value of box 806 in the second sent copy is taken from orderNumberFor for
    // control 90316254 rather than written out.
    const auto order = famdb::orderNumberFor("90316254");
    const struct {
        const char *casilla;
        const char *ruc;
        bool historico;
        const char *correl;
        std::string valor;
    } casos[] = {
        {"126", famdb::kRucUnsent, false, "", "-1200"},
        {"481", famdb::kRucUnsent, false, "", "0"},
        {"806", famdb::kRucSent, true, famdb::kCorrelSecond, order.second},
        {"806", famdb::kRucSent, true, famdb::kCorrelFirst, "0"},
        {"113", famdb::kRucSent, false, "", "0"}, // only sent copies exist
    };
    for (const auto &c : casos) {
        // fValorCasillaBD returns the stored value as text, or "0" when the box has no row in the
        // chosen copy.
        EXPECT_EQ(fValorCasillaBD(c.casilla, c.ruc, "2003", "0863", c.historico, c.correl),
                  c.valor)
            << c.casilla << " " << c.correl;
    }
}

} // namespace

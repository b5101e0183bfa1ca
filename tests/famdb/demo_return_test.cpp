// The demo returns hold the boxes the engine computes from their typed boxes, their payment
// rows and their answers, stored as the box writer stores them, so the printed return and the
// send summary show what the form would.
#include "famdb/famdb.h"
#include "return_form/box_calc/frm863_model.h"
#include "return_form/load_save/boxes.h"
#include "return_form/load_save/frm863_load_save.h"

#include "platform/msg/msgbox.h"
#include "platform/format/numfmt.h"
#include "tests/support/demo_family.h"
#include "tests/support/readback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

using boxcalc::Frm863Model;
namespace ctl = boxcalc::ctl;

// Boxes that the engine writes; every other box of a return is typed (or written by an
// assistant, as 126 and 128 are, and then taken again from their rows).
const std::set<int> kComputed = {100, 101, 103, 105, 106, 107, 110, 111, 113, 126, 128, 138, 139,
                                 146, 317, 328, 330, 342, 356, 358, 417, 428, 430, 442, 456, 458,
                                 463, 466, 467, 470, 471, 484, 485, 487, 489, 492, 493, 504, 505};

const char *const kOptions[] = {ctl::OptRectifica,    ctl::OptAgraria,     ctl::OptTipoCont,
                                ctl::OptConvEstab,    ctl::OptDomiciliado, ctl::OptLeyAmazonia,
                                ctl::OptUbicAmazonia, ctl::OptDomFiscal,   ctl::OptZona};

class DemoReturn : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_family.open();
        const test_support::TabloadRun run = m_family.installModule(
            test_support::kOneTransferDefinition);
        ASSERT_TRUE(m_family.addDemoAnnexes()) << run.errors;
    }
    void TearDown() override
    {
        m_ls.reset();
        m_loaded.reset();
        m_family.close();
    }

    // Opens the return as the form does: its stored boxes shown, its payments in TMPACTA.
    void open(const std::string &ruc, const std::string &correl)
    {
        m_loaded = std::make_unique<Frm863Model>();
        m_ls = std::make_unique<loadsave::Frm863LoadSave>(*m_loaded);
        m_loaded->iAccion = 1;
        m_loaded->sRuc = ruc;
        m_loaded->bHistorico = !correl.empty();
        m_loaded->sCorrel = correl;
        m_ls->sRazon = "RAZON";
        m_ls->sNumControl = "0";
        ASSERT_TRUE(m_ls->Form_Load());
        m_script.clear();
    }

    // A form with the loaded return's answers into which its typed boxes are typed again.
    void retype(Frm863Model &e)
    {
        const Frm863Model &l = *m_loaded;
        e.setDatabase(&m_family.db());
        e.iAccion = 1;
        e.sRuc = l.sRuc;
        e.bHistorico = l.bHistorico;
        e.sCorrel = l.sCorrel;
        e.gsFactorDic = l.gsFactorDic;
        e.sExonerado = l.sExonerado;
        e.sConvEstab = l.sConvEstab;
        e.sDomiciliado = l.sDomiciliado;
        e.sAgraria = l.sAgraria;
        e.setControlText(ctl::TxtNumRuc, -1, l.controlText(ctl::TxtNumRuc));
        for (int page = 0; page < 3; ++page)
            e.setTabVisible(ctl::SSTab2, page, l.tabVisible(ctl::SSTab2, page));
        for (const char *option : kOptions) {
            for (int i : {0, 1}) {
                if (l.optionSelected(option, i))
                    e.selectOption(option, i);
            }
        }
        for (int box : Frm863Model::aCasillas()) {
            if (box == 126 || box == 128 || !kComputed.count(box))
                e.setText(box, l.text(box));
        }
    }

    // The stored i_valor of one box, "<none>" without a row.
    std::string stored(const std::string &table, const std::string &ruc, const std::string &correl,
                       int box)
    {
        std::string sql = "SELECT i_valor FROM " + table
                          + " WHERE doc_id_d=? AND periodo='2003' AND formulario='0863'"
                            " AND casilla=?";
        dao::Params params{dao::Value(ruc), dao::Value(numfmt::ZeroPad(box, 3))};
        if (!correl.empty()) {
            sql += " AND correl=?";
            params.emplace_back(correl);
        }
        const auto r = test_support::rows(m_family.db(), sql, params);
        return r.empty() ? "<none>" : r.front().front();
    }

    // What the box writer stores for a box's text.
    static std::string written(int box, const std::string &text)
    {
        return loadsave::EsValorBlanco(text)
                   ? "<none>"
                   : loadsave::ValorAlmacenado(std::to_string(box), text);
    }

    void expectComputedBoxesStored(const std::string &ruc, const std::string &correl)
    {
        SCOPED_TRACE(correl.empty() ? std::string("unsent") : "sent " + correl);
        open(ruc, correl);
        Frm863Model e;
        retype(e);
        EXPECT_TRUE(m_script.shown().empty()) << test_support::shownTexts(m_script).front();
        EXPECT_TRUE(e.notes().empty());
        const std::string table = correl.empty() ? "DET" : "HDET";
        for (int box : kComputed) {
            EXPECT_EQ(stored(table, ruc, correl, box), written(box, e.text(box)))
                << "box " << box << " computes " << e.text(box);
        }
        // Typed boxes are stored as the writer stores what the form shows of them.
        for (int box : Frm863Model::aCasillas()) {
            if (kComputed.count(box))
                continue;
            EXPECT_EQ(stored(table, ruc, correl, box), written(box, m_loaded->text(box)))
                << "box " << box;
        }
        // The amount to pay is the balance, so nothing is paid in excess or short.
        EXPECT_EQ(stored(table, ruc, correl, 180), stored(table, ruc, correl, 146));
        EXPECT_GT(numfmt::Val(stored(table, ruc, correl, 146)), 0);
    }

    test_support::DemoFamily m_family{"demoreturn"};
    msg::Script m_script;
    std::unique_ptr<Frm863Model> m_loaded;
    std::unique_ptr<loadsave::Frm863LoadSave> m_ls;
};

TEST_F(DemoReturn, UnsentReturnHoldsTheComputedBoxes)
{
    expectComputedBoxesStored(famdb::kRucUnsent, "");
    // The header's cash payment is the amount to pay.
    EXPECT_EQ(test_support::rows(m_family.db(), "SELECT efectivo FROM CAB WHERE doc_id_d=?",
                                 {dao::Value(famdb::kRucUnsent)}),
              (test_support::Rows{{stored("DET", famdb::kRucUnsent, "", 180)}}));
}

TEST_F(DemoReturn, SentCopiesHoldTheComputedBoxes)
{
    for (const char *correl : {famdb::kCorrelFirst, famdb::kCorrelSecond}) {
        expectComputedBoxesStored(famdb::kRucSent, correl);
        // The cheque pays the amount to pay.
        EXPECT_EQ(test_support::rows(m_family.db(),
                                     "SELECT cheque FROM HCAB WHERE doc_id_d=? AND correl=?",
                                     {dao::Value(famdb::kRucSent), dao::Value(correl)}),
                  (test_support::Rows{{stored("HDET", famdb::kRucSent, correl, 180)}}));
    }
}

} // namespace

// The benchmarks' shared family lives until the program ends; its end closes the database
// through the program-wide values, which must still be there. A process of its own, so that
// nothing else has started them first.
TEST(SharedDemoFamily, EndsWithTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::sharedDemoFamily();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

#pragma once
// New returns of each regime and kind, as a clerk fills them: the answers of the
// identification page, the amounts typed and the payments on account. The save and reopen
// tests of the engine and of the screen store each one and open it again.

#include "famdb/famdb.h"
#include "return_form/box_calc/frm863_model.h"

#include <ostream>
#include <utility>
#include <vector>

namespace regimes {

namespace bc = boxcalc::ctl;

struct Caso {
    const char *nombre;
    const char *ruc;
    // Answers of the identification page, chosen before any amount.
    std::vector<std::pair<const char *, int>> opciones;
    // Amounts typed, in this order, as the boxes show them.
    std::vector<std::pair<int, const char *>> casillas;
    // Monthly payments on account (tipo_asist 4): period and amount.
    std::vector<std::pair<const char *, const char *>> pagos = {};
    // Box 146 as shown when stored.
    const char *saldo = "";
};

inline void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nombre;
}

inline const char *const kGeneral = famdb::kRucOtherUser;  // 20...: 27 %
inline const char *const kPersona = famdb::kRucGuest;      // 10...: 30 %
inline const char *const kAgraria = famdb::kRucOtherUser2; // AGROINDUSTRIAS SELVA VERDE S.A.

// A year with profit: 400,000 before tax.
inline const std::vector<std::pair<int, const char *>> kUtilidad = {
    {300, "150,000"}, {331, "40,000"}, {344, "110,000"}, {461, "1,000,000"}, {464, "(600,000)"}};

inline std::vector<std::pair<int, const char *>>
mas(std::vector<std::pair<int, const char *>> a,
    const std::vector<std::pair<int, const char *>> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const Caso kCasos[] = {
    {"general27_debt", kGeneral, {}, mas(kUtilidad, {{180, "50,000"}}), {}, "108,000"},
    {"general27_loss_negative_equity",
     kGeneral,
     {},
     {{300, "20,000"}, {344, "10,000"}, {355, "(30,000)"}, {461, "100,000"}, {464, "(150,000)"}},
     {},
     "0"},
    {"general30_debt", kPersona, {}, mas(kUtilidad, {{180, "100,000"}}), {}, "120,000"},
    {"general27_payments_on_account",
     kGeneral,
     {},
     mas(kUtilidad, {{144, "(8,000)"}}),
     {{"200305", "30000"}, {"200306", "20000"}},
     "50,000"},
    {"adjusted_payments_with_update",
     kGeneral,
     {},
     mas(kUtilidad, {{481, "10,000"}, {140, "-300"}, {145, "200"}}),
     {{"200303", "25000"}, {"200309", "25000"}},
     nullptr},
    {"agrarian15_debt",
     kAgraria,
     {{bc::OptAgraria, 1}},
     mas(kUtilidad, {{180, "10,000"}}),
     {},
     "60,000"},
    {"agrarian15_payments_on_account",
     kAgraria,
     {{bc::OptAgraria, 1}},
     kUtilidad,
     {{"200304", "32500"}},
     "27,500"},
    {"agrarian15_in_favour",
     kAgraria,
     {{bc::OptAgraria, 1}},
     kUtilidad,
     {{"200304", "80000"}},
     "0"},
    {"not_domiciled_debt",
     kGeneral,
     {{bc::OptDomiciliado, 0}},
     mas(kUtilidad, {{113, "58,000"}, {180, "8,000"}}),
     {},
     "58,000"},
    {"not_domiciled_in_favour",
     kGeneral,
     {{bc::OptDomiciliado, 0}},
     mas(kUtilidad, {{113, "5,000"}, {127, "(9,000)"}}),
     {},
     "0"},
    {"amazonia_zone1_10",
     kGeneral,
     {{bc::OptLeyAmazonia, 1}, {bc::OptDomFiscal, 1}, {bc::OptZona, 0}},
     kUtilidad,
     {},
     "40,000"},
    {"frontier_zone2_5",
     kGeneral,
     {{bc::OptUbicAmazonia, 1}, {bc::OptDomFiscal, 1}, {bc::OptZona, 1}},
     kUtilidad,
     {},
     "20,000"},
    {"exonerated", kGeneral, {{bc::OptTipoCont, 1}}, kUtilidad, {}, "0"},
    {"stability_agreement_debt",
     kGeneral,
     {{bc::OptConvEstab, 1}},
     mas(kUtilidad, {{113, "80,000"}, {180, "1,000"}}),
     {},
     "80,000"},
    {"stability_agreement_in_favour",
     kGeneral,
     {{bc::OptConvEstab, 1}},
     mas(kUtilidad, {{113, "10,000"}}),
     {{"200302", "15000"}},
     "0"},
    {"joint_venture_30_in_favour",
     kPersona,
     {},
     kUtilidad,
     {{"200301", "100000"}, {"200302", "50000"}},
     "0"},
    {"rectifying_debt", kGeneral, {{bc::OptRectifica, 1}}, kUtilidad, {}, "108,000"},
    // A 17-digit tax as the box shows it once typed: amounts keep 15 significant digits.
    {"not_domiciled_17_digit_tax",
     kGeneral,
     {{bc::OptDomiciliado, 0}},
     mas(kUtilidad, {{113, "12,345,678,901,234,600"}}),
     {},
     nullptr},
    // Only the balance sheet, no answer clicked: no tax, no debt, stored and reopened as such.
    {"general27_balance_sheet_only", kGeneral, {}, {{300, "50,000"}, {400, "50,000"}}, {}, "0"},
};

} // namespace regimes

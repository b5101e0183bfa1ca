// Replays a whole return box by box and compares every box with the formulas computed here
// again in whole numbers (and thousandths for the payment factors), independently of the
// engine's own arithmetic.
#include "detail_tables.h"

#include "return_form/box_calc/frm863_model.h"

#include "platform/msg/msgbox.h"
#include "tests/support/box_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

using boxcalc::Frm863Model;
using boxcalc_test::DetailDatabase;
namespace ctl = boxcalc::ctl;

namespace {

using Int = std::int64_t;
// The same RUC is used for the detail rows and TxtNumRuc. Its 20 prefix is why gsTasa is expected
// to be "27".
const char *const kRuc = "20100066603";

// Box/text pairs in fixture order, so boxes are typed in the order the fixture lists them.
std::vector<std::pair<int, std::string>> readTyped()
{
    return test_support::readBoxTexts(std::string(BOXCALC_FIXTURES) + "/whole_return_typed.txt");
}

// Any '(' or '-' makes the value negative, and every non-digit is dropped. For example "(2,000)"
// gives −2000 and "" gives 0.
Int amount(const std::string &text)
{
    std::string digits;
    bool negative = false;
    for (char c : text) {
        if (c == '(' || c == '-')
            negative = true;
        else if (c >= '0' && c <= '9')
            digits += c;
    }
    const Int v = digits.empty() ? 0 : std::stoll(digits);
    return negative ? -v : v;
}

// Inserts commas every three digits from the right. For 1234567, i = 4 gives "1234,567", then i =
// 1 gives "1,234,567". A negative value gets a leading "-".
std::string grp(Int v)
{
    std::string d = std::to_string(v < 0 ? -v : v);
    for (int i = static_cast<int>(d.size()) - 3; i > 0; i -= 3)
        d.insert(static_cast<std::size_t>(i), ",");
    return v < 0 ? "-" + d : d;
}

// Always wraps the absolute value, so both 4700 and −4700 give "(4,700)".
std::string ded(Int v)
{
    return "(" + grp(v < 0 ? -v : v) + ")";
}
// Negative values go in parentheses, and zero or positive values are plain grouped digits.
std::string sgn(Int v)
{
    return v < 0 ? ded(v) : grp(v);
}

// Micro-units of an index text such as "154.161062".
Int micro(const std::string &text)
{
    // "154.161062" becomes 154 × 1,000,000 + 161062. resize pads a short fraction ("1.5" gives
    // 1,500,000) and cuts one longer than six digits.
    const auto dot = text.find('.');
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    frac.resize(6, '0');
    return std::stoll(text.substr(0, dot)) * 1000000 + std::stoll(frac);
}

// Thousandths of December's index over the month's, halves up.
Int factorMilli(int month)
{
    const Int dic = micro(DetailDatabase::kDemoDiciembre);
    const Int mes = micro(DetailDatabase::demoIndex(month));
    // Adding mes before dividing by 2·mes rounds dic·1000/mes to the nearest whole, with halves
    // going up.
    return (2 * dic * 1000 + mes) / (2 * mes);
}

Int times(Int sum, Int milli)
{
    const Int p = sum * milli;
    // Rounds sum·milli/1000 half away from zero. p = 2500 gives (5000 + 1000) / 2000 = 3, and p =
    // −2500 gives −3.
    return (2 * p + (p >= 0 ? 1000 : -1000)) / 2000;
}

// Mirrors the columns passed to addPayment, so the expected payments use the same amounts the
// database holds.
struct Payment {
    const char *perPag;
    const char *tipo;
    Int saluti, compen, otrcre, pagoR;
};

// Type "4" and type "7" payments across 2003 and 2004. Only the 2003 periods are adjusted by the
// index factor.
const Payment kPayments[] = {{"200301", "4", 10000, 0, 0, 0},    {"200302", "4", 12000, 500, 0, 0},
                             {"200307", "4", 8000, 0, 250, 100}, {"200312", "4", 9500, 0, 0, 0},
                             {"200402", "4", 3000, 0, 0, 0},     {"200305", "7", 4000, 0, 0, 0},
                             {"200310", "7", 2500, 0, 0, 0},     {"200404", "7", 1000, 0, 0, 0}};

// Payments of one kind, each month adjusted (481 is above 0 in the fixture).
Int payments(const std::string &tipo)
{
    Int total = 0;
    for (const Payment &p : kPayments) {
        if (tipo != p.tipo)
            continue;
        // perPag is read as four digits of year, then the month.
        const int year = std::atoi(std::string(p.perPag, 4).c_str());
        const int month = std::atoi(p.perPag + 4);
        const Int sum = tipo == "4" ? p.saluti + p.compen + p.otrcre + p.pagoR : p.saluti;
        total += year == 2003 ? times(sum, factorMilli(month)) : sum;
    }
    return total;
}

std::map<int, std::string> expectedBoxes(const std::map<int, std::string> &typed)
{
    // Starts from the typed texts, so every typed box is expected to show as typed unless a
    // derivation below overwrites it.
    std::map<int, std::string> e = typed;
    const auto A = [&](int box) {
        const auto it = typed.find(box);
        // A box that was not typed counts as 0.
        return it == typed.end() ? Int(0) : amount(it->second);
    };
    const auto abs = [](Int v) { return v < 0 ? -v : v; };
    std::map<int, Int> v; // derived amounts

    // Detail-derived boxes.
    v[317] = 250000 + 80000;
    v[417] = 300000 + 95000;
    v[328] = 60000;
    v[428] = 72000;
    v[103] = 15000 + 2500;
    v[105] = 4000 + 700;
    e[317] = grp(v[317]);
    e[417] = grp(v[417]);
    e[328] = ded(v[328]);
    e[428] = ded(v[428]);
    e[103] = grp(v[103]);
    e[105] = ded(v[105]);

    // Balance sheet.
    for (int o : {0, 100}) {
        Int assets = 0;
        for (int b :
             {300, 301, 302, 304, 305, 306, 307, 308, 310, 311, 313, 314, 315, 316, 325, 327, 329})
            assets += A(b + o);
        // Deductions are subtracted as absolute values, whatever sign the text carries.
        assets += v[317 + o] - abs(A(303 + o)) - abs(v[328 + o]) - abs(A(326 + o));
        e[330 + o] = sgn(assets);
        Int liabilities = 0;
        for (int b : {331, 332, 333, 335, 336, 337, 338, 339, 340, 341})
            liabilities += A(b + o);
        e[342 + o] = grp(liabilities);
        Int equity = 0;
        for (int b : {344, 345, 346, 347, 348, 349, 350, 352, 354})
            equity += A(b + o);
        equity -= abs(A(353 + o)) + abs(A(355 + o));
        e[356 + o] = sgn(equity);
        e[358 + o] = sgn(liabilities + equity);
    }

    // Income statement.
    const auto pair = [&](int p, int l, Int x) {
        e[p] = x >= 0 ? grp(x) : "0";
        e[l] = x >= 0 ? "(0)" : ded(x);
        return x;
    };
    const Int x463 = abs(A(461)) - abs(A(462));
    e[463] = x463 >= 0 ? grp(x463) : "0";
    // A negative 463 enters 466 as 0.
    const Int r466 = pair(466, 467, (x463 > 0 ? x463 : 0) - abs(A(464)));
    const Int r470 = pair(470, 471, r466 - abs(A(468)) - abs(A(469)));
    const Int r484 = pair(484, 485,
                          r470 - abs(A(472)) + abs(A(473)) + abs(A(475)) + abs(A(476))
                              + abs(A(477)) - abs(A(478)) - abs(A(480)) + abs(A(481))
                              - abs(A(483)));
    const Int r487 = pair(487, 489, r484 - abs(A(486)));
    pair(492, 493, r487 - abs(A(490)));
    // Boxes 100 and 101 repeat the final result of 487 and 489.
    e[100] = e[487];
    e[101] = e[489];

    // Tax.
    const Int x106 = amount(e[100]) + v[103] - abs(amount(e[101])) - v[105];
    e[106] = x106 >= 0 ? sgn(x106) : "0";
    e[107] = x106 >= 0 ? "(0)" : ded(x106);
    const Int v106 = amount(e[106]);
    // 110 is clamped at 0. 111 shows what remains as a loss after the year's loss, 108 and 150.
    const Int d = v106 - abs(A(108)) - abs(A(150));
    e[110] = grp(d < 0 ? 0 : d);
    const Int g = v106 - abs(amount(e[107])) - abs(A(108)) - abs(A(150));
    e[111] = g >= 0 ? "(0)" : ded(g);
    // 27% rounded half up. With 999 in 110, (26973 + 50) / 100 = 270, which matches the regime
    // test.
    const Int tax = g < 0 ? 0 : (amount(e[110]) * 27 + 50) / 100;
    e[113] = grp(tax);
    const Int s504 = tax - abs(A(123)) - abs(A(125)) - abs(A(136));
    e[504] = s504 >= 0 ? grp(s504) : "0";
    v[126] = payments("7");
    v[128] = payments("4");
    e[126] = ded(v[126]);
    e[128] = ded(v[128]);
    // 127 and 129 are added with their typed sign, so a credit typed in parentheses lowers what is
    // owed.
    const Int x = amount(e[504]) - v[126] + A(127) - v[128] + A(129);
    EXPECT_GT(x, 0) << "the fixture is meant to owe";
    e[138] = "0";
    e[139] = grp(x);
    // 140 enters 505 with its own sign.
    const Int t505 = x + A(140);
    e[505] = sgn(t505);
    const Int b = t505 - abs(A(141)) - abs(A(144)) + abs(A(145));
    // A negative balance shows as 0 in 146.
    e[146] = sgn(b < 0 ? 0 : b);
    return e;
}

class WholeReturn : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(WholeReturn, EveryBoxMatchesTheFormulas)
{
    // True replays each amount one keystroke at a time, and false types whole display texts.
    const bool keyByKey = GetParam();
    DetailDatabase data;
    // Provides the monthly indexes that the 2003 payments are adjusted with.
    data.addDemoIndex();
    for (const Payment &p : kPayments)
        data.addPayment(p.perPag, p.tipo, std::to_string(p.saluti),
                        p.compen ? std::to_string(p.compen) : "",
                        p.otrcre ? std::to_string(p.otrcre) : "",
                        p.pagoR ? std::to_string(p.pagoR) : "");
    data.addDet(kRuc, "520", "15000");
    data.addDet(kRuc, "533", "2500");
    data.addDet(kRuc, "546", "4000");
    data.addDet(kRuc, "550", "700");
    data.addMovimiento("F863MOV_IME", kRuc, "317", "1", "250000");
    data.addMovimiento("F863MOV_IME", kRuc, "317", "3", "80000");
    data.addMovimiento("F863MOV_IME", kRuc, "417", "1", "300000");
    data.addMovimiento("F863MOV_IME", kRuc, "417", "3", "95000");
    data.addMovimiento("F863MOVDA_IME", kRuc, "328", "1", "60000");
    data.addMovimiento("F863MOVDA_IME", kRuc, "428", "1", "72000");

    Frm863Model m;
    msg::Script script;
    m.setDatabase(&data.db());
    m.sRuc = kRuc;
    // The model gets the same December index that factorMilli divides by.
    m.gsFactorDic = DetailDatabase::kDemoDiciembre;
    // iAccion 1 makes TxtNumRuc the RUC source, as in the regime test.
    m.iAccion = 1;
    m.setControlText(ctl::TxtNumRuc, -1, kRuc);
    m.selectOption(ctl::OptDomiciliado, 1);
    m.selectOption(ctl::OptUbicAmazonia, 0);
    m.selectOption(ctl::OptLeyAmazonia, 0);

    const auto typed = readTyped();
    // Guards against a missing or short fixture, which would make every comparison vacuous.
    ASSERT_GT(typed.size(), 70u);
    std::map<int, std::string> typedMap;
    for (const auto &[box, text] : typed) {
        if (keyByKey) {
            // The edit form grows key by key, then leaving the box shows its display form.
            std::string edit;
            // Separators are skipped and each prefix is typed. "(2,000)" arrives as "2", "20",
            // "200" and "2000" before the display form is set.
            for (char c : text) {
                if (c == ',' || c == '(' || c == ')')
                    continue;
                edit += c;
                m.setText(box, edit);
            }
        }
        m.setText(box, text);
        typedMap[box] = text;
    }
    // Typing the whole return must not raise any message box.
    EXPECT_TRUE(script.shown().empty());

    const auto expected = expectedBoxes(typedMap);
    // Every box of the model is compared, so any box without an expected text must be empty.
    for (int box : Frm863Model::boxNumbers()) {
        const auto it = expected.find(box);
        EXPECT_EQ(m.text(box), it == expected.end() ? "" : it->second) << "box " << box;
    }
    EXPECT_EQ(m.gsTasa, "27");
    EXPECT_EQ(m.controlText(ctl::TxtTotalPatGen), "46,000");
    EXPECT_EQ(m.FormaDePagoZRV1().importe, "12,345");
    EXPECT_TRUE(m.AlgunCambio);
    EXPECT_TRUE(m.notes().empty());
}

INSTANTIATE_TEST_SUITE_P(Typing, WholeReturn, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "KeyByKey" : "WholeTexts");
                         });

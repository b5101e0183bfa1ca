/*
 * Gives the two help lines shown for a box. Computed boxes get their formula in formula blue from
 * a fixed table built once, and box 113 gets a formula that depends on the tax regime. Boxes with
 * no formula get no result. fAyudaGeneral instead gives black general text for the page: the
 * obligation note on the complementary page, or the amount rule on the others.
 */
#include "return_form/pages/ayuda_formulas.h"

#include <map>

namespace pages {

namespace {

const char *const kNegativo = "(Si es negativo \u2018"
                              "0\u2019)";
const char *const kPositivo = "(Si es positivo \u2018"
                              "0\u2019)";

struct Formula {
    const char *linea1;
    // An empty string sets an empty second line; nullptr leaves linea2 unassigned in the result.
    const char *linea2; // nullptr: the second line is left as it is
};

const std::map<int, Formula> &formulas()
{
    // A function-local static, built on the first call and shared by later calls.
    static const std::map<int, Formula> tabla = {
        {100, {"c100 = c487", ""}},
        {101, {"c101 = c489", ""}},
        {106, {"c106 = c100 - c101 + c103 - c105", kNegativo}},
        {107, {"c107 = c100 - c101 + c103 - c105", kPositivo}},
        {110, {"c110 = c106 - c108 - c150", kNegativo}},
        {111, {"c111 = c106 - c107 - c108 - c150", kPositivo}},
        {138,
         {"c138 = c504 - c126 - c127 - c128 - c129       (Si es positivo \u2018"
          "0\u2019)",
          nullptr}},
        {139,
         {"c139 = c504 - c126 - c127 - c128 - c129       (Si es negativo \u2018"
          "0\u2019)",
          nullptr}},
        {146, {"c146 = c505 - c141 - c144 + c145", ""}},
        {330,
         {"c330=c300+c301+c302+c304-c303+c305+c306+c307+c308+c310+c311+c313+",
          "c314+c315+c316+c317-c328+c325-c326+c327+c329"}},
        {342, {"c342 = c331 + c332 + c333 + c335 + c336 + c337 + c338 + c339 + c340 + c341", ""}},
        {356,
         {"c356 = c344 + c345 + c346 + c347 + c349 +  c348 + c350 + c352 - c353 + c354 "
          "- c355",
          ""}},
        {358, {"c358 = c342 + c356", ""}},
        {430,
         {"c430=c400+c401+c402+c404-c403+c405+c406+c407+c408+c410+c411+c413+",
          "c414+c415+c416+c417-c428+c425-c426+c427+c429"}},
        {442, {"c442 = c431 + c432 + c433 + c435 + c436 + c437 + c438 + c439 + c440 + c441", ""}},
        {456,
         {"c456 = c444 + c445 + c446 + c447 + c449 + c448 + c450 + c452 - c453 + c454 "
          "- c455",
          ""}},
        {458, {"c458 = c442 + c456", ""}},
        {463, {"c463 = c461 - c462", ""}},
        {466, {"c466 = c463 - c464", kNegativo}},
        {467, {"c467 = c463 - c464", kPositivo}},
        {470, {"c470 = c466 - c467 - c468 - c469", kNegativo}},
        {471, {"c471 = c466 - c467 - c468 - c469", kPositivo}},
        {484, {"c484 = c470-c471-c472+c473+c475+c476+c477-c478-c480+c481-c483", kNegativo}},
        {485, {"c485 = c470-c471-c472+c473+c475+c476+c477-c478-c480+c481-c483", kPositivo}},
        {487, {"c487 = c484 - c485 - c486", kNegativo}},
        {489, {"c489 = c484 - c485 - c486", kPositivo}},
        {492, {"c492 = c487 - c489 - c490", kNegativo}},
        {493, {"c493 = c487 - c489 - c490", kPositivo}},
        {504, {"c504 = c113 - c123 - c136 - c125", kNegativo}},
        {505, {"c505 = c139 + c140 ", nullptr}},
    };
    return tabla;
}

} // namespace

std::optional<LineasAyuda> fAyudaFormula(int casilla, const RegimenAyuda &regimen)
{
    // Box 113 is resolved before the table, and its second line is always empty. An exonerated
    // regime shows "c113 = 0", and an agreement or non-domiciled regime shows an empty first line.
    // Any other regime shows the rate, for example gsTasa "15" gives "c113 = c110 * 15 %".
    if (casilla == 113) {
        LineasAyuda l;
        l.color = kAzulFormula;
        l.linea2 = std::string();
        if (regimen.exonerado)
            l.linea1 = "c113 = 0";
        else if (regimen.convenio || regimen.noDomiciliado)
            l.linea1.clear();
        else
            l.linea1 = "c113 = c110 * " + regimen.gsTasa + " %";
        return l;
    }
    const auto it = formulas().find(casilla);
    // A box outside the table has no formula help.
    if (it == formulas().end())
        return std::nullopt;
    LineasAyuda l;
    l.color = kAzulFormula;
    l.linea1 = it->second.linea1;
    // Only a non-null second line is copied; see the nullptr rule of Formula.
    if (it->second.linea2)
        l.linea2 = std::string(it->second.linea2);
    return l;
}

// Black general text: on the complementary page, a two-line obligation note; on any other page,
// one line about amounts with an empty second line.
LineasAyuda fAyudaGeneral(bool paginaComplementaria)
{
    LineasAyuda l;
    l.color = kNegro;
    if (paginaComplementaria) {
        l.linea1 = "El registro de esta información es de caracter obligatorio";
        l.linea2 = std::string("en los conceptos que le correspondan.");
    } else {
        l.linea1 = "Anotar los importes en nuevos soles sin considerar céntimos.";
        l.linea2 = std::string();
    }
    return l;
}

} // namespace pages

// The help lines that are a plain sum or difference of boxes, checked against the box engine:
// returns are typed into the engine and every such line must hold on the boxes it shows, so
// that changing a formula without its help line (or the other way round) fails here.
#include "return_form/box_calc/frm863_model.h"
#include "return_form/pages/ayuda_formulas.h"

#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Int = std::int64_t;

const std::string kNegativo = "(Si es negativo \u2018"
                              "0\u2019)";
const std::string kPositivo = "(Si es positivo \u2018"
                              "0\u2019)";

// Boxes whose help line and engine formula disagree as the form's rules give them; the help
// line is kept as it is.
const std::map<int, const char *> kExcepciones = {
    {146, "a negative balance shows 0; the line has no sign note"},
    {463, "discounts above the sales give 0; the line has no sign note"},
};

// A help line read as arithmetic: the box, its terms with their signs, and the sign note
// ("negativo": a negative result shows 0; "positivo": the box shows the size of a negative
// result and 0 for a positive one).
struct Ecuacion {
    int casilla = 0;
    std::vector<std::pair<int, int>> terminos; // sign, box
    enum class Nota { Ninguna, Negativo, Positivo } nota = Nota::Ninguna;
};

Ecuacion lee(int casilla, const pages::LineasAyuda &l)
{
    Ecuacion e;
    e.casilla = casilla;
    std::string texto = l.linea1;
    const std::string segunda = l.linea2.value_or("");
    if (segunda.rfind('c', 0) == 0)
        texto += segunda;
    const auto nota = [&](const std::string &n) {
        return texto.find(n) != std::string::npos || segunda == n;
    };
    if (nota(kNegativo))
        e.nota = Ecuacion::Nota::Negativo;
    else if (nota(kPositivo))
        e.nota = Ecuacion::Nota::Positivo;
    texto = texto.substr(0, texto.find('('));
    int signo = 1;
    for (std::size_t i = texto.find('=') + 1; i < texto.size(); ++i) {
        if (texto[i] == '+' || texto[i] == '-') {
            signo = texto[i] == '+' ? 1 : -1;
        } else if (texto[i] == 'c') {
            std::size_t fin = i + 1;
            while (fin < texto.size() && std::isdigit(static_cast<unsigned char>(texto[fin])))
                ++fin;
            e.terminos.emplace_back(signo, std::stoi(texto.substr(i + 1, fin - i - 1)));
            i = fin - 1;
        }
    }
    return e;
}

std::vector<Ecuacion> ecuaciones()
{
    std::vector<Ecuacion> todas;
    for (int n : boxcalc::Frm863Model::boxNumbers()) {
        if (n == 113) // a product with the regime's rate, not a sum
            continue;
        if (const auto l = pages::fAyudaFormula(n, {}))
            todas.push_back(lee(n, *l));
    }
    return todas;
}

// The amount a box shows, as its help line counts it: deductions in parentheses count by
// their size.
Int monto(const std::string &texto)
{
    std::string digitos;
    for (char c : texto) {
        if (c >= '0' && c <= '9')
            digitos += c;
    }
    return digitos.empty() ? 0 : std::stoll(digitos);
}

Int esperado(const Ecuacion &e, const boxcalc::Frm863Model &m)
{
    Int suma = 0;
    for (const auto &[signo, casilla] : e.terminos)
        suma += signo * monto(m.text(casilla));
    switch (e.nota) {
    case Ecuacion::Nota::Negativo: return std::max<Int>(suma, 0);
    case Ecuacion::Nota::Positivo: return std::max<Int>(-suma, 0);
    case Ecuacion::Nota::Ninguna: break;
    }
    return suma;
}

// Checks every line on `m`; `vistas` gathers the boxes that showed an amount other than 0.
void compruebaLineas(const boxcalc::Frm863Model &m, const std::vector<Ecuacion> &todas,
                     const std::string &caso, std::set<int> &vistas)
{
    for (const Ecuacion &e : todas) {
        if (kExcepciones.count(e.casilla))
            continue;
        const Int mostrado = monto(m.text(e.casilla));
        EXPECT_EQ(mostrado, esperado(e, m))
            << caso << ": c" << e.casilla << " shows " << m.text(e.casilla);
        if (mostrado != 0)
            vistas.insert(e.casilla);
    }
}

} // namespace

TEST(AyudaFormulasMotor, PlainSumsHoldOnTheEngine)
{
    const std::vector<Ecuacion> todas = ecuaciones();
    ASSERT_GE(todas.size(), 25u);

    // The boxes the lines add up that no line computes: the user's input.
    std::set<int> calculadas;
    std::set<int> entradas;
    for (const Ecuacion &e : todas)
        calculadas.insert(e.casilla);
    for (const Ecuacion &e : todas) {
        for (const auto &[signo, casilla] : e.terminos) {
            if (!calculadas.count(casilla) && casilla != 113)
                entradas.insert(casilla);
        }
    }

    std::mt19937 azar(863);
    std::set<int> vistas;
    for (int caso = 0; caso < 40; ++caso) {
        boxcalc::Frm863Model m;
        msg::Script script;
        // Half the returns have the agrarian regime, so that box 113 carries a tax and the
        // boxes below it more than 0.
        if (caso % 4 >= 2)
            m.sAgraria = "1";
        // Small amounts make results of both signs; large ones carry into the totals. In two
        // returns of three the deductions come from a tenth of the range, so that the totals
        // that show 0 below 0 are above it; in the third, the boxes that show the size of a
        // negative result have one.
        const Int tope = caso % 2 ? 900 : 9'000'000;
        std::uniform_int_distribution<Int> suma(0, tope);
        std::uniform_int_distribution<Int> resta(0, caso % 3 ? tope / 10 : tope);
        for (int casilla : entradas) {
            if (m.locked(casilla))
                continue;
            const bool deduccion = boxcalc::Frm863Model::isDeduction(casilla);
            const std::string monto = std::to_string(deduccion ? resta(azar) : suma(azar));
            m.setText(casilla, deduccion ? "(" + monto + ")" : monto);
        }
        compruebaLineas(m, todas, "return " + std::to_string(caso), vistas);
    }
    // A line only ever checked as 0 = 0 proves nothing.
    for (const Ecuacion &e : todas) {
        if (!kExcepciones.count(e.casilla)) {
            EXPECT_TRUE(vistas.count(e.casilla)) << "c" << e.casilla << " was always 0";
        }
    }
}

// An exception is one only while the engine still departs from its line on some return.
TEST(AyudaFormulasMotor, ExceptionsStillDisagree)
{
    std::map<int, Ecuacion> porCasilla;
    for (const Ecuacion &e : ecuaciones())
        porCasilla[e.casilla] = e;
    const std::map<int, std::vector<std::pair<int, std::string>>> contraejemplos = {
        {146, {{113, "5000"}, {144, "(9000)"}}},
        {463, {{461, "100"}, {462, "(500)"}}},
    };
    for (const auto &[casilla, porque] : kExcepciones) {
        ASSERT_TRUE(porCasilla.count(casilla)) << casilla << ": " << porque;
        ASSERT_TRUE(contraejemplos.count(casilla)) << casilla;
        boxcalc::Frm863Model m;
        msg::Script script;
        for (const auto &[entrada, texto] : contraejemplos.at(casilla))
            m.setText(entrada, texto);
        EXPECT_NE(monto(m.text(casilla)), esperado(porCasilla.at(casilla), m))
            << casilla << ": " << porque;
    }
}

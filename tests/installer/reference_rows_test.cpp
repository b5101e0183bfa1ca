/*
 * Checks the installer's reference rows without a database. The module, lookup and index parameter
 * lists are joined into one list, and the tests check it for one row per Numero/Argumento key, the
 * row count of each Numero, the fixed Funcion length of each Numero, the exact text of chosen
 * rows, the fixed positions that readers take from document-kind rows, and the order of the lookup
 * rows. The report rows are checked by count and by one description.
 */
#include "installer/reference_rows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using installer::ParamRow;

// Appends the lookup and index rows after the module rows, so the count, key and length tests see
// every table's rows in one pass.
std::vector<ParamRow> allParamRows()
{
    std::vector<ParamRow> rows = installer::moduleParamRows();
    const auto &lookup = installer::lookupParamRows();
    rows.insert(rows.end(), lookup.begin(), lookup.end());
    const auto &index = installer::indexRows();
    rows.insert(rows.end(), index.begin(), index.end());
    return rows;
}

const ParamRow &row(const std::string &numero, const std::string &argumento)
{
    // Built on the first call and kept until the process ends, so the reference returned to the
    // caller stays valid for the whole test run.
    static const std::vector<ParamRow> rows = allParamRows();
    for (const ParamRow &r : rows) {
        if (r.Numero == numero && r.Argumento == argumento)
            return r;
    }
    // A key that no list holds throws, with "numero/argumento" as the message, so a case naming a
    // missing row fails and names the key instead of reading some other row.
    throw std::out_of_range(numero + "/" + argumento);
}

TEST(ReferenceRows, CountsPerTableAndOneRowPerKey)
{
    std::map<std::string, int> counts;
    std::set<std::pair<std::string, std::string>> keys;
    for (const ParamRow &r : allParamRows()) {
        ++counts[r.Numero];
        // insert's second member is false when the pair is already in the set, so a repeated key
        // fails the test and names itself.
        EXPECT_TRUE(keys.insert({r.Numero, r.Argumento}).second) << r.Numero << r.Argumento;
    }
    // The count is the sum of the per-Numero counts below: 20+1+1+18+8+8+7+2+15+12 = 92.
    EXPECT_EQ(keys.size(), 92u);
    const std::map<std::string, int> expected{{"996", 20}, {"992", 1}, {"916", 1}, {"917", 18},
                                              {"918", 8},  {"919", 8}, {"926", 7}, {"927", 2},
                                              {"044", 15}, {"975", 12}};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(installer::reportRows().size(), 4u);
}

TEST(ReferenceRows, EveryFuncionHasItsTablesLength)
{
    const std::map<std::string, std::size_t> lengths{{"996", 25}, {"992", 1},   {"916", 9},
                                                     {"917", 83}, {"918", 106}, {"919", 71},
                                                     {"926", 71}, {"927", 41},  {"044", 130},
                                                     {"975", 10}};
    // at() throws for a Numero missing from the map, so a row of a table the test does not list
    // fails the test instead of going unchecked.
    for (const ParamRow &r : allParamRows())
        EXPECT_EQ(r.Funcion.size(), lengths.at(r.Numero)) << r.Numero << " " << r.Argumento;
}

TEST(ReferenceRows, WholeTextsByteForByte)
{
    struct Case {
        const char *numero;
        const char *argumento;
        std::string funcion;
        const char *correl;
    };
    // Trailing spaces are built with std::string(n, ' ') so that each text has its table's length,
    // e.g. "OTROS" (5 characters) plus 78 spaces gives 83, the length of table 917.
    const Case cases[] = {
        {"996", "250", "F863CASEF      R 1000   6", ""},
        {"996", "264", "F863NODOMIC    R 1000   7", ""},
        {"996", "269", "HF863MOVDA_IME R 1000   6", ""},
        {"992", "0863", "1", ""},
        {"916", "20030101", "000.04100", ""},
        {"917", "01", "ACTIVIDADES DE SEGUROS" + std::string(48, ' ') + "007.00 030.00", ""},
        {"917", "16", "INTERESES CREDITOS EXTERNOS" + std::string(43, ' ') + "100.00 004.99", ""},
        {"917", "19", "OTROS" + std::string(78, ' '), ""},
        {"918", "02",
         "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - ACCIONES" + std::string(54, ' ') + "1", ""},
        {"919", "04", "PRESTAMOS" + std::string(60, ' ') + "01", ""},
        {"926", "03", "ACTIVOS MOBILIARIOS(CERTIFICADOS,ACCIONES O BONOS DE TITULIZACION)   11",
         ""},
        {"927", "01", "EMPRESA EMISORA O SOCIEDAD TITULIZADORA  ", ""},
        {"927", "02", "SOCIEDADES DE PROPOSITO ESPECIAL - S.A.C.", ""},
        {"044", "6",
         "REG. UNICO DE CONTRIBUYENTES   RUC           11 000110 01 "
         "0000010000011001110111110101111"
             + std::string(36, ' ') + "0 5 1",
         "010"},
        {"044", "10",
         "AUTOGENERADO" + std::string(19, ' ')
             + "AUTOGENERADO1 15 001001 09 "
               "0100000110010000001000000000000"
             + std::string(36, ' ') + "1 0 1",
         "003"},
        {"044", "-",
         "SIN DOCUMENTO" + std::string(31, ' ')
             + " 15 000000 00 "
               "0000000000001000000000000000000"
             + std::string(36, ' ') + "0 0 1",
         "001"},
        {"975", "200312", "157.506072", "048"},
    };
    for (const Case &c : cases) {
        const ParamRow &r = row(c.numero, c.argumento);
        EXPECT_EQ(r.Funcion, c.funcion) << c.numero << " " << c.argumento;
        EXPECT_EQ(r.Correl_param, c.correl) << c.numero << " " << c.argumento;
    }
}

TEST(ReferenceRows, DocumentKindsReadByTheirPositions)
{
    // Readers validate document numbers by positions 46-47, 128 and 130 (counted from 1).
    const ParamRow &dni = row("044", "1");
    // substr counts from zero, so position 46 counted from 1 is offset 45, and positions 128 and
    // 130 are offsets 127 and 129.
    EXPECT_EQ(dni.Funcion.substr(45, 2), "08");
    EXPECT_EQ(dni.Funcion.substr(127, 1), "5");
    EXPECT_EQ(dni.Funcion.substr(129, 1), "1");
    EXPECT_EQ(dni.Funcion.substr(55, 2), "03");
    EXPECT_EQ(dni.Funcion.substr(31, 12), "L.E / DNI   ");
    const ParamRow &menor = row("044", "13");
    EXPECT_EQ(menor.Funcion.substr(31, 13), "MENOR/INTER.1");
}

TEST(ReferenceRows, ArgumentsInWritingOrder)
{
    std::vector<std::string> arguments;
    // Only the lookup list is read, in its stored order. The expected order is string order, not
    // numeric: "-" sorts before "0", and "10" to "13" come before "2".
    for (const ParamRow &r : installer::lookupParamRows()) {
        if (r.Numero == "044")
            arguments.push_back(r.Argumento);
    }
    const std::vector<std::string> expected{"-", "0", "1", "10", "11", "12", "13", "2",
                                            "3", "4", "5", "6",  "7",  "8",  "99"};
    EXPECT_EQ(arguments, expected);
    // The module list must end with table 992's row.
    EXPECT_EQ(installer::moduleParamRows().back().Numero, "992");
    EXPECT_EQ(installer::reportRows()[1].DescRep, "Reporte de Envío 2003 -  0863");
}

} // namespace

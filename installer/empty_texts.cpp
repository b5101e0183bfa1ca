#include "installer/empty_texts.h"

#include <map>

namespace installer {

namespace {

using Names = std::vector<std::string>;

const Names kPerson{"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon"};
const Names kPersonTmp{"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon",
                       "des_nom_razon"};
const Names kInvext{"mto_porc"};
const Names kFideico{"des_apellido_p_fide", "des_apellido_m_fide", "des_nombres_fide",
                     "des_razon_fide",      "des_apellido_p_ben",  "des_apellido_m_ben",
                     "des_nombres_ben",     "des_razon_ben"};
const Names kFideicoTmp{"des_apellido_p_fide", "des_apellido_m_fide", "des_nombres_fide",
                        "des_razon_fide",      "des_nom_razon_fide",  "des_apellido_p_ben",
                        "des_apellido_m_ben",  "des_nombres_ben",     "des_razon_ben",
                        "des_nom_razon_ben"};
const Names kVehic{"anho_adquisic", "por_deprec"};

const std::map<std::string, Names, std::less<>> &columnsByTable()
{
    static const std::map<std::string, Names, std::less<>> m{
        {"F863CASEF", kPerson},    {"HF863CASEF", kPerson},      {"F863REDUIT", kPerson},
        {"HF863REDUIT", kPerson},  {"TMPF863CASEF", kPersonTmp}, {"TMPF863REDUIT", kPersonTmp},
        {"F863INVEXT", kInvext},   {"TMPF863INVEXT", kInvext},   {"HF863INVEXT", kInvext},
        {"F863FIDEICO", kFideico}, {"HF863FIDEICO", kFideico},   {"TMPF863FIDEICO", kFideicoTmp},
        {"F863VEHIC", kVehic},     {"TMPF863VEHIC", kVehic},     {"HF863VEHIC", kVehic},
    };
    return m;
}

} // namespace

const std::vector<std::string> &zeroLengthTables()
{
    static const Names tables{"F863MOV_IME",      "HF863MOV_IME",   "F863MOVDA_IME",
                              "HF863MOVDA_IME",   "TMPACTA",        "F863CASEF",
                              "TMPF863CASEF",     "HF863CASEF",     "F863REDUIT",
                              "TMPF863REDUIT",    "HF863REDUIT",    "F863GNDOMRRTA",
                              "TMPF863GNDOMRRTA", "HF863GNDOMRRTA", "F863INVEXT",
                              "TMPF863INVEXT",    "HF863INVEXT",    "F863FIDEICO",
                              "TMPF863FIDEICO",   "HF863FIDEICO",   "F863VEHIC",
                              "TMPF863VEHIC",     "HF863VEHIC"};
    return tables;
}

const std::vector<std::string> &zeroLengthColumns(std::string_view table)
{
    static const Names none;
    const auto &m = columnsByTable();
    const auto it = m.find(table);
    return it == m.end() ? none : it->second;
}

} // namespace installer

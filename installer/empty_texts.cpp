/*
 * Lists, for each annex table that has a working copy, the text columns that accept the empty
 * text, looked up by table name. Both lists are built once from db::workingCopies() and the stored
 * column map: each annex table found there adds itself, its working copy and its sent copy to the
 * order, and a column list for each of the three to the lookup.
 */
#include "installer/empty_texts.h"

#include "db/names.h"
#include "db/working_copies.h"

#include <map>

namespace installer {

namespace {

using Names = std::vector<std::string>;

// The stored tables that hold such columns; their sent copies ("H" + name) hold the same, their
// working copies those and the display names the annex grids show.
const std::map<std::string_view, Names> &storedColumns()
{
    static const std::map<std::string_view, Names> m{
        {db::table::F863CASEF, {"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon"}},
        {db::table::F863REDUIT, {"des_apellido_p", "des_apellido_m", "des_nombres", "des_razon"}},
        {db::table::F863INVEXT, {"mto_porc"}},
        {db::table::F863FIDEICO,
         {"des_apellido_p_fide", "des_apellido_m_fide", "des_nombres_fide", "des_razon_fide",
          "des_apellido_p_ben", "des_apellido_m_ben", "des_nombres_ben", "des_razon_ben"}},
        {db::table::F863VEHIC, {"anho_adquisic", "por_deprec"}},
    };
    return m;
}

struct Tables {
    Names order;
    std::map<std::string, Names, std::less<>> columns;
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables out;
        for (const db::WorkingCopy &w : db::workingCopies()) {
            // A working copy whose table has no entry in the map is left out of both the order and
            // the columns.
            const auto stored = storedColumns().find(w.table);
            if (stored == storedColumns().end())
                continue;
            Names copy = stored->second;
            // The working copy also holds a display name for each suffix: a suffix "_ben" adds
            // "des_nom_razon_ben" after the stored columns.
            for (const char *suffix : w.names)
                copy.push_back("des_nom_razon" + std::string(suffix));
            const std::string sent = "H" + std::string(w.table);
            out.order.insert(out.order.end(), {std::string(w.table), std::string(w.copy), sent});
            // emplace keeps the first list when a name repeats.
            out.columns.emplace(w.table, stored->second);
            out.columns.emplace(w.copy, copy);
            out.columns.emplace(sent, stored->second);
        }
        return out;
    }();
    return t;
}

} // namespace

const std::vector<std::string> &zeroLengthTables()
{
    return tables().order;
}

const std::vector<std::string> &zeroLengthColumns(std::string_view table)
{
    static const Names none;
    const auto &m = tables().columns;
    // std::less<> lets the string_view be looked up without building a string; an unknown name
    // returns the static empty list.
    const auto it = m.find(table);
    return it == m.end() ? none : it->second;
}

} // namespace installer

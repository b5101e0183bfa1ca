/*
 * Reads test results back as plain strings. rows and namedRows open a recordset for the SQL and
 * parameters, walk it until EOF_, and turn each field into text, with Null given as a placeholder.
 * shownTexts copies the text of each message the script has shown.
 */
#include "readback.h"

namespace test_support {

namespace {

std::string text(const dao::Value &v, const std::string &nullText)
{
    return v.isNull() ? nullText : v.toString();
}

} // namespace

Rows rows(dao::Database &database, const std::string &sql, const dao::Params &params,
          const std::string &nullText)
{
    // A query that returns no rows gives an empty result, not an error.
    Rows out;
    auto rs = database.OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::vector<std::string> row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row.push_back(text(rs->field(i), nullText));
        out.push_back(row);
    }
    return out;
}

std::vector<std::map<std::string, std::string>>
namedRows(dao::Database &database, const std::string &sql, const dao::Params &params)
{
    std::vector<std::map<std::string, std::string>> out;
    auto rs = database.OpenRecordset(sql, params);
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::map<std::string, std::string> row;
        for (int i = 0; i < rs->fieldCount(); ++i)
            row[rs->fieldName(i)] = text(rs->field(i), "<null>");
        out.push_back(row);
    }
    return out;
}

std::vector<std::string> shownTexts(const msg::Script &script)
{
    std::vector<std::string> texts;
    for (const msg::Message &m : script.shown())
        texts.push_back(m.text);
    return texts;
}

} // namespace test_support

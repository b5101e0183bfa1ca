#include "db/working_copies.h"

#include "db/control_number.h"
#include "platform/format/text.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace db {

namespace {

struct Range {
    int first;
    int last;
};

// Boxes 103 and 105, then the class boxes of 317, 417, 328 and 428.
constexpr Range kAssistantBoxes[] = {{520, 552}, {318, 319}, {321, 324}, {395, 397},
                                     {418, 419}, {421, 424}, {495, 497}, {555, 559},
                                     {594, 597}, {655, 659}, {694, 697}};

std::string where(const ReturnKey &key)
{
    return " WHERE " + key.condition();
}

bool rowBelongs(const WorkingCopy &w, const dao::Recordset &rs, int casilla)
{
    return !w.assistantBoxesOnly || isAssistantBox(rs.field(casilla).toString());
}

// Adds every row of `source` that belongs to the copy to `target`: each column by its name,
// the control number computed over `controlColumns` leading columns, or copied when 0.
void copyRows(const WorkingCopy &w, dao::Recordset &source, dao::Recordset &target,
              int controlColumns)
{
    const int cnumero = target.fieldIndex("cnumero");
    std::vector<std::pair<int, int>> columns; // source, target
    for (int i = 0; i < target.fieldCount(); ++i) {
        if (i == cnumero && controlColumns > 0)
            continue;
        const std::string name = target.fieldName(i);
        for (int j = 0; j < source.fieldCount(); ++j) {
            if (text::equalsFolded(source.fieldName(j), name)) {
                columns.emplace_back(j, i);
                break;
            }
        }
    }
    const int casilla = w.assistantBoxesOnly ? source.fieldIndex("casilla") : -1;
    for (; !source.EOF_(); source.MoveNext()) {
        if (!rowBelongs(w, source, casilla))
            continue;
        target.AddNew();
        for (const auto &[from, to] : columns)
            target.setField(to, source.field(from));
        if (controlColumns > 0)
            target.setField(cnumero, dao::Value(fNumeroControl(target, controlColumns)));
        target.Update();
    }
}

void copyReturn(dao::Database &db, const WorkingCopy &w, const std::string &from,
                const std::string &to, const ReturnKey &key, int controlColumns)
{
    auto source = db.OpenRecordset("SELECT * FROM " + from + where(key), key.params());
    auto target = db.OpenRecordset("SELECT * FROM " + to + where(key), key.params(),
                                   dao::RecordsetType::Dynaset);
    copyRows(w, *source, *target, controlColumns);
    target->Close();
    source->Close();
}

// The return's rows of `table` that the copy owns.
void deleteReturn(dao::Database &db, const WorkingCopy &w, const std::string &table,
                  const ReturnKey &key)
{
    if (!w.assistantBoxesOnly) {
        db.Execute("DELETE FROM " + table + where(key), key.params());
        return;
    }
    std::vector<dao::Value> boxes;
    auto rs = db.OpenRecordset("SELECT casilla FROM " + table + where(key), key.params());
    for (; !rs->EOF_(); rs->MoveNext()) {
        if (rowBelongs(w, *rs, 0))
            boxes.push_back(rs->field(0));
    }
    rs->Close();
    for (const dao::Value &box : boxes) {
        dao::Params p = key.params();
        p.push_back(box);
        db.Execute("DELETE FROM " + table + where(key) + " AND casilla = ?", p);
    }
}

} // namespace

const std::vector<WorkingCopy> &workingCopies()
{
    static const std::vector<WorkingCopy> copies{
        {"DET", 6, true},
        {"F863MOV_IME", 7, false},
        {"F863MOVDA_IME", 7, false},
        {"F863PTCEA", 5, false},
    };
    return copies;
}

bool isAssistantBox(int casilla)
{
    return std::any_of(std::begin(kAssistantBoxes), std::end(kAssistantBoxes),
                       [casilla](const Range &r) {
                           return casilla >= r.first && casilla <= r.last;
                       });
}

bool isAssistantBox(std::string_view casilla)
{
    const std::string_view t = text::trimView(casilla);
    int n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    return ec == std::errc() && end == t.data() + t.size() && isAssistantBox(n);
}

void emptyWorkingCopies(dao::Database &db)
{
    for (const WorkingCopy &w : workingCopies())
        db.Execute("DELETE FROM " + w.copy());
}

void fillWorkingCopies(dao::Database &db, const ReturnKey &key)
{
    emptyWorkingCopies(db);
    for (const WorkingCopy &w : workingCopies())
        copyReturn(db, w, std::string(w.table), w.copy(), key, 0);
}

void storeWorkingCopies(dao::Database &db, const ReturnKey &key)
{
    for (const WorkingCopy &w : workingCopies()) {
        const std::string table(w.table);
        deleteReturn(db, w, table, key);
        copyReturn(db, w, w.copy(), table, key, w.controlColumns);
    }
}

} // namespace db

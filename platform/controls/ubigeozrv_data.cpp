/*
 * Reads the picker's three tables from PARAM rows selected by Numero and ordered by Argumento, and
 * hands them to setPlaces.
 */
#include "platform/controls/ubigeozrv.h"

#include "platform/dao/dao.h"

namespace controls {

namespace {

std::vector<UbigeoZRV::Place> readTable(dao::Database &db, const char *numero, int nameLength,
                                        int codeLength)
{
    std::vector<UbigeoZRV::Place> places;
    auto rs = db.OpenRecordset(
        "SELECT Argumento, Funcion FROM PARAM WHERE Numero = ? ORDER BY Argumento", {numero});
    while (!rs->EOF_()) {
        const QString code = QString::fromStdString(rs->field(0).toString()).trimmed();
        const QString funcion = QString::fromStdString(rs->field(1).toString());
        // Rows whose trimmed Argumento is not the table's code length are skipped, for example a
        // five-character code in the districts table.
        if (code.size() == codeLength) {
            UbigeoZRV::Place p;
            p.code = code;
            p.name = funcion.left(nameLength).trimmed();
            // Indexes 30 and 31 are positions 31 and 32 counted from one. A shorter Funcion gives
            // a blank zone, which maskTakes never accepts.
            p.zonaAmazonia = funcion.size() > 30 ? funcion.at(30) : QLatin1Char(' ');
            p.zonaFrontera = funcion.size() > 31 ? funcion.at(31) : QLatin1Char(' ');
            places.push_back(p);
        }
        rs->MoveNext();
    }
    rs->Close();
    return places;
}

} // namespace

void UbigeoZRV::Carga(dao::Database &db)
{
    // Department names take the first 25 characters of Funcion, and the other tables take 30. The
    // codes have 2, 4 and 6 characters.
    setPlaces(readTable(db, "030", 25, 2), readTable(db, "031", 30, 4),
              readTable(db, "001", 30, 6));
}

} // namespace controls

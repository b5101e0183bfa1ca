/*
 * Reads the banks from the PARAM rows numbered "004", in Argumento order, and hands them to
 * setBancos.
 */
#include "platform/controls/formadepagozrv.h"

#include "platform/dao/dao.h"

namespace controls {

void FormaDePagoZRV::CargaBancos(dao::Database &db)
{
    std::vector<std::pair<QString, QString>> banks;
    auto rs = db.OpenRecordset(
        "SELECT Argumento, Funcion FROM PARAM WHERE Numero = ? ORDER BY Argumento", {"004"});
    while (!rs->EOF_()) {
        const QString code = QString::fromStdString(rs->field(0).toString()).trimmed();
        const QString name = QString::fromStdString(rs->field(1).toString()).left(36);
        // Empty codes and "00" are skipped. Codes are cut to two characters and names to 36.
        if (!code.isEmpty() && code != QLatin1String("00"))
            banks.emplace_back(code.left(2), name);
        rs->MoveNext();
    }
    rs->Close();
    setBancos(banks);
}

} // namespace controls

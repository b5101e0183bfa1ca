#pragma once
// The demo family database: the family's shared tables with the columns the module uses,
// invented sample rows, the workgroup file, the report and work folders and a settings file
// that points at all of it. The module's own tables are installed by tabload afterwards.

#include "platform/dao/dao.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace famdb {

inline constexpr const char *kDatabaseName = "familia.db";

// Users: one that sees every taxpayer (CLAVES type "0"), one restricted to its own taxpayers,
// and one without a CLAVES row.
inline constexpr const char *kAdminUser = "ADMIN";
inline constexpr const char *kOtherUser = "CONTADOR";
inline constexpr const char *kGuestUser = "INVITADO";

// Taxpayers (RUCs valid by the modulus-11 check digit).
inline constexpr const char *kRucUnsent = "20451789032";     // ADMIN, one unsent return
inline constexpr const char *kRucSent = "20603214570";       // ADMIN, two sent copies
inline constexpr const char *kRucOtherUser = "20388145626";  // CONTADOR
inline constexpr const char *kRucOtherUser2 = "20512348760"; // CONTADOR
inline constexpr const char *kRucGuest = "10412365874";      // INVITADO
inline constexpr const char *kCorrelFirst = "001";           // sent copy without an order number
inline constexpr const char *kCorrelSecond = "002";          // sent copy with its order number

// The family's tables, in their column order.
std::vector<dao::TableDef> familyTables();

// Writes the whole demo family into `dir` (created when missing): the database kDatabaseName,
// Trivox.MDW, Trivox.INI, RPT/, tmp/ and 0863/. A family already there is replaced: the files
// the programs wrote for it in RPT/ and tmp/, Trace.txt and Mens.txt go with it.
// Raises dao::DaoError or std::runtime_error on failure.
void createFamily(const std::string &dir);

// Adds the annex rows of the demo returns to the module's tables. Returns false, writing
// nothing, when tabload has not installed those tables yet.
bool addDemoAnnexes(dao::Database &database);
// The same on the family in `dir`, refused (std::runtime_error, nothing written) while a copy
// of rentform edits its database. Raises OpenFailed when the database cannot be opened,
// dao::DaoError when a write fails.
bool addDemoAnnexes(const std::string &dir);

// A failed open of the database, in the words the module's programs show under
// "Error de Conección": the message and the number.
class OpenFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ten digits followed by their modulus-11 check digit.
std::string rucWithCheckDigit(std::string_view firstTen);

// The order number (8 and 2 digits) that fits a control number by the utility component's rule.
struct OrderNumber {
    std::string first;
    std::string second;
};
OrderNumber orderNumberFor(const std::string &controlNumber);

} // namespace famdb

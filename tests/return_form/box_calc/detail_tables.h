#pragma once
// A temporary database with the tables the detail-derived boxes read, for the tests.

#include "platform/dao/dao.h"

#include <filesystem>
#include <memory>
#include <string>

namespace boxcalc_test {

class DetailDatabase {
public:
    DetailDatabase();
    ~DetailDatabase();
    dao::Database &db() { return *m_db; }

    // PARAM 975 rows of the demo price index, "200301" to "200312".
    void addDemoIndex();
    void addIndex(const std::string &perPag, const std::string &funcion);
    void addPayment(const std::string &perPag, const std::string &tipoAsist,
                    const std::string &saluti, const std::string &compen = "",
                    const std::string &otrcre = "", const std::string &pagoR = "");
    // A box row of a return being prepared, in its working copy.
    void addDet(const std::string &ruc, const std::string &casilla, const std::string &valor);
    void addHdet(const std::string &ruc, const std::string &correl, const std::string &casilla,
                 const std::string &valor);
    // table: "F863MOV_IME", "F863MOVDA_IME" (their working copies) or their H copies (then
    // with correl).
    void addMovimiento(const std::string &table, const std::string &ruc,
                       const std::string &casilla, const std::string &clase,
                       const std::string &saldoFin, const std::string &correl = "");

    static constexpr const char *kDemoDiciembre = "157.506072";
    // The demo price index of month 1 to 12 of 2003.
    static const char *demoIndex(int month);

private:
    std::filesystem::path m_dir;
    std::unique_ptr<dao::Database> m_db;
};

} // namespace boxcalc_test

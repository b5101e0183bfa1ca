#pragma once
// tabload: prepares the family's shared database for the module. One run creates the
// missing module tables, makes a working copy again, empty, when it is missing or of other
// columns (its rows are those of a return that may be open meanwhile), re-makes the keys of
// ACTA and HACTA, opens the listed text columns to empty values, writes the reference rows
// and loads the transfer definitions. A run that could not do part of its work says so on `err`
// and ends with a status other than 0; a statement that waited out another program's write lock,
// or that the disk refused (full or failing), ends the run there. A database that a copy of
// rentform edits, or that lacks one of the family's tables, is refused before anything is
// written, and the run holds it so that no copy opens it meanwhile.

#include "platform/dao/dao.h"
#include "platform/files/database_lock.h"

#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace installer {

// A failure that ends the run where it happens; what was written before stays.
class StopRun : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tabload {
public:
    explicit Tabload(std::ostream &err);
    ~Tabload();

    // The whole run, reading Trivox.INI. Returns the program's exit status.
    int Main();

    // The steps, for a database opened by the caller.
    void setDatabase(dao::Database *database) { gdbBase = database; }
    void setSysPath(const std::string &sysPath) { gsSysPath = sysPath; }
    void pActualizaModulo();
    void pCreaTablas();
    void pPermiteLongitudCero(const std::string &table);
    void pCargaParametros();
    void pCargaEnvios();

    // True when a stored table's name in upper case equals `name` exactly.
    bool fExisteTabla(const std::string &name) const;

    // Failures reported so far (each also written on `err`).
    int failures() const { return m_failures; }

private:
    // False, after telling why, when the database cannot be opened or the run may not change
    // it.
    bool fAbreBaseDatos(const std::string &sysPath);
    void createFamily(const std::string &family, std::initializer_list<const char *> prefixes);
    void addMissingKey(const dao::TableDef &def);
    void remakeWorkingCopy(const dao::TableDef &def);
    // Reports every module table that is missing or has no key after the tables were made.
    void checkModuleTables();
    void rekey(const std::string &table, const std::string &constraintName,
               const std::vector<std::string> &columns);
    void pGrabaParam(const std::string &numero, const std::string &argumento,
                     const std::string &funcion, const std::string &correl);
    void pGrabaIndice(const std::string &argumento, const std::string &funcion,
                      const std::string &correl);
    void pGrabaReporte(const std::string &codRep, const std::string &descRep);
    bool exists(const std::string &sql, const dao::Params &params);
    void execute(const std::string &sql, const dao::Params &params);
    void report(const std::string &what, const std::string &error);
    // Reports a failed statement; a write lock that outlasted the wait, or a disk that refused
    // a write, ends the run instead.
    void fail(const std::string &what, const dao::DaoError &error);
    // What a run ended by such a failure says, once the database is closed.
    static std::string endedText(const dao::DaoError &error, const std::string &databaseFile);

    std::ostream &m_err;
    int m_failures = 0;
    std::string gsSysPath;
    // Released only after the database is closed: dropping it closes a descriptor of the file,
    // which would drop the engine's own locks too.
    std::unique_ptr<DatabaseLock> m_lock;
    std::unique_ptr<dao::Database> m_owned;
    dao::Database *gdbBase = nullptr;
};

} // namespace installer

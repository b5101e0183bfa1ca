#include "installer/tabload.h"

#include "db/connection.h"
#include "db/working_copies.h"
#include "installer/empty_texts.h"
#include "installer/module_schema.h"
#include "installer/reference_rows.h"
#include "installer/transfer_definitions.h"
#include "platform/files/files.h"
#include "platform/format/text.h"
#include "platform/msg/msgbox.h"
#include "platform/log/log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>

namespace installer {

namespace {

const char kTitleConnection[] = "Error de Conección";
const char kTitleRun[] = "tabload";

using text::upper;

bool sameName(std::string_view a, std::string_view b)
{
    return text::equalsFolded(a, b);
}

bool sameColumns(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameName);
}

// A table as the run leaves it: made from its definition, then opened to the empty text.
dao::TableDef asInstalled(const dao::TableDef &def)
{
    dao::TableDef out = def;
    for (const std::string &column : zeroLengthColumns(upper(def.name))) {
        for (dao::FieldDef &field : out.fields) {
            if (sameName(field.name, column))
                field.allowZeroLength = true;
        }
    }
    return out;
}

std::string joined(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string describe(const dao::Params &params)
{
    std::string out;
    for (const dao::Value &v : params) {
        out += out.empty() ? "" : ", ";
        out += v.isText() ? "'" + v.toString() + "'" : v.toString();
    }
    return out;
}

std::string errorText(const dao::DaoError &e)
{
    return std::to_string(e.number()) + " " + e.description();
}

// Another program held the write lock past the engine's wait, or the disk refused a write (it
// is full or failing): every later write would fail alike, so the run ends there, said once as
// the database's failure, never as the statement it met. What was written stays, and a rerun
// completes it.
class RunCannotGoOn : public std::exception {
public:
    explicit RunCannotGoOn(const dao::DaoError &error)
        : number(error.number())
        , description(error.description())
    {}
    int number;
    std::string description;
};

bool endsTheRun(int number)
{
    return number == dao::errLockedForUpdate || number == dao::errDiskFull
           || number == dao::errDisk;
}

bool diskFailure(int number)
{
    return number == dao::errDiskFull || number == dao::errDisk;
}

// While it lives, a wait for another program's lock is told on `err`.
class LockWaitNotice {
public:
    LockWaitNotice(std::ostream &err, const char *program)
        : m_before(dao::setLockWaitObserver(dao::lockWaitNotice(err, program)))
    {}
    ~LockWaitNotice() { dao::setLockWaitObserver(std::move(m_before)); }
    LockWaitNotice(const LockWaitNotice &) = delete;
    LockWaitNotice &operator=(const LockWaitNotice &) = delete;

private:
    dao::LockWaitObserver m_before;
};

} // namespace

Tabload::Tabload(std::ostream &err) : m_err(err) {}

Tabload::~Tabload() = default;

int Tabload::Main()
{
    // A settings file that is there but cannot be read (a pipe, a folder) is named; a missing
    // one means the family is not installed.
    std::error_code ec;
    if (const std::string problema = db::settingsFileProblem();
        !problema.empty() && std::filesystem::exists(db::settingsFile(), ec)) {
        msg::show(problema, msg::Buttons::Ok, msg::Icon::Critical, kTitleRun);
        return 1;
    }
    gsSysPath = db::readSettings().sysPath;
    if (gsSysPath.find_first_not_of(' ') == std::string::npos) {
        msg::show("Debe instalar primero el ZRV ", msg::Buttons::Ok, msg::Icon::Information,
                  "Mensaje");
        return 1;
    }
    if (gsSysPath.size() >= 2 && gsSysPath.ends_with("//"))
        gsSysPath.pop_back();

    if (!fAbreBaseDatos(gsSysPath))
        return 1;

    int status = 0;
    std::optional<dao::DaoError> ended;
    {
        // A statement that waits for another program's lock says so while it waits.
        const LockWaitNotice notice(m_err, kTitleRun);
        try {
            pActualizaModulo();
        } catch (const StopRun &e) {
            msg::show(e.what(), msg::Buttons::Ok, msg::Icon::Critical, kTitleRun);
            status = 1;
        } catch (const RunCannotGoOn &e) {
            ended.emplace(e.number, e.description);
            status = 1;
        } catch (const dao::DaoError &e) {
            if (endsTheRun(e.number())) {
                ended = e;
            } else {
                rlog::databaseError("tabload", e.number(), e.description());
                msg::show("Error " + std::to_string(e.number()) + ": " + e.description(),
                          msg::Buttons::Ok, msg::Icon::Critical, kTitleRun);
            }
            status = 1;
        }
    }
    const std::string databaseFile = gdbBase->Name();
    try {
        gdbBase->Close();
    } catch (const dao::DaoError &e) {
        report("cerrar la base de datos", errorText(e));
    }
    gdbBase = nullptr;
    m_owned.reset();
    m_lock.reset();
    if (ended)
        msg::show(endedText(*ended, databaseFile), msg::Buttons::Ok, msg::Icon::None,
                  kTitleConnection);
    return (status != 0 || m_failures != 0) ? 1 : 0;
}

std::string Tabload::endedText(const dao::DaoError &error, const std::string &databaseFile)
{
    // A disk that refused the engine's last copy into the file leaves its log and index beside
    // it, holding what the file still lacks.
    std::error_code ec;
    const std::string log = databaseFile + "-wal";
    if (!diskFailure(error.number()) || !std::filesystem::exists(log, ec))
        return db::openFailureText(error, db::OpenFailureWording::Installer);
    const std::string index = databaseFile + "-shm";
    return db::openFailureText(
        dao::DaoError(error.number(),
                      error.description() + " Quedan '" + log + "' y '" + index
                          + "' junto a la base de datos, con cambios que aún no pasaron a ella:"
                            " no los borre; cuando el disco tenga espacio ejecute tabload de"
                            " nuevo."),
        db::OpenFailureWording::Installer);
}

bool Tabload::fAbreBaseDatos(const std::string &sysPath)
{
    try {
        const std::string dbName = db::readSettings().dbName;
        // The database lies in the system folder: a name from the settings never leaves it.
        if (!files::joinInside(sysPath, dbName))
            throw dao::DaoError(dao::errCouldNotOpen, dao::standardMessage(dao::errCouldNotOpen));
        const std::string folder = sysPath.ends_with('/') ? sysPath : sysPath + "/";
        // A return open in rentform relies on its working copies and stored rows: nothing is
        // opened under it, and the run holds the database to its end.
        m_lock = std::make_unique<DatabaseLock>(sysPath + dbName, "tabload");
        std::optional<db::LockRefusal> refusal;
        // Only into a family's database: another file is refused before anything is written.
        m_owned = db::openHeld(*m_lock, folder, sysPath + dbName, refusal, {}, db::familyTables());
        if (refusal) {
            msg::show(refusal->text, msg::Buttons::Ok,
                      refusal->heldByAnother ? msg::Icon::Information : msg::Icon::Critical,
                      kTitleRun);
            return false;
        }
        gdbBase = m_owned.get();
        return true;
    } catch (const dao::DaoError &e) {
        msg::show(db::openFailureText(e, db::OpenFailureWording::Installer), msg::Buttons::Ok,
                  msg::Icon::None, kTitleConnection);
        return false;
    }
}

void Tabload::pActualizaModulo()
{
    pCreaTablas();
    checkModuleTables();
    for (const std::string &table : zeroLengthTables())
        pPermiteLongitudCero(table);
    pCargaParametros();
}

void Tabload::report(const std::string &what, const std::string &error)
{
    ++m_failures;
    m_err << "tabload: " << what << ": " << error << '\n';
    m_err.flush();
}

void Tabload::fail(const std::string &what, const dao::DaoError &error)
{
    if (endsTheRun(error.number()))
        throw RunCannotGoOn(error);
    report(what, errorText(error));
}

bool Tabload::fExisteTabla(const std::string &name) const
{
    for (const std::string &stored : gdbBase->TableNames()) {
        if (upper(stored) == name)
            return true;
    }
    return false;
}

void Tabload::addMissingKey(const dao::TableDef &def)
{
    // A table that is already there keeps its columns; it only gets the key it lacks.
    try {
        if (gdbBase->GetTableDef(def.name).primaryKeyName.empty())
            gdbBase->AddPrimaryKey(def.name, def.primaryKeyName, def.primaryKey);
    } catch (const dao::DaoError &e) {
        fail("ALTER TABLE " + def.name + " ADD CONSTRAINT " + def.primaryKeyName + " PRIMARY KEY ("
                 + joined(def.primaryKey) + ")",
             e);
    }
}

void Tabload::createFamily(const std::string &family, std::initializer_list<const char *> prefixes)
{
    std::vector<const dao::TableDef *> missing;
    for (const char *prefix : prefixes) {
        const dao::TableDef &def = moduleTable(prefix + family);
        if (!fExisteTabla(def.name))
            missing.push_back(&def);
        else
            addMissingKey(def);
    }
    if (missing.empty())
        return;
    // A family's tables are made together, so a run cut short leaves all of them or none.
    std::string statement = "BEGIN TRANSACTION";
    try {
        dao::Transaction t(*gdbBase);
        for (const dao::TableDef *def : missing) {
            statement = "CREATE TABLE " + def->name;
            gdbBase->CreateTable(*def);
        }
        statement = "COMMIT";
        t.commit();
    } catch (const dao::DaoError &e) {
        fail(statement, e);
    }
}

void Tabload::pCreaTablas()
{
    // Every member of a family that is missing is made again, whichever of them survived.
    createFamily("PTCEA", {"F863", "HF863"});
    createFamily("NODOMIC", {"F863", "HF863"});
    for (const char *family : {"MOV_IME", "MOVDA_IME"})
        createFamily(family, {"F863", "HF863"});
    for (const std::string &family : familiesWithWorkingCopy())
        createFamily(family, {"F863", "HF863"});
    for (const db::WorkingCopy &w : db::workingCopies())
        remakeWorkingCopy(moduleTable(w.copy));

    for (const CoreKey *key : {&actaKey(), &hactaKey()})
        rekey(key->table, key->constraintName, key->columns);
}

void Tabload::remakeWorkingCopy(const dao::TableDef &def)
{
    // A working copy holds only the return open in the editor, and the run never meets an
    // open return: one that is not exactly as the run makes it (missing, of other columns,
    // types, collation or key, with a trigger or an index of someone else's, or something
    // else under its name) is made again, empty, dropped and created together so it is never
    // left missing. One that is right keeps its rows.
    try {
        std::string kind;
        auto rs = gdbBase->OpenRecordset("SELECT type FROM sqlite_master WHERE name = ?"
                                         " COLLATE NOCASE AND type IN ('table', 'view', 'index')",
                                         {dao::Value(def.name)});
        if (!rs->EOF_())
            kind = rs->field(0).toString();
        rs->Close();
        if (kind == "table" && gdbBase->IsMadeAs(asInstalled(def)))
            return;
        dao::Transaction t(*gdbBase);
        if (kind == "table")
            gdbBase->DropTable(def.name);
        else if (kind == "view")
            gdbBase->Execute("DROP VIEW " + def.name);
        else if (kind == "index")
            gdbBase->Execute("DROP INDEX " + def.name);
        gdbBase->CreateTable(def);
        t.commit();
    } catch (const dao::DaoError &e) {
        fail("DROP TABLE " + def.name + "; CREATE TABLE " + def.name, e);
    }
}

void Tabload::checkModuleTables()
{
    std::vector<const dao::TableDef *> all;
    for (const dao::TableDef &def : moduleTables())
        all.push_back(&def);
    all.push_back(&tmpActaTable());
    for (const dao::TableDef *def : all) {
        if (!fExisteTabla(def->name))
            report(def->name, "la tabla no existe");
        else if (gdbBase->GetTableDef(def->name).primaryKeyName.empty())
            report(def->name, "la tabla no tiene clave primaria");
    }
}

void Tabload::rekey(const std::string &table, const std::string &constraintName,
                    const std::vector<std::string> &columns)
{
    const std::string statement = "ALTER TABLE " + table + " ADD CONSTRAINT " + constraintName
                                  + " PRIMARY KEY (" + joined(columns) + ")";
    try {
        const dao::TableDef def = gdbBase->GetTableDef(table);
        const std::string &current = def.primaryKeyName;
        if (sameName(current, constraintName) && sameColumns(def.primaryKey, columns))
            return;
        if (!current.empty() && !sameName(current, constraintName)
            && !sameName(current, "PrimaryKey")) {
            report(statement, "la tabla ya tiene la clave primaria " + current);
            return;
        }
        // The old key goes only together with the new one: rows that refuse the new key
        // leave the table keyed as it was.
        dao::Transaction t(*gdbBase);
        if (!current.empty())
            gdbBase->DropConstraint(table, current);
        gdbBase->AddPrimaryKey(table, constraintName, columns);
        t.commit();
    } catch (const dao::DaoError &e) {
        fail(statement, e);
    }
}

void Tabload::pPermiteLongitudCero(const std::string &table)
{
    const std::string name = upper(table);
    const std::vector<std::string> &columns = zeroLengthColumns(name);
    if (columns.empty())
        return;
    if (!fExisteTabla(name)) {
        report("AllowZeroLength " + name, "la tabla no existe");
        return;
    }
    dao::TableDef def;
    try {
        def = gdbBase->GetTableDef(name);
    } catch (const dao::DaoError &e) {
        fail("AllowZeroLength " + name, e);
        return;
    }
    for (const std::string &column : columns) {
        const auto field = std::find_if(def.fields.begin(), def.fields.end(),
                                        [&](const dao::FieldDef &f) {
                                            return sameName(f.name, column);
                                        });
        if (field != def.fields.end() && field->allowZeroLength)
            continue;
        try {
            gdbBase->SetAllowZeroLength(name, column, true);
        } catch (const dao::DaoError &e) {
            fail("AllowZeroLength " + name + "." + column, e);
        }
    }
}

bool Tabload::exists(const std::string &sql, const dao::Params &params)
{
    std::unique_ptr<dao::Recordset> rs = gdbBase->OpenRecordset(sql, params);
    const bool found = !rs->EOF_();
    rs->Close();
    return found;
}

void Tabload::execute(const std::string &sql, const dao::Params &params)
{
    try {
        gdbBase->Execute(sql, params);
    } catch (const dao::DaoError &e) {
        fail(sql + " [" + describe(params) + "]", e);
    }
}

void Tabload::pGrabaParam(const std::string &numero, const std::string &argumento,
                          const std::string &funcion, const std::string &correl)
{
    if (exists("SELECT * FROM PARAM WHERE Numero = ? AND Argumento = ?", {numero, argumento})) {
        execute("UPDATE PARAM SET Funcion = ?, Correl_param = ? "
                "WHERE Numero = ? AND Argumento = ?",
                {funcion, correl, numero, argumento});
    } else {
        execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                "VALUES (?, ?, ?, ?)",
                {numero, argumento, funcion, correl});
    }
}

void Tabload::pGrabaIndice(const std::string &argumento, const std::string &funcion,
                           const std::string &correl)
{
    // An index row keeps the sequence it has.
    if (exists("SELECT * FROM PARAM WHERE Numero = '975' AND Argumento = ?", {argumento})) {
        execute("UPDATE PARAM SET Funcion = ? WHERE Numero = '975' AND Argumento = ?",
                {funcion, argumento});
    } else {
        execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                "VALUES ('975', ?, ?, ?)",
                {argumento, funcion, correl});
    }
}

void Tabload::pGrabaReporte(const std::string &codRep, const std::string &descRep)
{
    // The third column belongs to the family: a new row gets 1, an existing one keeps it.
    if (exists("SELECT * FROM Reportes WHERE CodRep = ?", {codRep}))
        execute("UPDATE Reportes SET DescRep = ? WHERE CodRep = ?", {descRep, codRep});
    else
        execute("INSERT INTO Reportes VALUES (?, ?, 1)", {codRep, descRep});
}

void Tabload::pCargaParametros()
{
    for (const ParamRow &r : moduleParamRows())
        pGrabaParam(r.Numero, r.Argumento, r.Funcion, r.Correl_param);
    for (const ReportRow &r : reportRows())
        pGrabaReporte(r.CodRep, r.DescRep);
    for (const ParamRow &r : lookupParamRows())
        pGrabaParam(r.Numero, r.Argumento, r.Funcion, r.Correl_param);
    for (const ParamRow &r : indexRows())
        pGrabaIndice(r.Argumento, r.Funcion, r.Correl_param);
    pCargaEnvios();
}

void Tabload::pCargaEnvios()
{
    const std::string path = gsSysPath + "tmp/" + "env863.txt";
    const std::optional<std::string> text = files::readText(path);
    if (!text)
        throw StopRun("No se puede leer el archivo de definiciones de envío " + path);

    const std::vector<std::string> lines = envioLines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isBlankLine(lines[i]))
            break;
        const auto parsed = parseEnvioLine(lines[i]);
        if (const auto *bad = std::get_if<EnvioLineError>(&parsed)) {
            throw StopRun("Error en la línea " + std::to_string(i + 1) + " de " + path + ": "
                          + bad->reason);
        }
        const EnvioRow &row = std::get<EnvioRow>(parsed);
        const dao::Params numbers{row.indice,     row.obliga,       row.c_tip_doc_d,
                                  row.c_doc_id_d, row.c_Formulario, row.c_periodo,
                                  row.c_estado,   row.c_envio,      row.c_semana};
        // A name is the same whatever the case of its letters, as the one case rule says.
        const std::string sameName = "formulario = '0863' AND " + dao::sameTextSql("tabla_o");
        if (exists("SELECT * FROM envio_t WHERE " + sameName, {row.tabla_o})) {
            dao::Params p{row.tabla_d, row.tabla_ext};
            p.insert(p.end(), numbers.begin(), numbers.end());
            p.push_back(row.tabla_o);
            execute("UPDATE envio_t SET tabla_d = ?, tabla_ext = ?, indice = ?, obliga = ?, "
                    "c_tip_doc_d = ?, c_doc_id_d = ?, c_Formulario = ?, c_periodo = ?, "
                    "c_estado = ?, c_envio = ?, c_semana = ? WHERE "
                        + sameName,
                    p);
        } else {
            dao::Params p{row.tabla_o, row.tabla_d, row.tabla_ext};
            p.insert(p.end(), numbers.begin(), numbers.end());
            execute("INSERT INTO envio_t (formulario, tabla_o, tabla_d, tabla_ext, indice, "
                    "obliga, c_tip_doc_d, c_doc_id_d, c_Formulario, c_periodo, c_estado, "
                    "c_envio, c_semana) VALUES ('0863', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    p);
        }
    }
}

} // namespace installer

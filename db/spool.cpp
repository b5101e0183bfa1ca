#include "db/spool.h"

#include "platform/format/numfmt.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sys/stat.h>

namespace db {

namespace {

const int kTypeMismatch = 13;

dao::DaoError typeMismatch()
{
    std::string text = dao::standardMessage(kTypeMismatch);
    if (text.empty())
        text = "No coinciden los tipos";
    return dao::DaoError(kTypeMismatch, text);
}

// A highest value read back as a 32-bit whole number; Null or no row reads 0.
std::int64_t highest(dao::Recordset &rs)
{
    if (rs.EOF_())
        return 0;
    const dao::Value v = rs.field(0);
    if (v.isNull())
        return 0;
    if (v.isInteger() || v.isDouble()) {
        const auto n = numfmt::CLng(v.toDouble());
        if (!n)
            throw typeMismatch();
        return *n;
    }
    const auto n = numfmt::CLng(v.toString());
    if (!n || *n > 2147483647 || *n < -2147483647 - 1)
        throw typeMismatch();
    return *n;
}

// A document type given as text ("06", as a command line cuts it) is stored as its number.
dao::Value documentType(const dao::Value &tip_doc_d)
{
    if (!tip_doc_d.isText())
        return tip_doc_d;
    const auto n = numfmt::IsNumeric(tip_doc_d.toString()) ? numfmt::CLng(tip_doc_d.toString())
                                                           : std::nullopt;
    if (!n) {
        const int conversionError = 3421;
        std::string text = dao::standardMessage(conversionError);
        if (text.empty())
            text = "Error de conversión de tipo de datos.";
        throw dao::DaoError(conversionError, text);
    }
    return dao::Value(*n);
}

std::string now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[20];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

// The report file after `archivo` ("00000009.PRN" after "00000008.PRN").
std::string siguienteArchivo(const std::string &archivo)
{
    return numfmt::ZeroPad(std::stoll(archivo.substr(0, 8)) + 1, 8) + archivo.substr(8);
}

// The report file before `archivo` ("00000007.PRN" before "00000008.PRN").
std::string anteriorArchivo(const std::string &archivo)
{
    return numfmt::ZeroPad(std::stoll(archivo.substr(0, 8)) - 1, 8) + archivo.substr(8);
}

// The database a pending report waits on, as its mark names it: the file's identity, so that
// two paths to one database are one owner, and two databases never are.
std::string duenoDe(const dao::Database &database)
{
    struct stat st;
    if (::stat(database.Name().c_str(), &st) == 0)
        return "base " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
    std::string nombre = "base " + database.Name();
    std::replace(nombre.begin(), nombre.end(), '\n', ' ');
    return nombre;
}

} // namespace

std::string fRegistraSpool(dao::Database &database, std::string_view CodRep,
                           const dao::Value &tip_doc_d, std::string_view doc_id_d,
                           std::string_view usuario)
{
    // Another program's write lock is waited for inside the engine: once, and no longer.
    dao::Transaction transaction(database);

    auto sec = database.OpenRecordset("SELECT max(Secuencia) AS SecTipo FROM SPOOL"
                                      " WHERE CodRep = ?",
                                      {dao::Value(CodRep)});
    const std::int64_t s = highest(*sec);
    sec->Close();

    auto rep = database.OpenRecordset("SELECT max(substr(Archivo, 1, 8)) AS SecRep FROM SPOOL");
    const std::int64_t a = highest(*rep);
    rep->Close();

    std::string archivo = numfmt::ZeroPad(a + 1, 8) + ".PRN";

    // Only the new row is needed: no existing row is copied into the dynaset.
    auto rs = database.OpenRecordset("SELECT * FROM SPOOL WHERE 0", {},
                                     dao::RecordsetType::Dynaset);
    rs->AddNew();
    rs->setField("CodRep", dao::Value(CodRep));
    rs->setField("Secuencia", dao::Value(numfmt::ZeroPad(s + 1, 6)));
    rs->setField("Archivo", dao::Value(archivo));
    rs->setField("Fecha", dao::Value(now()));
    rs->setField("Usuario", dao::Value(usuario));
    rs->setField("TIP_DOC_D", documentType(tip_doc_d));
    rs->setField("Doc_id_d", dao::Value(doc_id_d));
    rs->Update();
    rs->Close();

    transaction.commit();
    return archivo;
}

files::WriteResult fGrabaArchivoSpool(dao::Database &database, const std::string &carpeta,
                                      std::string_view CodRep, const dao::Value &tip_doc_d,
                                      std::string_view doc_id_d, std::string_view usuario,
                                      std::string_view bytes, std::string &archivo)
{
    dao::Transaction transaction(database);
    const auto registrado = [&database](const std::string &nombre) {
        auto rs = database.OpenRecordset("SELECT count(*) FROM SPOOL WHERE Archivo=?",
                                         {dao::Value(nombre)});
        const bool hay = rs->field(0).toInt() > 0;
        rs->Close();
        return hay;
    };
    archivo = fRegistraSpool(database, CodRep, tip_doc_d, doc_id_d, usuario);
    const std::string numero = archivo;
    // SPOOL names are digits and an extension; one that would leave the folder goes nowhere.
    const auto ruta = [&carpeta](const std::string &nombre) {
        return files::joinInside(carpeta, nombre).value_or(std::string());
    };
    // Under the lock no other registration of this database is at work: its pending file is one
    // whose run ended before its commit (under the number after the highest row, or past
    // names taken) or after it (the highest row's). Other databases' pending files, and those
    // of running programs, stay; their names are stepped past.
    const std::string dueno = duenoDe(database);
    // The row just added names `numero` for this write: no earlier run's.
    const auto deOtraCorrida = [&](const std::string &nombre) {
        return nombre != numero && registrado(nombre);
    };
    const auto barrer = [&](const std::string &nombre) {
        files::removeUnsettled(ruta(nombre), deOtraCorrida, dueno);
    };
    if (archivo.compare(0, 8, "00000001") != 0)
        barrer(anteriorArchivo(archivo));
    barrer(archivo);
    const auto siguiente = [&](const std::string &) {
        do
            archivo = siguienteArchivo(archivo);
        while (registrado(archivo));
        barrer(archivo);
        return ruta(archivo);
    };
    std::string path = ruta(archivo);
    const files::WriteResult escrito = files::writeBytesPastTaken(path, bytes, siguiente,
                                                                  std::nullopt,
                                                                  files::Existing::Pending, dueno);
    if (!escrito.written)
        return escrito;
    try {
        if (archivo != numero)
            database.Execute("UPDATE SPOOL SET Archivo=? WHERE Archivo=?",
                             {dao::Value(archivo), dao::Value(numero)});
        transaction.commit();
    } catch (const dao::CommitUncertain &) {
        // The row may be stored after all: the file stays, and the next registration's sweep
        // decides by the row, even while this program runs on.
        files::leaveWrite(path);
        throw;
    } catch (...) {
        files::withdrawWrite(path);
        throw;
    }
    files::settleWrite(path);
    return escrito;
}

} // namespace db

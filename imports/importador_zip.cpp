/*
 * Reads the text file out of a payments archive into memory, checks it and replaces every TMPACTA
 * row of the archive's type with its lines. Importar unpacks and reports unpack failures,
 * Transferencia decodes the bytes and runs the line checks, and TraDatos writes the rows inside
 * one transaction. A stop seen through `continuar` before the commit leaves the table as it was.
 * Only database errors are caught, in Importar, where they become one numbered message and the
 * Error result.
 */
#include "imports/importador_zip.h"

#include "imports/importador_texto.h"
#include "imports/texto_importacion.h"
#include "platform/dao/dao.h"
#include "platform/files/files.h"
#include "platform/format/text.h"
#include "platform/msg/msgbox.h"
#include "platform/unzip/unzip.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/app_state.h"
#include "shell/mensajes.h"
#include "db/sql_text.h"

namespace imports {

namespace {

using mensajes::kTituloModulo;
const char kErrorDescomprimir[]
    = "¡Ha ocurrido un error al descomprimir. Reintente la operación!.";
const char kTerminado[] = "La importación ha terminado satisfactoriamente";

// Lines longer than 16-bit positions reach (in characters) are outside the line format.
constexpr size_t kLargoMaximo = 32767;

// Refusals of the database that leave a line out and let the transfer go on.
bool esRechazoIgnorado(int number)
{
    return number == dao::errDuplicateKey || number == dao::errNullKey
           || number == dao::errZeroLength;
}

std::string fMensajeMuyGrande(const std::string &sArchivo)
{
    // The size is shown in whole MiB by integer division: a limit of 10,485,760 bytes reads "10
    // MiB", and any remainder below a MiB is dropped.
    return "El archivo comprimido " + sArchivo + " es demasiado grande: el archivo de texto "
           + "que contiene pasa de "
           + std::to_string(unzip::kMaxEntryBytes / (std::uint64_t{1024} * 1024)) + " MiB.";
}

bool sigue(const std::function<bool()> &continuar)
{
    // With no callback set the work always goes on.
    return !continuar || continuar();
}

// The lines up to the first empty or blank one.
std::vector<std::string> lineasUtiles(const std::string &Texto)
{
    std::vector<std::string> lineas;
    // A line that is empty or only blanks ends the useful text, and nothing after it is read.
    for (std::string &linea : lineasDe(Texto)) {
        if (EnBlanco(linea))
            break;
        lineas.push_back(std::move(linea));
    }
    return lineas;
}

} // namespace

std::string KeyNombreArchivo(const std::string &xRuc)
{
    // Any other length gives the empty key, so the archive name is only the suffix.
    if (xRuc.size() != 11)
        return {};
    std::string x;
    for (char c : xRuc) {
        // A character that is not a digit takes the substitute of 0.
        const int v = (c >= '0' && c <= '9') ? c - '0' : 0;
        x += kSustitucionDigitos[v];
    }
    const std::string conControl = Utilitarios().CaracterControl("863" + x);
    // The key is the last character of CaracterControl's answer for "863" & x, followed by "863" &
    // x: fifteen characters for an eleven-digit RUC.
    return conControl.substr(conControl.size() - 1) + "863" + x;
}

bool CuentaPye(const std::string &Texto, int NumPipes)
{
    bool resultado = true;
    for (const std::string &linea : lineasUtiles(Texto)) {
        const std::string recortada = Trim(linea);
        // A line that is too long or does not end in "|" stops the check at once; a wrong
        // separator count only marks the result and the rest is still looked at.
        if (text::length(linea) > kLargoMaximo || recortada.back() != '|')
            return false;
        int encontrados = 0;
        // The count is taken on the untrimmed line, so a "|" in leading or trailing blanks still
        // counts.
        for (char c : linea)
            encontrados += c == '|' ? 1 : 0;
        if (encontrados != NumPipes)
            resultado = false;
    }
    return resultado;
}

const DefinicionZip &kPagosACuenta()
{
    // Built once on first use: five separators a line and TMPACTA type "4".
    static const DefinicionZip d{"Importar Pagos a Cuenta", "_PC.zip", 5, "4"};
    return d;
}

const DefinicionZip &kAnticipoAdicional()
{
    static const DefinicionZip d{"Importar Pagos Anticipo Adicional del Impuesto a la Renta",
                                 "_AR.zip", 2, "7"};
    return d;
}

ImportadorZip::ImportadorZip(const DefinicionZip &d) : definicion(d) {}

std::string ImportadorZip::fNombreArchivo(const std::string &sRuc) const
{
    return KeyNombreArchivo(sRuc) + definicion.sufijo;
}

std::string ImportadorZip::fNombreTexto(const std::string &sArchivo)
{
    // The last four characters (the ".zip") are dropped: "X_PC.zip" gives "X_PC.001"; a name
    // shorter than four characters gives ".001".
    const size_t n = sArchivo.size() >= 4 ? sArchivo.size() - 4 : 0;
    return sArchivo.substr(0, n) + ".00" + "1";
}

bool ImportadorZip::TraDatos(const std::string &Texto)
{
    dao::Database &db = *app_state().gdbBase;
    const std::vector<std::string> lineas = lineasUtiles(Texto);
    // The delete and the inserts share this transaction, and it is committed only after the last
    // line, so an early return or an exception leaves it uncommitted.
    dao::Transaction transaccion(db);
    static const std::string kBorra = db::sqlText("DELETE FROM ", db::table::TMPACTA,
                                                  " WHERE tipo_asist=?");
    static const std::string kFilas = db::sqlText("SELECT * FROM ", db::table::TMPACTA,
                                                  " WHERE tipo_asist=?");
    // Every row of this type goes first, so the file's lines stand alone afterwards rather than
    // being merged with older rows.
    db.Execute(kBorra, {dao::Value(definicion.tipoAsist)});
    auto rs = db.OpenRecordset(kFilas, {dao::Value(definicion.tipoAsist)},
                               dao::RecordsetType::Dynaset);
    static const char *const kColumnas[] = {"per_pag", "saluti", "compen", "otrcre", "pago_r"};
    for (const std::string &linea : lineas) {
        // No month half replaced: a stop leaves the rows as they were before the import.
        if (!sigue(continuar))
            return false;
        std::vector<std::string> slots;
        std::string resto = linea;
        // Each field is the text before a "|", upper-cased and trimmed; whatever follows the last
        // "|" is dropped.
        while (!resto.empty()) {
            const size_t p = resto.find('|');
            if (p == std::string::npos)
                break;
            slots.push_back(Trim(UCase(resto.substr(0, p))));
            resto = resto.substr(p + 1);
        }
        rs->AddNew();
        try {
            // At most numPipes columns are filled, in kColumnas order: the two-field archive fills
            // only per_pag and saluti.
            for (int i = 0; i < definicion.numPipes && i < static_cast<int>(slots.size()); ++i) {
                // An empty field leaves its column without a value: the table refuses the
                // empty text, and a month without an amount is still a month.
                if (!slots[static_cast<size_t>(i)].empty())
                    rs->setField(kColumnas[i], slots[static_cast<size_t>(i)]);
            }
            rs->setField("tipo_asist", definicion.tipoAsist);
            rs->Update();
        } catch (const dao::DaoError &e) {
            // The pending new row is dropped before the error is passed on or ignored.
            rs->CancelUpdate();
            if (!esRechazoIgnorado(e.number()))
                throw;
        }
    }
    rs->Close();
    transaccion.commit();
    return true;
}

ResultadoZip ImportadorZip::Transferencia(const std::string &Bytes, const std::string &sArchivo)
{
    const files::DecodedText leido = files::decodeText(Bytes);
    const std::string &Texto = leido.text;
    // A stop right after decoding leaves the table untouched.
    if (!sigue(continuar))
        return ResultadoZip::Detenido;
    // A text cut where its encoding breaks would fail the line check for want of a separator.
    if (leido.broken) {
        msg::show(*fMensajeDanado(Bytes, leido, sArchivo), msg::Buttons::Ok, msg::Icon::Critical,
                  kTituloModulo);
        return ResultadoZip::ArchivoDanado;
    }
    // A file that fails the separator check gets the general damaged-file message, without the
    // archive's name.
    if (!CuentaPye(Texto, definicion.numPipes)) {
        msg::show(kDanado, msg::Buttons::Ok, msg::Icon::Critical, kTituloModulo);
        return ResultadoZip::ArchivoDanado;
    }
    const size_t leidas = lineasUtiles(Texto).size();
    // fMensajeDanado is asked again, now with the number of useful lines; any message it returns
    // refuses the file.
    if (const std::optional<std::string> m = fMensajeDanado(Bytes, leido, sArchivo, leidas)) {
        msg::show(*m, msg::Buttons::Ok, msg::Icon::Critical, kTituloModulo);
        return ResultadoZip::ArchivoDanado;
    }
    if (alAvanzar)
        alAvanzar(8, "Verificando archivos descomprimidos");
    // The progress bar goes to 8 just before the rows are written.
    return TraDatos(Texto) ? ResultadoZip::Importado : ResultadoZip::Detenido;
}

ResultadoZip ImportadorZip::Importar(const std::string &sArchivo)
{
    if (alAvanzar)
        alAvanzar(1, "Verificando y descomprimiendo archivo zip");
    // With no "/" in the path, find_last_of gives npos and npos + 1 is 0, so the whole path is the
    // name.
    const std::string sNombre = sArchivo.substr(sArchivo.find_last_of('/') + 1);
    // The text is read straight into memory and never stands on disk: a kill or a crash
    // during the import leaves no taxpayer's payments behind.
    const unzip::Result r = unzip::readOne(sArchivo, fNombreTexto(sNombre));
    // The unpack outcomes are checked one by one, so each gets its own message; only a missing
    // text file counts as a damaged archive.
    if (r.status == unzip::Status::NotAFile) {
        msg::show(files::notAFileText("El archivo comprimido", sArchivo), msg::Buttons::Ok,
                  msg::Icon::Critical, definicion.caption);
        return ResultadoZip::ErrorDescompresion;
    }
    if (r.status == unzip::Status::TooLarge) {
        msg::show(fMensajeMuyGrande(sArchivo), msg::Buttons::Ok, msg::Icon::Critical,
                  definicion.caption);
        return ResultadoZip::ErrorDescompresion;
    }
    if (r.status == unzip::Status::Missing) {
        msg::show(kDanado, msg::Buttons::Ok, msg::Icon::Critical, kTituloModulo);
        return ResultadoZip::ArchivoDanado;
    }
    if (!r.ok()) {
        msg::show(kErrorDescomprimir, msg::Buttons::Ok, msg::Icon::Critical, definicion.caption);
        return ResultadoZip::ErrorDescompresion;
    }
    if (alAvanzar)
        alAvanzar(2, "Verificando archivos descomprimidos");

    ResultadoZip resultado = ResultadoZip::ArchivoDanado;
    try {
        // Transferencia's own refusals already showed their message; the success message is only
        // shown on Importado, and a stop shows nothing.
        resultado = Transferencia(r.bytes, sArchivo);
        if (resultado == ResultadoZip::Importado)
            msg::show(kTerminado, msg::Buttons::Ok, msg::Icon::Information, definicion.caption);
    } catch (const dao::DaoError &e) {
        pMensajeErrorGeneral(e.number(), e.description(), definicion.caption);
        resultado = ResultadoZip::Error;
    }
    return resultado;
}

} // namespace imports

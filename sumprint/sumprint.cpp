/*
 * Builds the send summary of one return and passes it into a text copy. The argument is cut into
 * fixed columns and checked, the settings open the shared database, and the user's right and the
 * return's existence are verified. fResumenEnvio then tries the SPOOL registration and reads the
 * header and boxes 146 and 180 inside one read snapshot, building a tagged and a plain summary.
 * Failures gather in gFallos in the order the steps ran, and the files are written only after the
 * snapshot ends. fImprimeArchivo reads the plain .PRN back into a .txt and checks its tags, that
 * .txt is copied into TMP/, and the exit code is the first failure's.
 */
#include "sumprint/sumprint.h"

#include "db/names.h"
#include "platform/format/text.h"
#include "db/connection.h"
#include "platform/dao/file_layer.h"
#include "db/spool.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/runtime/instance_lock.h"
#include "platform/log/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace sumprint {

namespace {

// On standard error a message follows its title: a refusal names the program, as the others do.
const char kTituloSegundaCopia[] = "sumprint";
// Titles of the message boxes for settings or database failures and for renderer failures.
const char kTituloConexion[] = "Error de Conección";
const char kTituloImpresion[] = "Impresión";

// An empty string is not all digits, so a blank field fails every numeric check that uses this.
bool allDigits(std::string_view s)
{
    return !s.empty()
           && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Width is measured with text::length, not size(); a text already at or past `width` comes back
// unchanged.
std::string padRight(std::string_view s, int width)
{
    std::string out(s);
    const int n = static_cast<int>(text::length(s));
    if (n < width)
        out.append(static_cast<std::size_t>(width - n), ' ');
    return out;
}

// A value inside a record field: a "|" would end the field early and a line break would
// start a new record, so both become look-alikes.
std::string campo(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '|')
            out += "\xC2\xA6";
        else if (c == '\r' || c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

// A Null field reads as an empty string, so callers can trim and compare without testing for Null
// first.
std::string texto(const dao::Value &v)
{
    return v.isNull() ? std::string() : v.toString();
}

// Renderer failures with the platform's numbers, so its error table keeps its meaning.
class ErrorRender : public std::runtime_error {
public:
    ErrorRender(int numero, const std::string &descripcion)
        : std::runtime_error(descripcion)
        , m_numero(numero)
    {}
    int numero() const { return m_numero; }

private:
    int m_numero;
};

// What an exception says, with the engine's number when it comes from the database.
std::string fDescribeError(const std::exception &e)
{
    // Database errors carry a number and a description: number N with description D gives "error N
    // - D"; any other exception gives its what().
    if (const auto *dao = dynamic_cast<const dao::DaoError *>(&e))
        return "error " + std::to_string(dao->number()) + " - " + dao->description();
    return e.what();
}

// Another program held the database past the engine's wait.
bool fBloqueada(const std::exception &e)
{
    const auto *dao = dynamic_cast<const dao::DaoError *>(&e);
    return dao && (dao->number() == dao::errLocked || dao->number() == dao::errLockedForUpdate);
}

std::string fFormatoMonto(double monto)
{
    return numfmt::Format(monto, "###,###,###,##0");
}

} // namespace

Argumento fCortaArgumento(std::string_view texto)
{
    // Columns count the characters as the code page holds them, one byte each.
    const std::string bytes = files::utf8ToCp1252(texto);
    // Columns are 1-based; a field starting past the text's end is empty, and one running past it
    // is cut short by substr. Example: a 27-byte text leaves sIndicador and sNumeroNC empty.
    auto columnas = [&bytes](std::size_t inicio, std::size_t ancho) {
        if (inicio - 1 >= bytes.size())
            return std::string();
        return files::cp1252ToUtf8(bytes.substr(inicio - 1, ancho));
    };
    // Fixed layout: type 1-2, number 3-17, form 18-21, period 22-27, indicator 28, NC number
    // 29-36.
    Argumento a;
    a.tip_doc_d = columnas(1, 2);
    a.doc_id_d = columnas(3, 15);
    a.formulario = columnas(18, 4);
    a.periodo = columnas(22, 6);
    a.sIndicador = columnas(28, 1);
    a.sNumeroNC = columnas(29, 8);
    return a;
}

// Returns the first problem found as a message, or nullopt when the argument passes. The checks
// run in this order: lost or control bytes within the used columns, then the length, then each
// field in turn.
std::optional<std::string> fArgumentoInvalido(std::string_view texto, const Argumento &a)
{
    // Only the columns the fields take are looked at: the rest of the text is ignored.
    std::size_t perdido = 0;
    // The conversion reports in `perdido` where text was lost; a position is only reported when it
    // falls inside the columns scanned below.
    const std::string bytes = files::utf8ToCp1252(texto, nullptr, &perdido);
    // kColumnasUsadas bounds the scan; a shorter text is scanned only to its end.
    const std::size_t usadas = std::min<std::size_t>(bytes.size(), kColumnasUsadas);
    const auto columna = [](std::size_t i) { return "la columna " + std::to_string(i + 1); };
    for (std::size_t i = 0; i < usadas; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes that are no text, or letters the code page lacks, would reach the names as "?".
        if (i == perdido)
            return "El argumento contiene en " + columna(i)
                   + " un carácter que no es texto válido.";
        // Bytes below 0x20 and 0x7F are refused; bytes from 0x80 up are not rejected here.
        if (c < 0x20 || c == 0x7F)
            return "El argumento contiene en " + columna(i) + " un carácter de control.";
    }
    // 27 is 2 + 15 + 4 + 6: the fields up to the period are required, while the indicator and NC
    // number may be absent and are then empty.
    if (bytes.size() < 27) {
        return "El argumento debe tener al menos 27 caracteres: tipo de documento (2), número"
               " (15), formulario (4) y periodo (6).";
    }
    // The type is trimmed before the test, so "1 " passes while "  " fails as empty.
    if (!allDigits(text::trim(a.tip_doc_d)))
        return "El tipo de documento (columnas 1-2) debe ser numérico: \"" + a.tip_doc_d + "\"";
    if (text::trim(a.doc_id_d).empty())
        return "Falta el número de documento (columnas 3-17).";
    // The form and the period are tested untrimmed, so any blank inside them fails.
    if (!allDigits(a.formulario))
        return "El formulario (columnas 18-21) debe tener 4 dígitos: \"" + a.formulario + "\"";
    if (!allDigits(a.periodo))
        return "El periodo (columnas 22-27) debe tener 6 dígitos: \"" + a.periodo + "\"";
    // The indicator and the number end the names of the output files.
    for (const std::string *parte : {&a.sIndicador, &a.sNumeroNC}) {
        // Only the slash and the backslash are refused; a slash in either field would put a folder
        // into the output names.
        if (parte->find_first_of("/\\") != std::string::npos)
            return "El indicador y el número NC (columnas 28-36) no pueden contener \"/\" ni"
                   " \"\\\".";
    }
    return std::nullopt;
}

// Right-aligns by adding leading blanks, at most 80 of them; a text as wide as `ancho` or wider
// comes back unchanged. Example: a 5-character amount at width 24 gets 19 blanks.
std::string fCompletaDerecha(std::string_view texto, int ancho)
{
    const int largo = static_cast<int>(text::length(texto));
    if (ancho <= largo)
        return std::string(texto);
    return std::string(static_cast<std::size_t>(std::min(ancho - largo, 80)), ' ')
           + std::string(texto);
}

// Checks the folder before the file. The folder is taken up to the last "/" found within the first
// `corte` characters, a length equal to the trimmed path's; a path without "/" skips that check.
// Example: "RPT/A.PRN" checks "RPT/" and then the file.
bool fExisteArchivo(const std::string &ruta)
{
    const std::string recortada = text::trim(ruta);
    const std::size_t corte = std::min(recortada.size(), ruta.size());
    const std::size_t barra = ruta.find_last_of('/', corte == 0 ? 0 : corte - 1);
    if (corte > 0 && barra != std::string::npos) {
        if (!files::folderExists(ruta.substr(0, barra + 1)))
            return false;
    }
    const std::size_t inicio = ruta.find_last_of('/');
    // The name follows the last "/" of the whole path: a path ending in "/" gives an empty name,
    // and so false.
    const std::string nombre = inicio == std::string::npos ? ruta : ruta.substr(inicio + 1);
    if (nombre.empty() || nombre.front() == '.')
        return false; // a hidden file does not count
    return files::fileExists(ruta);
}

// A period whose last two digits are "00" is queried by its first four characters: "200300" gives
// "2003", while "200312" stays as it is.
std::string fPeriodoConsulta(const std::string &periodo)
{
    if (periodo.size() >= 2 && periodo.substr(periodo.size() - 2) == "00")
        return periodo.substr(0, 4);
    return periodo;
}

// Shown as month/year: "200312" gives "12/2003", while a "00" month shows the year alone, so
// "200300" gives "2003".
std::string fPeriodoMuestra(const std::string &periodo)
{
    if (periodo.size() >= 2 && periodo.substr(periodo.size() - 2) == "00")
        return periodo.substr(0, 4);
    const std::string mes = periodo.size() >= 2 ? periodo.substr(periodo.size() - 2) : periodo;
    return mes + "/" + periodo.substr(0, 4);
}

// ---------------------------------------------------------------------------------------
// Settings and database

bool Sumprint::pLeeConfiguracion()
{
    // The run stops at the first problem the settings file has, shown as critical under the
    // connection title.
    if (const std::string problema = db::settingsFileProblem(); !problema.empty()) {
        msg::show(problema, msg::Buttons::Ok, msg::Icon::Critical, kTituloConexion);
        return false;
    }
    const db::Settings s = db::readSettings();
    gsSysPath = s.sysPath;
    // No separator is added between dbPath and dbName, nor later after gsSysPath, so both are used
    // exactly as the settings give them.
    gsBaseDatos = s.dbPath + s.dbName;
    // The user is stored in SPOOL exactly as the settings hold it, blanks included.
    gsUsuario = profile::GetPrivateProfileString("Options", "SysUser", "", "Trivox.INI");
    // Capped at 255 bytes.
    if (gsUsuario.size() > 255)
        gsUsuario.resize(255);

    // SysPath is checked before the database opens, because the trace file and the RPT/ and TMP/
    // folders all hang from it.
    if (gsSysPath.empty() || !files::folderExists(gsSysPath)) {
        msg::show("La carpeta del sistema (SysPath) no existe: \"" + gsSysPath + "\"",
                  msg::Buttons::Ok, msg::Icon::Critical, kTituloConexion);
        return false;
    }
    try {
        // A failure to open is shown with the engine's own open-failure text and no icon.
        m_base = db::openShared(gsSysPath, gsBaseDatos);
    } catch (const dao::DaoError &e) {
        msg::show(db::openFailureText(e), msg::Buttons::Ok, msg::Icon::None, kTituloConexion);
        return false;
    }
    // gdbBase is a plain pointer into m_base, which holds the open database for the object's life.
    gdbBase = m_base.get();
    gsRutaRpt = gsSysPath + "RPT/";
    gsRutaTmp = gsSysPath + "TMP/";
    return true;
}

// ---------------------------------------------------------------------------------------
// Writer

struct Sumprint::Cabecera {
    // The CAB columns the summary uses. They are kept as Values so that pCuerpo can tell a Null
    // apart from an empty text.
    dao::Value efectivo;
    dao::Value cheque;
    dao::Value bcolibrad;
    dao::Value nrocheque;
    dao::Value rectifica;
};

// A set `ahora` replaces the clock, so the dates and times written into the summaries can be
// pinned; otherwise local time is used.
std::tm Sumprint::momento() const
{
    if (ahora)
        return *ahora;
    std::tm t{};
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &t);
    return t;
}

void Sumprint::pGrabaTraza(const std::string &sql)
{
    // A lost trace line never stops the run, but the trace is one of its files: it is said,
    // once a run, and the run fails.
    const std::string ruta = gsSysPath + "Trace.txt";
    // Each SQL text is appended in the code page with CRLF, and the file is reopened in append
    // mode for every line.
    const std::string linea = files::utf8ToCp1252(sql) + "\r\n";
    files::FilePtr f = files::openFile(ruta, "ab");
    const bool escrita = f && std::fwrite(linea.data(), 1, linea.size(), f.get()) == linea.size()
                         && std::fflush(f.get()) == 0;
    if (!escrita && !gbTrazaPerdida) {
        // errno is saved before push_back and the other calls can change it.
        const int error = errno;
        gbTrazaPerdida = true;
        gFallos.push_back({salidaArchivo, "No se pudo escribir la traza en "
                                              + files::resolvePath(ruta) + ": "
                                              + files::systemReason(error)});
    }
}

// A pending page break from a <!np!> tag goes before the next line as the control line "\x0F". A
// line that is empty or all blanks is written as one space, and every line ends with CRLF.
void Sumprint::pImprimeLinea(const std::string &linea)
{
    if (gbSaltoPendiente) {
        m_salida += "\x0F\r\n";
        gbSaltoPendiente = false;
    }
    m_salida += text::trim(linea).empty() ? std::string(" ") : linea;
    m_salida += "\r\n";
}

// The buffer is emptied even when the write fails, so the next output always starts empty.
files::WriteResult Sumprint::pCierraSalida(const std::string &ruta)
{
    // A name the argument fixes, which the family's programs read: replaced at once, and a link
    // planted under it is replaced, its target untouched.
    const files::WriteResult escrito = files::writeTextAtomic(ruta, m_salida);
    m_salida.clear();
    return escrito;
}

// Converts the text to the code page and lets db::fGrabaArchivoSpool choose the file name and
// record it. gsArchivo is set whenever the bytes were written, even when a later step of that call
// failed.
void Sumprint::pGrabaEtiquetado(const std::string &texto, const std::string &tip_doc_d,
                                const std::string &doc_id_d)
{
    const std::string bytes = files::utf8ToCp1252(texto);
    std::string archivo;
    try {
        // The name is SPOOL's: a file, a folder or a link found under it is stepped past.
        const files::WriteResult escrito = db::fGrabaArchivoSpool(*gdbBase, gsRutaRpt,
                                                                  db::report::resumenEnvio,
                                                                  dao::Value(tip_doc_d), doc_id_d,
                                                                  gsUsuario, bytes, archivo);
        if (escrito.written)
            gsArchivo = archivo;
        if (!escrito)
            pFalloResumen(gsRutaRpt + archivo, escrito);
    } catch (const dao::CommitUncertain &e) {
        // CommitUncertain is caught before the general case, because the SPOOL row may or may not
        // exist; it is therefore told neither as a lock nor as an ordinary failure.
        gFallos.push_back({salidaConfiguracion, "No se puede saber si el resumen " + gsRutaRpt
                                                    + archivo
                                                    + " quedó registrado en SPOOL: el disco no"
                                                      " confirmó la grabación: "
                                                    + fDescribeError(e)});
    } catch (const std::exception &e) {
        // A lock held by another program is told with the engine's lock text under the connection
        // title with no icon, in place of the error itself.
        if (fBloqueada(e))
            gFallos.push_back({salidaConfiguracion, db::openFailureText(dao::errLocked),
                               kTituloConexion, msg::Icon::None});
        else
            gFallos.push_back({salidaConfiguracion, "No se pudo registrar en SPOOL el resumen "
                                                        + gsRutaRpt + archivo + ": "
                                                        + fDescribeError(e)});
    }
}

// Two cases: a file written but not whole (written set) is told with writeProblemText as it
// stands, while a file never written gets the "No se pudo escribir" prefix, with the problem added
// only when there is one.
void Sumprint::pFalloResumen(const std::string &archivo, const files::WriteResult &escrito)
{
    const std::string problema = dao::writeProblemText(archivo, escrito);
    if (escrito.written)
        gFallos.push_back({salidaArchivo, problema});
    else
        gFallos.push_back({salidaArchivo, "No se pudo escribir el resumen " + archivo
                                              + (problema.empty() ? "" : ": " + problema)});
}

// Header of the tagged summary: font, sheet count, orientation and colour tags, then pPos records
// placing the date, the page and the time at fixed positions.
void Sumprint::pCabeceraResumen()
{
    const std::tm t = momento();
    char fecha[16];
    char hora[16];
    std::strftime(fecha, sizeof fecha, "%d/%m/%Y", &t);
    std::strftime(hora, sizeof hora, "%H:%M:%S", &t);
    pImprimeLinea("<!font!>Courier New<!/font!>");
    pImprimeLinea("<!nHojas!>1<!/nHojas!>");
    pImprimeLinea("<!Orientacion!>V<!/Orientacion!>");
    pImprimeLinea("<!Color!>&H80000005&<!/Color!>");
    pImprimeLinea(std::string("pPos|300|350|") + fecha + "|False|10|0|");
    pImprimeLinea("pPos|5500|350|Pag. 01/01|False|10|0|");
    pImprimeLinea(std::string("pPos|300|600|") + hora + "|false|10|0|");
    pImprimeLinea("pPos|1300|1100|Resumen de envío - Formulario 0863|false|10|0|");
}

// Looks up CONT by type and trimmed number; no row gives an empty name.
std::string Sumprint::fNombreContribuyente(int tipo, const std::string &numero)
{
    auto rs = gdbBase->OpenRecordset("SELECT * FROM CONT WHERE Tip_doc_d=? AND Doc_id_d=?",
                                     {dao::Value(tipo), dao::Value(text::trim(numero))});
    std::string nombre;
    if (!rs->EOF_())
        nombre = text::trim(texto(rs->field("Nombre")));
    rs->Close();
    return nombre;
}

// Short type name, taken as 12 characters of Funcion from position 32 of the PARAM row. The type
// is matched as its plain decimal text, so 6 matches "6" and not "06", and a missing row gives
// "RUC".
std::string Sumprint::fTipoDocCorto(int tipo)
{
    auto rs = gdbBase->OpenRecordset("SELECT * FROM PARAM WHERE Numero=? AND Argumento=?",
                                     {dao::Value(db::param::tiposDocumento),
                                      dao::Value(std::to_string(tipo))});
    std::string corto = "RUC";
    if (!rs->EOF_()) {
        corto = text::trim(text::mid(texto(rs->field("Funcion")), 32, 12));
    }
    rs->Close();
    return corto;
}

// Bank name, taken as 12 characters of Funcion from position 38, trimmed; an unknown code gives an
// empty name.
std::string Sumprint::GetBanco(const std::string &codigo)
{
    auto rs = gdbBase->OpenRecordset("SELECT * FROM PARAM WHERE Numero=? AND Argumento=?",
                                     {dao::Value(db::param::bancos), dao::Value(codigo)});
    std::string banco;
    if (!rs->EOF_()) {
        banco = text::trim(text::mid(texto(rs->field("Funcion")), 38, 12));
    }
    rs->Close();
    return banco;
}

// Body lines shared by both summaries. Tagged lines go into pPos records at fixed heights with
// `campo` applied to their text; plain lines are written bare, and `y` is unused for them.
void Sumprint::pCuerpo(const Cabecera &cab, bool etiquetado, const std::string &sTipoDoc,
                       const std::string &sNombre, const std::string &sBanco)
{
    // The tagged summary puts the labels' colon in column 17, the plain one in column 16.
    const int ancho = etiquetado ? 16 : 15;
    auto linea = [&](int y, const std::string &etiqueta, const std::string &valor) {
        const std::string t = padRight(etiqueta, ancho) + ": " + valor;
        if (etiquetado)
            pImprimeLinea("pPos|300|" + std::to_string(y) + "|" + campo(t) + "|False|10|0|");
        else
            pImprimeLinea(t);
    };

    linea(1500, "DOCUMENTO", sTipoDoc + "  " + m_doc);
    linea(1750, "RAZON SOCIAL", sNombre);
    linea(2000, "FORMULARIO", m_formulario + "-ZRV Renta Anual 2003");
    linea(2250, "PERIODO", fPeriodoMuestra(m_periodo));

    // A Null payment column is neither filled nor empty.
    const bool efectivoLleno = !cab.efectivo.isNull() && !text::trim(texto(cab.efectivo)).empty();
    const bool chequeLleno = !cab.cheque.isNull() && !text::trim(texto(cab.cheque)).empty();
    const bool efectivoVacio = !cab.efectivo.isNull() && text::trim(texto(cab.efectivo)).empty();
    const bool chequeVacio = !cab.cheque.isNull() && text::trim(texto(cab.cheque)).empty();
    // Cases: cash filled gives EFECTIVO, and cheque filled gives CHEQUE with the bank and number.
    // Both filled writes both lines at height 2500, both empty gives EFECTIVO, and one Null with
    // the other empty writes no payment line.
    if (efectivoLleno)
        linea(2500, "FORMA DE PAGO", "EFECTIVO");
    if (chequeLleno) {
        linea(2500, "FORMA DE PAGO", "CHEQUE");
        // Written as the bank code, a dash, then the name from PARAM.
        linea(2750, "BANCO", text::trim(texto(cab.bcolibrad)) + " - " + sBanco);
        linea(3000, "NUMERO CHEQUE", text::trim(texto(cab.nrocheque)));
    }
    if (efectivoVacio && chequeVacio)
        linea(2500, "FORMA DE PAGO", "EFECTIVO");

    // Null gives NO and a non-text value counts when non-zero. A numeric text counts by its value,
    // so "0" gives NO and "1" gives SI.
    bool rectifica = false;
    if (cab.rectifica.isNull())
        rectifica = false;
    else if (!cab.rectifica.isText())
        rectifica = cab.rectifica.toDouble() != 0;
    else if (numfmt::IsNumeric(cab.rectifica.toString()))
        rectifica = numfmt::CDbl(cab.rectifica.toString()).value_or(0) != 0;
    else
        rectifica = true; // a text that is no number fails the test, which then holds
    linea(3250, "RECTIFICATORIA", rectifica ? "SI" : "NO");

    // The plain summary gets a blank line before the column titles; the tagged one places them at
    // height 3750 instead.
    if (!etiquetado)
        pImprimeLinea("");
    if (etiquetado)
        pImprimeLinea("pPos|300|3750|TRIBUTO          IMP.RESULT.     MONTO PAGO|False|10|0|");
    else
        pImprimeLinea("TRIBUTO    IMP.RESULT.     MONTO PAGO");
}

// Returns the base name form + period + indicator + NC number on every path, early returns
// included. Example: "0863", "200300", "1" and "00000001" give "0863200300100000001".
std::string Sumprint::fResumenEnvio(const std::string &tip_doc_d, const std::string &doc_id_d,
                                    const std::string &formulario, const std::string &periodo,
                                    const std::string &sNumeroNC, const std::string &sIndicador)
{
    // The numeric value of the type text, or 0 when it can't be an int; for example "06" gives 6.
    m_tipo = numfmt::CInt(numfmt::Val(tip_doc_d)).value_or(0);
    m_doc = text::trim(doc_id_d);
    m_formulario = formulario;
    m_periodo = periodo;
    m_nc = sNumeroNC;
    // Reset for each run, so a run whose DET read fails or finds no box prints 0.
    m_monto146 = 0;
    m_monto180 = 0;
    std::string sNombreBase = formulario + periodo + sIndicador + sNumeroNC;
    const std::string consulta = fPeriodoConsulta(periodo);

    // The text of the header query as the trace shows it; the query itself binds its values.
    const std::string gsSQL = "SELECT * FROM CAB WHERE Tip_doc_d= " + std::to_string(m_tipo)
                              + " AND Doc_id_d='" + m_doc + "'  AND PERIODO='" + consulta
                              + "' AND Formulario='" + formulario + "'";
    const char *sqlCab = "SELECT * FROM CAB WHERE Tip_doc_d=? AND Doc_id_d=? AND PERIODO=?"
                         " AND Formulario=?";
    // The same four keys bind both the CAB query and the DET query, in the order type, number,
    // period, form.
    const dao::Params claves{dao::Value(m_tipo), dao::Value(m_doc), dao::Value(consulta),
                             dao::Value(formulario)};

    // Traces the query text before each read. With no row it returns false; otherwise the row's
    // columns are copied before the recordset closes.
    auto leeCabecera = [&](Cabecera &cab) {
        pGrabaTraza(gsSQL);
        auto rs = gdbBase->OpenRecordset(sqlCab, claves);
        if (rs->EOF_())
            return false;
        cab.efectivo = rs->field("Efectivo");
        cab.cheque = rs->field("Cheque");
        cab.bcolibrad = rs->field("BCOLIBRAD");
        cab.nrocheque = rs->field("nrocheque");
        cab.rectifica = rs->field("Rectifica");
        rs->Close();
        return true;
    };
    // The NC line, with the run's date and `campo` applied to the NC number.
    auto lineaNC = [&] {
        const std::tm t = momento();
        char fecha[16];
        std::strftime(fecha, sizeof fecha, "%d/%m/%Y", &t);
        return "NC " + campo(m_nc) + "  Fec.Generación: " + fecha;
    };

    auto falla = [this](Salida salida, const std::string &que, const std::exception &e) {
        std::string texto = que + ": " + fDescribeError(e);
        // Both summaries read the same rows: one failure is told once.
        for (const auto &f : gFallos)
            if (f.texto == texto)
                return;
        gFallos.push_back({salida, std::move(texto)});
    };

    // 1. The SPOOL row names the tagged summary; without it the run writes nothing else. It is
    // tried here and undone: the row itself is kept with its file, once that stands whole.
    gsArchivo.clear();
    // The previous run's state is cleared; gbSinRegistro stays true until the trial registration
    // below succeeds.
    gFallos.clear();
    gbTrazaPerdida = false;
    gbSinRegistro = true;
    try {
        dao::Transaction prueba(*gdbBase);
        db::fRegistraSpool(*gdbBase, db::report::resumenEnvio, dao::Value(tip_doc_d), doc_id_d,
                           gsUsuario);
    } catch (const std::exception &e) {
        if (fBloqueada(e))
            gFallos.push_back({salidaConfiguracion, db::openFailureText(dao::errLocked),
                               kTituloConexion, msg::Icon::None});
        else
            falla(salidaConfiguracion, "No se pudo registrar el reporte RPJ011 en SPOOL", e);
        // Returning here leaves gbSinRegistro true, which fEjecuta reads.
        return sNombreBase;
    }
    gbSinRegistro = false;

    // One run reads one return: the header, its boxes and the header again come from one
    // snapshot, whatever is stored meanwhile. Without it nothing is read.
    std::optional<dao::ReadTransaction> lectura;
    try {
        // A failed snapshot leaves `lectura` empty: both summaries then skip their reads, and only
        // this failure is recorded.
        lectura.emplace(*gdbBase);
    } catch (const std::exception &e) {
        falla(salidaConfiguracion, "No se pudo leer la declaración para el resumen", e);
    }

    // 2-5. The tagged summary.
    m_salida.clear();
    try {
        Cabecera cab;
        // A missing header row writes nothing into the tagged text and records no failure.
        if (lectura && leeCabecera(cab)) {
            // The lookups come before any line is written, so a failure in them leaves the tagged
            // text empty.
            const std::string sTipoDoc = fTipoDocCorto(m_tipo);
            const std::string sNombre = fNombreContribuyente(m_tipo, doc_id_d);
            const std::string sBanco = GetBanco(text::trim(texto(cab.bcolibrad)));
            pCabeceraResumen();
            pCuerpo(cab, true, sTipoDoc, sNombre, sBanco);

            try {
                auto det = gdbBase->OpenRecordset(
                    "SELECT CASILLA, I_VALOR FROM DET WHERE Tip_doc_d=? AND Doc_id_d=?"
                    " AND PERIODO=? AND FORMULARIO=? AND (CASILLA='146' or CASILLA='180')",
                    claves);
                for (; !det->EOF_(); det->MoveNext()) {
                    const dao::Value valor = det->field("I_VALOR");
                    const std::optional<double> monto = valor.isNull()
                                                            ? std::nullopt
                                                            : numfmt::CCur(valor.toString());
                    // Rows whose I_VALOR is Null or doesn't convert to currency are skipped; when
                    // a box has several rows, the last one read wins.
                    if (!monto)
                        continue;
                    const double casilla = numfmt::Val(texto(det->field("CASILLA")));
                    if (casilla == 146)
                        m_monto146 = *monto;
                    else if (casilla == 180)
                        m_monto180 = *monto;
                }
                det->Close();
            } catch (const std::exception &e) {
                // The amounts keep what they held; the summary still gets its last lines.
                falla(salidaConfiguracion, "No se pudieron leer las casillas 146 y 180 (DET)", e);
            }
            const std::string f146 = fFormatoMonto(m_monto146);
            const std::string f180 = fFormatoMonto(m_monto180);
            // The amounts are right-aligned in 24 and 18 columns under the tagged titles.
            pImprimeLinea("pPos|500|4000|" + fCompletaDerecha(f146, 24)
                          + fCompletaDerecha(f180, 18) + "|False|10|0|");
            pImprimeLinea("pPos|300|4500|" + lineaNC() + "|False|10|0|");
        }
    } catch (const std::exception &e) {
        falla(salidaConfiguracion, "No se pudo leer la declaración para el resumen", e);
    }
    // Registered and written once the read ends: nothing is written while the snapshot lasts.
    // Its failures keep their place among the others.
    const std::string textoEtiquetado = std::move(m_salida);
    // Marks where the tagged summary's failures end, for the rotate below.
    const std::size_t fallosEtiquetado = gFallos.size();
    m_salida.clear();

    // 6-9. The plain summary, from a second read of the header and the amounts read above.
    try {
        Cabecera plano;
        if (lectura && leeCabecera(plano)) {
            const std::string sTipoDoc = fTipoDocCorto(m_tipo);
            const std::string sNombre = fNombreContribuyente(m_tipo, doc_id_d);
            const std::string sBanco = GetBanco(text::trim(texto(plano.bcolibrad)));
            pCuerpo(plano, false, sTipoDoc, sNombre, sBanco);
            // The plain titles are narrower, so the widths here are 22 and 16.
            pImprimeLinea(fCompletaDerecha(fFormatoMonto(m_monto146), 22)
                          + fCompletaDerecha(fFormatoMonto(m_monto180), 16));
            pImprimeLinea("");
            pImprimeLinea(lineaNC());
        }
    } catch (const std::exception &e) {
        falla(salidaConfiguracion, "No se pudo leer la declaración para el resumen", e);
    }
    lectura.reset();
    // pGrabaEtiquetado adds its failures after fallosPlano; the rotate moves them to sit after the
    // tagged read's failures, ahead of the plain read's. Example: [T1, P1, P2, W1] becomes [T1,
    // W1, P1, P2].
    const std::size_t fallosPlano = gFallos.size();
    pGrabaEtiquetado(textoEtiquetado, tip_doc_d, doc_id_d);
    std::rotate(gFallos.begin() + static_cast<std::ptrdiff_t>(fallosEtiquetado),
                gFallos.begin() + static_cast<std::ptrdiff_t>(fallosPlano), gFallos.end());
    // A name that joinInside refuses is told as a failed write with EINVAL.
    const std::optional<std::string> rutaPlana = files::joinInside(gsRutaRpt,
                                                                   sNombreBase + ".PRN");
    const files::WriteResult plano = rutaPlana ? pCierraSalida(*rutaPlana)
                                               : files::WriteResult{false, EINVAL};
    if (!plano)
        pFalloResumen(gsRutaRpt + sNombreBase + ".PRN", plano);
    m_salida.clear();
    return sNombreBase;
}

// ---------------------------------------------------------------------------------------
// Renderer

bool Sumprint::fImprimeArchivo(const std::string &nombre)
{
    // Returns false only when the input can't be named inside RPT/ or isn't found. Otherwise it
    // returns true even after a render or write failure, which only gbErrorRender records.
    gbErrorRender = false;
    const std::size_t punto = nombre.find('.');
    // The output keeps the text before the first dot: "A.B.PRN" gives "A.txt".
    const std::optional<std::string> salida = files::joinInside(gsRutaRpt,
                                                                nombre.substr(0, punto) + ".txt");
    const std::optional<std::string> entrada = files::joinInside(gsRutaRpt, nombre);
    if (!salida || !entrada) {
        msg::show("Archivo Físico del Reporte no Existe", msg::Buttons::Ok, msg::Icon::Critical,
                  "Error al Imprimir");
        return false;
    }
    gsArchivoTexto = *salida;
    m_salida.clear();

    // A missing input still writes the empty .txt before returning false.
    if (!fExisteArchivo(*entrada)) {
        msg::show("Archivo Físico del Reporte no Existe", msg::Buttons::Ok, msg::Icon::Critical,
                  "Error al Imprimir");
        pCierraSalida(gsArchivoTexto);
        return false;
    }

    try {
        const std::optional<std::string> bytes = files::readBytes(*entrada);
        // An unreadable file is told as error 75, the renderer's access failure.
        if (!bytes)
            throw ErrorRender(75, "Error de acceso a la ruta o el archivo");
        const std::string contenido = files::cp1252ToUtf8(*bytes);
        std::size_t pos = 0;
        while (pos < contenido.size()) {
            // Lines end at CR, and an LF right after it is taken with it; a lone LF stays inside
            // its line.
            std::size_t fin = contenido.find('\r', pos);
            std::string linea;
            if (fin == std::string::npos) {
                linea = contenido.substr(pos);
                pos = contenido.size();
            } else {
                linea = contenido.substr(pos, fin - pos);
                pos = fin + 1;
                if (pos < contenido.size() && contenido[pos] == '\n')
                    ++pos;
            }

            // A line without "<!" is passed on; a tagged line is consumed, and its text never
            // reaches the output.
            std::size_t p = linea.find("<!");
            if (p == std::string::npos) {
                pImprimeLinea(linea);
                continue;
            }
            std::string etiqueta;
            // The tag runs from "<!" to the first "!>", both included; a line that ends before
            // "!>" is error 6.
            while (etiqueta.size() < 2 || etiqueta.compare(etiqueta.size() - 2, 2, "!>") != 0) {
                if (p >= linea.size())
                    throw ErrorRender(6, "Desbordamiento");
                etiqueta += linea[p++];
            }
            // The break is applied by pImprimeLinea before the next line that is passed on.
            if (etiqueta == "<!np!>") {
                gbSaltoPendiente = true;
            } else if (etiqueta == "<!font!>" || etiqueta == "<!fontsize!>") {
                // A font tag needs its closing form later in the same line ("<!font!>" needs
                // "<!/font!>"), or the run fails with error 5; any other tag is accepted and
                // dropped.
                std::string cierre = etiqueta;
                cierre.insert(2, "/");
                if (linea.find(cierre, p) == std::string::npos) {
                    throw ErrorRender(5, "Llamada a procedimiento o argumento no válidos");
                }
            }
        }
    } catch (const ErrorRender &e) {
        gbErrorRender = true;
        msg::show("Error Técnico : ( " + std::to_string(e.numero()) + ") " + e.what(),
                  msg::Buttons::Ok, msg::Icon::Critical, kTituloImpresion);
    }
    // Written after a render error too: the lines passed on before the failing one are kept.
    const files::WriteResult escrito = pCierraSalida(gsArchivoTexto);
    if (!escrito) {
        gbErrorRender = true;
        // The renderer's own numbers: 61 is a full disk, 75 any other failed access.
        const std::string problema = dao::writeProblemText(gsArchivoTexto, escrito);
        if (escrito.written)
            msg::show(problema, msg::Buttons::Ok, msg::Icon::Critical, kTituloImpresion);
        else if (escrito.diskFull())
            msg::show("Error Técnico : ( 61) " + dao::standardMessage(dao::errDiskFull),
                      msg::Buttons::Ok, msg::Icon::Critical, kTituloImpresion);
        else
            msg::show("Error Técnico : ( 75) Error de acceso a la ruta o el archivo",
                      msg::Buttons::Ok, msg::Icon::Critical, kTituloImpresion);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The program

namespace {

// Shows the text as critical and hands back the exit code, so callers can return in one step.
int fError(const std::string &texto, const std::string &titulo, int salida)
{
    msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, titulo);
    return salida;
}

// A user of a type other than "0" reaches only its own taxpayers, and the return must exist.
// The right comes first: a restricted user never learns whether another user's taxpayer has a
// return.
int fVerificaDeclaracion(dao::Database &base, const std::string &usuario, const Argumento &a)
{
    const int tipo = numfmt::CInt(numfmt::Val(a.tip_doc_d)).value_or(0);
    const std::string doc = text::trim(a.doc_id_d);
    auto claves = base.OpenRecordset("SELECT Tipo FROM CLAVES WHERE Usuario=?",
                                     {dao::Value(text::trim(usuario))});
    // A user missing from CLAVES is treated as restricted.
    if (claves->EOF_() || texto(claves->field("Tipo")) != "0") {
        auto cont = base.OpenRecordset("SELECT Doc_id_d FROM CONT WHERE Tip_doc_d=? AND"
                                       " Doc_id_d=? AND Usuario=?",
                                       {dao::Value(tipo), dao::Value(doc),
                                        dao::Value(text::trim(usuario))});
        if (cont->EOF_()) {
            return fError("El usuario " + text::trim(usuario)
                              + " no tiene acceso al contribuyente " + doc + ".",
                          "sumprint", salidaRestringida);
        }
    }
    // The return is looked up with the period as queried, so "200300" is found under "2003".
    auto cab = base.OpenRecordset("SELECT Doc_id_d FROM CAB WHERE Tip_doc_d=? AND Doc_id_d=?"
                                  " AND PERIODO=? AND Formulario=?",
                                  {dao::Value(tipo), dao::Value(doc),
                                   dao::Value(fPeriodoConsulta(a.periodo)),
                                   dao::Value(a.formulario)});
    if (cab->EOF_()) {
        return fError("No existe la declaración del documento " + doc + " (tipo "
                          + std::to_string(tipo) + "), formulario " + a.formulario + ", periodo "
                          + a.periodo + ".",
                      "sumprint", salidaDesconocida);
    }
    return salidaCorrecta;
}

} // namespace

namespace {

int fEjecuta(const std::vector<std::string> &argumentos)
{
    // The whole argument must arrive as one word; anything else is a usage error.
    if (argumentos.size() != 1) {
        return fError("Uso: sumprint \"<tipo(2)><número(15)><formulario(4)><periodo(6)>"
                      "<indicador(1)><número NC(8)>\" (un solo argumento entre comillas)",
                      "sumprint", salidaArgumento);
    }
    const std::string &texto = argumentos.front();
    const Argumento a = fCortaArgumento(texto);
    // The argument is checked before any settings are read or the database is opened.
    if (const auto error = fArgumentoInvalido(texto, a))
        return fError(*error, "sumprint", salidaArgumento);

    Sumprint s;
    if (!s.pLeeConfiguracion())
        return salidaConfiguracion;

    try {
        // Database errors here are logged and shown as configuration failures; any other exception
        // goes on to Main.
        const int verificada = fVerificaDeclaracion(*s.gdbBase, s.gsUsuario, a);
        if (verificada != salidaCorrecta)
            return verificada;
    } catch (const dao::DaoError &e) {
        rlog::databaseError("sumprint", e.number(), e.description());
        return fError("Error " + std::to_string(e.number()) + "\n" + e.description(), "sumprint",
                      salidaConfiguracion);
    }

    const std::string sNombreBase = s.fResumenEnvio(a.tip_doc_d, a.doc_id_d, a.formulario,
                                                    a.periodo, a.sNumeroNC, a.sIndicador);
    // Every failure is shown, in gFallos's order, before the exit code is chosen.
    for (const Sumprint::Fallo &fallo : s.gFallos)
        msg::show(fallo.texto, msg::Buttons::Ok, fallo.icono, fallo.titulo);
    // Without its SPOOL register the run has written nothing, and writes nothing more.
    if (s.gbSinRegistro)
        return s.gFallos.empty() ? salidaConfiguracion : s.gFallos.front().salida;

    if (!s.fImprimeArchivo(sNombreBase + ".PRN"))
        return s.gFallos.empty() ? salidaArchivo : s.gFallos.front().salida;

    // Named as the disk has it ("tmp/" for "TMP/").
    const std::string carpetaTmp = files::resolvePath(s.gsRutaTmp);
    const std::optional<std::string> copia = files::joinInside(carpetaTmp, sNombreBase + ".TXT");
    // The .txt is read back whole and written atomically into TMP/ under the base name with
    // ".TXT"; errno is saved before the message is built.
    const std::optional<std::string> bytes = files::readBytes(s.gsArchivoTexto);
    if (!bytes) {
        const int error = errno;
        fError("No se pudo leer " + s.gsArchivoTexto + " para copiarlo en la carpeta " + carpetaTmp
                   + ": " + files::systemReason(error),
               "sumprint", salidaArchivo);
        return s.gFallos.empty() ? salidaArchivo : s.gFallos.front().salida;
    }
    const files::WriteResult copiado = copia ? files::writeBytesAtomic(*copia, *bytes)
                                             : files::WriteResult{false, EINVAL};
    if (!copiado) {
        const std::string problema = dao::writeProblemText(copia.value_or(carpetaTmp), copiado);
        if (copiado.written)
            fError(problema, "sumprint", salidaArchivo);
        else
            fError("No se pudo copiar " + s.gsArchivoTexto + " en la carpeta " + carpetaTmp + ": "
                       + (problema.empty() ? files::systemReason(copiado.error) : problema),
                   "sumprint", salidaArchivo);
        return s.gFallos.empty() ? salidaArchivo : s.gFallos.front().salida;
    }
    // A failure recorded earlier takes priority over the render flag.
    if (!s.gFallos.empty())
        return s.gFallos.front().salida;
    // A render or .txt write error alone still ends the run with salidaArchivo.
    return s.gbErrorRender ? salidaArchivo : salidaCorrecta;
}

} // namespace

int Main(const std::vector<std::string> &argumentos)
{
    InstanceLock instancia("sumprint");
    // acquire fails either with an error text, which is shown as it is, or because another copy
    // already holds the lock.
    if (!instancia.acquire()) {
        if (!instancia.error().empty())
            return fError(instancia.error(), kTituloSegundaCopia, salidaSegundaCopia);
        msg::show("La aplicación ya se encuentra en Ejecución", msg::Buttons::Ok,
                  msg::Icon::Information, kTituloSegundaCopia);
        return salidaSegundaCopia;
    }
    // A database that fails while it is read (a damaged page) ends the run with its message.
    try {
        // Any exception that escapes the run ends it as a configuration failure with its
        // description.
        return fEjecuta(argumentos);
    } catch (const std::exception &e) {
        return fError("No se pudo leer la base de datos: " + fDescribeError(e), "sumprint",
                      salidaConfiguracion);
    } catch (...) {
        return fError("No se pudo leer la base de datos.", "sumprint", salidaConfiguracion);
    }
}

} // namespace sumprint

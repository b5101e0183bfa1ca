#pragma once
// sumprint: the send summary (report RPJ011) of one return named on the command line. It
// registers the report in SPOOL, writes the tagged summary under the registered name and the
// plain summary under the return's base name, renders the plain summary into a text file and
// copies that into the TMP folder. No window: messages go through msg::show (stderr when no
// handler is installed). Texts are UTF-8 in memory, Windows-1252 on disk.

#include "platform/dao/dao.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sumprint {

// Exit codes of the program.
enum Salida : int {
    salidaCorrecta = 0,
    salidaArgumento = 1, // missing, extra or malformed argument
    salidaSegundaCopia = 2,
    salidaConfiguracion = 3, // settings or database
    salidaDesconocida = 4,   // no such return
    salidaRestringida = 5,   // the user may not reach the taxpayer
    salidaArchivo = 6,       // an output file could not be written or copied
};

// The command line's fixed columns (1-based): 1-2 document type, 3-17 document number,
// 18-21 form, 22-27 period, 28 indicator, 29-36 the "NC" number. Columns count characters;
// a shorter text gives shorter or empty fields, characters past column 36 are ignored.
struct Argumento {
    std::string tip_doc_d;
    std::string doc_id_d;
    std::string formulario;
    std::string periodo;
    std::string sIndicador;
    std::string sNumeroNC;
};
Argumento fCortaArgumento(std::string_view texto);

// Why the argument cannot name a return, or nullopt when it can: the type and the period
// must be digits, the number present, and the parts of the base name must not name another
// folder; the columns the fields take hold no control character and nothing that is no text
// (the message names the first such column). The columns past them are not looked at.
constexpr std::size_t kColumnasUsadas = 36;
std::optional<std::string> fArgumentoInvalido(std::string_view texto, const Argumento &a);

// The text right-aligned in `ancho` by blanks in front, at most 80 of them; a text as long
// as the width or longer comes back unchanged.
std::string fCompletaDerecha(std::string_view texto, int ancho);

// True when the folder part of the path (up to its last separator) and the file exist.
bool fExisteArchivo(const std::string &ruta);

// Query period and display period of a "yyyymm" period ("00" as month names the year).
std::string fPeriodoConsulta(const std::string &periodo);
std::string fPeriodoMuestra(const std::string &periodo);

class Sumprint {
public:
    // Program-wide values (pLeeConfiguracion).
    std::string gsSysPath;   // ends with its separator, as written in the settings
    std::string gsBaseDatos; // DBPath followed directly by DBName
    std::string gsRutaRpt;   // gsSysPath + "RPT/"
    std::string gsRutaTmp;   // gsSysPath + "TMP/"
    std::string gsUsuario;   // SysUser exactly as read
    dao::Database *gdbBase = nullptr;

    // Reads the settings and opens the database. False, after its message, when the
    // database cannot be opened.
    bool pLeeConfiguracion();

    // The writer: SPOOL row, tagged summary, plain summary, two trace lines. Returns the
    // base name formulario + periodo + sIndicador + sNumeroNC. A step that fails is skipped
    // and noted in gFallos; a failed SPOOL registration ends the writer before anything is
    // written (another program's lock past the engine's wait is told as a locked database).
    std::string fResumenEnvio(const std::string &tip_doc_d, const std::string &doc_id_d,
                              const std::string &formulario, const std::string &periodo,
                              const std::string &sNumeroNC, const std::string &sIndicador);

    // The renderer: the report-folder file `nombre` into gsRutaRpt + name up to its first
    // "." + ".txt". False when the input is missing.
    bool fImprimeArchivo(const std::string &nombre);
    // One output line to the open output, a waiting page break first.
    void pImprimeLinea(const std::string &linea);

    // The file name the SPOOL registration gave the tagged summary ("" when it failed).
    std::string gsArchivo;
    // The registration tried first failed: the run wrote nothing.
    bool gbSinRegistro = false;
    // What the last fResumenEnvio could not do, in order, with the exit status each gives.
    struct Fallo {
        Salida salida;
        std::string texto;
        std::string titulo = "sumprint";
        msg::Icon icono = msg::Icon::Critical;
    };
    std::vector<Fallo> gFallos;
    // The last fImprimeArchivo ended through its error path (its message already shown).
    bool gbErrorRender = false;
    // Path of the rendered text file.
    std::string gsArchivoTexto;
    bool gbSaltoPendiente = false;
    bool gbTrazaPerdida = false; // a trace line was lost and said so

    // Date and time printed on the summary; the current local time when not set.
    std::optional<std::tm> ahora;

private:
    struct Cabecera;
    std::tm momento() const;
    void pCabeceraResumen();
    void pGrabaTraza(const std::string &sql);
    std::string fNombreContribuyente(int tipo, const std::string &numero);
    std::string fTipoDocCorto(int tipo);
    std::string GetBanco(const std::string &codigo);
    void pCuerpo(const Cabecera &cab, bool etiquetado, const std::string &sTipoDoc,
                 const std::string &sNombre, const std::string &sBanco);
    files::WriteResult pCierraSalida(const std::string &ruta);
    // The tagged summary under the name of its SPOOL row, or the next free one.
    void pGrabaEtiquetado(const std::string &texto, const std::string &tip_doc_d,
                          const std::string &doc_id_d);
    // A summary that could not be written, or that stands written on a disk that did not
    // confirm it: a failure of the run, in words that say which.
    void pFalloResumen(const std::string &archivo, const files::WriteResult &escrito);

    // Arguments of the current fResumenEnvio.
    int m_tipo = 0;
    std::string m_doc;
    std::string m_formulario;
    std::string m_periodo;
    std::string m_nc;
    double m_monto146 = 0;
    double m_monto180 = 0;

    std::string m_salida;                  // lines of the open output file, UTF-8
    std::unique_ptr<dao::Database> m_base; // the database pLeeConfiguracion opened
};

// The whole program: `argumentos` are the command line's arguments after the program name.
int Main(const std::vector<std::string> &argumentos);

} // namespace sumprint

#pragma once
// The zip imports of the monthly payments of the open return: payments on account (box 128,
// archive key & "_PC.zip", five fields a line, TMPACTA rows of type "4") and additional
// advance payments (box 126, key & "_AR.zip", two fields, type "7"). The archive holds one
// text file named like it with the extension .001; its lines replace every TMPACTA row of
// the type, in one transaction.
//
// The file key: a check character, "863" and the RUC's eleven digits, each turned by the
// family's fixed digit substitution for archive names (see kSustitucionDigitos).

#include <functional>
#include <string>

namespace imports {

// The digit that each digit 0 to 9 becomes in an archive's file key.
inline constexpr char kSustitucionDigitos[] = "7036925814";

// c & "863" & X, or "" when the RUC does not have 11 characters.
std::string KeyNombreArchivo(const std::string &xRuc);

// True when every line of `Texto` (the archive's text file, read by files::decodeText) before
// the first blank one ends with "|" and holds exactly `NumPipes` separators.
bool CuentaPye(const std::string &Texto, int NumPipes);

struct DefinicionZip {
    const char *caption;
    const char *sufijo;    // "_PC.zip"
    int numPipes;          // separators a line
    const char *tipoAsist; // "4"
};
const DefinicionZip &kPagosACuenta();
const DefinicionZip &kAnticipoAdicional();

enum class ResultadoZip {
    ErrorDescompresion, // the archive could not be unpacked (or is too large); nothing changed
    ArchivoDanado,      // the text file is missing, failed the line check or holds a byte that
                        // is no text; nothing changed
    Error,              // the transfer failed and was undone
    Detenido,           // the clerk stopped it; nothing changed and nothing was said
    Importado,
};

class ImportadorZip {
public:
    explicit ImportadorZip(const DefinicionZip &definicion);

    // The archive's name for a RUC.
    std::string fNombreArchivo(const std::string &sRuc) const;
    // The text file inside an archive of that name: the name less ".zip", and ".001".
    static std::string fNombreTexto(const std::string &sArchivo);

    // Reads the text file of `sArchivo` into memory, checks it and transfers its lines, with
    // the messages of each outcome (through msg::show). Nothing is written but the rows.
    ResultadoZip Importar(const std::string &sArchivo);

    // The line check and the transfer of the text file's bytes (no unzip, no final message):
    // Importado, ArchivoDanado or Detenido. A character that is no text refuses the file,
    // named by `sArchivo`, the archive that holds it.
    ResultadoZip Transferencia(const std::string &Bytes, const std::string &sArchivo);
    // The transfer of the decoded text. False when stopped: what it wrote is undone.
    bool TraDatos(const std::string &Texto);

    // Progress: the bar's value and the label's text.
    std::function<void(int valor, const std::string &texto)> alAvanzar;
    // Called between the import's steps and before each line of the transfer (pending window
    // events run there); false once the clerk stopped the import.
    std::function<bool()> continuar;

    const DefinicionZip &definicion;
};

} // namespace imports

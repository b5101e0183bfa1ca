#pragma once
// Text helpers the importers share: the lines of an import file, fields as the import files
// write them, and the error that stops an import.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace imports {

// An error that stops an import; shown as "Error Número " & " " & number & " - " & text.
class ErrorImportacion : public std::runtime_error {
public:
    ErrorImportacion(int number, const std::string &description);
    int number() const { return m_number; }
    const std::string &description() const { return m_description; }

private:
    int m_number;
    std::string m_description;
};

// The platform's error numbers the imports raise themselves.
inline constexpr int errDesbordamiento = 6;
inline constexpr int errArchivoNoEncontrado = 53;
inline constexpr int errAccesoArchivo = 75;
inline constexpr int errRutaNoEncontrada = 76;
ErrorImportacion errorDeArchivo(int number);

// The lines of a file's bytes as the platform reads them line by line: ended by CR LF, CR or
// LF; a last line without its end counts, the end of the last line adds none.
std::vector<std::string> lineasDe(std::string_view bytes);

inline constexpr char kDanado[] = "El Archivo esta dañado";

// The refusal of a file whose lines (UTF-8, as files::decodeText gives them) hold a character
// that is no text, naming `archivo` and where the first such character stands: a control
// character other than the tab (the five bytes Windows-1252 leaves undefined are read as
// such), or a character Windows-1252 cannot hold. Read on, such a character would be stored
// where no one sees it, or printed and sent as another. None when every character is text.
std::optional<std::string> fMensajeByteAjeno(const std::vector<std::string> &lineas,
                                             const std::string &archivo);

// Blanks (spaces only) removed at both ends.
std::string Trim(std::string_view text);
bool EnBlanco(std::string_view text);

// The number that the text's leading digits form, leading blanks skipped; 0 without digits.
double ValorNumerico(std::string_view text);

// Upper case letter by letter, accented letters too; a letter whose capital the file's code
// page cannot hold stays as it is. UTF-8 in and out.
std::string UCase(std::string_view text);
// The first n characters of a UTF-8 text.
std::string Left(std::string_view text, int n);
// Characters from the 1-based position, at most n; UTF-8.
std::string Mid(std::string_view text, int start, int n);

// "yyyymmdd" at the start of the text (what follows is not read) as a real date; the
// date written "yyyy-mm-dd" when it is one.
bool FechaValida(std::string_view text, std::string *iso = nullptr);

} // namespace imports

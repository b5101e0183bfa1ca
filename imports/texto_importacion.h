#pragma once
// Text helpers the importers share: the lines of an import file, fields as the import files
// write them, and the error that stops an import.

#include "platform/files/files.h"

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

// The refusal of an import file as damaged, naming `archivo` and the line of its first fault,
// where files::decodeText read its `bytes` into `leido`: a line that leaves the encoding the
// file began with (a byte that is no UTF-8 in a file begun in UTF-8, a UTF-8 letter in one begun
// in Windows-1252), since such a file has no right reading; or, in its first `lineas` lines (the
// ones the import reads), a character that is no text, which read on would be stored where no
// one sees it, or printed and sent as another. None when the file is whole.
std::optional<std::string> fMensajeDanado(std::string_view bytes, const files::DecodedText &leido,
                                          const std::string &archivo,
                                          size_t lineas = static_cast<size_t>(-1));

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

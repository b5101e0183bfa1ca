/*
 * Splits an import file's bytes into lines, finds the first damaged line and phrases its refusal,
 * and reads fields as the import files write them: blanks, leading digits, upper case, slices and
 * yyyymmdd dates. fMensajeDanado relies on numeroDeLinea counting line ends exactly as lineasDe
 * splits them, so the line number it names is the line the import reads under that number.
 * errorDeArchivo turns the platform's file error numbers into the ErrorImportacion that stops an
 * import, carrying the number beside its message.
 */
#include "imports/texto_importacion.h"

#include "platform/dao/dao.h"
#include "platform/files/files.h"
#include "platform/format/text.h"

#include <cstdio>

namespace imports {

ErrorImportacion::ErrorImportacion(int number, const std::string &description)
    : std::runtime_error(description)
    , m_number(number)
    , m_description(description)
{}

ErrorImportacion errorDeArchivo(int number)
{
    // A number other than these three is not kept: it becomes errAccesoArchivo (75) with the
    // general access text, so a caller only ever sees one of the four numbers.
    switch (number) {
    case errDesbordamiento: return ErrorImportacion(number, "Desbordamiento");
    case errArchivoNoEncontrado: return ErrorImportacion(number, "No se ha encontrado el archivo");
    case errRutaNoEncontrada:
        return ErrorImportacion(number, "No se ha encontrado la ruta de acceso");
    default: return ErrorImportacion(errAccesoArchivo, "Error de acceso a la ruta o el archivo");
    }
}

std::vector<std::string> lineasDe(std::string_view bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty bytes give no lines. Example: "a\r\nb\rc\n" gives a, b and c, since CR LF counts as
    // one end and the final end opens no empty line; "a\n\nb" gives a, an empty line and b.
    while (start < bytes.size()) {
        // A plain scan: find_first_of tries each of the two ends at every byte.
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (end == bytes.size()) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        // Skipping the LF of a CR LF pair here keeps it from closing an extra empty line.
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

namespace {

// The 1-based line of the byte at `posicion`, its ends counted as lineasDe counts them.
size_t numeroDeLinea(std::string_view texto, size_t posicion)
{
    size_t n = 1;
    for (size_t i = 0; i < posicion; ++i) {
        // A CR counts only when no LF follows it, so CR LF adds one line, as in lineasDe.
        if (texto[i] == '\n' || (texto[i] == '\r' && texto[i + 1] != '\n'))
            ++n;
    }
    return n;
}

std::string codigo(const char *formato, unsigned valor)
{
    char texto[16];
    // Both masks used below give at most ten characters for any 32-bit value, within the 16 bytes.
    std::snprintf(texto, sizeof texto, formato, valor);
    return texto;
}

} // namespace

std::optional<std::string> fMensajeDanado(std::string_view bytes, const files::DecodedText &leido,
                                          const std::string &archivo, size_t lineas)
{
    const auto danado = [&](size_t n, const std::string &que) {
        return std::string(kDanado) + ": " + archivo + "\nLa línea " + std::to_string(n)
               + " tiene un carácter " + que + ".";
    };
    // A character that is no text counts only within the first `lineas` lines, the ones the import
    // reads; a fault of encoding counts wherever it is, and is looked for only after this.
    if (leido.notText && numeroDeLinea(leido.text, *leido.notText) <= lineas) {
        const size_t inicio = *leido.notText;
        size_t fin = inicio;
        char32_t cp = 0;
        files::nextCodePoint(leido.text, fin, cp);
        const size_t n = numeroDeLinea(leido.text, inicio);
        // Below 0xA0 only the code is shown, not the character; from 0xA0 on the character itself
        // is quoted along with its U+ code point.
        if (cp < 0xA0)
            return danado(n, "que no es texto (código " + codigo("0x%02X", cp) + ")");
        // Every file the system writes is Windows-1252: such a letter would be printed and
        // sent as "?".
        return danado(n, "que el sistema no puede guardar: «"
                             + std::string(leido.text.substr(inicio, fin - inicio)) + "» ("
                             + codigo("U+%04X", cp) + ")");
    }
    if (leido.broken) {
        const size_t inicio = *leido.broken;
        const size_t n = numeroDeLinea(bytes, inicio);
        // In a file begun in UTF-8 the offending byte is named in hex; in one begun in
        // Windows-1252 the whole UTF-8 sequence found there is quoted with its code point.
        if (leido.utf8)
            return danado(n, "que no es UTF-8 (código "
                                 + codigo("0x%02X", static_cast<unsigned char>(bytes[inicio]))
                                 + "), y el archivo empieza en UTF-8");
        size_t fin = inicio;
        char32_t cp = 0;
        files::nextCodePoint(bytes, fin, cp);
        return danado(n, "en UTF-8 («" + std::string(bytes.substr(inicio, fin - inicio)) + "», "
                             + codigo("U+%04X", cp) + "), y el archivo empieza en Windows-1252");
    }
    return std::nullopt;
}

std::string Trim(std::string_view texto)
{
    return text::trim(texto);
}

bool EnBlanco(std::string_view text)
{
    return text.find_first_not_of(' ') == std::string_view::npos;
}

double ValorNumerico(std::string_view text)
{
    // With nothing but blanks, i is npos and the loop never runs. Digits stop at the first
    // non-digit: " 12a3" gives 12, and a leading sign gives 0.
    size_t i = text.find_first_not_of(' ');
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

std::string UCase(std::string_view text)
{
    return text::upper(text);
}

std::string Mid(std::string_view text, int start, int n)
{
    return text::mid(text, start, n);
}

std::string Left(std::string_view text, int n)
{
    return text::left(text, n);
}

bool FechaValida(std::string_view text, std::string *iso)
{
    // Only the first eight characters are read, and each must be a digit before any part is
    // computed.
    if (text.size() < 8)
        return false;
    for (size_t i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (text[i] - '0');
        return v;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years below 100 are refused. February gets 29 days only in a leap year: year 2000 is one,
    // being divisible by 400, and year 1900 is not, being divisible by 100 but not by 400.
    if (year < 100 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
    if (day > last)
        return false;
    // The ISO form is written only once every check has passed, so on false *iso stays as it was.
    if (iso) {
        iso->assign(text.substr(0, 4));
        iso->append(1, '-').append(text.substr(4, 2)).append(1, '-').append(text.substr(6, 2));
    }
    return true;
}

} // namespace imports

#include "imports/texto_importacion.h"

#include "platform/format/text.h"
#include "platform/dao/dao.h"

#include <QString>

namespace imports {

ErrorImportacion::ErrorImportacion(int number, const std::string &description)
    : std::runtime_error(description)
    , m_number(number)
    , m_description(description)
{}

ErrorImportacion errorDeArchivo(int number)
{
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
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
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
    size_t i = text.find_first_not_of(' ');
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

namespace {

// Characters above Latin-1 that Windows-1252 holds.
bool enCp1252(char32_t c)
{
    if (c < 0x100)
        return c < 0x80 || c >= 0xA0;
    switch (c) {
    case 0x152:
    case 0x153:
    case 0x160:
    case 0x161:
    case 0x178:
    case 0x17D:
    case 0x17E:
    case 0x192:
    case 0x2C6:
    case 0x2DC:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2020:
    case 0x2021:
    case 0x2022:
    case 0x2026:
    case 0x2030:
    case 0x2039:
    case 0x203A:
    case 0x20AC:
    case 0x2122: return true;
    default: return false;
    }
}

} // namespace

std::string UCase(std::string_view text)
{
    std::string upper;
    upper.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            upper += (b >= 'a' && b <= 'z') ? static_cast<char>(b - 'a' + 'A') : text[i];
            ++i;
            continue;
        }
        const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (n == 1 || i + n > text.size()) {
            upper += text[i++];
            continue;
        }
        char32_t c = b & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const char32_t mayuscula = QChar::toUpper(c);
        if (mayuscula == c || !enCp1252(mayuscula)) {
            upper.append(text.substr(i, n));
        } else if (mayuscula < 0x800) {
            upper += static_cast<char>(0xC0 | (mayuscula >> 6));
            upper += static_cast<char>(0x80 | (mayuscula & 0x3F));
        } else {
            upper += static_cast<char>(0xE0 | (mayuscula >> 12));
            upper += static_cast<char>(0x80 | ((mayuscula >> 6) & 0x3F));
            upper += static_cast<char>(0x80 | (mayuscula & 0x3F));
        }
        i += n;
    }
    return upper;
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
    if (year < 100 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + ((month == 2 && leap) ? 1 : 0);
    if (day > last)
        return false;
    if (iso) {
        const std::string t(text.substr(0, 8));
        *iso = t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2);
    }
    return true;
}

} // namespace imports

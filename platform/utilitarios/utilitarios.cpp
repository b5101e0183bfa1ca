/*
 * Implements the Utilitarios checks and filters on top of a few local helpers: digit and letter
 * tests, a map from marked capitals to bare ones, and a date reader that turns "dd/mm/yyyy" into a
 * number that sorts like the date. The check-digit methods work digit by digit on ASCII text, and
 * the padding methods measure width with text::length. The key filters map one character code to
 * the code to keep, or to 0 to drop it. MostrarMensaje passes its text and title straight to the
 * message box.
 */
#include "platform/utilitarios/utilitarios.h"

#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/format/text.h"

#include <optional>

namespace {

// The character code of the Backspace key; every key filter lets it through so that editing keeps
// working.
constexpr int kBackspace = 8;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters of the code page beyond ASCII: À-Ö, Ø-ö, ø-ÿ, and Š š Œ œ Ž ž Ÿ.
bool isAccentedLetter(int c)
{
    // The Latin-1 block from À to ÿ, less × (0xD7) and ÷ (0xF7), which are signs and not letters.
    if (c >= 0xC0 && c <= 0xFF)
        return c != 0xD7 && c != 0xF7;
    // The Windows-1252 letters outside that block, given by their Unicode code points.
    return c == 0x160 || c == 0x161 || c == 0x152 || c == 0x153 || c == 0x17D || c == 0x17E
           || c == 0x178;
}

// The capital of the code page without its mark (Ñ is N, Ü is U); the character itself when it
// has no mark or is no single letter without it (Æ, Œ, ß).
char32_t bareCapital(char32_t c)
{
    if (c >= 0xC0 && c <= 0xC5)
        return 'A';
    if (c >= 0xC8 && c <= 0xCB)
        return 'E';
    if (c >= 0xCC && c <= 0xCF)
        return 'I';
    if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8)
        return 'O';
    if (c >= 0xD9 && c <= 0xDC)
        return 'U';
    // Ç, Ñ, Ý and the Windows-1252 capitals outside the Latin-1 block; Æ (0xC6) and any other code
    // fall to the default and come back unchanged.
    switch (c) {
    case 0xC7: return 'C';
    case 0xD1: return 'N';
    case 0xDD:
    case 0x178: return 'Y';
    case 0x160: return 'S';
    case 0x17D: return 'Z';
    default: return c;
    }
}

// True on an empty text, so callers that need at least one digit test the size themselves.
bool allDigits(std::string_view s)
{
    for (char c : s) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

std::optional<int> readDate(std::string_view s)
{
    // Only the exact form is taken, with a two-digit day and month and a four-digit year:
    // "1/2/2024" fails on its length.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        return std::nullopt;
    const std::string_view dd = s.substr(0, 2);
    const std::string_view mm = s.substr(3, 2);
    const std::string_view yyyy = s.substr(6, 4);
    if (!allDigits(dd) || !allDigits(mm) || !allDigits(yyyy))
        return std::nullopt;
    const int d = (dd[0] - '0') * 10 + (dd[1] - '0');
    const int m = (mm[0] - '0') * 10 + (mm[1] - '0');
    int y = 0;
    for (char c : yyyy)
        y = y * 10 + (c - '0');
    if (m < 1 || m > 12 || d < 1)
        return std::nullopt;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2024 and 2000 are leap years and 2100 is not, so 29/02/2100 gives
    // nothing.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > last)
        return std::nullopt;
    // Packs the date as yyyymmdd so that integer order is date order: 05/03/2024 gives 20240305.
    return y * 10000 + m * 100 + d;
}

} // namespace

bool Utilitarios::ExisteArchivo(const std::string &path) const
{
    return files::fileExists(path);
}

bool Utilitarios::ValidaRUC(std::string_view ruc) const
{
    // Example: "10000000006" gives a sum of 1*5 = 5, and 11 - 5 = 6 matches the last digit.
    if (ruc.size() != 11 || !allDigits(ruc))
        return false;
    static constexpr int kWeights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (ruc[i] - '0') * kWeights[i];
    // sum % 11 lies in 0..10, so check lies in 1..11 before the two remaps.
    int check = 11 - sum % 11;
    if (check == 10)
        check = 0;
    else if (check == 11)
        check = 1;
    return ruc[10] - '0' == check;
}

std::string Utilitarios::CaracterControl(std::string_view text) const
{
    static constexpr int kWeights[3] = {3, 7, 1};
    int sum = 0;
    int position = 0;
    // Only digits advance the position, so "A12" weighs 1 by 3 and 2 by 7: the sum is 17, the
    // check is (10 - 7) % 10 = 3, and the result is "A123".
    for (char c : text) {
        if (isDigit(c))
            sum += (c - '0') * kWeights[position++ % 3];
    }
    return std::string(text) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string Utilitarios::RellenaDerecha(std::string_view text, int width) const
{
    return Rellena(text, width, ' ');
}

std::string Utilitarios::RellenaIzquierda(std::string_view text, int width) const
{
    // The width is counted in characters while the padding is made of one-byte blanks: "ñá" has
    // length 2, so a width of 5 adds 3 blanks.
    const size_t n = text::length(text);
    if (width <= 0 || n >= static_cast<size_t>(width))
        return std::string(text);
    return std::string(width - n, ' ') + std::string(text);
}

std::string Utilitarios::Rellena(std::string_view text, int width, char fill) const
{
    const size_t n = text::length(text);
    if (width <= 0 || n >= static_cast<size_t>(width))
        return std::string(text);
    return std::string(text) + std::string(width - n, fill);
}

bool Utilitarios::EsNumerico(std::string_view text, int, int, int) const
{
    return !text.empty() && allDigits(text);
}

bool Utilitarios::EsAlfanumerico(std::string_view text, int, int) const
{
    if (text.empty())
        return false;
    for (char c : text) {
        // The cast keeps bytes above 127 positive, so the UTF-8 bytes of accented letters are
        // refused as non-letters.
        if (!isDigit(c) && !isAsciiLetter(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool Utilitarios::ValidaRangoFecha(std::string_view date, std::string_view from,
                                   std::string_view to) const
{
    const auto d = readDate(date);
    const auto lo = readDate(from);
    const auto hi = readDate(to);
    // A malformed or impossible date in any of the three makes the answer false.
    return d && lo && hi && *lo <= *d && *d <= *hi;
}

std::string Utilitarios::DigitosOrden(std::string_view orderFirst, std::string_view orderSecond)
{
    if (orderFirst.size() > 8 || orderSecond.size() > 2 || !allDigits(orderFirst)
        || !allDigits(orderSecond))
        return {};
    // long long because the first part can reach 99999999, and 99999999 * 100 + 99 exceeds a
    // 32-bit int.
    long long first = 0;
    for (char c : orderFirst)
        first = first * 10 + (c - '0');
    int second = 0;
    for (char c : orderSecond)
        second = second * 10 + (c - '0');
    // Example: first "1" and second "0" give 100 % 97 = 3, written as "03". An empty part counts
    // as 0, since allDigits accepts it.
    const int check = static_cast<int>((first * 100 + second) % 97);
    return std::string{static_cast<char>('0' + check / 10), static_cast<char>('0' + check % 10)};
}

bool Utilitarios::ValidaNumeroOrden(std::string_view controlNumber, std::string_view orderFirst,
                                    std::string_view orderSecond) const
{
    if (controlNumber.size() < 2 || !allDigits(controlNumber))
        return false;
    const std::string digits = DigitosOrden(orderFirst, orderSecond);
    // Only the last two digits are compared with the order's digits; the rest of the control
    // number is only required to be digits.
    return !digits.empty() && controlNumber.substr(controlNumber.size() - 2) == digits;
}

int Utilitarios::FiltraNumero(int keyAscii, int decimalPoint, int, int) const
{
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackspace)
        return keyAscii;
    if (keyAscii == '.' && decimalPoint != 0)
        return keyAscii;
    return 0;
}

int Utilitarios::FiltraDocumento(int keyAscii, int, int) const
{
    if (isAsciiLetter(keyAscii) || (keyAscii >= '0' && keyAscii <= '9') || keyAscii == kBackspace)
        return keyAscii;
    return 0;
}

int Utilitarios::FiltraNombre(int keyAscii) const
{
    if (keyAscii == kBackspace)
        return keyAscii;
    // Other control codes and DEL are dropped; printable keys that are not letters come through
    // the mapping unchanged.
    if (keyAscii < 32 || keyAscii == 127)
        return 0;
    // The name fields take A to Z only: a marked letter keeps its place as the bare letter.
    return static_cast<int>(bareCapital(text::upperLetter(static_cast<char32_t>(keyAscii))));
}

int Utilitarios::FiltraApellido(int keyAscii, int) const
{
    // Accented letters are kept as typed here, whereas FiltraNombre strips their marks.
    if (keyAscii == kBackspace || isAsciiLetter(keyAscii) || isAccentedLetter(keyAscii)
        || (keyAscii >= '0' && keyAscii <= '9'))
        return keyAscii;
    switch (keyAscii) {
    case ' ':
    case '.':
    case ',':
    case '-':
    case '\'':
    case '&':
    case '/':
    case '(':
    case ')': return keyAscii;
    default: return 0;
    }
}

void Utilitarios::MostrarMensaje(const std::string &text, const std::string &title, int, int,
                                 int) const
{
    // The family's notices are errors: they carry the critical icon.
    msg::show(text, msg::Buttons::Ok, msg::Icon::Critical, title);
}

// The platform's functions that the module's SQL text calls, with the platform's results.
// A function given Null returns Null, as the platform's SQL does, so sums skip such rows.

#include "platform/dao/connection_impl.h"
#include "platform/dao/dao_text.h"
#include "platform/dao/field_value.h"
#include "platform/dao/recordset_impl.h"
#include "platform/format/numfmt.h"
#include "platform/format/text.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace dao::detail {

namespace {

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// The text of a value as the platform converts it: numbers without a trailing ".0".
std::string textOf(sqlite3_value *v)
{
    // Integers go through std::to_string and floats through numfmt::DoubleText; text and blobs are
    // taken byte for byte, the length read with sqlite3_value_bytes after sqlite3_value_text so
    // that it counts the converted text.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numfmt::DoubleText(sqlite3_value_double(v));
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
    }
}

void resultText(sqlite3_context *ctx, const std::string &text)
{
    // SQLITE_TRANSIENT makes the engine copy the bytes, since `text` is often a temporary that
    // ends when this returns.
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, int number)
{
    // The error text is the number, a bar, then the standard message for it: 5 gives "5|" followed
    // by standardMessage(5).
    const std::string text = std::to_string(number) + "|" + standardMessage(number);
    sqlite3_result_error(ctx, text.c_str(), -1);
}

// Whole-number arguments (positions, lengths) as the platform rounds them.
std::int64_t wholeOf(sqlite3_value *v)
{
    // Floats are rounded with std::nearbyint in the current rounding mode; under the default mode
    // halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Anything else is first read
    // by numfmt::Val, then rounded the same way.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return static_cast<std::int64_t>(std::nearbyint(sqlite3_value_double(v)));
    return static_cast<std::int64_t>(std::nearbyint(numfmt::Val(textOf(v))));
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Registered with any argument count, so the count is checked here; a wrong count, a start
    // below 1 or a negative length all give error 5.
    if (argc < 2 || argc > 3) {
        resultError(ctx, 5);
        return;
    }
    // Null text gives Null before the start is looked at, so mid with a Null text and start 0
    // gives Null, not an error.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t start = wholeOf(argv[1]);
    // Without a length the count is INT64_MAX, which asks utf8Mid for everything from the start
    // on.
    const std::int64_t count = argc == 3 ? wholeOf(argv[2]) : INT64_MAX;
    if (start < 1 || count < 0) {
        resultError(ctx, 5);
        return;
    }
    const std::string text = textOf(argv[0]);
    // The 1-based start becomes a 0-based offset: mid(x, 2, 3) asks utf8Mid for 3 from offset 1.
    resultText(ctx, utf8Mid(text, static_cast<std::size_t>(start - 1),
                            static_cast<std::size_t>(count)));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Registered with exactly two arguments; as with mid, Null text gives Null before the count is
    // read, and a negative count gives error 5.
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t count = wholeOf(argv[1]);
    if (count < 0) {
        resultError(ctx, 5);
        return;
    }
    resultText(ctx, utf8Mid(textOf(argv[0]), 0, static_cast<std::size_t>(count)));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t count = wholeOf(argv[1]);
    if (count < 0) {
        resultError(ctx, 5);
        return;
    }
    const std::string text = textOf(argv[0]);
    const std::size_t length = text::length(text);
    // Clamped to the text's length so that `length - n` cannot wrap: length 5 and count 8 give n 5
    // and offset 0, the whole text.
    const std::size_t n = std::min<std::size_t>(length, static_cast<std::size_t>(count));
    resultText(ctx, utf8Mid(text, length - n, n));
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is measured as the text textOf gives it, in text::length's units.
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(text::length(textOf(argv[0]))));
}

// The platform trims blanks only, not tabs or line ends.
void trimmed(sqlite3_context *ctx, sqlite3_value *v, bool left, bool right)
{
    if (isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string text = textOf(v);
    std::size_t from = 0;
    std::size_t to = text.size();
    // Only the space byte is skipped; an all-blank text ends with from equal to to and gives empty
    // text.
    if (left)
        while (from < to && text[from] == ' ')
            ++from;
    if (right)
        while (to > from && text[to - 1] == ' ')
            --to;
    resultText(ctx, text.substr(from, to - from));
}

void fnTrim(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimmed(ctx, argv[0], true, true);
}

void fnLTrim(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimmed(ctx, argv[0], true, false);
}

void fnRTrim(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimmed(ctx, argv[0], false, true);
}

void fnUCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A number is cased as the text textOf gives it.
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, upper(textOf(argv[0])));
}

void fnLCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, lower(textOf(argv[0])));
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Numbers come back as doubles, so an integer 3 gives the float 3.0; text and blobs are read
    // by numfmt::Val.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: sqlite3_result_double(ctx, numfmt::Val(textOf(argv[0])));
    }
}

// instr([start,] text, sought): 1-based position, 0 when absent; letters compare without
// regard to case, as the module's database compares texts.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2 || argc > 3) {
        resultError(ctx, 5);
        return;
    }
    // With three arguments the first is the start and the two texts move one place along; `first`
    // indexes the text searched.
    std::int64_t start = 1;
    int first = 0;
    if (argc == 3) {
        // A Null start is error 94, unlike Null texts, which give Null.
        if (isNull(argv[0])) {
            resultError(ctx, 94);
            return;
        }
        start = wholeOf(argv[0]);
        first = 1;
        if (start < 1) {
            resultError(ctx, 5);
            return;
        }
    }
    if (isNull(argv[first]) || isNull(argv[first + 1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Both sides are upper-cased before searching, which is how case is ignored.
    const std::string text = upper(textOf(argv[first]));
    const std::string sought = upper(textOf(argv[first + 1]));
    const std::size_t length = text::length(text);
    // A start past the end finds nothing, except that an empty sought text may sit one place past
    // the last character: on a text of length 3, an empty sought text at start 4 gives 4, any
    // other gives 0.
    if (static_cast<std::size_t>(start) > length + (sought.empty() ? 1 : 0)) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // The search runs on bytes: the start becomes a byte offset here, and the byte position found
    // is turned back into a count of text::length units plus one.
    const std::size_t from = text::byteOffset(text, static_cast<std::size_t>(start - 1));
    const std::size_t at = text.find(sought, from);
    if (at == std::string::npos) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(text::length(text.substr(0, at)) + 1));
}

// Value of a numeric conversion: numbers as they are, texts read the platform's way.
std::optional<double> numberOf(sqlite3_value *v)
{
    // An empty optional from numfmt::CDbl means the text is no number; callers turn that into
    // error 13 or into a false condition.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: return numfmt::CDbl(textOf(v));
    }
}

void fnCDbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::optional<double> d = numberOf(argv[0]);
    if (!d)
        resultError(ctx, 13);
    else
        sqlite3_result_double(ctx, *d);
}

// A conversion to a whole number: "type mismatch" (13) for what is no number, "overflow" (6)
// for one out of the type's range.
template<typename Conversion>
void resultWhole(sqlite3_context *ctx, sqlite3_value *v, Conversion convert)
{
    const std::optional<double> d = numberOf(v);
    if (!d) {
        resultError(ctx, 13);
        return;
    }
    // `convert` gives an empty result when the value lies outside the type's range, and that is
    // error 6.
    const auto n = convert(*d);
    if (!n)
        resultError(ctx, 6);
    else
        sqlite3_result_int64(ctx, *n);
}

void fnCLng(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // An integer argument goes back unchanged, without the round trip through a double that the
    // other kinds take.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    resultWhole(ctx, argv[0], [](double d) { return numfmt::CLng(d); });
}

void fnCInt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // No integer shortcut here: every value, integers included, goes through numfmt::CInt and its
    // range check.
    resultWhole(ctx, argv[0], [](double d) { return numfmt::CInt(d); });
}

void fnCStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textOf(argv[0]));
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1 || argc > 2) {
        resultError(ctx, 5);
        return;
    }
    // The argument is handed back with its own type; with no second argument a Null becomes empty
    // text, not 0.
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc == 2)
        sqlite3_result_value(ctx, argv[1]);
    else
        resultText(ctx, std::string());
}

// iif(condition, then, else): a condition is true when it is a number other than 0.
void fnIif(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool condition = false;
    // Null and text that is no number are false; text read as a number counts by its value, so "0"
    // is false and "2" true. Both branches arrive already evaluated, as for any SQL function.
    if (!isNull(argv[0])) {
        const std::optional<double> d = numberOf(argv[0]);
        condition = d && *d != 0;
    }
    sqlite3_result_value(ctx, condition ? argv[1] : argv[2]);
}

// Fields stay 0 when the text holds only the date part, so its time reads as midnight.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool readDigits(const std::string &text, std::size_t at, std::size_t count, int &out)
{
    // Reads exactly `count` decimal digits; a sign, a blank or too short a text fails, and `out`
    // is left unchanged on failure.
    if (at + count > text.size())
        return false;
    int n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    out = n;
    return true;
}

// Dates are stored as "yyyy-mm-dd hh:mm:ss" (or the date part alone).
std::optional<DateParts> parseDate(const std::string &text)
{
    DateParts d;
    // Only the two stored lengths are accepted, so a single-digit month or any trailing text makes
    // it no date.
    if (text.size() != 10 && text.size() != 19)
        return std::nullopt;
    if (!readDigits(text, 0, 4, d.year) || text[4] != '-' || !readDigits(text, 5, 2, d.month)
        || text[7] != '-' || !readDigits(text, 8, 2, d.day))
        return std::nullopt;
    if (text.size() == 19
        && (text[10] != ' ' || !readDigits(text, 11, 2, d.hour) || text[13] != ':'
            || !readDigits(text, 14, 2, d.minute) || text[16] != ':'
            || !readDigits(text, 17, 2, d.second)))
        return std::nullopt;
    // The day is checked against 1 to 31 alone, not against its month, and the time parts are not
    // range-checked.
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)
        return std::nullopt;
    return d;
}

bool isDatePattern(std::string_view pattern)
{
    // One date letter anywhere, in either case, makes the whole pattern a date pattern; "#,##0.00"
    // has none and stays numeric.
    for (char c : pattern) {
        switch (c) {
        case 'd':
        case 'D':
        case 'm':
        case 'M':
        case 'y':
        case 'Y':
        case 'h':
        case 'H':
        case 'n':
        case 'N':
        case 's':
        case 'S': return true;
        default: break;
        }
    }
    return false;
}

std::string twoDigits(int n)
{
    std::string s = std::to_string(n);
    // Pads one digit to two: 5 gives "05", 12 stays "12".
    return s.size() < 2 ? "0" + s : s;
}

// Date patterns: yyyy, yy, mm or m (month; minutes right after an hour), dd or d, hh or h,
// nn or n, ss or s; every other character is written as it is.
std::string formatDate(const DateParts &d, std::string_view pattern)
{
    std::string out;
    bool afterHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Runs of the same letter, case ignored, are taken together: "dd" is one run of 2, "yyyy"
        // one of 4.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        std::size_t run = 1;
        while (i + run < pattern.size()
               && std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        switch (c) {
        case 'y':
            // Three or more y's give the full year; one or two give its last two digits, padded.
            if (run >= 3) {
                out += std::to_string(d.year);
            } else {
                out += twoDigits(d.year % 100);
            }
            break;
        case 'm':
            // After an hour run an m run means minutes, since only an m run clears afterHour: in
            // "hh:mm" the colon leaves it set, so the second run gives minutes.
            if (afterHour)
                out += run >= 2 ? twoDigits(d.minute) : std::to_string(d.minute);
            else
                out += run >= 2 ? twoDigits(d.month) : std::to_string(d.month);
            afterHour = false;
            break;
        case 'd': out += run >= 2 ? twoDigits(d.day) : std::to_string(d.day); break;
        case 'h':
            out += run >= 2 ? twoDigits(d.hour) : std::to_string(d.hour);
            afterHour = true;
            break;
        case 'n': out += run >= 2 ? twoDigits(d.minute) : std::to_string(d.minute); break;
        case 's': out += run >= 2 ? twoDigits(d.second) : std::to_string(d.second); break;
        // Any other character, digits and separators included, is copied as the run it forms.
        default: out.append(pattern.substr(i, run)); break;
        }
        i += run;
    }
    return out;
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1 || argc > 2) {
        resultError(ctx, 5);
        return;
    }
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // One argument or a Null pattern gives the value's plain text.
    if (argc == 1 || isNull(argv[1])) {
        resultText(ctx, textOf(argv[0]));
        return;
    }
    const std::string pattern = textOf(argv[1]);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // A number given a date pattern comes back as its plain text; numbers are never read as
        // dates.
        if (isDatePattern(pattern))
            resultText(ctx, textOf(argv[0]));
        else
            resultText(ctx, numfmt::Format(sqlite3_value_double(argv[0]), pattern));
        return;
    }
    const std::string text = textOf(argv[0]);
    if (isDatePattern(pattern)) {
        const std::optional<DateParts> date = parseDate(text);
        // Text that parseDate refuses comes back unchanged under a date pattern.
        resultText(ctx, date ? formatDate(*date, pattern) : text);
        return;
    }
    resultText(ctx, numfmt::Format(std::string_view(text), pattern));
}

// valor_campo(type, value): dao::fieldValue in SQL. A value already of its field's kind is
// handed back as it is, without a copy.
void fnValorCampo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The type must arrive as an integer from 0 to FieldType::Memo; a float, a text or a number
    // outside that range gives errInvalidOperation.
    const sqlite3_int64 code = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || code < 0
        || code > static_cast<int>(FieldType::Memo)) {
        resultError(ctx, errInvalidOperation);
        return;
    }
    const auto type = static_cast<FieldType>(code);
    sqlite3_value *v = argv[1];
    const int kind = sqlite3_value_type(v);
    // Null already fits every field type, so it is handed back as it is.
    bool same = kind == SQLITE_NULL;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: same = same || kind == SQLITE_TEXT; break;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::Currency: same = same || kind == SQLITE_INTEGER; break;
    case FieldType::Single:
    case FieldType::Double:
        // Floats fit Single or Double only when finite; infinities and NaN go through fieldValue.
        same = same || (kind == SQLITE_FLOAT && std::isfinite(sqlite3_value_double(v)));
        break;
    case FieldType::Date:
        same = same
               || (kind == SQLITE_TEXT
                   && isFullDate({reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                  static_cast<std::size_t>(sqlite3_value_bytes(v))}));
        break;
    // Other field types never take the shortcut and always go through fieldValue.
    default: break;
    }
    if (same) {
        sqlite3_result_value(ctx, v);
        return;
    }
    // fieldValue raises DaoError where setField refuses the value; its number becomes the SQL
    // error, and any other exception is reported as out of memory.
    try {
        const Value stored = fieldValue(type, argumentValue(v));
        if (stored.isInteger())
            sqlite3_result_int64(ctx, stored.toInt());
        else if (stored.isDouble())
            sqlite3_result_double(ctx, stored.toDouble());
        else
            resultText(ctx, stored.toString());
    } catch (const DaoError &e) {
        resultError(ctx, e.number());
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// `args` is the count the engine checks before calling; -1 lets any count through, and those
// functions check it themselves.
struct Function {
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

} // namespace

void registerJetFunctions(sqlite3 *db)
{
    static const Function functions[] = {
        {"mid", -1, fnMid},
        {"left", 2, fnLeft},
        {"right", 2, fnRight},
        {"len", 1, fnLen},
        {"trim", 1, fnTrim},
        {"ltrim", 1, fnLTrim},
        {"rtrim", 1, fnRTrim},
        {"ucase", 1, fnUCase},
        {"lcase", 1, fnLCase},
        {"val", 1, fnVal},
        {"instr", -1, fnInstr},
        {"cdbl", 1, fnCDbl},
        {"clng", 1, fnCLng},
        {"cint", 1, fnCInt},
        {"cstr", 1, fnCStr},
        {"nz", -1, fnNz},
        {"iif", 3, fnIif},
        {"format", -1, fnFormat},
        {"valor_campo", 2, fnValorCampo},
    };
    // SQLITE_DETERMINISTIC lets the engine treat calls with the same arguments as giving the same
    // result; SQL names these functions without regard to case.
    for (const Function &f : functions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   f.fn, nullptr, nullptr, nullptr);
}

} // namespace dao::detail

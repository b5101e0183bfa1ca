#include "db/control_number.h"

#include "platform/format/text.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {

namespace {

// A single keeps seven significant digits; beyond that magnitude it is written with an
// exponent, as the platform writes singles.
std::string singleText(double value)
{
    return numfmt::NumberText(static_cast<float>(value), 7);
}

// "yyyy-mm-dd hh:mm:ss" (or a date alone) -> "yyyymmdd".
std::string dateText(const std::string &stored)
{
    std::string digits;
    for (char c : stored.substr(0, 10)) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

// The last three digits of the sum written as a whole number, rounded half away from zero.
std::string lastThreeDigits(double sum)
{
    const double whole = std::round(std::fabs(sum));
    const int digits = static_cast<int>(std::fmod(whole, 1000.0));
    return {static_cast<char>('0' + digits / 100), static_cast<char>('0' + digits / 10 % 10),
            static_cast<char>('0' + digits % 10)};
}

// Below this a whole number is written with all its digits, and read back it is itself.
constexpr double kExactWhole = 1e15;

bool isExactWhole(double value)
{
    return std::fabs(value) < kExactWhole && value == std::trunc(value);
}

// The number a text of digits alone reads as, when it has no more digits than are exact.
std::optional<double> plainDigits(std::string_view text)
{
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return static_cast<double>(number);
}

// A text field's text as the control number reads it, without a copy; none for other fields.
std::optional<std::string_view> heldText(dao::FieldType type, const dao::Value &value)
{
    const std::string *held = value.text();
    if (!held || (type != dao::FieldType::Text && type != dao::FieldType::Memo))
        return std::nullopt;
    return text::trimView(*held);
}

// What a leading field adds: the number its text reads as, 0 when it reads as none.
double leadingAmount(dao::FieldType type, const dao::Value &value)
{
    if (const std::optional<std::string_view> held = heldText(type, value)) {
        if (const std::optional<double> number = plainDigits(*held))
            return *number;
    }
    switch (type) {
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
    case dao::FieldType::Currency:
    case dao::FieldType::Double:
        // The text is NumberText(value.toDouble()): a whole number needs no writing.
        if (const double number = value.toDouble(); isExactWhole(number))
            return number;
        break;
    default: break;
    }
    const std::string text = controlFieldText(type, value);
    if (const std::optional<double> number = plainDigits(text))
        return *number;
    return numfmt::IsNumeric(text) ? numfmt::Val(text) : 0.0;
}

double positionSum(std::string_view bytes)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        sum += static_cast<double>(k + 1) * static_cast<unsigned char>(bytes[k]);
    return sum;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What a later field adds: each character's Windows-1252 code, as the platform stores it,
// times its position. ASCII is the same in both, so such a text is read where it lies.
double characterSum(dao::FieldType type, const dao::Value &value)
{
    if (const std::optional<std::string_view> held = heldText(type, value); held && isAscii(*held))
        return positionSum(*held);
    const std::string text = controlFieldText(type, value);
    if (isAscii(text))
        return positionSum(text);
    return positionSum(files::utf8ToCp1252(text));
}

} // namespace

std::string controlFieldText(dao::FieldType type, const dao::Value &value)
{
    if (value.isNull())
        return {};
    switch (type) {
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
    case dao::FieldType::Currency:
    case dao::FieldType::Double: return numfmt::NumberText(value.toDouble());
    case dao::FieldType::Single: return singleText(value.toDouble());
    case dao::FieldType::Date: return dateText(value.toString());
    case dao::FieldType::Text:
    case dao::FieldType::Memo: return text::trim(value.toString());
    case dao::FieldType::Boolean: return {};
    }
    return {};
}

std::string numeroControl(int n, std::span<const dao::FieldType> types,
                          std::span<const dao::Value> values)
{
    const std::size_t counted = std::min(types.size(), values.size());
    const std::size_t leading = std::min(static_cast<std::size_t>(std::max(n, 0)), counted);

    double first = 0.0;
    for (std::size_t i = 0; i < leading; ++i)
        first += leadingAmount(types[i], values[i]);

    double second = 0.0;
    for (std::size_t i = leading; i < counted; ++i)
        second += characterSum(types[i], values[i]);

    return lastThreeDigits(first) + lastThreeDigits(second);
}

std::string fNumeroControl(const dao::Recordset &recordset, int n)
{
    // The last field is cnumero.
    const int counted = std::max(recordset.fieldCount() - 1, 0);
    std::vector<dao::FieldType> types;
    std::vector<dao::Value> values;
    types.reserve(static_cast<std::size_t>(counted));
    values.reserve(static_cast<std::size_t>(counted));
    for (int i = 0; i < counted; ++i) {
        types.push_back(recordset.fieldType(i));
        values.push_back(recordset.field(i));
    }
    return numeroControl(n, types, values);
}

} // namespace db

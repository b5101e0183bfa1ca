#include "db/control_number.h"

#include "platform/format/text.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace db {

namespace {

// A single keeps seven significant digits; beyond that magnitude it is written with an
// exponent, as the platform writes singles.
std::string singleText(double value)
{
    const float f = static_cast<float>(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(f));
    const double rounded = std::strtod(buffer, nullptr);
    const double magnitude = std::fabs(rounded);
    if (magnitude != 0.0 && magnitude >= 1e7) {
        // "d.dddddde+XX" -> "d.dddddE+XX" without trailing zeros of the mantissa.
        std::string text(buffer);
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const int exponent = std::atoi(text.c_str() + e + 1);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0')
                mantissa.pop_back();
            if (mantissa.back() == '.')
                mantissa.pop_back();
        }
        char exp[8];
        std::snprintf(exp, sizeof exp, "E+%02d", exponent);
        return mantissa + exp;
    }
    return numfmt::NumberText(rounded);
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
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%03d", digits);
    return buffer;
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

std::string numeroControl(int counted, int n, const ControlField &field)
{
    const int leading = std::min(n, counted);

    double first = 0.0;
    for (int i = 0; i < leading; ++i) {
        const std::string text = field(i);
        if (numfmt::IsNumeric(text))
            first += numfmt::Val(text);
    }

    double second = 0.0;
    for (int i = std::max(leading, 0); i < counted; ++i) {
        // Characters count by their Windows-1252 code, as the platform stores them.
        const std::string bytes = files::utf8ToCp1252(field(i));
        for (std::size_t k = 0; k < bytes.size(); ++k)
            second += static_cast<double>(k + 1) * static_cast<unsigned char>(bytes[k]);
    }

    return lastThreeDigits(first) + lastThreeDigits(second);
}

std::string fNumeroControl(const dao::Recordset &recordset, int n)
{
    // The last field is cnumero.
    return numeroControl(recordset.fieldCount() - 1, n, [&recordset](int i) {
        return controlFieldText(recordset.fieldType(i), recordset.field(i));
    });
}

} // namespace db

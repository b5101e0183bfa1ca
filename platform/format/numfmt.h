#pragma once
// Number reading and formatting, independent of the locale: "," groups thousands and "." is
// the decimal point. Every conversion and pattern the module uses lives here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numfmt {

// Reads a number from the start of the text: leading blanks skipped, optional sign, digits
// with "." as decimal point and an optional exponent; stops at the first other character.
// "  12abc" gives 12, "1,500" gives 1, "" gives 0.
double Val(std::string_view text);

// True when the whole text reads as a number: blanks around it, a sign or parentheses,
// digits with "," groups and one ".", an optional exponent. "" and blanks are not numbers.
bool IsNumeric(std::string_view text);

// Conversions that fail (nullopt) where the platform raises a type mismatch or overflow.
// "(1,234)" reads -1234. CInt and CLng round halves to even, as the platform does.
std::optional<double> CDbl(std::string_view text);
std::optional<std::int64_t> CLng(std::string_view text);
std::optional<std::int16_t> CInt(std::string_view text);
std::optional<std::int16_t> CInt(double value);
std::optional<std::int64_t> CLng(double value);
// Currency: four decimals, halves to even.
std::optional<double> CCur(std::string_view text);

// Rounds as the decimal the double denotes at 15 significant digits, halves away from
// zero: 1000 * 1.013 gives 1013, 2.675 to 2 decimals gives 2.68.
double RoundDecimal(double value, int decimals);
// value * factor rounded to `decimals` by RoundDecimal.
double MultiplyRounded(double value, double factor, int decimals);

// Formats a number by a pattern: "#" optional digit, "0" required digit, "," grouping,
// "." decimal point, other characters literal; a second section after ";" is used for
// negative values, shown without their sign; with one section a negative gets a leading "-".
// A negative that rounds to zero shows as zero. "########" of 0 gives "".
std::string Format(double value, std::string_view pattern);
// Formats a text: a text that reads as a number (IsNumeric) is formatted as that number,
// any other text is returned unchanged.
std::string Format(std::string_view text, std::string_view pattern);

// The amount of a box: its text formatted "###########0" and read back as a number.
// "1,000" gives 1000, "(1,022)" gives -1022, "" gives 0.
double BoxAmount(std::string_view text);

// A number as plain decimal text, the same in every locale: no grouping, "." as decimal
// point, no zero before the point (0.5 gives ".5"), at most 15 significant digits, exponent
// form for large magnitudes ("1E+15") and below 1E-05, a leading "-" for negatives.
// A single-precision value passes 7 significant digits.
std::string NumberText(double value, int significantDigits = 15);

// A number as the database layer writes it in text, the same in every locale: "%.15g" of the
// C locale with "E" for the exponent ("0.5", "3200.5", "1E+20", "1.5E-07"), zero as "0".
std::string DoubleText(double value);

// Whole number with leading zeros to `width` digits ("00000000" patterns); a negative
// number keeps its "-" before the zeros.
std::string ZeroPad(std::int64_t value, int width);

} // namespace numfmt

#include "platform/format/numfmt.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

// Numbers are turned into decimal digits once (15 significant digits, as the platform shows a
// double) and every rounding and pattern then works on those digits, so a product such as
// 1000 * 1.013 (binary 1012.9999999999999) rounds as the decimal 1013 it denotes.
// std::to_chars / std::from_chars are used because they ignore the process locale.

namespace numfmt {

namespace {

// value = 0.digits x 10^pointPos; digits has no leading zeros; empty digits means zero.
struct Decimal {
    bool negative = false;
    // Significant digits as ASCII characters; the functions that build a Decimal also trim
    // trailing zeros, so each value has a single form.
    std::string digits;
    // For 12.5 the digits are "125" and pointPos is 2; for 0.05 they are "5" and pointPos is -1;
    // for 1200 they are "12" and pointPos is 4.
    int pointPos = 0;

    bool isZero() const { return digits.empty(); }
};

// When nothing is left, the point position is reset to 0 so every zero has the same digits and
// pointPos.
void trimTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.pointPos = 0;
}

// Whole numbers below 10^15 have at most 15 digits and are exact in a double.
constexpr double kExactWhole = 1e15;

Decimal toDecimal(double value, int significant = 15)
{
    Decimal d;
    // Zero, NaN and the infinities all come back as an empty, zero Decimal, so callers that must
    // tell them apart test finiteness first.
    if (value == 0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    // Whole numbers below 10^15 are written exactly as integers. With fewer than 15 significant
    // digits they take the scientific path so they get rounded too. For 1200 the text is "1200",
    // trimmed to "12" with pointPos 4.
    if (significant >= 15 && std::fabs(value) < kExactWhole && value == std::trunc(value)) {
        const auto whole = static_cast<std::uint64_t>(std::fabs(value));
        const auto res = std::to_chars(buf, buf + sizeof buf, whole);
        d.digits.assign(buf, res.ptr);
        d.pointPos = static_cast<int>(d.digits.size());
        trimTrailingZeros(d);
        return d;
    }
    // Scientific form with significant - 1 digits after the point gives exactly `significant`
    // digits, rounded by to_chars. For 1012.9999999999999 at 15 digits the text is
    // "1.01300000000000e+03", which gives digits "1013" and pointPos 4.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, significant - 1);
    const std::string_view text(buf, res.ptr - buf);
    const auto ePos = text.find('e');
    for (char c : text.substr(0, ePos)) {
        if (c != '.')
            d.digits += c;
    }
    int exponent = 0;
    std::string_view expText = text.substr(ePos + 1);
    // from_chars for an int accepts a leading "-" but not a "+", so the plus of "e+03" is dropped
    // first.
    if (!expText.empty() && expText.front() == '+')
        expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    // d.ddd x 10^exponent equals 0.dddd x 10^(exponent + 1).
    d.pointPos = exponent + 1;
    trimTrailingZeros(d);
    return d;
}

enum class Mode { HalfAwayFromZero, HalfEven };

// Rounds to `decimals` places after the point.
void roundDecimal(Decimal &d, int decimals, Mode mode = Mode::HalfAwayFromZero)
{
    if (d.isZero())
        return;
    // keep is the count of leading digits before the rounding place. For 2.675 (digits "2675",
    // pointPos 1) to 2 decimals, keep is 3 and the next digit is 5, so the result is "268", which
    // is 2.68.
    const int keep = d.pointPos + decimals;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // A negative keep means the first digit lies at least two places below the last kept place, so
    // the value is under half a unit there and rounds to zero.
    if (keep < 0) {
        d.digits.clear();
        d.pointPos = 0;
        return;
    }
    const char next = d.digits[keep];
    bool up = next >= '5';
    // Halves to even apply only to an exact half: a 5 with nothing after it. Then the last kept
    // digit decides, and a missing one counts as an even 0. So 2.5 to 0 places gives 2, 3.5 gives
    // 4 and 0.5 gives 0.
    if (mode == Mode::HalfEven && next == '5'
        && d.digits.find_first_not_of('0', keep + 1) == std::string::npos) {
        const char last = keep > 0 ? d.digits[keep - 1] : '0';
        up = (last - '0') % 2 == 1;
    }
    d.digits.resize(keep);
    if (up) {
        // The carry turns trailing 9s into 0s. When it runs past the first digit, a 1 goes in
        // front and the point moves one place: 9.996 to 2 decimals becomes "1000" with pointPos 2,
        // trimmed to 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    trimTrailingZeros(d);
}

double toDouble(const Decimal &d)
{
    if (d.isZero())
        return 0.0;
    // Whole values of at most 15 digits are built as an integer, which a double holds exactly, so
    // 1013 comes back as exactly 1013.
    if (d.pointPos >= static_cast<int>(d.digits.size()) && d.pointPos <= 15) {
        std::uint64_t whole = 0;
        for (int i = 0; i < d.pointPos; ++i)
            whole = whole * 10 + (i < static_cast<int>(d.digits.size()) ? d.digits[i] - '0' : 0);
        const auto value = static_cast<double>(whole);
        return d.negative ? -value : value;
    }
    // Other values are written as "0.<digits>e<pointPos>" (for 2.68, "0.268e1") and read by
    // from_chars, which ignores the locale.
    std::string text = "0." + d.digits + "e" + std::to_string(d.pointPos);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return d.negative ? -value : value;
}

// Digits of the whole part ("" for zero) and of the fraction (as stored, no padding).
std::string integerDigits(const Decimal &d)
{
    if (d.pointPos <= 0)
        return {};
    // Places beyond the stored digits are padded with zeros: digits "12" with pointPos 4 give
    // "1200".
    std::string s = d.digits.substr(0, std::min<size_t>(d.pointPos, d.digits.size()));
    s.append(std::max(0, d.pointPos - static_cast<int>(d.digits.size())), '0');
    return s;
}

std::string fractionDigits(const Decimal &d)
{
    if (static_cast<int>(d.digits.size()) <= d.pointPos)
        return {};
    if (d.pointPos >= 0)
        return d.digits.substr(d.pointPos);
    // A point position below zero puts that many zeros between the point and the digits: digits
    // "5" with pointPos -2 give "005", the fraction of 0.005.
    return std::string(-d.pointPos, '0') + d.digits;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a plain number "digits[.digits][E[sign]digits]" (no sign, no groups) into a Decimal.
// Returns the count of characters used, 0 when no digit was found.
size_t readMantissa(std::string_view s, Decimal &d, bool allowExponent)
{
    // Leading zeros are not stored. Zeros after the point and before the first other digit lower
    // pointPos instead, so "0.05" gives digits "5" and pointPos -1, and "120" gives "12" and
    // pointPos 3. A second "." ends the number. The sign flag of d is left to the caller.
    size_t i = 0;
    std::string digits;
    int pointPos = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    while (i < s.size()) {
        const char c = s[i];
        if (isDigit(c)) {
            seenDigit = true;
            if (!(digits.empty() && c == '0'))
                digits += c;
            else if (seenPoint)
                --pointPos;
            if (!seenPoint && !digits.empty())
                ++pointPos;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        ++i;
    }
    if (!seenDigit)
        return 0;
    // An exponent marker ("e" or "d" in either case) is taken only when a digit follows it,
    // optionally after a sign. Otherwise the count stops before the marker, so "1e" uses one
    // character.
    if (allowExponent && i < s.size()
        && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        if (j < s.size() && isDigit(s[j])) {
            long exponent = 0;
            while (j < s.size() && isDigit(s[j])) {
                // Further digits are still consumed but no longer added, so an overlong exponent
                // cannot overflow `exponent`.
                if (exponent < 100000)
                    exponent = exponent * 10 + (s[j] - '0');
                ++j;
            }
            pointPos += static_cast<int>(expNegative ? -exponent : exponent);
            i = j;
        }
    }
    d.digits = digits;
    d.pointPos = pointPos;
    trimTrailingZeros(d);
    return i;
}

// The whole-text reading shared by IsNumeric and the conversions: blanks around, a leading
// or trailing sign or parentheses, digits with "," groups and one ".", an exponent.
std::optional<Decimal> parseNumeric(std::string_view text)
{
    // Blanks here are spaces and tabs only. They may surround the whole text and may also separate
    // a sign from the digits, as in "- 12" or "12 -".
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    // Parentheses mark a negative and refuse any sign inside them, so "(-5)" fails. A sign may
    // lead or trail but not both: in "-5-" the trailing "-" is left in the text and later stops
    // the reading short.
    const bool parenthesized = s.front() == '(' && s.back() == ')';
    if (parenthesized) {
        negative = true;
        s = s.substr(1, s.size() - 2);
    }
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (parenthesized)
            return std::nullopt;
        negative = s.front() == '-';
        s.remove_prefix(1);
        while (!s.empty() && isBlank(s.front()))
            s.remove_prefix(1);
    } else if (!s.empty() && (s.back() == '+' || s.back() == '-')) {
        if (parenthesized)
            return std::nullopt;
        negative = s.back() == '-';
        s.remove_suffix(1);
        while (!s.empty() && isBlank(s.back()))
            s.remove_suffix(1);
    }
    // Groups: "," only between digits of the whole part.
    std::string plain;
    bool inFraction = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A comma is dropped only with a digit right before and after it in the whole part. The
        // count of digits between commas is not checked, so "12,34" reads 1234, while "1,,2", ",5"
        // and "1.2,3" are refused.
        if (c == ',') {
            if (inFraction || plain.empty() || !isDigit(plain.back()) || i + 1 >= s.size()
                || !isDigit(s[i + 1]))
                return std::nullopt;
            continue;
        }
        if (c == '.')
            inFraction = true;
        if (c == 'e' || c == 'E' || c == 'd' || c == 'D')
            inFraction = true;
        plain += c;
    }
    Decimal d;
    const size_t used = readMantissa(plain, d, true);
    // The cleaned text must be read to its end, so trailing letters or a bare "1e" are refused.
    if (used == 0 || used != plain.size())
        return std::nullopt;
    // "-0" and "(0)" read as a plain zero.
    d.negative = negative && !d.isZero();
    return d;
}

struct Layout {
    // intPlaces counts digit placeholders before the point. minInt counts those from the first "0"
    // on, which are always filled, so "#0#" has minInt 2 and "##0" has minInt 1.
    int intPlaces = 0;
    int minInt = 0;
    // fracMax counts placeholders after the point, the decimals the number is rounded to. fracMin
    // is the position of the last "0" there, the decimals always shown, so ".0#" gives 1 and ".#0"
    // gives 2.
    int fracMax = 0;
    int fracMin = 0;
    bool point = false;
    // Set by a comma after any integer placeholder and before the point; render then groups by
    // three wherever the comma stands.
    bool grouping = false;
};

struct Section {
    struct Item {
        // Only Literal items use `text`.
        enum Kind { Digit0, DigitHash, Point, Comma, Literal } kind;
        std::string text;
    };
    std::vector<Item> items;
    Layout layout;
};

Layout layoutOf(const Section &section)
{
    Layout l;
    bool inFraction = false;
    bool zeroSeen = false;
    bool digitSeen = false;
    int fracIndex = 0;
    for (const auto &item : section.items) {
        using K = Section::Item;
        switch (item.kind) {
        case K::Digit0:
        case K::DigitHash:
            if (inFraction) {
                ++fracIndex;
                ++l.fracMax;
                if (item.kind == K::Digit0)
                    l.fracMin = fracIndex;
            } else {
                ++l.intPlaces;
                digitSeen = true;
                if (item.kind == K::Digit0)
                    zeroSeen = true;
                if (zeroSeen)
                    ++l.minInt;
            }
            break;
        case K::Point:
            if (!inFraction) {
                inFraction = true;
                l.point = true;
            }
            break;
        case K::Comma:
            if (!inFraction && digitSeen)
                l.grouping = true;
            break;
        case K::Literal: break;
        }
    }
    return l;
}

std::vector<Section> parsePattern(std::string_view pattern)
{
    // There is always at least one section, and each ";" opens another, so "0;;0" gives three
    // sections with an empty middle one.
    std::vector<Section> sections(1);
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        auto &items = sections.back().items;
        switch (c) {
        case ';': sections.emplace_back(); break;
        case '0': items.push_back({Section::Item::Digit0, {}}); break;
        case '#': items.push_back({Section::Item::DigitHash, {}}); break;
        case '.': items.push_back({Section::Item::Point, {}}); break;
        case ',': items.push_back({Section::Item::Comma, {}}); break;
        // A backslash makes the next character literal; a backslash at the very end is dropped.
        case '\\':
            if (i + 1 < pattern.size())
                items.push_back({Section::Item::Literal, std::string(1, pattern[++i])});
            break;
        case '"': {
            // Quoted text becomes one literal without its quotes; an unclosed quote runs to the
            // end of the pattern.
            const size_t end = pattern.find('"', i + 1);
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            items.push_back(
                {Section::Item::Literal, std::string(pattern.substr(i + 1, stop - i - 1))});
            i = stop;
            break;
        }
        default: items.push_back({Section::Item::Literal, std::string(1, c)});
        }
    }
    for (Section &section : sections)
        section.layout = layoutOf(section);
    return sections;
}

// The parsed sections of a pattern. A screen formats its boxes with a few patterns taken in
// turn (each box's own picture, the box amount's), so a few are kept, not only the last.
const std::vector<Section> &sectionsOf(std::string_view pattern)
{
    struct Parsed {
        std::string pattern;
        std::vector<Section> sections;
    };
    // Lookup scans the filled slots. Until eight patterns are kept, each new one takes a fresh
    // slot; after that, slots are overwritten in turn, oldest first. The returned reference holds
    // only until a later call on the same thread overwrites that slot, so callers use it at once.
    constexpr std::size_t kKept = 8;
    thread_local std::array<Parsed, kKept> kept;
    thread_local std::size_t used = 0;
    thread_local std::size_t nextSlot = 0;
    for (std::size_t i = 0; i < used; ++i) {
        if (kept[i].pattern == pattern)
            return kept[i].sections;
    }
    Parsed &slot = used < kKept ? kept[used++] : kept[nextSlot++ % kKept];
    slot.sections = parsePattern(pattern);
    slot.pattern = pattern;
    return slot.sections;
}

std::string render(const Section &section, Decimal d)
{
    const Layout &l = section.layout;
    // Rounding here is half away from zero at the section's decimals, done before the digits are
    // split into whole and fraction.
    roundDecimal(d, l.fracMax);
    std::string whole = integerDigits(d);
    // Missing required integer digits become leading zeros; digits beyond the placeholders are all
    // kept.
    if (static_cast<int>(whole.size()) < l.minInt)
        whole.insert(0, l.minInt - whole.size(), '0');
    // Grouping counts from the right: "1234567" becomes "1,234,567".
    if (l.grouping && whole.size() > 3) {
        std::string grouped;
        const size_t n = whole.size();
        for (size_t i = 0; i < n; ++i) {
            grouped += whole[i];
            const size_t left = n - i - 1;
            if (left > 0 && left % 3 == 0)
                grouped += ',';
        }
        whole = grouped;
    }
    std::string fraction = fractionDigits(d);
    // 1234.5 by "#,##0.00" becomes "1,234" and "50", shown as "1,234.50".
    if (static_cast<int>(fraction.size()) < l.fracMin)
        fraction.append(l.fracMin - fraction.size(), '0');

    std::string prefix;
    std::string suffix;
    std::string interior;
    bool numberStarted = false;
    bool numberEnded = false;
    // Each digit placeholder and the point count as a place. Literals before the first place go in
    // front and those after the last go behind. Those between places are gathered and written
    // after the fraction, before the suffix.
    int placesLeft = l.intPlaces + l.fracMax + (l.point ? 1 : 0);
    for (const auto &item : section.items) {
        using K = Section::Item;
        if (item.kind == K::Literal) {
            if (!numberStarted)
                prefix += item.text;
            else if (numberEnded)
                suffix += item.text;
            else
                interior += item.text;
            continue;
        }
        if (item.kind == K::Comma)
            continue;
        numberStarted = true;
        if (--placesLeft == 0)
            numberEnded = true;
    }
    // A zero by "####" has no whole digits and no point, so only its literals remain.
    std::string out = prefix + whole;
    if (l.point)
        out += '.';
    out += fraction;
    out += interior;
    out += suffix;
    return out;
}

} // namespace

double Val(std::string_view text)
{
    // Every space, tab, CR and LF is dropped wherever it stands, so "1 2" reads 12; commas and
    // parentheses are not understood.
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            s += c;
    }
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    Decimal d;
    if (readMantissa(rest, d, true) == 0)
        return 0.0;
    d.negative = negative;
    const double value = toDouble(d);
    return std::isfinite(value) ? value : 0.0;
}

bool IsNumeric(std::string_view text)
{
    const auto d = parseNumeric(text);
    return d && std::isfinite(toDouble(*d));
}

std::optional<double> CDbl(std::string_view text)
{
    const auto d = parseNumeric(text);
    if (!d)
        return std::nullopt;
    const double value = toDouble(*d);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> CLng(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value); // the default mode rounds halves to even
    // The range is that of a 32-bit integer, though the result type is wider.
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

std::optional<std::int16_t> CInt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value);
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int64_t> CLng(std::string_view text)
{
    const auto d = parseNumeric(text);
    if (!d)
        return std::nullopt;
    Decimal r = *d;
    // Rounding the text's own digits keeps the half-even choice exact, so "2.5" gives 2 and "3.5"
    // gives 4; the double overload then only checks the range.
    roundDecimal(r, 0, Mode::HalfEven);
    return CLng(toDouble(r));
}

std::optional<std::int16_t> CInt(std::string_view text)
{
    const auto d = parseNumeric(text);
    if (!d)
        return std::nullopt;
    Decimal r = *d;
    roundDecimal(r, 0, Mode::HalfEven);
    return CInt(toDouble(r));
}

std::optional<double> CCur(std::string_view text)
{
    const auto d = parseNumeric(text);
    if (!d)
        return std::nullopt;
    Decimal r = *d;
    // "1.00005" gives 1 and "1.00015" gives 1.0002. The bound is (2^63 - 1) / 10^4, the largest
    // currency magnitude.
    roundDecimal(r, 4, Mode::HalfEven);
    const double value = toDouble(r);
    if (!std::isfinite(value) || std::fabs(value) > 922337203685477.5807)
        return std::nullopt;
    return value;
}

double RoundDecimal(double value, int decimals)
{
    // NaN and the infinities are returned as they are, where toDecimal would turn them into zero.
    if (!std::isfinite(value))
        return value;
    Decimal d = toDecimal(value);
    roundDecimal(d, decimals);
    return toDouble(d);
}

double MultiplyRounded(double value, double factor, int decimals)
{
    return RoundDecimal(value * factor, decimals);
}

namespace {

// A decimal of at most 15 significant digits, well inside the range of a double, is the
// decimal its double shows: it needs no trip through the double.
bool keepsItsDigits(const Decimal &d)
{
    // The point bounds keep the value far from a double's overflow and underflow; longer digit
    // strings go through a double and are cut to 15 digits.
    return d.digits.size() <= 15 && d.pointPos > -290 && d.pointPos < 300;
}

// `d` as the decimal of a finite double, by a non-empty pattern.
std::string formatDecimal(Decimal d, std::string_view pattern)
{
    const std::vector<Section> &sections = sectionsOf(pattern);
    // A second section counts only when it has items, so "0;" formats negatives by the first
    // section with a leading "-".
    const bool hasNegativeSection = sections.size() > 1 && !sections[1].items.empty();
    if (d.negative) {
        // A negative that rounds to zero is shown as zero, without sign or parentheses.
        const Section &candidate = hasNegativeSection ? sections[1] : sections[0];
        Decimal rounded = d;
        roundDecimal(rounded, candidate.layout.fracMax);
        if (rounded.isZero())
            return render(sections[0], Decimal{});
        d.negative = false;
        if (hasNegativeSection)
            return render(sections[1], d);
        // The "-" goes before the whole rendering, literals included, so "$0" of -5 gives "-$5".
        return "-" + render(sections[0], d);
    }
    // The third section is used only for an exact zero; a small value that rounds to zero is
    // rendered by the first section.
    if (d.isZero() && sections.size() > 2 && !sections[2].items.empty())
        return render(sections[2], d);
    return render(sections[0], d);
}

} // namespace

std::string Format(double value, std::string_view pattern)
{
    if (!std::isfinite(value))
        return NumberText(value);
    if (pattern.empty())
        return NumberText(value);
    return formatDecimal(toDecimal(value), pattern);
}

std::string Format(std::string_view text, std::string_view pattern)
{
    const auto d = parseNumeric(text);
    // A numeric text of at most 15 digits is formatted from its own digits rather than from a
    // double; with an empty pattern it goes to NumberText through CDbl.
    if (d && keepsItsDigits(*d) && !pattern.empty())
        return formatDecimal(*d, pattern);
    const auto value = CDbl(text);
    if (!value)
        return std::string(text);
    return Format(*value, pattern);
}

double BoxAmount(std::string_view text)
{
    // The text formatted "###########0" and read back: its number rounded to a whole one.
    auto d = parseNumeric(text);
    // Text that parseNumeric refuses is read by Val's rules instead, so "12abc" gives 12.
    if (!d)
        return Val(text);
    // Digits beyond what a double shows are first cut to 15 significant digits, as for a formatted
    // double.
    if (!keepsItsDigits(*d)) {
        const double value = toDouble(*d);
        if (!std::isfinite(value))
            return Val(text);
        d = toDecimal(value);
    }
    // Halves round away from zero: "2.5" gives 3 and "(2.5)" gives -3.
    roundDecimal(*d, 0);
    return toDouble(*d);
}

std::string NumberText(double value, int significantDigits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Inf" : "Inf";
    const Decimal d = toDecimal(value, significantDigits);
    if (d.isZero())
        return "0";
    std::string out = d.negative ? "-" : "";
    const int exponent = d.pointPos - 1;
    // Exponent form is chosen when the whole part would need more digits than are shown, or the
    // value is under 1E-04: 1E+15 has exponent 15 and 0.00001 has exponent -5.
    if (exponent >= significantDigits || exponent < -4) {
        out += d.digits.substr(0, 1);
        if (d.digits.size() > 1)
            out += "." + d.digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        // The exponent has at least two digits, as in "1E-05" or "1.5E+20".
        if (magnitude < 10)
            out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    // 0.5 has no whole digits, so it is written ".5".
    const std::string whole = integerDigits(d);
    const std::string fraction = fractionDigits(d);
    out += whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

std::string DoubleText(double value)
{
    // Negative zero also equals 0 and is written "0".
    if (value == 0)
        return "0";
    char buf[40];
    // General format at precision 15 matches "%.15g" and does not depend on the locale.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string text(buf, res.ptr);
    if (const auto e = text.find('e'); e != std::string::npos)
        text[e] = 'E';
    return text;
}

std::string ZeroPad(std::int64_t value, int width)
{
    // The magnitude is found without negating the value, which would overflow for the smallest
    // int64: -(value + 1) fits, and adding 1 as unsigned gives 9223372036854775808.
    std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL
                                                  : static_cast<unsigned long long>(value));
    // The width counts digits only and a "-" comes on top, so -5 at width 3 gives "-005".
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

} // namespace numfmt

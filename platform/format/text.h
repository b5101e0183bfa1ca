#pragma once
// Slices of UTF-8 texts as the platform's string functions make them: positions count
// characters (as the fixed-pitch columns and the Funcion positions do), and Trim removes
// blanks only, never tabs or line ends.

#include <string>
#include <string_view>

namespace text {

// Characters, not bytes, as Len counts them: a text may hold accented letters.
inline std::size_t length(std::string_view s)
{
    std::size_t n = 0;
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// Byte position of the character `index` (0-based) counted from byte `from`; the text's size
// when it has fewer characters. A byte that does not continue a character starts one.
inline std::size_t byteOffset(std::string_view s, std::size_t index, std::size_t from = 0)
{
    std::size_t i = from;
    for (; index > 0 && i < s.size(); --index) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

// `length` characters from `start` (1-based), fewer when the text is shorter; "" for a start
// before the first character or a length below 1.
inline std::string mid(std::string_view s, int start, int length)
{
    if (start < 1 || length <= 0)
        return {};
    const std::size_t from = byteOffset(s, static_cast<std::size_t>(start - 1));
    return std::string(
        s.substr(from, byteOffset(s, static_cast<std::size_t>(length), from) - from));
}

inline std::string left(std::string_view s, int length)
{
    // A text of no more bytes than `length` has no more characters either.
    if (length >= 0 && s.size() <= static_cast<std::size_t>(length))
        return std::string(s);
    return mid(s, 1, length);
}

// The text without its leading and trailing blanks, as a view into `s` (no copy).
inline std::string_view trimView(std::string_view s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

inline std::string trim(std::string_view s)
{
    return std::string(trimView(s));
}

} // namespace text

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

inline std::size_t byteOffset(std::string_view s, int index)
{
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == index)
                return i;
            ++n;
        }
    }
    return s.size();
}

// `length` characters from `start` (1-based), fewer when the text is shorter.
inline std::string mid(std::string_view s, int start, int length)
{
    const std::size_t from = byteOffset(s, start - 1);
    const std::size_t to = byteOffset(s, start - 1 + length);
    return std::string(s.substr(from, to - from));
}

inline std::string left(std::string_view s, int length)
{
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

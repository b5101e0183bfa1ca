#pragma once
// Slices of UTF-8 texts as the platform's string functions make them: positions count
// characters (as the fixed-pitch columns and the Funcion positions do), and Trim removes
// blanks only, never tabs or line ends. The one case rule of every text: the letters of
// Windows-1252 and their other case, the same for the database's look-ups of names, file names
// and the imports.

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

// Upper case of a letter of Windows-1252; any other character is returned as it is.
inline char32_t upperLetter(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    switch (c) {
    case 0xFF: return 0x178;  // ÿ
    case 0x153: return 0x152; // œ
    case 0x161: return 0x160; // š
    case 0x17E: return 0x17D; // ž
    default: return c;
    }
}

inline char32_t lowerLetter(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    switch (c) {
    case 0x178: return 0xFF;
    case 0x152: return 0x153;
    case 0x160: return 0x161;
    case 0x17D: return 0x17E;
    default: return c;
    }
}

// The bytes of a UTF-8 text with every letter in one case, one at a time and without a copy.
// Each letter of the code page beyond ASCII and its other case are two bytes led by 0xC3 or
// 0xC5, so the text keeps its length and a byte that is no such letter passes unchanged.
template<bool Upper>
class CaseBytes {
public:
    explicit CaseBytes(std::string_view s) : m_text(s) {}
    bool done() const { return m_at >= m_text.size() && !m_pending; }
    unsigned char next()
    {
        if (m_pending) {
            const unsigned char b = m_second;
            m_pending = false;
            return b;
        }
        const auto c = static_cast<unsigned char>(m_text[m_at++]);
        if (c < 0x80)
            return static_cast<unsigned char>(Upper ? upperLetter(c) : lowerLetter(c));
        if ((c != 0xC3 && c != 0xC5) || m_at >= m_text.size())
            return c;
        const auto d = static_cast<unsigned char>(m_text[m_at]);
        if ((d & 0xC0) != 0x80)
            return c;
        ++m_at;
        const char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (d & 0x3F);
        const char32_t mapped = Upper ? upperLetter(cp) : lowerLetter(cp);
        m_second = static_cast<unsigned char>(0x80 | (mapped & 0x3F));
        m_pending = true;
        return static_cast<unsigned char>(0xC0 | (mapped >> 6));
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    unsigned char m_second = 0;
    bool m_pending = false;
};

inline std::string upper(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (CaseBytes<true> b(s); !b.done();)
        out += static_cast<char>(b.next());
    return out;
}

inline std::string lower(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (CaseBytes<false> b(s); !b.done();)
        out += static_cast<char>(b.next());
    return out;
}

// What two texts are compared by when case does not count.
using FoldBytes = CaseBytes<false>;

inline std::string fold(std::string_view s)
{
    return lower(s);
}

// Byte order of the folded texts, a shorter text first.
inline int compareFolded(std::string_view a, std::string_view b)
{
    FoldBytes x(a);
    FoldBytes y(b);
    while (!x.done() && !y.done()) {
        const unsigned char p = x.next();
        const unsigned char q = y.next();
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.done() ? (y.done() ? 0 : -1) : 1;
}

inline bool equalsFolded(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareFolded(a, b) == 0;
}

} // namespace text

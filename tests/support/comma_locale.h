#pragma once
// The process held under a Spanish desktop's locale, whose decimal mark is the comma, as the
// toolkit sets it when rentform starts; the locale before comes back at the end of the scope.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace test_support {

class CommaDecimalLocale {
public:
    static constexpr const char *kMissing
        = "no es_ES.UTF-8 locale is installed here: scripts/install-deps generates it";

    CommaDecimalLocale()
    {
        const char *before = std::setlocale(LC_ALL, nullptr);
        m_before = before ? before : "C";
        for (const char *name : {"es_ES.UTF-8", "es_ES.utf8"}) {
            if (std::setlocale(LC_ALL, name) && commaIsTheDecimalMark()) {
                m_held = true;
                return;
            }
        }
        std::setlocale(LC_ALL, m_before.c_str());
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, m_before.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale &) = delete;
    CommaDecimalLocale &operator=(const CommaDecimalLocale &) = delete;

    bool held() const { return m_held; }

private:
    // Seen through the C library itself, so a locale that names itself Spanish but keeps the
    // point proves nothing and counts as missing.
    static bool commaIsTheDecimalMark()
    {
        char text[8];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        return std::strcmp(text, "0,5") == 0;
    }

    std::string m_before;
    bool m_held = false;
};

} // namespace test_support

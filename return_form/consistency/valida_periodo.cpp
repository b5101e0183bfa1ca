/*
 * Tests a typed date in two ways. ValidaPeriodo checks by text comparison that the masked filing
 * date falls in the 2003 range. EsFecha checks that a dd/mm/yyyy text is a real calendar day.
 */
#include "return_form/consistency/valida_periodo.h"

#include "platform/format/numfmt.h"

#include <string>

namespace consistency {

bool ValidaPeriodo(std::string_view mkePeriodo)
{
    const std::string_view t = mkePeriodo;
    // An underscore left over from the mask means the box was not fully typed.
    if (t.find('_') != std::string_view::npos)
        return false;
    if (t.size() < 10)
        return false;
    // The date is rebuilt as yyyymmdd so that plain string comparison orders it; for example
    // 15/06/2003 gives 20030615, which is inside the range, and its month 06 passes.
    std::string ymd;
    ymd += t.substr(t.size() - 4);
    ymd += t.substr(3, 2);
    ymd += t.substr(0, 2);
    if (!(numfmt::Val(ymd) > 0))
        return false;
    if (ymd < "20030101" || ymd > "20033112")
        return false;
    const double month = numfmt::Val(t.substr(3, 2));
    return month >= 1 && month <= 12;
}

static bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool EsFecha(std::string_view text)
{
    if (text.size() != 10 || text[2] != '/' || text[5] != '/')
        return false;
    const std::string_view dd = text.substr(0, 2);
    const std::string_view mm = text.substr(3, 2);
    const std::string_view yyyy = text.substr(6, 4);
    if (!allDigits(dd) || !allDigits(mm) || !allDigits(yyyy))
        return false;
    const int day = std::stoi(std::string(dd));
    const int month = std::stoi(std::string(mm));
    const int year = std::stoi(std::string(yyyy));
    if (year < 100 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int last = kDays[month - 1];
    // Years below 100 fail, and February 29 needs a leap year: 29/02/2000 passes, but 29/02/1900
    // fails because 1900 is divisible by 100 and not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap)
        last = 29;
    return day <= last;
}

} // namespace consistency

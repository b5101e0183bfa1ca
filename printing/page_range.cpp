/*
 * Keeps one program-wide page range in a function-local static, returns it as an optional range
 * only while its flag is set, and lets RangoEnVigor set it for a scope. The destructor clears only
 * the flag; the page numbers stay until the next range overwrites them.
 */
#include "printing/page_range.h"

namespace printing {

RangoPaginas &rangoPaginas()
{
    static RangoPaginas rango;
    return rango;
}

std::optional<markup::PageRange> fRangoEnVigor()
{
    const RangoPaginas &r = rangoPaginas();
    if (!r.gbRangoPaginas)
        return std::nullopt;
    return markup::PageRange{r.giPagDesde, r.giPagHasta};
}

RangoEnVigor::RangoEnVigor(std::int16_t desde, std::int16_t hasta)
{
    RangoPaginas &r = rangoPaginas();
    r.giPagDesde = desde;
    r.giPagHasta = hasta;
    r.gbRangoPaginas = true;
}

RangoEnVigor::~RangoEnVigor()
{
    rangoPaginas().gbRangoPaginas = false;
}

} // namespace printing

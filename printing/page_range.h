#pragma once
// The page range of a preview: program-wide values that the page-range dialog sets and the
// viewer reads. The range is in force only while a viewer opened by that dialog is open;
// every other opening of the viewer takes every page.

#include "printing/report_markup.h"

#include <cstdint>
#include <optional>

namespace printing {

struct RangoPaginas {
    std::int16_t giPagDesde = 0; // first page, numbered from 1
    std::int16_t giPagHasta = 0; // last page
    bool gbRangoPaginas = false;
};

RangoPaginas &rangoPaginas();

// The range the viewer applies: nullopt unless one is in force.
std::optional<markup::PageRange> fRangoEnVigor();

// Puts a range in force for one scope; it is taken out of force however the scope ends.
class RangoEnVigor {
public:
    RangoEnVigor(std::int16_t desde, std::int16_t hasta);
    ~RangoEnVigor();
    RangoEnVigor(const RangoEnVigor &) = delete;
    RangoEnVigor &operator=(const RangoEnVigor &) = delete;
};

} // namespace printing

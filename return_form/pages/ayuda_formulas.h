#pragma once
// The two help lines of the return form for the box under the mouse pointer: the box's
// formula in terms of other boxes, or the general hint. No widgets.

#include <cstdint>
#include <optional>
#include <string>

namespace pages {

// What the regime answers say at the moment the pointer moves (box 113's line).
struct RegimenAyuda {
    bool exonerado = false;     // sExonerado "1" or OptTipoCont(1)
    bool convenio = false;      // sConvEstab "1" or OptConvEstab(1)
    bool noDomiciliado = false; // sDomiciliado "0" or OptDomiciliado(0)
    std::string gsTasa;
};

struct LineasAyuda {
    std::string linea1;
    std::optional<std::string> linea2; // nullopt: the second line keeps its text
    std::uint32_t color = 0;           // &HBBGGRR of both lines
};

inline constexpr std::uint32_t kAzulFormula = 0xC00000; // red 0, green 0, blue 192
inline constexpr std::uint32_t kNegro = 0x000000;

// The formula of a computed box; nullopt for a box without one.
std::optional<LineasAyuda> fAyudaFormula(int casilla, const RegimenAyuda &regimen);

// The general hint; on the complementary page (SSTab1 page 5) the obligatory-data lines.
LineasAyuda fAyudaGeneral(bool paginaComplementaria);

} // namespace pages

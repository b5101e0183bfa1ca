#pragma once
// Transfer definitions: the lines of env863.txt, one row of envio_t each.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace installer {

struct EnvioRow {
    std::string tabla_o;   // trimmed; the row's key within the form
    std::string tabla_d;   // as written; an empty field is one blank
    std::string tabla_ext; // trimmed, may be empty
    std::int64_t indice = 0;
    std::int64_t obliga = 0;
    std::int64_t c_tip_doc_d = 0;
    double c_doc_id_d = 0;
    double c_Formulario = 0;
    double c_periodo = 0;
    double c_estado = 0;
    double c_envio = 0;
    double c_semana = 0;
};

// Why a line could not be read (Spanish, for the user).
struct EnvioLineError {
    std::string reason;
};

// One line (UTF-8, without its line end): 13 fields each ended by "|"; what follows the
// 13th "|" is ignored.
std::variant<EnvioRow, EnvioLineError> parseEnvioLine(std::string_view line);

// Splits a file's text into lines at CR LF, CR or LF; no empty last line after a final
// line end. Loading stops at the first line that is blank once trimmed.
std::vector<std::string> envioLines(std::string_view text);

bool isBlankLine(std::string_view line);

} // namespace installer

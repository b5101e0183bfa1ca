/*
 * Splits a file's text into lines and turns one line of bar-ended fields into an EnvioRow, or into
 * a Spanish reason for the user. parseEnvioLine first cuts all 13 fields, then fills the texts,
 * checks the three byte fields and reads the six numbers, stopping at the first field that fails.
 */
#include "installer/transfer_definitions.h"

#include "platform/format/text.h"
#include "platform/format/numfmt.h"

#include <optional>

namespace installer {

namespace {

constexpr int kFieldCount = 13;

// A byte field: the number rounded half to even, 0 to 255.
std::optional<std::int64_t> readByte(std::string_view field)
{
    // CDbl reads the text and CLng rounds it; text CDbl cannot read, or a rounded value below 0 or
    // above 255, gives no value.
    const std::optional<double> d = numfmt::CDbl(field);
    if (!d)
        return std::nullopt;
    const std::optional<std::int64_t> n = numfmt::CLng(*d);
    if (!n || *n < 0 || *n > 255)
        return std::nullopt;
    return n;
}

// Entry i names field i in error messages; field 0 is never checked, so its name stays empty.
const char *const kFieldNames[kFieldCount]
    = {"",           "tabla_o",      "tabla_d",   "tabla_ext", "indice",  "obliga",  "c_tip_doc_d",
       "c_doc_id_d", "c_Formulario", "c_periodo", "c_estado",  "c_envio", "c_semana"};

} // namespace

bool isBlankLine(std::string_view line)
{
    return text::trimView(line).empty();
}

std::vector<std::string> envioLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A line end closes the current line even when it is empty, so "a\n\nb" gives "a", ""
            // and "b".
            lines.emplace_back(text.substr(start, i - start));
            // CR followed by LF counts as one line end, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Only text after the last line end becomes a further line; for "a\r\n" the result is just
    // "a".
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

std::variant<EnvioRow, EnvioLineError> parseEnvioLine(std::string_view line)
{
    std::string_view fields[kFieldCount];
    std::size_t start = 0;
    // Each field must end with a bar; a line with only 12 bars fails at i = 12 and the reason says
    // 12.
    for (int i = 0; i < kFieldCount; ++i) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) {
            return EnvioLineError{"la línea tiene " + std::to_string(i)
                                  + " campos terminados en \"|\" y se esperan 13"};
        }
        fields[i] = line.substr(start, bar - start);
        start = bar + 1;
    }

    EnvioRow row;
    row.tabla_o = std::string(text::trimView(fields[1]));
    // tabla_d alone keeps its spaces; an empty field is replaced, a field of spaces is not.
    row.tabla_d = fields[2].empty() ? std::string(" ") : std::string(fields[2]);
    row.tabla_ext = std::string(text::trimView(fields[3]));

    // Fields 4 to 6 are written through these pointers in field order; the first bad one ends the
    // parse, naming the field and quoting its text.
    std::int64_t *bytes[] = {&row.indice, &row.obliga, &row.c_tip_doc_d};
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::int64_t> b = readByte(fields[4 + i]);
        if (!b) {
            return EnvioLineError{std::string("el campo ") + kFieldNames[4 + i] + " (\""
                                  + std::string(fields[4 + i])
                                  + "\") no es un número entero de 0 a 255"};
        }
        *bytes[i] = *b;
    }
    // Fields 7 to 12 take any number CDbl accepts, with no range check.
    double *numbers[] = {&row.c_doc_id_d, &row.c_Formulario, &row.c_periodo,
                         &row.c_estado,   &row.c_envio,      &row.c_semana};
    for (int i = 0; i < 6; ++i) {
        const std::optional<double> d = numfmt::CDbl(fields[7 + i]);
        if (!d) {
            return EnvioLineError{std::string("el campo ") + kFieldNames[7 + i] + " (\""
                                  + std::string(fields[7 + i]) + "\") no es un número"};
        }
        *numbers[i] = *d;
    }
    return row;
}

} // namespace installer

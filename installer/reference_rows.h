#pragma once
// The module's reference rows: its parameter tables in PARAM and its report codes.

#include <string>
#include <vector>

namespace installer {

struct ParamRow {
    std::string Numero;
    std::string Argumento;
    std::string Funcion;
    std::string Correl_param;
};

struct ReportRow {
    std::string CodRep;
    std::string DescRep;
};

// In the order they are written: the module's tables (996) and the form (992) ...
const std::vector<ParamRow> &moduleParamRows();
// ... then the report codes ...
const std::vector<ReportRow> &reportRows();
// ... then 916, 917, 918, 919, 926, 927 and 044 ...
const std::vector<ParamRow> &lookupParamRows();
// ... and last the monthly price index (975).
const std::vector<ParamRow> &indexRows();

} // namespace installer

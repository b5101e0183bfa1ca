/*
 * Builds, once per process, the constant rows that tabload writes into PARAM and Reportes, each
 * list held in a function-local static and handed out by const reference that stays valid for the
 * rest of the program. The 996 rows name each module table and are followed by one 992 row; the
 * lookup rows come from the add helpers in a fixed order; the 975 rows carry a monthly index. Most
 * Funcion texts are packed by fixed() into column positions that readers slice by offset, so a
 * width change here moves every later field of that row.
 */
#include "installer/reference_rows.h"

#include "db/names.h"

#include <stdexcept>
#include <string_view>
#include <utility>

namespace installer {

namespace {

// One field of a fixed-position text: the characters, and how many positions they own, padding
// included.
struct Slot {
    std::string_view text;
    std::size_t width;
};

// Readers take these texts by fixed positions: each field left-justified in its width,
// blanks after it. All texts here are plain ASCII, so characters and bytes agree.
std::string fixed(std::initializer_list<Slot> slots)
{
    // Example: {{"F863CASEF",15},{"R",1}} gives 9 letters plus 6 blanks, then "R": 16 characters.
    // An empty text yields only blanks, which is how the separators and gaps are made.
    std::string out;
    for (const Slot &s : slots) {
        // A text that would spill into the next field is refused rather than cut. Thrown while a
        // static below is being built, it leaves that static unbuilt, so every later call throws
        // again.
        if (s.text.size() > s.width)
            throw std::logic_error("reference text wider than its positions");
        out += s.text;
        out.append(s.width - s.text.size(), ' ');
    }
    return out;
}

std::vector<ParamRow> buildModuleRows()
{
    // argumento becomes the PARAM Argumento; table and digit are packed into Funcion at positions
    // 1-15 and 25.
    struct Table996 {
        const char *argumento;
        const char *table;
        const char *digit;
    };
    static const Table996 tables[] = {
        {"250", "F863CASEF", "6"},     {"251", "HF863CASEF", "6"},
        {"252", "F863REDUIT", "6"},    {"253", "HF863REDUIT", "6"},
        {"254", "F863GNDOMRRTA", "6"}, {"255", "HF863GNDOMRRTA", "6"},
        {"256", "F863INVEXT", "6"},    {"257", "HF863INVEXT", "6"},
        {"258", "F863FIDEICO", "6"},   {"259", "HF863FIDEICO", "6"},
        {"260", "F863VEHIC", "6"},     {"261", "HF863VEHIC", "6"},
        {"264", "F863NODOMIC", "7"},   {"265", "HF863NODOMIC", "8"},
        {"266", "F863PTCEA", "5"},     {"267", "HF863PTCEA", "6"},
        {"268", "F863MOVDA_IME", "6"}, {"269", "HF863MOVDA_IME", "6"},
        {"270", "F863MOV_IME", "6"},   {"271", "HF863MOV_IME", "6"},
    };
    // Rows keep the array order, so PARAM is written from Argumento 250 upward.
    std::vector<ParamRow> rows;
    for (const Table996 &t : tables) {
        // Funcion is 25 characters: table name in 1-15, "R" at 16, a blank, "1000" at 18-21, three
        // blanks, the digit at 25. The longest names, such as HF863GNDOMRRTA, take 14 positions,
        // so none reaches the width check.
        rows.push_back(
            {"996", t.argumento,
             fixed({{t.table, 15}, {"R", 1}, {"", 1}, {"1000", 4}, {"", 3}, {t.digit, 1}}), ""});
    }
    // The single 992 row comes after every 996 row; its Funcion is "1" and is not padded.
    rows.push_back({"992", "0863", "1", ""});
    return rows;
}

void add916(std::vector<ParamRow> &rows)
{
    // A single row whose Argumento is a date text; its Funcion goes in as written, without
    // padding.
    rows.push_back({std::string(db::param::tasaRetencion), "20030101", "000.04100", ""});
}

void add917(std::vector<ParamRow> &rows)
{
    // base and rate land in fixed slots after the service name; a row with empty base and rate, as
    // "19" has, gets blanks there.
    struct Service {
        const char *argumento;
        const char *service;
        const char *base;
        const char *rate;
    };
    static const Service services[] = {
        {"01", "ACTIVIDADES DE SEGUROS", "007.00", "030.00"},
        {"02", "ALQUILER DE AERONAVES", "060.00", "010.00"},
        {"03", "ALQUILER DE NAVES", "080.00", "010.00"},
        {"04", "RADIOGRAMAS, LLAMADAS TELEFONICAS Y SIMILARES", "005.00", "030.00"},
        {"05", "TRANSPORTES AEREO", "001.00", "030.00"},
        {"06", "FLETAMIENTO O TRANSPORTE MARITIMO", "002.00", "030.00"},
        {"07", "SUMINISTRO DE NOTICIAS Y MATERIAL GRAFICO", "010.00", "030.00"},
        {"08", "DISTRIBUCION PELICULAS DE CINE Y SIMILARES", "020.00", "030.00"},
        {"09", "SERVICIOS TECNICOS EN EL PAIS Y EXTERIOR", "040.00", "030.00"},
        {"10", "EXPLORACION, PERFORACION, DESARROLLO Y TRANSPORTE IND. PETROLERA", "025.00",
         "030.00"},
        {"11", "SUMINISTRO DE CONTENEDORES DE TRANSPORTE", "015.00", "030.00"},
        {"12", "SOBRESTADIA CONTENEDORES", "080.00", "030.00"},
        {"13", "CESION DE DERECHOS DE RETRANSMISION TELEVISIVA", "020.00", "030.00"},
        {"14", "VENTA DE RECURSOS HIDROBIOLOGICOS MIGRATORIOS", "005.00", "030.00"},
        {"15", "REGALIAS", "100.00", "030.00"},
        {"16", "INTERESES CREDITOS EXTERNOS", "100.00", "004.99"},
        {"17", "INTERESES EMPRESAS BANCARIAS Y FINANCIERAS", "100.00", "001.00"},
        {"19", "OTROS", "", ""},
    };
    for (const Service &s : services) {
        // Funcion is 83 characters: name in 1-70, base in 71-76, a blank, rate in 78-83. The
        // longest name, at 64 characters, still fits 70.
        rows.push_back({std::string(db::param::serviciosNoDomic), s.argumento,
                        fixed({{s.service, 70}, {s.base, 6}, {"", 1}, {s.rate, 6}}), ""});
    }
}

void add918(std::vector<ParamRow> &rows)
{
    // flag is the one character read at position 106, after a 105-character name.
    struct Link {
        const char *argumento;
        const char *name;
        const char *flag;
    };
    static const Link links[] = {
        {"01",
         "SUCURSALES, AGENCIAS O ESTABLECIMIENTOS PERMANENTES U OFICINAS DE "
         "REPRESENTACION",
         "0"},
        {"02", "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - ACCIONES", "1"},
        {"03", "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - TITULAR", "0"},
        {"04", "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - DIRECTOR", "0"},
        {"05", "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - BENEFICIARIO", "0"},
        {"06", "PARTICIPACION EN LA EMPRESA DEL EXTERIOR - PRESTAMISTA", "0"},
        {"07", "NINGUNA VINCULACION", "0"},
        {"99", "OTRO TIPO DE VINCULACION", "0"},
    };
    // Every Funcion here is 106 characters long, whatever the length of the name.
    for (const Link &l : links)
        rows.push_back({std::string(db::param::vinculos), l.argumento,
                        fixed({{l.name, 105}, {l.flag, 1}}), ""});
}

void add919And926(std::vector<ParamRow> &rows)
{
    // numero travels with each entry, so one table feeds two PARAM families; all operaciones
    // entries come before the bienesFideicomiso ones.
    struct Kind {
        std::string_view numero;
        const char *argumento;
        const char *name;
        const char *pos70;
        const char *pos71;
    };
    static const Kind kinds[] = {
        {db::param::operaciones, "01", "COMPRA DE BONOS", "1", "1"},
        {db::param::operaciones, "02", "COMPRA DE CERTIFICADOS", "1", "1"},
        {db::param::operaciones, "03", "INVERSION EN BOLSA DE VALORES", "1", "1"},
        {db::param::operaciones, "04", "PRESTAMOS", "0", "1"},
        {db::param::operaciones, "05", "COMPRA DE ACCIONES", "1", "1"},
        {db::param::operaciones, "06", "COMPRA DE INMUEBLES", "1", "1"},
        {db::param::operaciones, "07", "COMPRA DE VEHICULOS, AERONAVES O EMBARCACIONES", "1", "1"},
        {db::param::operaciones, "99", "OTROS", "1", "1"},
        {db::param::bienesFideicomiso, "01", "BIENES MUEBLES", "1", "1"},
        {db::param::bienesFideicomiso, "02", "BIENES INMUEBLES", "1", "1"},
        {db::param::bienesFideicomiso, "03",
         "ACTIVOS MOBILIARIOS(CERTIFICADOS,ACCIONES O BONOS DE TITULIZACION)", "1", "1"},
        {db::param::bienesFideicomiso, "04", "HIPOTECAS", "1", "1"},
        {db::param::bienesFideicomiso, "05", "PRENDAS", "1", "1"},
        {db::param::bienesFideicomiso, "06", "CREDITOS (CUENTAS POR COBRAR)", "1", "1"},
        {db::param::bienesFideicomiso, "99", "OTROS", "1", "1"},
    };
    for (const Kind &k : kinds) {
        // Funcion is 71 characters: name in 1-69, then the two flags at positions 70 and 71.
        rows.push_back({std::string(k.numero), k.argumento,
                        fixed({{k.name, 69}, {k.pos70, 1}, {k.pos71, 1}}), ""});
    }
}

void add927(std::vector<ParamRow> &rows)
{
    // Both texts are padded to 41; the second is exactly 41 characters long, so any longer wording
    // would throw in fixed().
    const std::string numero(db::param::empresasFiduciarias);
    rows.push_back({numero, "01", fixed({{"EMPRESA EMISORA O SOCIEDAD TITULIZADORA", 41}}), ""});
    rows.push_back({numero, "02", fixed({{"SOCIEDADES DE PROPOSITO ESPECIAL - S.A.C.", 41}}), ""});
}

void add044(std::vector<ParamRow> &rows)
{
    // Unlike the other tables, correl goes to Correl_param, not into Funcion; the position
    // comments count from 1 within Funcion.
    struct DocumentKind {
        const char *argumento;
        const char *correl;
        const char *longName;  // 1-30
        const char *shortName; // 32-43
        const char *pos44;
        const char *length; // 46-47
        const char *pos49;  // 49-54
        const char *order;  // 56-57
        const char *usage;  // 59-89
        const char *pos126;
        const char *chars; // 128
        const char *exact; // 130
    };
    // Each usage string must be exactly 31 characters to keep positions 59-89; a shorter one is
    // padded and a longer one throws.
    static const DocumentKind kinds[] = {
        {"-", "001", "SIN DOCUMENTO", "", "", "15", "000000", "00",
         "0000000000001000000000000000000", "0", "0", "1"},
        {"0", "015", "OTROS TIPOS DE DOCUMENTOS", "OTROS", "", "15", "000000", "15",
         "0000000000000000000000000010111", "1", "0", "0"},
        {"1", "002", "LIBRETA ELECTORAL O DNI", "L.E / DNI", "2", "08", "111110", "03",
         "1111111111111111111111111101111", "1", "5", "1"},
        {"10", "003", "AUTOGENERADO", "AUTOGENERADO", "1", "15", "001001", "09",
         "0100000110010000001000000000000", "1", "0", "1"},
        {"11", "014", "PART. DE NACIMIENTO-IDENTIDAD", "P. NAC.", "1", "15", "001001", "10",
         "0100000110010000001000000000000", "1", "0", "0"},
        {"12", "013", "DOC. EDUCACION SUPERIOR", "ED. SUP", "", "15", "000001", "14",
         "0000000010100000001000000000000", "1", "0", "0"},
        {"13", "005", "TRAB. MENOR DE EDAD/INTERDICT", "MENOR/INTER.", "1", "15", "010001", "13",
         "1001110001100000001000000000000", "1", "0", "1"},
        {"2", "006", "CARNET DE FUERZAS POLICIALES", "CARNET FFPP", "3", "12", "111111", "05",
         "1111111111111111111111111101111", "1", "0", "0"},
        {"3", "007", "CARNET DE FUERZAS ARMADAS", "CARNET FFAA", "4", "12", "111111", "06",
         "1111111111111111111111111101111", "1", "0", "0"},
        {"4", "008", "CARNET DE EXTRANJERIA", "CARNET EXT.", "5", "12", "111111", "07",
         "1111111111111111111111111111111", "1", "0", "0"},
        {"5", "009", "LIBRETA-CEDULA TRIBUTARIA", "L.T./C.T.", "", "10", "100000", "11",
         "0000000000000000000001000000000", "0", "0", "0"},
        {"6", "010", "REG. UNICO DE CONTRIBUYENTES", "RUC", "", "11", "000110", "01",
         "0000010000011001110111110101111", "0", "5", "1"},
        {"7", "011", "PASAPORTE", "PASAPORTE", "6", "12", "111111", "08",
         "1111111111111111111111111111111", "1", "0", "0"},
        {"8", "012", "DOC. PROVISIONAL DE IDENTIDAD", "DPI", "2", "08", "111010", "04",
         "1111111111110000001000000001000", "1", "5", "1"},
        {"99", "016", "CONSOLIDADO", "CONSOLIDADO", "9", "16", "000000", "16",
         "0000000000000000000000000000010", "1", "0", "0"},
    };
    for (const DocumentKind &k : kinds) {
        // The fields add up to 130 characters: blanks at 31, 45, 48, 55, 58, 127 and 129, a
        // 36-blank gap at 90-125, then single characters at 126, 128 and 130.
        rows.push_back({std::string(db::param::tiposDocumento), k.argumento,
                        fixed({{k.longName, 30},
                               {"", 1},
                               {k.shortName, 12},
                               {k.pos44, 1},
                               {"", 1},
                               {k.length, 2},
                               {"", 1},
                               {k.pos49, 6},
                               {"", 1},
                               {k.order, 2},
                               {"", 1},
                               {k.usage, 31},
                               {"", 36},
                               {k.pos126, 1},
                               {"", 1},
                               {k.chars, 1},
                               {"", 1},
                               {k.exact, 1}}),
                        k.correl});
    }
}

// The order of these calls is the order in which tabload writes the lookup rows.
std::vector<ParamRow> buildLookupRows()
{
    std::vector<ParamRow> rows;
    add916(rows);
    add917(rows);
    add918(rows);
    add919And926(rows);
    add927(rows);
    add044(rows);
    return rows;
}

} // namespace

const std::vector<ParamRow> &moduleParamRows()
{
    // Built on the first call only; C++ makes that first initialisation run once even when several
    // threads call at the same time.
    static const std::vector<ParamRow> rows = buildModuleRows();
    return rows;
}

const std::vector<ReportRow> &reportRows()
{
    // These descriptions are stored as written and never pass through fixed(), so the ASCII rule
    // there does not bind them; the accented letters here are allowed.
    static const std::vector<ReportRow> rows{
        {std::string(db::report::declaracion), "Renta Persona Jurídica 2003 - Declaración"},
        {std::string(db::report::resumenEnvio), "Reporte de Envío 2003 -  0863"},
        {std::string(db::report::declaracionAnexos),
         "Renta Persona Jurídica 2003 - Declaración y anexos"},
        {std::string(db::report::erroresImportacion),
         "0863 - Errores Import. Detalle Casillas Est.Finan."},
    };
    return rows;
}

const std::vector<ParamRow> &lookupParamRows()
{
    static const std::vector<ParamRow> rows = buildLookupRows();
    return rows;
}

const std::vector<ParamRow> &indexRows()
{
    // An immediately called lambda fills the static once, keeping the month table local to that
    // first build.
    static const std::vector<ParamRow> rows = [] {
        const struct {
            const char *month;
            const char *index;
            // correl runs 037 to 048 in month order; tabload's pGrabaIndice uses it only for a
            // month it inserts, and an existing month keeps its own.
            const char *correl;
        } months[] = {
            {"200301", "154.161062", "037"}, {"200302", "154.834866", "038"},
            {"200303", "156.113192", "039"}, {"200304", "155.780901", "040"},
            {"200305", "155.560078", "041"}, {"200306", "155.087684", "042"},
            {"200307", "154.642665", "043"}, {"200308", "154.886242", "044"},
            {"200309", "155.923529", "045"}, {"200310", "156.191326", "046"},
            {"200311", "156.489146", "047"}, {"200312", "157.506072", "048"},
        };
        std::vector<ParamRow> out;
        for (const auto &m : months)
            out.push_back({std::string(db::param::indicePrecios), m.month, m.index, m.correl});
        return out;
    }();
    return rows;
}

} // namespace installer

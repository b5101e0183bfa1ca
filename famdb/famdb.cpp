/*
 * Builds the demo family: the database with its tables and invented rows, the workgroup file, the
 * settings file and the work folders. It can also add the module's annex rows to an existing
 * family. createFamily takes the database lock, builds every file in a hidden staging folder,
 * clears what the programs wrote for an earlier family, and only then renames the new files into
 * place. Rows are written through TableWriter, which stamps a control number on each row, or
 * through insertParam for the PARAM lists, whose Funcion text packs fields at fixed character
 * positions built with padRight. rucWithCheckDigit and orderNumberFor derive the check digits and
 * order numbers the sample data needs.
 */
#include "famdb/famdb.h"

#include "db/connection.h"
#include "db/control_number.h"
#include "platform/format/numfmt.h"
#include "platform/profile/profile.h"
#include "platform/utilitarios/utilitarios.h"
#include "platform/files/database_lock.h"
#include "platform/files/files.h"
#include "platform/format/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <unistd.h>
#include <vector>

namespace famdb {

namespace {

namespace fs = std::filesystem;
using dao::Value;
using Column = std::pair<const char *, Value>;

// This program as the database lock's note names it to a copy it refuses.
constexpr const char *kProgram = "famdb";

// Fixed positions count characters, not the bytes of their UTF-8 form.
std::string padRight(std::string_view text, std::size_t width)
{
    // Text longer than width is returned whole, never cut, so any field after it shifts. For
    // example, "ESPAÑA" counts six characters and gets 44 spaces for width 50, although Ñ takes
    // two bytes.
    const std::size_t characters = text::length(text);
    std::string s(text);
    if (characters < width)
        s.append(width - characters, ' ');
    return s;
}

// Adds rows to one table through a dynaset, stamping the control number over the first n
// columns when the table carries one.
class TableWriter {
public:
    // One dynaset stays open for every row added through this writer; the default n of -1 leaves
    // cnumero unset.
    TableWriter(dao::Database &database, std::string_view table, int n = -1) : m_n(n)
    {
        m_rs = database.OpenRecordset("SELECT * FROM " + std::string(table), {},
                                      dao::RecordsetType::Dynaset);
    }
    ~TableWriter()
    {
        // Close errors are swallowed because a destructor that throws while an exception is
        // unwinding would end the program.
        try {
            m_rs->Close();
        } catch (...) {}
    }

    void add(std::initializer_list<Column> columns)
    {
        m_rs->AddNew();
        for (const auto &c : columns)
            m_rs->setField(c.first, c.second);
        // Stamped only after the listed columns are in the new row, since the number is computed
        // from that row.
        if (m_n >= 0)
            m_rs->setField("cnumero", Value(db::fNumeroControl(*m_rs, m_n)));
        m_rs->Update();
    }

private:
    std::unique_ptr<dao::Recordset> m_rs;
    int m_n;
};

// Correl_param defaults to an empty string when the caller gives none; every list below goes
// through this one insert.
void insertParam(dao::Database &database, const char *numero, const char *argumento,
                 const std::string &funcion, const char *correl = "")
{
    database.Execute("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param)"
                     " VALUES (?, ?, ?, ?)",
                     {Value(numero), Value(argumento), Value(funcion), Value(correl)});
}

void writeReferenceRows(dao::Database &database)
{
    // Banks: 1-36 name, 38-49 short name. Code 00 stands for no bank.
    const struct {
        const char *code;
        const char *name;
        const char *shortName;
    } banks[] = {
        {"00", "NINGUNO", "NINGUNO"},
        {"01", "BANCO CENTRAL ANDINO", "BCO ANDINO"},
        {"02", "BANCO DEL PACIFICO SUR", "BCO PACIFICO"},
        {"03", "BANCO INTERAMERICANO DEL NORTE", "BCO INTERNOR"},
        {"04", "BANCO DE FOMENTO AGRARIO", "BCO AGRARIO"},
        {"05", "CAJA MUNICIPAL DE AHORRO Y CREDITO", "CAJA MUNICIP"},
    };
    // Padding the name to 37 and the short name to 13 gives a 50-character Funcion, with "BCO
    // ANDINO" starting at position 38.
    for (const auto &b : banks)
        insertParam(database, "004", b.code, padRight(b.name, 37) + padRight(b.shortName, 13));

    const std::pair<const char *, const char *> departments[] = {
        {"04", "AREQUIPA"}, {"08", "CUSCO"},      {"13", "LA LIBERTAD"}, {"15", "LIMA"},
        {"16", "LORETO"},   {"22", "SAN MARTIN"}, {"25", "UCAYALI"},
    };
    for (const auto &d : departments)
        insertParam(database, "030", d.first, padRight(d.second, 25));

    const std::pair<const char *, const char *> provinces[] = {
        {"0401", "AREQUIPA"},         {"0801", "CUSCO"},
        {"1301", "TRUJILLO"},         {"1501", "LIMA"},
        {"1601", "MAYNAS"},           {"2201", "MOYOBAMBA"},
        {"2501", "CORONEL PORTILLO"},
    };
    for (const auto &p : provinces)
        insertParam(database, "031", p.first, padRight(p.second, 30));

    // Districts: 1-30 name, 31 the Amazon zone, 32 the frontier zone ("0": none).
    const struct {
        const char *code;
        const char *name;
        const char *zones;
    } districts[] = {
        {"040101", "AREQUIPA", "00"},   {"080101", "CUSCO", "00"},
        {"130101", "TRUJILLO", "00"},   {"150101", "LIMA", "00"},
        {"150122", "MIRAFLORES", "00"}, {"150131", "SAN ISIDRO", "00"},
        {"160101", "IQUITOS", "10"},    {"220101", "MOYOBAMBA", "20"},
        {"250101", "CALLERIA", "11"},
    };
    // The two zone flags follow the 30-character name directly, so IQUITOS with "10" has 1 at
    // position 31 and 0 at 32.
    for (const auto &d : districts)
        insertParam(database, "001", d.code, padRight(d.name, 30) + d.zones);

    // Document types: 1-30 name, 32-43 short name, 46-47 length, 56-57 order, 59-89 where
    // the type is offered, 128 the characters it takes, 130 whether its length is exact.
    const struct {
        const char *code;
        const char *correl;
        const char *name;
        const char *shortName;
        const char *pos44;
        const char *length;
        const char *pos49;
        const char *order;
        const char *usage;
        const char *pos126;
        const char *chars;
        const char *exact;
    } documentTypes[] = {
        {"1", "002", "LIBRETA ELECTORAL O DNI", "L.E / DNI", "2", "08", "111110", "03",
         "1111111111111111111111111101111", "1", "5", "1"},
        {"4", "008", "CARNET DE EXTRANJERIA", "CARNET EXT.", "5", "12", "111111", "07",
         "1111111111111111111111111111111", "1", "0", "0"},
        {"6", "010", "REG. UNICO DE CONTRIBUYENTES", "RUC", "", "11", "000110", "01",
         "0000010000011001110111110101111", "0", "5", "1"},
        {"7", "011", "PASAPORTE", "PASAPORTE", "6", "12", "111111", "08",
         "1111111111111111111111111111111", "1", "0", "0"},
    };
    for (const auto &t : documentTypes) {
        // Each piece is padded so the positions above hold: name to 30 and a space, short name to
        // 12, and pos44 to one character so that the RUC's empty value still fills position 44.
        // Then come length at 46-47, pos49 at 49-54, order at 56-57, usage at 59-89, and 36 blanks
        // before pos126 at 126, chars at 128 and exact at 130.
        const std::string funcion = padRight(t.name, 30) + " " + padRight(t.shortName, 12)
                                    + padRight(t.pos44, 1) + " " + t.length + " " + t.pos49 + " "
                                    + t.order + " " + t.usage + std::string(36, ' ') + t.pos126
                                    + " " + t.chars + " " + t.exact;
        // Document types pass their own correlative; every other list except the price index
        // leaves it empty.
        insertParam(database, "044", t.code, funcion, t.correl);
    }

    // UIT by the year from which it is in force.
    const std::pair<const char *, const char *> uit[] = {{"20020101", "3100"},
                                                         {"20030101", "3100"},
                                                         {"20040101", "3200"}};
    for (const auto &u : uit)
        insertParam(database, "404", u.first, padRight(u.second, 12));

    // Countries; 9589 is the home country, which the lists of foreign countries leave out.
    const std::pair<const char *, const char *> countries[] = {
        {"9023", "ALEMANIA"}, {"9101", "ARGENTINA"}, {"9105", "BOLIVIA"},
        {"9149", "BRASIL"},   {"9169", "COLOMBIA"},  {"9211", "CHILE"},
        {"9233", "ECUADOR"},  {"9245", "ESPAÑA"},    {"9249", "ESTADOS UNIDOS"},
        {"9493", "MEXICO"},   {"9589", "PERU"},      {"9850", "VENEZUELA"},
    };
    for (const auto &c : countries)
        insertParam(database, "976", c.first, padRight(c.second, 50));

    // Price index of the months of the tax year.
    const char *index[12] = {"154.161062", "154.834866", "156.113192", "155.780901",
                             "155.560078", "155.087684", "154.642665", "154.886242",
                             "155.923529", "156.191326", "156.489146", "157.506072"};
    // Month m counted from 0 gives key 2003MM and correlative 037+m, so January is 200301 with 037
    // and December is 200312 with 048. The index text goes into Funcion unpadded.
    for (int m = 0; m < 12; ++m) {
        const std::string month = "2003" + numfmt::ZeroPad(m + 1, 2);
        const std::string correl = numfmt::ZeroPad(37 + m, 3);
        insertParam(database, "975", month.c_str(), index[m], correl.c_str());
    }
}

void writeMessages(dao::Database &database)
{
    const std::pair<const char *, const char *> messages[] = {
        {"0001", "El número de RUC no es válido."},
        {"0008", "Debe ingresar el apellido paterno y los nombres"},
        {"0009", "Debe seleccionar primero el tipo de documento."},
        {"0010", "El número de documento no es válido."},
        {"0039", "Debe seleccionar el departamento, la provincia y el distrito."},
        {"0151", "La declaración ha sido grabada y se encuentra completa."},
        {"0152", "La declaración ha sido grabada con inconsistencias. Ejecute la opción"
                 " Validar para revisarlas."},
    };
    // Codes are passed as text, so leading zeros such as those of "0001" are kept.
    for (const auto &m : messages) {
        database.Execute("INSERT INTO ERROR (CodError, DescError) VALUES (?, ?)",
                         {Value(m.first), Value(m.second)});
    }
}

void writeUsersAndTaxpayers(dao::Database &database)
{
    // ADMIN gets Tipo "0" and CONTADOR gets "1"; INVITADO gets no CLAVES row, although a CONT row
    // below names it as its user.
    database.Execute("INSERT INTO CLAVES (Usuario, Tipo, Nombre) VALUES (?, ?, ?)",
                     {Value(kAdminUser), Value("0"), Value("ADMINISTRADOR DEL SISTEMA")});
    database.Execute("INSERT INTO CLAVES (Usuario, Tipo, Nombre) VALUES (?, ?, ?)",
                     {Value(kOtherUser), Value("1"), Value("ESTUDIO CONTABLE")});

    const struct {
        const char *ruc;
        const char *name;
        const char *address;
        const char *ubigeo;
        const char *phone;
        const char *user;
    } taxpayers[] = {
        {kRucUnsent, "INDUSTRIAS ANDINAS DEL SUR S.A.", "AV. LOS INCAS 1450", "040101",
         "054-215678", kAdminUser},
        {kRucSent, "COMERCIAL PACIFICO NORTE S.A.C.", "JR. LAS GARDENIAS 321", "150122",
         "01-4451290", kAdminUser},
        {kRucOtherUser, "TRANSPORTES SAN MARTIN E.I.R.L.", "CAL. PROGRESO 88", "220101",
         "042-562310", kOtherUser},
        {kRucOtherUser2, "AGROINDUSTRIAS SELVA VERDE S.A.", "AV. LA MARINA 502", "160101",
         "065-231874", kOtherUser},
        {kRucGuest, "QUISPE MAMANI JUAN CARLOS", "PSJ. SAN JOSE 12", "080101", "084-247165",
         kGuestUser},
    };
    for (const auto &t : taxpayers) {
        database.Execute("INSERT INTO CONT (Tip_doc_d, Doc_id_d, Tipo_cont, Nombre, Direccion,"
                         " Ubigeo, Telefono, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {Value(6), Value(t.ruc), Value(t.ruc[0] == '1' ? "01" : "02"),
                          Value(t.name), Value(t.address), Value(t.ubigeo), Value(t.phone),
                          Value(t.user)});
    }
}

using Box = std::pair<const char *, const char *>;

// Boxes of the unsent return, as the box writer stores them (deductions negative): the typed
// boxes and what the box engine computes from them and from the payments below.
const Box kUnsentBoxes[] = {
    // Balance sheet, historic and adjusted.
    {"300", "85000"},
    {"301", "120000"},
    {"305", "210000"},
    {"317", "0"},
    {"328", "0"},
    {"330", "415000"},
    {"331", "95000"},
    {"342", "95000"},
    {"344", "250000"},
    {"350", "70000"},
    {"356", "320000"},
    {"358", "415000"},
    {"400", "85000"},
    {"401", "120000"},
    {"405", "210000"},
    {"417", "0"},
    {"428", "0"},
    {"430", "415000"},
    {"431", "95000"},
    {"442", "95000"},
    {"444", "250000"},
    {"450", "70000"},
    {"456", "320000"},
    {"458", "415000"},
    // Income statement.
    {"461", "1250000"},
    {"462", "-780000"},
    {"463", "470000"},
    {"464", "-370000"},
    {"466", "100000"},
    {"467", "0"},
    {"470", "100000"},
    {"471", "0"},
    {"484", "100000"},
    {"485", "0"},
    {"487", "100000"},
    {"489", "0"},
    {"492", "100000"},
    {"493", "0"},
    // Tax, credits and the debt: 27% of 100,000 less 1,200 + 12 x 1,500 paid leaves 7,800.
    {"100", "100000"},
    {"101", "0"},
    {"103", "0"},
    {"105", "0"},
    {"106", "100000"},
    {"107", "0"},
    {"110", "100000"},
    {"111", "0"},
    {"113", "27000"},
    {"504", "27000"},
    {"126", "-1200"},
    {"128", "-18000"},
    {"138", "0"},
    {"139", "7800"},
    {"505", "7800"},
    {"146", "7800"},
    {"180", "7800"},
    // Complementary information and the coded answers.
    {"208", "10452187367"},
    {"209", "04"},
    {"225", "01"},
    {"226", "29456123"},
    {"028", "215678"},
    {"599", "E"},
    {"721", "1.1"},
    {"802", "0"},
    {"803", "0"},
    {"804", "0"},
    {"805", "0"},
    {"005", "0"},
    {"871", "0"},
    {"807", "1"},
    {"808", "0"},
    {"809", "0"},
    {"810", "0"},
    {"814", "ROSA MARIA"},
    {"815", "PAREDES LUNA"},
    {"817", "VARGAS ROJAS"},
    {"818", "CARLOS ALBERTO"},
};

void writeUnsentReturn(dao::Database &database)
{
    // Header of the unsent return: estado 9 and efectivo 7800, the same amount as box 180 below.
    TableWriter cab(database, "CAB", 5);
    cab.add({{"tip_doc_d", Value(6)},
             {"doc_id_d", Value(kRucUnsent)},
             {"periodo", Value("2003")},
             {"formulario", Value("0863")},
             {"fec_pro", Value("15/03/2004")},
             {"bcolibrad", Value(" ")},
             {"nrocheque", Value(" ")},
             {"cheque", Value(" ")},
             {"efectivo", Value("7800")},
             {"estado", Value(9)},
             {"rectifica", Value("0")}});

    TableWriter det(database, "DET", 6);
    // One DET row per box; box 180 alone is written with idcasilla "05", and every other box with
    // "01".
    for (const auto &b : kUnsentBoxes) {
        det.add({{"tip_doc_d", Value(6)},
                 {"doc_id_d", Value(kRucUnsent)},
                 {"periodo", Value("2003")},
                 {"formulario", Value("0863")},
                 {"casilla", Value(b.first)},
                 {"i_valor", Value(b.second)},
                 {"idcasilla", Value(std::string_view(b.first) == "180" ? "05" : "01")}});
    }

    // Payments on account of every month of 2003 and one additional advance payment.
    TableWriter acta(database, "ACTA", 5);
    // Twelve monthly rows of 1,500 add up to the 18,000 held negative in box 128.
    for (int m = 1; m <= 12; ++m) {
        acta.add({{"tip_doc_d", Value(6)},
                  {"doc_id_d", Value(kRucUnsent)},
                  {"periodo", Value("2003")},
                  {"formulario", Value("0863")},
                  {"per_pag", Value("2003" + numfmt::ZeroPad(m, 2))},
                  {"tipo_asist", Value("4")},
                  {"saluti", Value("1500")},
                  {"compen", Value("0")},
                  {"otrcre", Value("0")},
                  {"pago_r", Value("0")},
                  {"factor", Value(1.0)}});
    }
    // The additional payment, tipo_asist 7 for May, carries the 1,200 of box 126.
    acta.add({{"tip_doc_d", Value(6)},
              {"doc_id_d", Value(kRucUnsent)},
              {"periodo", Value("2003")},
              {"formulario", Value("0863")},
              {"per_pag", Value("200305")},
              {"tipo_asist", Value("7")},
              {"saluti", Value("1200")},
              {"compen", Value("0")},
              {"otrcre", Value("0")},
              {"pago_r", Value("0")},
              {"factor", Value(1.0)}});
}

// One history copy of the sent return of kRucSent: its correl, send time and control number,
// whether it rectifies, and whether norden and box 806 carry an order number.
struct SentCopy {
    const char *correl;
    const char *sentAt;
    const char *control;
    bool rectifica;
    bool withOrderNumber;
};

void writeSentCopy(dao::Database &database, const SentCopy &copy)
{
    // The order number is derived from this copy's control number, so the same control number
    // always yields the same pair.
    OrderNumber order;
    if (copy.withOrderNumber)
        order = orderNumberFor(copy.control);

    // Without an order number, norden stays a default-constructed Value; with one, it holds the
    // eight-digit first part read by stoll as a 64-bit integer.
    Value norden;
    if (copy.withOrderNumber)
        norden = Value(static_cast<std::int64_t>(std::stoll(order.first)));
    TableWriter hcab(database, "HCAB", 5);
    // Paid by cheque: bank 02 and cheque 00457812 for 13,860, with efectivo blank. These match
    // boxes 015, 012 and 180 below.
    hcab.add({{"tip_doc_d", Value(6)},
              {"doc_id_d", Value(kRucSent)},
              {"periodo", Value("2003")},
              {"formulario", Value("0863")},
              {"correl", Value(copy.correl)},
              {"norden", norden},
              {"fec_env", Value(copy.sentAt)},
              {"control", Value(copy.control)},
              {"fec_pro", Value("20/03/2004")},
              {"bcolibrad", Value("02")},
              {"nrocheque", Value("00457812")},
              {"cheque", Value("13860")},
              {"efectivo", Value(" ")},
              {"estado", Value(0)},
              {"rectifica", Value(copy.rectifica ? "1" : "0")}});

    // 27% of 68,000 less the 4,500 paid on account leaves 13,860, paid by cheque.
    const Box boxes[] = {
        {"300", "64000"},   {"317", "0"},        {"328", "0"},
        {"330", "64000"},   {"344", "50000"},    {"350", "14000"},
        {"356", "64000"},   {"358", "64000"},    {"461", "820000"},
        {"462", "-610000"}, {"463", "210000"},   {"464", "-142000"},
        {"466", "68000"},   {"467", "0"},        {"470", "68000"},
        {"471", "0"},       {"484", "68000"},    {"485", "0"},
        {"487", "68000"},   {"489", "0"},        {"492", "68000"},
        {"493", "0"},       {"100", "68000"},    {"101", "0"},
        {"103", "0"},       {"105", "0"},        {"106", "68000"},
        {"107", "0"},       {"110", "68000"},    {"111", "0"},
        {"113", "18360"},   {"504", "18360"},    {"126", "0"},
        {"128", "-4500"},   {"138", "0"},        {"139", "13860"},
        {"505", "13860"},   {"146", "13860"},    {"180", "13860"},
        {"599", "C"},       {"012", "00457812"}, {"015", "02"},
        {"721", "1.1"},     {"802", "0"},        {"803", "0"},
        {"804", "0"},       {"807", "1"},        {"808", "0"},
        {"809", "0"},       {"810", "0"},        {"805", copy.rectifica ? "1" : "0"},
    };
    TableWriter hdet(database, "HDET", 7);
    // Box 805 in the list follows rectifica, so copy 002 stores "1" and copy 001 stores "0".
    for (const auto &b : boxes) {
        hdet.add({{"tip_doc_d", Value(6)},
                  {"doc_id_d", Value(kRucSent)},
                  {"periodo", Value("2003")},
                  {"formulario", Value("0863")},
                  {"correl", Value(copy.correl)},
                  {"casilla", Value(b.first)},
                  {"i_valor", Value(b.second)},
                  {"idcasilla", Value(std::string_view(b.first) == "180" ? "05" : "01")}});
    }
    // Box 806 holds the two-digit second part of the order number and, unlike the other boxes,
    // also sets estado 0.
    if (copy.withOrderNumber) {
        hdet.add({{"tip_doc_d", Value(6)},
                  {"doc_id_d", Value(kRucSent)},
                  {"periodo", Value("2003")},
                  {"formulario", Value("0863")},
                  {"correl", Value(copy.correl)},
                  {"casilla", Value("806")},
                  {"i_valor", Value(order.second)},
                  {"idcasilla", Value("01")},
                  {"estado", Value(0)}});
    }

    TableWriter hacta(database, "HACTA", 6);
    // Three months on account at 1,500 each make the 4,500 of box 128.
    for (const char *month : {"200310", "200311", "200312"}) {
        hacta.add({{"tip_doc_d", Value(6)},
                   {"doc_id_d", Value(kRucSent)},
                   {"periodo", Value("2003")},
                   {"formulario", Value("0863")},
                   {"correl", Value(copy.correl)},
                   {"per_pag", Value(month)},
                   {"tipo_asist", Value("4")},
                   {"saluti", Value("1500")},
                   {"compen", Value("0")},
                   {"otrcre", Value("0")},
                   {"pago_r", Value("0")},
                   {"factor", Value(1.0)}});
    }
}

// Writes every sample row in this order, inside the single transaction createFamily opens. Copy
// 001 is sent without an order number; copy 002 rectifies it and carries one.
void writeSampleRows(dao::Database &database)
{
    writeReferenceRows(database);
    writeMessages(database);
    writeUsersAndTaxpayers(database);
    database.Execute("INSERT INTO Reportes (CodRep, DescRep, Activo) VALUES (?, ?, ?)",
                     {Value("RPV001"), Value("Registro de Contribuyentes"), Value(1)});
    writeUnsentReturn(database);
    writeSentCopy(database, {kCorrelFirst, "2004-03-20 10:15:00", "52718463", false, false});
    writeSentCopy(database, {kCorrelSecond, "2004-03-28 16:40:00", "90316254", true, true});
}

void removeIfThere(const fs::path &path)
{
    // Any error, a missing file included, is ignored.
    std::error_code ignored;
    fs::remove(path, ignored);
}

// What the programs write into a family's folder: the report and work folders' files, the
// trace and the consistency messages. A family made again starts without them, so that its
// first report does not take an old one's spool number and file. Names match without regard
// to case, as the programs match them; a link under such a name is removed, never followed.
void clearEarlierFamily(const fs::path &base)
{
    std::error_code ec;
    const auto present = [&](const std::string &name) {
        // symlink_status does not follow links, so a link under one of these names counts as
        // present even when its target is gone.
        return fs::symlink_status(base / name, ec).type() != fs::file_type::not_found;
    };
    // Only a folder that holds a family: a first run keeps whatever the folder had.
    if (!present(kDatabaseName) && !present("Trivox.MDW") && !present("Trivox.INI"))
        return;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    // A real rpt or tmp directory is kept and only emptied, while a file or link with either name
    // is removed itself. The match ignores case, so RPT and Tmp both qualify.
    for (const fs::directory_entry &entry : fs::directory_iterator(base)) {
        const std::string name = text::lower(entry.path().filename().string());
        const bool folder = name == "rpt" || name == "tmp";
        if (folder && entry.symlink_status().type() == fs::file_type::directory)
            folders.push_back(entry.path());
        else if (folder || name == "trace.txt" || name == "mens.txt")
            files.push_back(entry.path());
    }
    // Only the direct entries of each folder are listed; remove_all then takes nested folders
    // along with their contents.
    for (const fs::path &folder : folders) {
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    }
    // remove_all takes a link itself, not what it points at.
    for (const fs::path &path : files)
        fs::remove_all(path);
}

// The settings file `ini` of a family in `folder`.
void writeSettings(const std::string &ini, const std::string &folder)
{
    // SysPath and DBPath get the final folder, trailing slash included, even though the file is
    // first written in the staging folder.
    const std::pair<const char *, std::string> options[] = {
        {"SysPath", folder},       {"SysVersion", "1.0"}, {"DBPath", folder},
        {"DBName", kDatabaseName}, {"SysMenu", "1"},      {"SysUser", kAdminUser},
    };
    for (const auto &o : options) {
        // Throws at the first option that cannot be written, naming the file.
        if (!profile::WritePrivateProfileString("Options", o.first, o.second, ini))
            throw std::runtime_error("No se pudo escribir " + ini);
    }
}

} // namespace

std::string rucWithCheckDigit(std::string_view firstTen)
{
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    // Any length other than ten, or any non-digit, throws invalid_argument.
    if (firstTen.size() != 10)
        throw std::invalid_argument("a RUC takes ten digits before its check digit");
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const char c = firstTen[i];
        if (c < '0' || c > '9')
            throw std::invalid_argument("a RUC holds digits only");
        sum += (c - '0') * weights[i];
    }
    // For 2045178903 the weighted sum is 163, and 163 % 11 is 9, so 11 - 9 gives the check digit
    // 2, hence 20451789032. A remainder of 0 gives 11 and so 1; a remainder of 1 gives 10 and so
    // 0.
    int digit = 11 - sum % 11;
    if (digit == 10)
        digit = 0;
    else if (digit == 11)
        digit = 1;
    return std::string(firstTen) + static_cast<char>('0' + digit);
}

OrderNumber orderNumberFor(const std::string &controlNumber)
{
    const Utilitarios utilitarios;
    std::int64_t seed = 0;
    // Non-digits are skipped and the seed keeps only its last eight digits, so "52718463" gives
    // the seed 52718463.
    for (char c : controlNumber) {
        if (c >= '0' && c <= '9')
            seed = (seed * 10 + (c - '0')) % 100000000;
    }
    for (int i = 0; i < 5000; ++i) {
        // Each attempt picks an eight-digit first part between 10000000 and 99999999. For seed
        // 52718463 and i 0 it is 10000000 + 1950583131 % 90000000 = 70583131, and each step of i
        // adds 7919 before the modulus. Each first part is tried with second parts 00 to 99
        // against ValidaNumeroOrden.
        const std::int64_t first = 10000000 + (seed * 37 + i * 7919LL) % 90000000;
        const std::string firstText = numfmt::ZeroPad(first, 8);
        for (int second = 0; second < 100; ++second) {
            const std::string secondText = numfmt::ZeroPad(second, 2);
            if (utilitarios.ValidaNumeroOrden(controlNumber, firstText, secondText))
                return {firstText, secondText};
        }
    }
    // Reached only when none of the 500,000 pairs tried validates.
    throw std::runtime_error("no order number fits the control number " + controlNumber);
}

namespace {

// Makes `folder` and the folders above it that are missing; a folder that cannot be made is
// named, with why, in the family's language.
void makeFolder(const fs::path &folder)
{
    std::error_code ec;
    // A folder that already exists is not an error; only a failure to create one sets ec.
    fs::create_directories(folder, ec);
    if (ec)
        throw std::runtime_error("No se pudo crear la carpeta " + folder.string() + ": "
                                 + files::systemReason(ec.value()));
}

} // namespace

void createFamily(const std::string &dir)
{
    // A relative path is resolved against the working directory, and its dot segments are removed
    // before the folder is made.
    fs::path base = fs::absolute(fs::path(dir)).lexically_normal();
    makeFolder(base);
    std::string folder = base.string();
    // Every later path is built by appending to folder, so it must end in a slash.
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    // A copy of the program that holds the database would go on storing returns into a file
    // without a name: the family stays as it is. Held here until the old file is gone; a lock
    // that cannot be taken (a file this user may not write) cannot say that nobody holds it.
    const std::string databaseFile = folder + kDatabaseName;
    // The lock lives until the function returns, covering the clearing and the renames.
    DatabaseLock held(databaseFile, kProgram);
    if (const auto refusal = db::lockDatabase(held, false))
        throw std::runtime_error(refusal->text);

    // The new family is made whole in a folder of its own beside the old one, and only then
    // takes its place by renames, which need no room: a failure on the way (a full disk) leaves
    // the old family as it was.
    std::string staging = folder + ".famdb-XXXXXX";
    // mkdtemp replaces the XXXXXX in staging's buffer in place, so staging then names the folder
    // it made. Because that folder sits inside folder, the later renames stay within the same
    // directory tree.
    if (!::mkdtemp(staging.data()))
        throw std::runtime_error("No se pudo crear una carpeta en " + folder + ": "
                                 + files::systemReason(errno));
    staging += '/';
    // Only these three files move out of staging; the subfolders are made directly in folder.
    const char *const made[] = {kDatabaseName, "Trivox.MDW", "Trivox.INI"};
    try {
        {
            auto database = dao::Database::CreateDatabase(staging + kDatabaseName);
            // Tables are created before the transaction opens, and all the sample rows are
            // committed together.
            for (const auto &def : familyTables())
                database->CreateTable(def);
            dao::Transaction transaction(*database);
            writeSampleRows(*database);
            transaction.commit();
            database->Close();
        }
        dao::workgroup::createFile(staging + "Trivox.MDW", {db::workgroupAccount()});
        writeSettings(staging + "Trivox.INI", folder);
        // Folders that already exist are left as they are; clearEarlierFamily later empties rpt
        // and tmp without removing them.
        for (const char *sub : {"RPT", "tmp", "0863"})
            makeFolder(folder + sub);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }

    // From here on the old family goes: first its program-written files, then the side files of
    // its database, and then the renames put the new files under the old names.
    clearEarlierFamily(base);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        removeIfThere(databaseFile + suffix);
    for (const char *name : made)
        fs::rename(staging + name, folder + name);
    std::error_code ignored;
    fs::remove_all(staging, ignored);
}

bool addDemoAnnexes(const std::string &dir)
{
    // Unlike createFamily, this uses the path as given, only adding a trailing slash.
    const std::string folder = dir.empty() || dir.back() != '/' ? dir + '/' : dir;
    const std::string databaseFile = folder + kDatabaseName;
    // The rows replaced here are the stored rows that a return open in rentform saves over.
    DatabaseLock held(databaseFile, kProgram);
    std::optional<db::LockRefusal> refusal;
    std::unique_ptr<dao::Database> database;
    try {
        // A DaoError from openHeld becomes OpenFailed, with the text from openFailureText; a
        // refusal it reports is checked only after the call returns.
        database = db::openHeld(held, folder, databaseFile, refusal);
    } catch (const dao::DaoError &e) {
        throw OpenFailed(db::openFailureText(e));
    }
    if (refusal)
        throw std::runtime_error(refusal->text);
    // A false result from the database overload, returned when the module's tables are missing, is
    // passed on unchanged.
    const bool added = addDemoAnnexes(*database);
    // Closed before the lock goes: dropping it closes a descriptor of the file.
    database->Close();
    return added;
}

} // namespace famdb

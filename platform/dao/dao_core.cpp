/*
 * Builds the database layer's error values, its Spanish message texts, the transaction guard, the
 * conversions of Value and the text helpers the other files share. Each standard error text comes
 * from one static table keyed by number: detail::error and MissingTables go through
 * standardMessage, which puts the named object in place of the first "|". Value reads as empty
 * text or zero when null, and text turns into a number through numfmt::Val. Transaction's
 * destructor rolls back unless m_done is set, and logs a failure instead of throwing. The text
 * helpers count UTF-8 characters and fold case through the text module; hashNoCase hashes the same
 * folded bytes, so it agrees with equalsNoCase.
 */
#include "platform/dao/dao.h"

#include "platform/dao/dao_text.h"
#include "platform/dao/field_value.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "platform/format/text.h"
#include "platform/log/log.h"

#include <cctype>
#include <cmath>
#include <map>

namespace dao {

DaoError::DaoError(int number, const std::string &description)
    : std::runtime_error(description)
    , m_number(number)
    , m_description(description)
{}

// The message names only the first missing table; the whole list stays in m_missing for the
// caller.
MissingTables::MissingTables(std::string path, std::vector<std::string> missing)
    : DaoError(errNoSuchTable, standardMessage(errNoSuchTable, missing.front()))
    , m_path(std::move(path))
    , m_missing(std::move(missing))
{}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // A destructor must not throw, since a throw during unwinding ends the program, so every
    // failure is caught and logged instead.
    try {
        m_db.Rollback();
    } catch (const DaoError &e) {
        rlog::databaseError("transaction rollback", e.number(), e.description());
    } catch (const std::exception &e) {
        rlog::databaseError("transaction rollback", e.what());
    }
}

// Gives a case-insensitive match with one placeholder: column Nombre gives
// "ucase(Nombre)=ucase(?)". The column goes in exactly as given, with no quoting.
std::string sameTextSql(std::string_view column)
{
    const std::string c(column);
    return "ucase(" + c + ")=ucase(?)";
}

namespace {

// The Spanish texts of the platform's messages; "|" stands for the object named.
const std::map<int, const char *> &messages()
{
    // The table is a function-local static, so it is built once on first use, and C++ makes that
    // first use safe across threads.
    static const std::map<int, const char *> table = {
        {5, "Llamada a procedimiento o argumento no válido."},
        {6, "Desbordamiento."},
        {13, "No coinciden los tipos."},
        {94, "Uso no válido de Null."},
        {3000, "Error reservado (|); no hay ningún mensaje para este error."},
        {3010, "La tabla '|' ya existe."},
        {3020, "Update o CancelUpdate sin AddNew o Edit."},
        {3021, "No hay un registro activo."},
        {3022, "Los cambios solicitados en la tabla no se realizaron correctamente porque "
               "crearían valores duplicados en el índice, clave principal o relación. Cambie "
               "los datos en el campo o los campos que contienen datos duplicados, quite el "
               "índice o vuelva a definir el índice para permitir entradas duplicadas e "
               "inténtelo de nuevo."},
        {3024, "No se encuentra el archivo '|'."},
        {3026, "No hay suficiente espacio en el disco."},
        {3027, "No se puede actualizar. La base de datos o el objeto es de sólo lectura."},
        {3028, "No se puede iniciar la aplicación. Falta el archivo de información del grupo "
               "de trabajo o está abierto en modo exclusivo por otro usuario."},
        {3029, "No es un nombre de cuenta o contraseña válidos."},
        {3034, "Ha intentado confirmar o deshacer una transacción sin haber iniciado ninguna."},
        {3035, "Se superaron los recursos del sistema."},
        {3043, "Error de disco o de red."},
        {3051, "El motor de base de datos no puede abrir el archivo '|'. Está abierto en modo "
               "exclusivo por otro usuario o necesita permiso para ver sus datos."},
        {3058, "El índice o la clave principal no pueden contener un valor nulo."},
        {3061, "Pocos parámetros. Se esperaba |."},
        {3065, "No se puede ejecutar una consulta de selección."},
        {3075, "Error de sintaxis en la expresión de consulta '|'."},
        {3078, "El motor de base de datos no puede encontrar la tabla o consulta de entrada "
               "'|'. Asegúrese de que existe y de que su nombre está escrito correctamente."},
        {3085, "Función '|' no definida en la expresión."},
        {3142, "Se encontraron caracteres después del final de la instrucción SQL."},
        {3163, "El campo es demasiado pequeño para aceptar la cantidad de datos que intentó "
               "agregar. Intente insertar o pegar menos datos."},
        {3164, "No se puede actualizar el campo."},
        {3167, "El registro se ha eliminado."},
        {3204, "La base de datos ya existe."},
        {3218, "No se pudo actualizar; bloqueado actualmente."},
        {3219, "Operación no válida."},
        {3265, "Elemento no encontrado en esta colección."},
        {3283, "Ya existe la clave principal."},
        {3314, "El campo '|' no puede contener un valor nulo porque la propiedad Requerido "
               "para este campo está establecida a True. Escriba un valor en este campo."},
        {3315, "El campo '|' no puede ser una cadena de longitud cero."},
        {3316, "El valor del campo '|' está fuera del intervalo que admite su tipo de datos."},
        {3343, "Formato de base de datos '|' no reconocido."},
        {3371, "No se puede encontrar la tabla o la restricción."},
        {3376, "La tabla '|' no existe."},
        {3420, "Objeto no válido o ya no está definido."},
        {3421, "Error de conversión del tipo de datos."},
    };
    return table;
}

} // namespace

// An unknown number gives empty text. Only the first bar is replaced: 3376 with item Clientes
// gives "La tabla 'Clientes' no existe.", and an empty item leaves ''.
std::string standardMessage(int number, std::string_view item)
{
    const auto it = messages().find(number);
    if (it == messages().end())
        return {};
    std::string text = it->second;
    const auto bar = text.find('|');
    if (bar != std::string::npos)
        text.replace(bar, 1, item);
    return text;
}

std::string numberedMessage(int number, std::string_view text)
{
    // An empty text falls back to the standard one: 3021 gives "No hay un registro activo.", a
    // newline, a space, then "3021".
    return (text.empty() ? standardMessage(number) : std::string(text)) + "\n "
           + std::to_string(number);
}

std::string Value::toString() const
{
    if (isNull())
        return {};
    if (isInteger())
        return std::to_string(std::get<std::int64_t>(m_v));
    if (isDouble())
        return numfmt::DoubleText(std::get<double>(m_v));
    return std::get<std::string>(m_v);
}

std::int64_t Value::toInt() const
{
    if (isNull())
        return 0;
    if (isInteger())
        return std::get<std::int64_t>(m_v);
    const double d = toDouble();
    if (!std::isfinite(d))
        return 0;
    // Halves to even, as the platform converts to a whole number.
    return static_cast<std::int64_t>(std::nearbyint(d));
}

double Value::toDouble() const
{
    if (isNull())
        return 0;
    if (isInteger())
        return static_cast<double>(std::get<std::int64_t>(m_v));
    if (isDouble())
        return std::get<double>(m_v);
    // Text is parsed by numfmt::Val, which sets how text that is not a number reads.
    return numfmt::Val(std::get<std::string>(m_v));
}

// When the value already holds text, its buffer is reused, so assigning texts that fit allocates
// nothing. Function arguments are read this way on every row.
void Value::setText(std::string_view text)
{
    if (std::string *held = std::get_if<std::string>(&m_v))
        held->assign(text);
    else
        m_v.emplace<std::string>(text);
}

namespace detail {

DaoError error(int number, std::string_view item)
{
    return DaoError(number, standardMessage(number, item));
}

DaoError diskError(const std::string &path, int systemError)
{
    // Without a path the standard 3043 text is used. With one, x.db and no system error gives
    // "Error de disco o de red en el archivo 'x.db'."
    if (path.empty())
        return error(errDisk);
    return DaoError(errDisk, "Error de disco o de red en el archivo '" + path + "'"
                                 + (systemError ? ": " + files::systemReason(systemError) : "")
                                 + ".");
}

std::string utf8Mid(std::string_view text, std::size_t start, std::size_t count)
{
    // Both offsets are in characters. The second is measured from the start of the rest, so in
    // "añob" (ñ takes two bytes) start 1 with count 2 gives "ño".
    const std::size_t from = text::byteOffset(text, start);
    const std::string_view rest = text.substr(from);
    return std::string(rest.substr(0, text::byteOffset(rest, count)));
}

std::string upper(std::string_view text)
{
    return text::upper(text);
}

std::string lower(std::string_view text)
{
    return text::lower(text);
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return text::equalsFolded(a, b);
}

std::size_t hashNoCase(std::string_view text)
{
    // FNV-1a: each case-folded byte is XORed in, then the value is multiplied by the prime, and
    // unsigned overflow wraps. Hashing the folded bytes makes texts that compare equal without
    // case hash the same.
    std::size_t h = 14695981039346656037ULL;
    for (text::FoldBytes bytes(text); !bytes.done();)
        h = (h ^ bytes.next()) * 1099511628211ULL;
    return h;
}

} // namespace detail

} // namespace dao

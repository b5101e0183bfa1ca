#pragma once
// Message texts that several screens show word for word, kept once. A text that differs by
// so much as a blank stays with its screen.

namespace mensajes {

// Title of the module's own notices (start-up, the dispatcher, the zip import).
inline constexpr const char *kTituloModulo = "Declaración Pago Anual Impuesto a la Renta";

// The main window's caption, which titles the refusals that name the database it would edit.
inline constexpr const char *kTituloVentanaPrincipal
    = "863 Declaración Pago Anual Impuesto a la Renta 3ra. Categoría 2003 - v 1.1";

// Title of a failed SQL statement.
inline constexpr const char *kErrorSentenciaSql = "Error al Ejecutar Sentencia SQL";

// The Modify and Delete buttons of the annex lists.
inline constexpr const char *kSinDatosModificar = "No existen datos para modificar.";
inline constexpr const char *kSinDatosEliminar = "No existen datos para eliminar.";
inline constexpr const char *kSeleccioneModificar
    = "Tiene que seleccionar el registro a modificar.";
inline constexpr const char *kSeleccioneEliminar = "Tiene que seleccionar registro a eliminar.";
inline constexpr const char *kConfirmaEliminar = "¿ Esta seguro de eliminar el registro ? ";

// Printing failures.
inline constexpr const char *kSinInformacion = "No Existe Información a Imprimir.Verifique.";
inline constexpr const char *kSinImpresora = "No existe una impresora seleccionada.Verifique.";
inline constexpr const char *kImpresionCancelada = "La Impresión ha sido Cancelada.";

// A document of type DNI or LE that is not 8 digits: the return's checks and its save.
inline constexpr const char *kDniOchoDigitos = "El DNI o LE debe ser de 8 digitos.";
// A balance of the boxes annex not above 3 UIT: its entry screen and its import.
inline constexpr const char *kSaldoTresUit = "El Saldo debe ser Mayor a 3 UIT";

} // namespace mensajes

/*
 * Builds the box-103 assistant on FrmAnexoItems. The base receives a title, the column heading,
 * the table of additions, the first box 520 and the caption of the total, and the constructor then
 * sizes and places the window. Each table entry pairs an addition's description with the text of
 * its legal basis. The header's accessors expose the base's frames and scroll bar under this
 * screen's own names.
 */
#include "assistants/frmanexo103.h"

#include "platform/controls/screen_compat.h"

namespace {

// There are twenty-six entries, matching the 26 items AnexoItemsEngine::Anexo103 reads and writes.
// The final entry, "Otros", has an empty legal basis.
const std::vector<asistentes::ItemAnexo> kAdiciones = {
    {"Mayor depreciación como consecuencia de revaluaciones voluntarias.",
     "Base Legal : Inc. I) del Artículo 44"},
    {"Depreciaciones de activo fijo en exceso.",
     "Base Legal : Inc f) del Artículo 37, 39 y 40 de la Ley del Imp. a la Renta y Artículo 22"
     " del Reglamento"},
    {"Mermas y desmedros de existencias no sustentados.",
     "Base Legal : Inc f) del Artículo 37 de la Ley del Imp. a la Renta "},
    {"Adiciones por arrendamiento financiero.", "Base Legal : D.Leg 299 y modificatorias"},
    {"La amortización de llaves, marcas,patentes,procedimientos de fabricación,juanillos y"
     " otros activos intangibles similares.",
     "Base Legal :  Inc. g) del Artículo 44 de la Ley del Imp. a la Renta"},
    {"Agregados para lo señalado en el Artídulo 63 en empresas de construcción o similares.",
     "Base Legal : Artículo 63 de la Ley del Imp. a la Renta "},
    {"Gastos Personales y de sustento del contribuyente y sus familiares.",
     "Base Legal : Inc. a) del Artículo 44 de la Ley de Imp. a la Renta"},
    {"El Impuesto a la Renta.",
     "Base Legal :  Inc. b) del Artículo 44 de la Ley del Imp. a la Renta"},
    {"Multas, recargos, intereses moratorios y sanciones.",
     "Base Legal :  Inc. c) del Artículo 44 de la Ley del Imp. a la Renta"},
    {"Donaciones y cualquier acto de liberalidad.",
     "Base Legal :  Inc. d) del Artículo 44 de la Ley del Imp. a la Renta"},
    {"Sumas Invertidas en adquisición de bienes o mejoras de carácter permanente cargado a"
     " gastos.",
     "Base Legal :  Inc. e) del Artículo 44 y Artículo 41 de la Ley del Imp. a la Renta"},
    {"Las asignaciones destinadas a la constitución de reservas o provisiones cuya deducción"
     " no admite la Ley del Imp. a la Renta.",
     "Base Legal :  Inc. f) del Artículo 44 de la Ley del Imp. a la Renta"},
    {"Parte que exceda el porcentaje usual de comisiones mercantiles originadas en el"
     " exterior.",
     "Base Legal : Inc. h) del Artículo 44 de la ley del Imp a la Renta."},
    {"Gastos cuya documentación sustentatoria no cumpla con los requisitos y caract."
     " establecidas en el Regl. de Comp. de Pago.",
     "Base Legal : Inc j) del Artículo 44 de la Ley del Imp. a la Renta "},
    {"El Impuesto General a las Ventas que grava el retiro de bienes.",
     "Base Legal : Inc k) del Artículo 44 de la Ley del Imp. a la Renta "},
    {"Impuesto a la Renta de Terceros asumido por el contribuyente.",
     "Base Legal : Artículo 47 de la Ley del Imp. a la Renta"},
    {"La parte de los intereses que no excede el monto de los ingresos por intereses"
     " exonerados.",
     "Base Legal :  Inc. a) del Artículo 37 de la Ley del Imp. a la Renta"},
    {"Castigos por deudas incobrables que incumplen con los requisitos legales.",
     "Base Legal : Inc. i) del Artículo 37 de la Ley del Imp. a la Renta  e Inc. g) del"
     " Artículo 21 del Reglamento"},
    {"Provisiones por  deudas de cobranza dudosa que incumplen con los requisitos legales.",
     "Base Legal : Inc. i) del Artículo 37 de la Ley del  Imp. a la Renta e Inc. f) del"
     " Artículo 21 del Reglamento"},
    {"Exceso de remuneraciones al Directorio (6% de la utilidad comercial).",
     "Base Legal : Inc. m) del Artículo 37 de la Ley del Imp. a la Renta e Inc. l) del"
     " Artículo 21 del Reglamento"},
    {"Exceso de gastos de Representación (0.5  %  ingresos  brutos,  límite 40 UIT) .",
     "Base Legal : Inc. q) del Artículo 37 de la Ley del Imp. a la Renta e Inc. m)  del"
     " Artículo 21 del Reglamento"},
    {"Exceso de viaticos cargados a gastos.",
     "Base Legal : Inc. r) del Artículo 37 de la Ley de Imp. a la Renta  y  Artículo 21 del"
     " Reglamento"},
    {"Exceso de Gastos sustentados con boleta de venta.",
     "Base Legal : Artículo 37 de la Ley de Imp. a la Renta e Inc. ñ) del Artículo 21 del"
     " Reglamento"},
    {"Gastos no devengados cargados a resultados.",
     "Base Legal :  Inc. a) del Artículo 57 de la Ley del Imp. a la Renta"},
    {"Gastos de ejercicios anteriores.",
     "Base Legal :  Inc. a) del Artículo 57 de la Ley del Imp. a la Renta"},
    {"Otros", ""},
};

} // namespace

// The 520 passed here agrees with the first box that AnexoItemsEngine::Anexo103 gives the engine.
FrmAnexo103::FrmAnexo103(QWidget *parent)
    : FrmAnexoItems(QStringLiteral("Asistente de Cálculo de Casilla 103"),
                    QStringLiteral("Tipo de Adición"), kAdiciones, 520,
                    QStringLiteral("Total Adiciones :"), parent)
{
    pTamanoVentana(9465, 6825);
    // The window is placed at 45, 330 twips, the same position FrmAnexo105 uses.
    controls::moveTwips(this, 45, 330);
}

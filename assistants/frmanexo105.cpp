/*
 * Builds the box-105 assistant on FrmAnexoItems, passing the table of deductions and the first box
 * 546, then sizes and places the window.
 */
#include "assistants/frmanexo105.h"

#include "platform/controls/screen_compat.h"

namespace {

// There are seven entries, matching the 7 items AnexoItemsEngine::Anexo105 uses for boxes 546 to
// 552. Each pairs a description with its legal basis, and the final "Otros" has none.
const std::vector<asistentes::ItemAnexo> kDeducciones = {
    {"Depreciaciones de activo fijo.",
     "Base Legal : Inc. f) del Artículo 37, 39 y 40 de la Ley del Imp. a la Renta y Artículo"
     " 22 del Reglamento"},
    {"Deducciones por arrendamiento financiero.",
     "Base Legal : Artículo 19 del D.Leg 299 y D.S. 559-84-EFC"},
    {"La amortización de llaves, marcas,patentes,procedimientos de fabricación,juanillos y"
     " otros activos intangibles similares.",
     "Base Legal :  Inc. g) del Artículo 44 de la Ley del Imp. a la Renta e Inc. a) del"
     " Artículo 25 del Reglamento"},
    {"Deducciones  para lo señalado en el Artídulo 63 en empresas de construcción o"
     " similares.",
     "Base Legal : Artículo 63 de la Ley del Imp. a la Renta  y Artículo 36 del Reglamento"},
    {"Dividendos percibidos.",
     "Base Legal :  Inc. a) del Artículo 25 de la Ley del Imp. a la Renta"},
    {"Ingresos financieros exonerados neto .",
     "Base Legal : Artículo 37 de la Ley del Imp. a la Renta  e Inc. p) del Artículo 21 del"
     " Reglamento"},
    {"Otros", ""},
};

} // namespace

FrmAnexo105::FrmAnexo105(QWidget *parent)
    : FrmAnexoItems(QStringLiteral("Asistente de Cálculo de Casilla 105"),
                    QStringLiteral("Tipo de Deducción"), kDeducciones, 546,
                    QStringLiteral("Total Deducciones :"), parent)
{
    pTamanoVentana(9330, 4710);
    // This is the same position as FrmAnexo103; only the window size differs.
    controls::moveTwips(this, 45, 330);
}

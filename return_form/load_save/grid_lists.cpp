// The value lists of the annex grids.
#include "return_form/load_save/frm863_load_save.h"

#include "db/names.h"
#include "return_form/load_save/boxes.h"

#include "platform/format/numfmt.h"

namespace loadsave {

// Fills the eight grid value lists: one document-type query feeds the first three lists, and five
// further PARAM numbers feed lists 3 to 7, in the order of the table below.
void Frm863LoadSave::pCargaListasGrillas()
{
    ListasGrillas = {
        {"grdDistribucion", "tipo_doc", {}},
        {"grdInversionesFideicomiso", "tipo_doc_fide", {}},
        {"grdInversionesFideicomiso", "tipo_doc_ben", {}},
        {"grdInversionesExtranjero", "cod_vinc", {}},
        {"grdInversionesExtranjero", "tipo_oper", {}},
        {"grdInversionesExtranjero", "cod_pais", {}},
        {"grdInversionesFideicomiso", "tip_emp_fidu", {}},
        {"grdInversionesFideicomiso", "cod_pat_fide", {}},
    };
    // Each lookup returns a PARAM number's rows sorted by the numeric value of argumento, so the
    // items appear in code order.
    const auto filas = [this](std::string_view numero) {
        return db().OpenRecordset("SELECT funcion, argumento FROM PARAM WHERE numero=?"
                                  " ORDER BY val(argumento)",
                                  {dao::Value(numero)});
    };

    auto rs = filas(db::param::tiposDocumento);
    for (; !rs->EOF_(); rs->MoveNext()) {
        const std::string funcion = rs->field(0).toString();
        // Only document types whose funcion has "1" at position 88 are offered, labelled by the 12
        // characters from position 32.
        if (Medio(funcion, 88, 1) != "1")
            continue;
        const ItemValor item{dao::Value(
                                 static_cast<std::int64_t>(numfmt::Val(rs->field(1).toString()))),
                             Medio(funcion, 32, 12)};
        // The same item goes to indices 0 to 2, the three document-type columns, so the first
        // three entries of ListasGrillas must keep that order.
        for (int i = 0; i < 3; ++i)
            ListasGrillas[static_cast<std::size_t>(i)].items.push_back(item);
    }

    // largo caps the label taken from funcion before trimming, for example 100 characters for
    // vinculos.
    const struct {
        std::string_view numero;
        int lista;
        int largo;
    } otras[] = {{db::param::vinculos, 3, 100},
                 {db::param::operaciones, 4, 60},
                 {db::param::paises, 5, 50},
                 {db::param::empresasFiduciarias, 6, 65},
                 {db::param::bienesFideicomiso, 7, 80}};
    for (const auto &o : otras) {
        rs = filas(o.numero);
        for (; !rs->EOF_(); rs->MoveNext()) {
            // Here the code stays trimmed text, unlike the integer codes of the document-type
            // lists.
            ListasGrillas[static_cast<std::size_t>(o.lista)].items.push_back(
                {dao::Value(Recorta(rs->field(1).toString())),
                 Recorta(Medio(rs->field(0).toString(), 1, o.largo))});
        }
    }
}

} // namespace loadsave

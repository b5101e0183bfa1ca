/*
 * Holds the widget-free rules for non-domiciled beneficiaries and their services: checks, keys,
 * stores, list entries and amount arithmetic. A beneficiary row is keyed by tipo_doc and nro_doc;
 * each service adds cod_denom to that same document key. fGuardaServicios snapshots every column
 * of a document's services, and RestauraServicios writes such a snapshot back by deleting and
 * re-adding the rows in one transaction. Deletes and sums reuse a selection from fSeleccion by
 * rewriting its leading "SELECT *". A service list entry is a fixed-width string, and its
 * percentage and rate are read back from fixed offsets of it.
 */
#include "annex_entry/nodomic_reglas.h"

#include "db/names.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

namespace anexo {

namespace {

Claves fDocumento(const std::string &sTipoDoc, const std::string &sNumDoc)
{
    return {{"tipo_doc", TipoClave::Texto, sTipoDoc}, {"nro_doc", TipoClave::Texto, sNumDoc}};
}

// A service key is the document key plus the service code.
Claves fServicio(const std::string &sTipoDoc, const std::string &sNumDoc,
                 const std::string &sCodDenom)
{
    Claves c = fDocumento(sTipoDoc, sNumDoc);
    c.push_back({"cod_denom", TipoClave::Texto, sCodDenom});
    return c;
}

// The selection's rows deleted instead of read.
Seleccion fBorrado(Seleccion s)
{
    // Requires the selection to start with "SELECT *". Those eight characters become "DELETE",
    // keeping the FROM, WHERE and parameters: "SELECT * FROM t WHERE …" becomes "DELETE FROM t
    // WHERE …".
    s.sql.replace(0, std::string("SELECT *").size(), "DELETE");
    return s;
}

std::string fRellena(const std::string &texto, int ancho)
{
    // Cuts the text to at most `ancho` characters before RellenaDerecha fills it to that width.
    return app_state().gUtilitarios.RellenaDerecha(fMid(texto, 1, ancho), ancho);
}

} // namespace

Resultado fValidaNoDomic(const DatosNoDomic &d)
{
    if (fVacio(d.sTipoDoc))
        return Falla{"Ingrese el tipo de documento.", "txtTipoDoc"};
    if (fVacio(d.sNumDoc))
        return Falla{"Ingrese el número de documento.", "txtNumDoc"};
    if (fVacio(d.sBeneficiario))
        return Falla{"Ingrese el beneficiario.", "TxtBeneficiario"};
    if (fVacio(fMid(d.sEntradaPais, 1, 4)))
        return Falla{"Ingrese el País.", "cboPais"};
    if (fVacio(d.sDireccion))
        return Falla{"Ingrese la dirección.", "txtDireccion"};
    // Only both amounts empty fails; either one alone passes. The retained amount is never
    // checked.
    if (fVacio(d.sSinRetencion) && fVacio(d.sConRetencion))
        return Falla{"Debe ingresar por lo menos una de las dos cantidades, No sujeto a "
                     "retención o Sujeto a retención.",
                     "txtSinRetencion"};
    return std::nullopt;
}

std::string fMontoNoDomic(const std::string &sTexto)
{
    const std::string monto = numfmt::Format(std::string_view(sTexto), "###########0");
    return monto.empty() ? "0" : monto;
}

bool ExisteNoDomic(const std::string &sRuc, const std::string &sTipoDoc,
                   const std::string &sNumDoc, bool bSemana)
{
    // Uses fSeleccion directly so that bSemana can narrow the lookup; any row found counts as
    // existing.
    const Seleccion s = fSeleccion(db::table::TMPF863NODOMIC, sRuc, fDocumento(sTipoDoc, sNumDoc),
                                   bSemana);
    return !app_state().gdbBase->OpenRecordset(s.sql, s.params)->EOF_();
}

void GrabarNoDomic(const std::string &sRuc, const DatosNoDomic &d)
{
    // Amounts go through fMontoNoDomic, so an empty box is stored as "0", not as an empty text.
    fGrabaFila(db::table::TMPF863NODOMIC, sRuc, fDocumento(d.sTipoDoc, d.sNumDoc),
               [&](dao::Recordset &rs) {
                   rs.setField("Beneficiario", dao::Value(d.sBeneficiario));
                   rs.setField("cod_pais", dao::Value(fMid(d.sEntradaPais, 1, 4)));
                   rs.setField("direccion", dao::Value(d.sDireccion));
                   rs.setField("No_retencion", dao::Value(fMontoNoDomic(d.sSinRetencion)));
                   rs.setField("retencion", dao::Value(fMontoNoDomic(d.sConRetencion)));
                   rs.setField("mto_retenido", dao::Value(fMontoNoDomic(d.sMontoRetenido)));
               });
}

ServiciosGuardados fGuardaServicios(const std::string &sRuc, const std::string &sTipoDoc,
                                    const std::string &sNumDoc)
{
    const Seleccion s = fServiciosBeneficiario(sRuc, sTipoDoc, sNumDoc);
    auto rs = app_state().gdbBase->OpenRecordset(s.sql, s.params);
    ServiciosGuardados g;
    // Column names are taken from the recordset even when it has no rows, so each saved value can
    // later be written back under its own column.
    const int campos = rs->fieldCount();
    for (int i = 0; i < campos; ++i)
        g.campos.push_back(rs->fieldName(i));
    for (; !rs->EOF_(); rs->MoveNext()) {
        std::vector<dao::Value> fila;
        fila.reserve(campos);
        for (int i = 0; i < campos; ++i)
            fila.push_back(rs->field(i));
        g.filas.push_back(std::move(fila));
    }
    return g;
}

void RestauraServicios(const std::string &sRuc, const std::string &sTipoDoc,
                       const std::string &sNumDoc, const ServiciosGuardados &guardados)
{
    // Compares a fresh snapshot, names and every value in row order, with the saved one. An
    // unchanged set writes nothing.
    if (fGuardaServicios(sRuc, sTipoDoc, sNumDoc) == guardados)
        return;
    dao::Database &db = *app_state().gdbBase;
    // The delete and the re-adds run in one transaction, committed only after the last row is
    // added.
    dao::Transaction tx(db);
    const Seleccion s = fServiciosBeneficiario(sRuc, sTipoDoc, sNumDoc);
    const Seleccion borra = fBorrado(s);
    db.Execute(borra.sql, borra.params);
    // Reopened as a dynaset after the delete, so the now-empty selection can take new rows.
    auto rs = db.OpenRecordset(s.sql, s.params, dao::RecordsetType::Dynaset);
    for (const std::vector<dao::Value> &fila : guardados.filas) {
        rs->AddNew();
        // Each value is written under the saved column name at the same index.
        for (std::size_t i = 0; i < fila.size(); ++i)
            rs->setField(guardados.campos[i], fila[i]);
        rs->Update();
    }
    rs->Close();
    tx.commit();
}

void EliminarServicio(const std::string &sRuc, const std::string &sTipoDoc,
                      const std::string &sNumDoc, const std::string &sCodDenom)
{
    // Deletes only the service with that code under the given document.
    const Seleccion s = fBorrado(
        fSeleccion(db::table::TMPF863GNDOMRRTA, sRuc, fServicio(sTipoDoc, sNumDoc, sCodDenom)));
    pEjecutaSQL(s.sql, s.params);
}

Seleccion fServiciosBeneficiario(const std::string &sRuc, const std::string &sTipoDoc,
                                 const std::string &sNumDoc)
{
    return fSeleccion(db::table::TMPF863GNDOMRRTA, sRuc, fDocumento(sTipoDoc, sNumDoc));
}

TotalesServicios fTotalesServicios(const std::string &sRuc, const std::string &sTipoDoc,
                                   const std::string &sNumDoc)
{
    Seleccion s = fServiciosBeneficiario(sRuc, sTipoDoc, sNumDoc);
    // Same prefix rewrite as fBorrado, turning the list query into two sums; val reads the stored
    // text as numbers. Bases "100" and "250" give totbase 350, shown as "350".
    s.sql.replace(0, std::string("SELECT *").size(),
                  "SELECT sum(val(mto_base)) AS totbase, sum(val(mto_retenc)) AS totretenc");
    auto rs = app_state().gdbBase->OpenRecordset(s.sql, s.params);
    TotalesServicios t;
    // A missing row or a null sum leaves its string empty.
    if (rs->EOF_())
        return t;
    if (!rs->field("totbase").isNull())
        t.sBase = numfmt::Format(rs->field("totbase").toDouble(), "##,###,###,###,##0");
    if (!rs->field("totretenc").isNull())
        t.sRetenido = numfmt::Format(rs->field("totretenc").toDouble(), "##,###,###,###,##0");
    return t;
}

std::string fEntradaServicio(const std::string &sArgumento, const std::string &sFuncion)
{
    // The entry is 12+5+70+60+6+5+6 = 164 characters. The percentage lands at positions 148–153
    // and the rate at 159–164, the offsets fPorcentajeServicio, fTieneTasa and fTributoServicio
    // read. Character 77 of sFuncion is skipped.
    return fRellena(sArgumento, 12) + std::string(5, ' ') + fRellena(fMid(sFuncion, 1, 70), 70)
           + std::string(60, ' ') + fRellena(fMid(sFuncion, 71, 6), 6) + std::string(5, ' ')
           + fRellena(fMid(sFuncion, 78, 6), 6);
}

std::string fPorcentajeServicio(const std::string &sEntrada)
{
    const std::string p = fTrim(fMid(sEntrada, 148, 6));
    // A blank field stays ""; otherwise its value is rewritten by NumberText.
    return p.empty() ? p : numfmt::NumberText(numfmt::Val(p));
}

bool fTieneTasa(const std::string &sEntrada)
{
    // A service has a rate when positions 159–164 of its entry are not blank.
    return !fVacio(fMid(sEntrada, 159, 6));
}

std::string fBaseServicio(const std::string &sTasa, const std::string &sGastoCosto)
{
    // The cost is first put in the whole-number format, then valued. Percentage "30" and cost
    // "1000" give 30/100 × 1000 = 300, shown as "300.00".
    const double costo = numfmt::Val(
        numfmt::Format(std::string_view(sGastoCosto), "############"));
    return numfmt::Format(numfmt::Val(sTasa) / 100 * costo, "###,###,###,##0.00");
}

std::string fTributoServicio(const std::string &sEntrada, const std::string &sBase)
{
    const double tasa = numfmt::Val(fTrim(fMid(sEntrada, 159, 6)));
    // The base is put in the whole-number format before the rate applies. Rate 30 and base
    // "300.00" give 30/100 × 300 = 90, shown as "90.00".
    const double base = numfmt::Val(numfmt::Format(std::string_view(sBase), "############"));
    return numfmt::Format(tasa / 100 * base, "###,###,###,##0.00");
}

Resultado fValidaServicio(const DatosServicio &d)
{
    if (fVacio(fMid(d.sEntrada, 1, 2)))
        return Falla{"Debe seleccionar el servicio.", "cboGastos"};
    if (fVacio(d.sGastoCosto))
        return Falla{"Debe ingresar el Monto de Gasto-Costo.", "txtGastoCosto"};
    // A cost that comes out as zero in the whole-number format fails here.
    if (numfmt::Val(fTrim(numfmt::Format(std::string_view(d.sGastoCosto), "############"))) == 0)
        return Falla{"El Monto Gasto-Costo debe ser mayor a 0.", "txtGastoCosto"};
    if (fVacio(d.sTasa))
        return Falla{"Debe ingresar el Porcentaje.", "txtTasa"};
    const double tasa = numfmt::Val(d.sTasa);
    // The accepted range is above 0 up to 100, so 0.5 passes although the message says from 1.
    if (tasa <= 0 || tasa > 100)
        return Falla{"El porcentaje debe ser de 1 a 100.", "txtTasa"};
    // The tribute only has to be numeric; it is not compared with the one fTributoServicio
    // computes.
    if (!numfmt::IsNumeric(d.sTributo))
        return Falla{"Debe ingresar el Tributo correctamente.", "txtTributo"};
    return std::nullopt;
}

bool ExisteGasto(const std::string &sRuc, const std::string &sTipoDoc, const std::string &sNumDoc,
                 const DatosServicio &d)
{
    // A duplicate is the same service code under the same document.
    return fExisteFila(db::table::TMPF863GNDOMRRTA, sRuc,
                       fServicio(sTipoDoc, sNumDoc, fMid(d.sEntrada, 1, 2)));
}

void GrabarGasto(const std::string &sRuc, const std::string &sTipoDoc, const std::string &sNumDoc,
                 const DatosServicio &d)
{
    fGrabaFila(
        db::table::TMPF863GNDOMRRTA, sRuc, fServicio(sTipoDoc, sNumDoc, fMid(d.sEntrada, 1, 2)),
        [&](dao::Recordset &rs) {
            using numfmt::Format;
            // The rate and cost are stored as whole numbers, and the base and tribute with two
            // decimals.
            rs.setField("mto_tasa", dao::Value(Format(std::string_view(d.sTasa), "############")));
            rs.setField("mto_gasto_costo",
                        dao::Value(Format(std::string_view(d.sGastoCosto), "############")));
            rs.setField("mto_base",
                        dao::Value(Format(std::string_view(d.sBaseImp), "############0.00")));
            rs.setField("mto_retenc",
                        dao::Value(Format(std::string_view(d.sTributo), "###########0.00")));
        });
}

} // namespace anexo

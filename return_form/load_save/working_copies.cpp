// The working copies of the open return and the value lists of the annex grids.
#include "return_form/load_save/frm863_load_save.h"

#include "return_form/load_save/annex_tables.h"
#include "return_form/load_save/boxes.h"

#include "db/names.h"
#include "db/working_copies.h"
#include "platform/format/numfmt.h"

#include <utility>
#include <vector>

namespace loadsave {

namespace {

// The fields of one person block ("" or "_fide", "_ben") in a source row, found once.
struct CamposPersona {
    CamposPersona(const dao::Recordset &rs, const std::string &sufijo)
        : tipo(rs.fieldIndex("tipo_des" + sufijo))
        , razon(rs.fieldIndex("des_razon" + sufijo))
        , apellidoP(rs.fieldIndex("des_apellido_p" + sufijo))
        , apellidoM(rs.fieldIndex("des_apellido_m" + sufijo))
        , nombres(rs.fieldIndex("des_nombres" + sufijo))
    {}
    int tipo;
    int razon;
    int apellidoP;
    int apellidoM;
    int nombres;
};

// The name shown for a person block: a legal entity's company name, else "surname
// surname, names" cut at 60 characters.
dao::Value nombreMostrado(const dao::Recordset &rs, const CamposPersona &c)
{
    if (rs.field(c.tipo).toString() == "0")
        return rs.field(c.razon);
    const std::string nombre = rs.field(c.apellidoP).toString() + " "
                               + rs.field(c.apellidoM).toString() + ", "
                               + rs.field(c.nombres).toString();
    return dao::Value(Izquierda(nombre, 60));
}

} // namespace

void Frm863LoadSave::pCargaTemporales(const std::string &ruc)
{
    dao::Database &base = db();
    const bool enviada = m_form.bHistorico;
    const std::string &periodo = m_form.gsPeriodo;
    const std::string &formulario = m_form.gsFormulario;

    // One opening replaces the copies whole or not at all.
    dao::Transaction t(base);

    // A sent return's assistants and boxes read its sent copies.
    if (enviada)
        db::emptyWorkingCopies(base);
    else
        db::fillWorkingCopies(base, db::ReturnKey::current(ruc));

    base.Execute("DELETE FROM TMPACTA");
    {
        std::unique_ptr<dao::Recordset> origen;
        if (enviada) {
            origen = base.OpenRecordset("SELECT * FROM HACTA WHERE DOC_ID_D=? AND PERIODO=?"
                                        " AND FORMULARIO=? AND CORREL=?",
                                        {dao::Value(ruc), dao::Value(periodo),
                                         dao::Value(formulario), dao::Value(m_form.sCorrel)});
        } else {
            origen = base.OpenRecordset("SELECT * FROM ACTA WHERE TIP_DOC_D=6 AND DOC_ID_D=?"
                                        " AND PERIODO=? AND FORMULARIO=?",
                                        {dao::Value(ruc), dao::Value(periodo),
                                         dao::Value(formulario)});
        }
        auto copia = base.OpenRecordset("SELECT * FROM TMPACTA", {}, dao::RecordsetType::Dynaset);
        std::vector<std::pair<int, int>> campos; // source field, copy field
        for (const char *c :
             {"per_pag", "saluti", "compen", "otrcre", "pago_r", "tipo_asist", "factor"})
            campos.emplace_back(origen->fieldIndex(c), copia->fieldIndex(c));
        for (; !origen->EOF_(); origen->MoveNext()) {
            copia->AddNew();
            for (const auto &[de, a] : campos)
                copia->setField(a, origen->field(de));
            copia->Update();
        }
    }

    for (const TablaAnexo &c : TablasAnexos()) {
        const std::string tmp = std::string("TMP") + c.tabla;
        base.Execute("DELETE FROM " + tmp);
        std::unique_ptr<dao::Recordset> origen;
        if (enviada) {
            origen = base.OpenRecordset(std::string("SELECT * FROM H") + c.tabla
                                            + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                              " AND FORMULARIO=? AND CORREL=?",
                                        {dao::Value(ruc), dao::Value(periodo),
                                         dao::Value(formulario), dao::Value(m_form.sCorrel)});
        } else {
            origen = base.OpenRecordset(std::string("SELECT * FROM ") + c.tabla
                                            + " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=?"
                                              " AND FORMULARIO=?",
                                        {dao::Value(ruc), dao::Value(periodo),
                                         dao::Value(formulario)});
        }
        auto copia = base.OpenRecordset("SELECT * FROM " + tmp, {}, dao::RecordsetType::Dynaset);
        // Each field is found by its name once per table, not once per row.
        std::vector<std::pair<int, int>> campos; // source field, copy field
        for (const char *k : kClaveAnexo)
            campos.emplace_back(origen->fieldIndex(k), copia->fieldIndex(k));
        for (const char *col : c.columnas)
            campos.emplace_back(origen->fieldIndex(col), copia->fieldIndex(col));
        std::vector<std::pair<CamposPersona, int>> personas; // source block, copy's name
        for (const char *sufijo : c.nombres)
            personas.emplace_back(CamposPersona(*origen, sufijo),
                                  copia->fieldIndex(std::string("des_nom_razon") + sufijo));
        const int cnumero = copia->fieldIndex("cnumero");
        const dao::Value sinNumero("000000");
        for (; !origen->EOF_(); origen->MoveNext()) {
            copia->AddNew();
            for (const auto &[de, a] : campos)
                copia->setField(a, origen->field(de));
            for (const auto &[persona, a] : personas)
                copia->setField(a, nombreMostrado(*origen, persona));
            copia->setField(cnumero, sinNumero);
            copia->Update();
        }
    }
    t.commit();
}

std::string Frm863LoadSave::fTablaDeTrabajoFaltante() const
{
    std::vector<std::string> tablas{std::string(db::table::TMPACTA)};
    for (const TablaAnexo &c : TablasAnexos())
        tablas.push_back(std::string("TMP") + c.tabla);
    for (const db::WorkingCopy &w : db::workingCopies())
        tablas.push_back(w.copy());
    for (const std::string &tabla : tablas) {
        if (!db().HasTable(tabla))
            return tabla;
    }
    return {};
}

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
    const auto filas = [this](const char *numero) {
        return db().OpenRecordset("SELECT funcion, argumento FROM PARAM WHERE numero=?"
                                  " ORDER BY val(argumento)",
                                  {dao::Value(numero)});
    };

    auto rs = filas("044");
    for (; !rs->EOF_(); rs->MoveNext()) {
        const std::string funcion = rs->field(0).toString();
        if (Medio(funcion, 88, 1) != "1")
            continue;
        const ItemValor item{dao::Value(
                                 static_cast<std::int64_t>(numfmt::Val(rs->field(1).toString()))),
                             Medio(funcion, 32, 12)};
        for (int i = 0; i < 3; ++i)
            ListasGrillas[static_cast<std::size_t>(i)].items.push_back(item);
    }

    const struct {
        const char *numero;
        int lista;
        int largo;
    } otras[] = {{"918", 3, 100}, {"919", 4, 60}, {"976", 5, 50}, {"927", 6, 65}, {"926", 7, 80}};
    for (const auto &o : otras) {
        rs = filas(o.numero);
        for (; !rs->EOF_(); rs->MoveNext()) {
            ListasGrillas[static_cast<std::size_t>(o.lista)].items.push_back(
                {dao::Value(Recorta(rs->field(1).toString())),
                 Recorta(Medio(rs->field(0).toString(), 1, o.largo))});
        }
    }
}

} // namespace loadsave

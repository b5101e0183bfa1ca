// The four annex lists of the complementary page: binding each grid to its rows, and the
// buttons that add, modify, delete and import rows through the entry screens.

#include "return_form/pages/frm863.h"

#include "db/names.h"
#include "platform/format/text.h"
#include "platform/controls/combo.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"
#include "shell/mensajes.h"
#include "db/sql_text.h"

namespace {

// Shows the DAO error's number and description in a critical message box titled with the
// SQL-statement error text; callers carry on after it.
void errorSql(const dao::DaoError &e)
{
    msg::show("Error Número : " + std::to_string(e.number()) + "\n" + e.description(),
              msg::Buttons::Ok, msg::Icon::Critical, mensajes::kErrorSentenciaSql);
}

// The text of the grid's current row in the column at that position, so the index must match the
// column order of the bound query.
std::string valor(controls::DBGrid *grd, int columna)
{
    return grd->Columns(columna).Value().toStdString();
}

// Looks the column up by field name; a grid without that column yields an empty string instead of
// failing.
std::string valor(controls::DBGrid *grd, const char *campo)
{
    controls::GridColumn *c = grd->Columns(QString::fromUtf8(campo));
    return c ? c->Value().toStdString() : std::string();
}

// A stored date ("yyyy-mm-dd ...") as the entry screens and the delete compare it.
std::string fechaDMA(const std::string &valor)
{
    // A value shaped "yyyy-mm-dd hh:nn:ss" becomes "dd/mm/yyyy", the form the delete compares
    // through format(...,'dd/mm/yyyy'); anything shorter than ten characters or without dashes at
    // positions 4 and 7 comes back unchanged.
    if (valor.size() >= 10 && valor[4] == '-' && valor[7] == '-')
        return valor.substr(8, 2) + "/" + valor.substr(5, 2) + "/" + valor.substr(0, 4);
    return valor;
}

// Zero while the data control has no recordset, so callers may test for rows before the list was
// ever bound.
int cuenta(controls::DataControl *dta)
{
    return dta->Recordset() ? dta->Recordset()->RecordCount() : 0;
}

// Only a control that already has a record source is refreshed; a failing query is shown to the
// user, not thrown.
void refresca(controls::DataControl *dta)
{
    try {
        if (!dta->RecordSource().isEmpty())
            dta->Refresh();
    } catch (const dao::DaoError &e) {
        errorSql(e);
    }
}

} // namespace

// With iAccion 0 the RUC is the first 11 characters of the taxpayer list's text, trimmed; in every
// other action it is the RUC text box as it stands.
std::string Frm863::RucAnexo() const
{
    if (m_model.iAccion == 0)
        return text::trim(CmbRuc->Text().left(11).toStdString());
    return TxtNumRuc->Text().toStdString();
}

// Binds a data control to a parameterised query and redraws its grid; the parameters fill the
// placeholders by position, so their order must follow the SQL text.
void Frm863::enlazaLista(controls::DataControl *dta, controls::DBGrid *grd, const std::string &sql,
                         const dao::Params &params)
{
    // The form's own database is attached only when no shared database is set for data controls.
    if (!controls::DataControl::sharedDatabase())
        dta->setDatabase(app_state().gdbBase.get());
    dta->setDatabaseName(QString::fromStdString(app_state().gsBaseDatos));
    dta->setRecordSource(QString::fromStdString(sql), params);
    try {
        dta->Refresh();
        // Moving to the last row and back to the first settles the recordset on its first row
        // before the grid draws it; an empty recordset is not moved.
        if (cuenta(dta) > 0) {
            dta->Recordset()->MoveLast();
            dta->Recordset()->MoveFirst();
        }
    } catch (const dao::DaoError &e) {
        errorSql(e);
    }
    // The grid is refreshed even after a failed query, so it shows whatever the control still
    // holds.
    grd->Refresh();
}

void Frm863::enlazaDistribucion()
{
    const AppState &app = app_state();
    // Distribution rows are read from the working table only, keyed by the return's RUC, period
    // and form, with no historic branch.
    enlazaLista(dtaDistribucionUtilidades, grdDistribucion,
                db::sqlText("SELECT * FROM ", db::table::TMPF863REDUIT,
                            " WHERE TIP_DOC_D=6 and DOC_ID_D = ? AND PERIODO = ? AND"
                            " FORMULARIO = ?"),
                {dao::Value(RucDeclaracion()), dao::Value(app.gsPeriodo),
                 dao::Value(app.gsFormulario)});
}

void Frm863::enlazaVehiculos()
{
    const AppState &app = app_state();
    enlazaLista(dtaVehiculos, grdVehiculos,
                db::sqlText("SELECT * FROM ", db::table::TMPF863VEHIC,
                            " WHERE TIP_DOC_D=6 and DOC_ID_D = ? AND PERIODO = ? AND"
                            " FORMULARIO = ?"),
                {dao::Value(RucDeclaracion()), dao::Value(app.gsPeriodo),
                 dao::Value(app.gsFormulario)});
}

void Frm863::enlazaPerdidas()
{
    const AppState &app = app_state();
    dao::Params p = {dao::Value(RucDeclaracion()), dao::Value(app.gsPeriodo),
                     dao::Value(app.gsFormulario)};
    std::string sql = "SELECT Tip_doc_d, Doc_id_d, Periodo, Formulario, Anho, Importe FROM ";
    // A historic return reads the historic table and adds CORREL as a fourth parameter, appended
    // after the three shared ones to match the placeholder order.
    sql += m_model.bHistorico ? db::table::HF863PTCEA : db::table::TMPF863PTCEA;
    sql += " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?";
    if (m_model.bHistorico) {
        sql += " AND CORREL=?";
        p.emplace_back(m_model.sCorrel);
    }
    sql += " ORDER BY ANHO";
    enlazaLista(dtaPerdidaTributaria, grdPerdidaTributaria, sql, p);
}

void Frm863::enlazaNoDomiciliados()
{
    const AppState &app = app_state();
    dao::Params p = {dao::Value(RucDeclaracion()), dao::Value(app.gsPeriodo),
                     dao::Value(app.gsFormulario)};
    // The select's column order matters: the non-domiciled buttons read the grid by position, 3
    // and 4 being tipo_doc and nro_doc and 8 the country description taken from PARAM.
    std::string sql = "SELECT A.Beneficiario, A.cod_pais, A.direccion, A.tipo_doc, A.nro_doc,"
                      " A.No_retencion, A.retencion, A.mto_retenido, MID(B.FUNCION,1,30) AS PAIS";
    sql += db::sqlText(" FROM ",
                       m_model.bHistorico ? db::table::HF863NODOMIC : db::table::TMPF863NODOMIC,
                       " AS A, PARAM AS B ");
    sql += " WHERE A.DOC_ID_D=? AND A.TIP_DOC_D=6 AND A.PERIODO=? AND A.FORMULARIO=?"
           " AND A.SEMANA=0";
    if (m_model.bHistorico) {
        sql += " AND A.CORREL=?";
        p.emplace_back(m_model.sCorrel);
    }
    // The PARAM number is the last parameter because its placeholder comes after the optional
    // CORREL one.
    sql += " AND B.NUMERO=? AND B.ARGUMENTO = A.cod_pais  ORDER BY A.Beneficiario";
    p.emplace_back(db::param::paises);
    enlazaLista(dtaNoDomiciliados, grdGastos, sql, p);
    // The totals are recomputed on every binding so they match the rows just loaded.
    pTotalesNoDomiciliados();
}

void Frm863::pTotalesNoDomiciliados()
{
    const AppState &app = app_state();
    if (!app.gdbBase)
        return;
    // The totals take the RUC from RucAnexo, trimmed, while the list itself is bound with
    // RucDeclaracion.
    dao::Params p = {dao::Value(text::trim(RucAnexo())), dao::Value(app.gsPeriodo),
                     dao::Value(app.gsFormulario)};
    std::string sql = "SELECT sum(val(No_retencion) * 1) as NoRetencion, sum(val(Retencion) * 1)"
                      " as SiRetencion FROM ";
    sql += m_model.bHistorico ? db::table::HF863NODOMIC : db::table::TMPF863NODOMIC;
    sql += " WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND FORMULARIO=? AND SEMANA=0";
    if (m_model.bHistorico) {
        sql += " AND CORREL=?";
        p.emplace_back(m_model.sCorrel);
    }
    try {
        auto rs = app.gdbBase->OpenRecordset(sql, p);
        // An empty recordset or a null sum, as with no rows, leaves the total blank; otherwise it
        // is formatted with thousands separators, so 1234567 shows as 1,234,567.
        auto total = [&](int i) {
            const dao::Value v = rs->EOF_() ? dao::Value() : rs->field(i);
            return v.isNull() ? std::string() : numfmt::Format(v.toDouble(), "###,###,###,##0");
        };
        ponControl("txtTotalNoSujeto", total(0));
        ponControl("txtTotalSujeto", total(1));
        rs->Close();
    } catch (const dao::DaoError &e) {
        errorSql(e);
    }
    // The return is marked changed whenever the totals are rewritten, even when the query failed.
    marca();
}

// Nuevo, Modificar, Eliminar of the distribution and vehicle lists, which share one pattern.
void Frm863::accionLista(controls::DataControl *dta, controls::DBGrid *grd, int Index,
                         const std::string &clave, bool preguntaConIcono)
{
    // Index 0 adds, 1 modifies, 2 deletes and 3 imports; the import exists only for the
    // distribution list, and nothing runs without a usable taxpayer.
    if (!hayContribuyente())
        return;
    const bool distribucion = grd == grdDistribucion;
    // The column that must hold a value for a row to count as selected: column 4 in the
    // distribution grid, column 0 in the vehicle grid.
    const int primeraColumna = distribucion ? 4 : 0;
    const AppState &app = app_state();
    const Utilitarios &u = app.gUtilitarios;

    if (Index == 0) {
        // A new row hands the entry screen empty key values, four for a distribution and two for a
        // vehicle.
        const std::vector<std::string> vacios(distribucion ? 4 : 2);
        fAbreAnexo(m_model.sRuc, 1, clave, "", "", m_model.bHistorico, m_model.sCorrel, vacios);
        refresca(dta);
        return;
    }
    if (Index == 1 || Index == 2) {
        if (cuenta(dta) < 1) {
            u.MostrarMensaje(Index == 1 ? mensajes::kSinDatosModificar
                                        : mensajes::kSinDatosEliminar,
                             "Error", 1, 1, 1);
            return;
        }
        if (valor(grd, primeraColumna).empty() || grd->Row() < 0) {
            u.MostrarMensaje(Index == 1 ? mensajes::kSeleccioneModificar
                                        : mensajes::kSeleccioneEliminar,
                             "Error", 1, 1, 1);
            return;
        }
    }
    // The current row's key: the distribution's document type, number and both dates as
    // dd/mm/yyyy, or the vehicle's category and plate.
    std::vector<std::string> datos;
    if (distribucion) {
        datos = {valor(grd, "tipo_doc"), valor(grd, "nro_doc"),
                 fechaDMA(valor(grd, "fec_dist_div")), fechaDMA(valor(grd, "fec_pago"))};
    } else {
        datos = {valor(grd, "cod_categ"), valor(grd, "des_placa")};
    }
    if (Index == 1) {
        // The row position is kept across the refresh; only a row past the first is restored,
        // moved back to the last row if the list got shorter.
        const int posicion = grd->Row();
        fAbreAnexo(m_model.sRuc, 2, clave, "", "", m_model.bHistorico, m_model.sCorrel, datos);
        refresca(dta);
        if (posicion > 0 && cuenta(dta) > 0)
            dta->setCurrentRow(std::min(posicion, dta->rowCount() - 1));
        return;
    }
    if (Index == 2) {
        const msg::Answer r = msg::show(mensajes::kConfirmaEliminar, msg::Buttons::YesNo,
                                        preguntaConIcono ? msg::Icon::Question : msg::Icon::None,
                                        boxcalc::kFrm863Caption);
        if (r != msg::Answer::Yes) {
            // Declining the delete makes the first row current again.
            if (cuenta(dta) > 0)
                dta->setCurrentRow(0);
            return;
        }
        // The delete is keyed by the model's sRuc, period and form, followed by the row's key
        // values in the order of the WHERE clause.
        const dao::Params clave = {dao::Value(m_model.sRuc), dao::Value(app.gsPeriodo),
                                   dao::Value(app.gsFormulario)};
        dao::Params p = clave;
        if (distribucion) {
            // The distribution's document type goes to the database as a number read by Val, the
            // other key values as text.
            p.emplace_back(numfmt::Val(datos[0]));
            p.emplace_back(datos[1]);
            p.emplace_back(datos[2]);
            p.emplace_back(datos[3]);
            pEjecutaSQL(db::sqlText("DELETE FROM ", db::table::TMPF863REDUIT,
                                    " WHERE TIP_DOC_D=6 and DOC_ID_D=? AND PERIODO=? AND"
                                    " FORMULARIO=? AND tipo_doc=? AND nro_doc=? AND"
                                    " format(fec_dist_div,'dd/mm/yyyy')=? AND"
                                    " format(fec_pago,'dd/mm/yyyy')=?"),
                        p);
        } else {
            p.emplace_back(datos[0]);
            p.emplace_back(datos[1]);
            pEjecutaSQL(db::sqlText("DELETE FROM ", db::table::TMPF863VEHIC,
                                    " WHERE TIP_DOC_D=6 and DOC_ID_D=? AND PERIODO=? AND"
                                    " FORMULARIO=? AND cod_categ=? AND des_placa=?"),
                        p);
        }
        refresca(dta);
        return;
    }
    // The import screen gets mode 0 and a single empty value; for the vehicle list Index 3 does
    // nothing.
    if (Index == 3 && distribucion) {
        fAbreAnexo(m_model.sRuc, 0, "frmImportarU41", "", "", m_model.bHistorico, m_model.sCorrel,
                   {""});
        refresca(dta);
    }
}

void Frm863::cmdDistribucion_Click(int Index)
{
    accionLista(dtaDistribucionUtilidades, grdDistribucion, Index, "frmRetDistribucionUtil",
                false);
}

void Frm863::cmdVehiculos_Click(int Index)
{
    accionLista(dtaVehiculos, grdVehiculos, Index, "frmDetVehiculos", true);
}

void Frm863::cmdNoDomic_Click(int Index)
{
    if (!hayContribuyente())
        return;
    AppState &app = app_state();
    const std::string rucAnexo = RucAnexo();
    // The RUC is left in app state for the non-domiciled entry screen, which reads it from there.
    Frm863::gsRucAnexo() = rucAnexo;
    if (Index == 0) {
        fAbreAnexo(rucAnexo, 0, "frmNoDomic", "", "", m_model.bHistorico, m_model.sCorrel,
                   {"", ""});
        refresca(dtaNoDomiciliados);
        controls::DoEvents();
        return;
    }
    // Modify and delete need at least one row; without one the pointer is reset and nothing
    // happens.
    if (cuenta(dtaNoDomiciliados) < 1) {
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    const std::string tipo = valor(grdGastos, 3);
    const std::string numero = valor(grdGastos, 4);
    if (Index == 1) {
        // The modify screen receives the current row through app state, read by position from the
        // select: beneficiary 0, address 2, document 3 and 4, amounts 5 to 7, and the country
        // description 8.
        app.gsAnexoTipoDoc = tipo;
        app.gsAnexoNumDoc = numero;
        app.gsAnexoBeneficiario = valor(grdGastos, 0);
        app.gsAnexoPais = valor(grdGastos, 8);
        app.gsAnexoDireccion = valor(grdGastos, 2);
        app.gsAnexoSinRetencion = valor(grdGastos, 5);
        app.gsAnexoConRetencion = valor(grdGastos, 6);
        app.gsAnexoRetenido = valor(grdGastos, 7);
        fAbreAnexo(rucAnexo, 1, "frmNoDomic", "", "", m_model.bHistorico, m_model.sCorrel,
                   {"", ""});
        refresca(dtaNoDomiciliados);
        controls::DoEvents();
        return;
    }
    if (Index != 2)
        return;
    const msg::Answer r = msg::show("Si Elimina los datos de No domiciliados eliminará también "
                                    "el detalle de Gastos. ¿Confirma que va a eliminar?",
                                    msg::Buttons::YesNo, msg::Icon::Question,
                                    boxcalc::kFrm863Caption, 1);
    if (r != msg::Answer::Yes)
        return;
    // The beneficiary and its services leave the working copies together; the save stores
    // both.
    dao::Database *db = app.gdbBase.get();
    const dao::Params p = {dao::Value(rucAnexo), dao::Value(app.gsPeriodo),
                           dao::Value(app.gsFormulario), dao::Value(tipo), dao::Value(numero)};
    // Both deletes run in one transaction: any exception rolls it back and is rethrown, and only a
    // DAO error is then shown, so a beneficiary never leaves without its expense detail.
    try {
        db->BeginTrans();
        try {
            const std::string documento = dao::sameTextSql("tipo_doc") + " AND "
                                          + dao::sameTextSql("nro_doc");
            db->Execute(db::sqlText("DELETE FROM ", db::table::TMPF863NODOMIC,
                                    " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND"
                                    " FORMULARIO=? AND SEMANA=0 AND ",
                                    documento),
                        p);
            db->Execute(db::sqlText("DELETE FROM ", db::table::TMPF863GNDOMRRTA,
                                    " WHERE TIP_DOC_D=6 and DOC_ID_D=? AND PERIODO=? AND"
                                    " FORMULARIO=? AND ",
                                    documento),
                        p);
            db->CommitTrans();
        } catch (...) {
            db->Rollback();
            throw;
        }
    } catch (const dao::DaoError &e) {
        errorSql(e);
    }
    // The list and its totals are refreshed whether or not the delete succeeded.
    refresca(dtaNoDomiciliados);
    pTotalesNoDomiciliados();
    controls::DoEvents();
}

void Frm863::cmdPerdida_Click(int Index)
{
    if (!hayContribuyente())
        return;
    AppState &app = app_state();
    // Mode "0" opens the loss screen for a new year and "1" for the current row; modify requires
    // at least one row.
    if (Index == 0 || Index == 1) {
        Frm863::gsRucAnexo() = RucAnexo();
        if (Index == 1) {
            if (cuenta(dtaPerdidaTributaria) < 1) {
                controls::setMousePointer(controls::MousePointer::Default);
                return;
            }
            Frm863::gsModoAnexo() = "1";
            // Columns 4 and 5 of the loss query, ANHO and Importe, travel in gsAnexoTipoDoc and
            // gsAnexoNumDoc.
            app.gsAnexoTipoDoc = valor(grdPerdidaTributaria, 4);
            app.gsAnexoNumDoc = valor(grdPerdidaTributaria, 5);
        } else {
            Frm863::gsModoAnexo() = "0";
        }
        // The loss screen opens only when the program has wired its opener; the page's entry runs
        // afterwards either way.
        if (abreFrmPerdidaEjercAnt())
            abreFrmPerdidaEjercAnt()();
        SSTab4_GotFocus();
        return;
    }
    // Any Index other than delete, or a delete on an empty list, just resets the pointer.
    if (Index != 2 || cuenta(dtaPerdidaTributaria) < 1) {
        controls::setMousePointer(controls::MousePointer::Default);
        return;
    }
    const msg::Answer r = msg::show("¿Confirma que va a eliminar?", msg::Buttons::YesNo,
                                    msg::Icon::Question, boxcalc::kFrm863Caption, 1);
    if (r != msg::Answer::Yes)
        return;
    try {
        // The row is deleted by the grid's RUC column 1 and its year column 4, always from the
        // working table.
        app.gdbBase->Execute(db::sqlText("DELETE FROM ", db::table::TMPF863PTCEA,
                                         " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND"
                                         " FORMULARIO=? AND ANHO=?"),
                             {dao::Value(valor(grdPerdidaTributaria, 1)),
                              dao::Value(app.gsPeriodo), dao::Value(app.gsFormulario),
                              dao::Value(valor(grdPerdidaTributaria, 4))});
    } catch (const dao::DaoError &e) {
        errorSql(e);
    }
    refresca(dtaPerdidaTributaria);
}

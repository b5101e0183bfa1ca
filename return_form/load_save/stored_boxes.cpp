// The boxes of a return and their DET rows: the writer and the reader.
#include "return_form/load_save/frm863_load_save.h"

#include "return_form/load_save/boxes.h"

#include "db/control_number.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

namespace loadsave {

// Blank values write nothing and return false; existing rows are left in place, which is why
// callers clear first. Otherwise it inserts or edits the DET row keyed by the trimmed RUC, the
// trimmed period, the form and the box. It writes the value through ValorAlmacenado, the box id,
// and the control number last, then returns true.
bool Frm863LoadSave::GrabarCasilla(const std::string &casilla, const std::string &valor,
                                   const std::string &docIdD, const std::string &periodo)
{
    if (EsValorBlanco(valor))
        return false;
    const std::string ruc = Recorta(docIdD);
    const std::string anio = Recorta(periodo);
    auto rs = db().OpenRecordset("SELECT * FROM DET WHERE doc_id_d=? AND tip_doc_d=6"
                                 " AND periodo=? AND formulario=? AND casilla=?",
                                 {dao::Value(ruc), dao::Value(anio),
                                  dao::Value(m_form.gsFormulario), dao::Value(casilla)},
                                 dao::RecordsetType::Dynaset);
    if (rs->EOF_()) {
        rs->AddNew();
        rs->setField("doc_id_d", dao::Value(ruc));
        rs->setField("tip_doc_d", dao::Value(6));
        rs->setField("periodo", dao::Value(anio));
        rs->setField("formulario", dao::Value(m_form.gsFormulario));
        rs->setField("casilla", dao::Value(casilla));
    } else {
        rs->Edit();
    }
    rs->setField("i_valor", dao::Value(ValorAlmacenado(casilla, valor)));
    rs->setField("idcasilla", dao::Value(IdCasilla(casilla)));
    rs->setField("cnumero", dao::Value(db::fNumeroControl(*rs, 6)));
    rs->Update();
    rs->Close();
    return true;
}

// Reads the box rows of the sent copy (HDET with its correlative) or of the current return (DET)
// and shows each one. It then reloads the bank and cheque number from the matching header. It
// returns whether any box row existed.
bool Frm863LoadSave::CargaCasillas()
{
    // Ascending box order: box 142 must come after box 140 to give it back its sign.
    std::unique_ptr<dao::Recordset> rs;
    if (m_form.bHistorico) {
        rs = db().OpenRecordset("SELECT casilla, i_valor FROM HDET WHERE doc_id_d=?"
                                " AND tip_doc_d=6 AND periodo=? AND formulario=? AND correl=?"
                                " ORDER BY casilla",
                                {dao::Value(m_form.sRuc), dao::Value(m_form.gsPeriodo),
                                 dao::Value(m_form.gsFormulario), dao::Value(m_form.sCorrel)});
    } else {
        rs = db().OpenRecordset("SELECT casilla, i_valor FROM DET WHERE doc_id_d=?"
                                " AND tip_doc_d=6 AND periodo=? AND formulario=?"
                                " ORDER BY casilla",
                                {dao::Value(m_form.sRuc), dao::Value(m_form.gsPeriodo),
                                 dao::Value(m_form.gsFormulario)});
    }
    const bool hay = !rs->EOF_();
    // While vaciadasAlLeer holds a value, the boxes emptied during the load are collected in it.
    // Resetting it afterwards stops later edits from being collected.
    m_form.vaciadasAlLeer.emplace();
    for (; !rs->EOF_(); rs->MoveNext())
        MuestraCasilla(Recorta(rs->field(0).toString()), Recorta(rs->field(1).toString()));
    rs->Close();
    // The totals stored after a box that a pair question emptied were computed with both boxes
    // of the pair: they are computed again from what the boxes hold now, so that the screen
    // shows, and Grabar stores, the totals of the boxes shown.
    const std::vector<int> vaciadas = std::move(*m_form.vaciadasAlLeer);
    m_form.vaciadasAlLeer.reset();
    for (const int n : vaciadas)
        m_form.TxtValor_Change(n);

    // The header is looked up by the RUC shown in TxtNumRuc, while the box rows use sRuc.
    const std::string ruc = Recorta(m_form.controlText(boxcalc::ctl::TxtNumRuc));
    std::unique_ptr<dao::Recordset> cab;
    if (m_form.bHistorico) {
        cab = db().OpenRecordset("SELECT bcolibrad, nrocheque FROM HCAB WHERE doc_id_d=?"
                                 " AND tip_doc_d=6 AND periodo=? AND formulario=? AND correl=?",
                                 {dao::Value(ruc), dao::Value(m_form.gsPeriodo),
                                  dao::Value(m_form.gsFormulario), dao::Value(m_form.sCorrel)});
    } else {
        cab = db().OpenRecordset("SELECT bcolibrad, nrocheque FROM CAB WHERE doc_id_d=?"
                                 " AND tip_doc_d=6 AND periodo=? AND formulario=?",
                                 {dao::Value(ruc), dao::Value(m_form.gsPeriodo),
                                  dao::Value(m_form.gsFormulario)});
    }
    if (!cab->EOF_()) {
        const dao::Value banco = cab->field(0);
        // A null bank leaves the shown bank as it is; the cheque number is always set, trimmed.
        if (!banco.isNull())
            m_form.setBanco(banco.toString());
        m_form.setNumCheque(Recorta(cab->field(1).toString()));
    }
    cab->Close();
    return hay;
}

// Places one stored row on the form, and the first match wins: a form box, then a flag, then a
// coded field, then the special boxes. Any other row is ignored.
void Frm863LoadSave::MuestraCasilla(const std::string &casilla, const std::string &valor)
{
    const int n = static_cast<int>(numfmt::Val(Recorta(casilla)));
    if (boxcalc::Frm863Model::isBox(n)) {
        // Keeps the stored values of 140 and 113 as read, besides the text shown in the box.
        if (n == 140)
            m_form.sCasilla140 = valor;
        else if (n == 113)
            m_form.sCasilla113 = valor;
        m_form.setText(n, TextoCasilla(n, valor));
        return;
    }
    // flag returns the string that holds this box's flag, or null if the box has none.
    if (std::string *f = flag(n)) {
        *f = valor;
        return;
    }
    for (const auto &c : kCamposCodificados) {
        if (c.casilla == n) {
            // Box 812 also sets the app-wide ubigeo, besides the field.
            if (n == 812)
                app_state().gsUbigeo = valor;
            m_form.setControlText(c.campo, -1, valor);
            return;
        }
    }
    switch (n) {
    case 142:
        // Box 142 only carries the sign. It rewrites 140 only when it holds a minus, and ascending
        // order makes it arrive after 140.
        if (valor.find('-') != std::string::npos) {
            m_form.setText(140, TextoCasilla(140, valor));
            m_form.sCasilla140 = valor;
        }
        break;
    case 200:
        // Turns yyyymmdd back into dd/mm/yyyy. For example, "20040315" gives "15" + "/" + "03" +
        // "/" + "2004".
        m_form.setControlText(ctl::MkePeriodo, -1,
                              Medio(valor, 7, 2) + "/" + Medio(valor, 5, 2) + "/"
                                  + Medio(valor, 1, 4));
        break;
    case 599: m_form.setFormaPago(valor); break;
    case 806: m_form.setControlText(ctl::TxtNumOrdenE, 1, valor); break;
    default:
        // 820 and 872-875 are accepted without effect; the identity rows (002, 005, 012,
        // 015, 721, 801, 871) and the assistants' rows are not shown; any other row has no
        // place on the form.
        break;
    }
}

} // namespace loadsave

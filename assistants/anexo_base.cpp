/*
 * Shares among the assistants the TMPDET box-row writer, the range delete of box rows and the
 * report of a failed store. Each key uses the RUC trimmed by ContextoAnexo::ruc and document type
 * 6. GrabarCasilla writes box numbers as three-digit text from fTextoCasilla.
 */
#include "assistants/anexo_base.h"

#include "platform/format/text.h"
#include "db/control_number.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/mensajes.h"
#include "db/sql_text.h"

#include <cstdio>

namespace asistentes {

std::string ContextoAnexo::ruc() const
{
    return text::trim(sRuc);
}

std::string fTextoCasilla(int casilla)
{
    char buffer[8];
    // Zero-pads to three digits: 5 gives "005" and 520 gives "520".
    std::snprintf(buffer, sizeof buffer, "%03d", casilla);
    return buffer;
}

void GrabarCasilla(dao::Database &db, const ContextoAnexo &ctx, int casilla,
                   const std::string &monto)
{
    // A blank or all-space amount writes nothing and leaves any existing row as it is.
    if (text::trim(monto).empty())
        return;
    const std::string sCasilla = fTextoCasilla(casilla);
    // As a function-local static, the query text is built once, on the first call.
    static const std::string kCasilla = db::sqlText(
        "SELECT * FROM ", db::table::TMPDET,
        " WHERE DOC_ID_D=? AND PERIODO=? AND TIP_DOC_D=6 AND FORMULARIO=? AND CASILLA=?");
    auto rs = db.OpenRecordset(kCasilla,
                               {dao::Value(ctx.ruc()), dao::Value(text::trim(ctx.gsPeriodo)),
                                dao::Value(ctx.gsFormulario), dao::Value(sCasilla)},
                               dao::RecordsetType::Dynaset);
    // Adds the row when the box has none; otherwise it edits the first row found.
    if (rs->EOF_()) {
        rs->AddNew();
        rs->setField("Doc_id_d", dao::Value(ctx.ruc()));
        rs->setField("TIP_DOC_D", dao::Value(6));
        rs->setField("periodo", dao::Value(text::trim(ctx.gsPeriodo)));
        rs->setField("Formulario", dao::Value(ctx.gsFormulario));
        rs->setField("Casilla", dao::Value(sCasilla));
    } else {
        rs->Edit();
    }
    rs->setField("i_valor", dao::Value(numfmt::Format(std::string_view(monto), "###########0")));
    rs->setField("idcasilla", dao::Value("01"));
    rs->setField("cNumero", dao::Value(db::fNumeroControl(*rs, 6)));
    rs->Update();
    rs->Close();
}

void pBorraCasillas(dao::Database &db, const ContextoAnexo &ctx, int primera, int ultima)
{
    // Box numbers are compared through VAL of the stored text, so the range applies to the numbers
    // rather than to the texts.
    static const std::string kBorra
        = db::sqlText("DELETE FROM ", db::table::TMPDET,
                      " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?"
                      " AND (VAL(CASILLA) >= ? AND VAL(CASILLA) <= ?)");
    db.Execute(kBorra, {dao::Value(ctx.ruc()), dao::Value(ctx.gsPeriodo),
                        dao::Value(ctx.gsFormulario), dao::Value(primera), dao::Value(ultima)});
}

void pMuestraErrorBD(const std::exception &error)
{
    int number = dao::errGeneric;
    std::string description = error.what();
    // A DaoError supplies its own number and description; any other exception shows the generic
    // number with its what() text.
    if (const auto *e = dynamic_cast<const dao::DaoError *>(&error)) {
        number = e->number();
        description = e->description();
    }
    msg::show("Error Número : " + std::to_string(number) + "\n" + description, msg::Buttons::Ok,
              msg::Icon::Critical, mensajes::kErrorSentenciaSql);
}

} // namespace asistentes

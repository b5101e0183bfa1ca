// The working copies of the open return.
#include "return_form/load_save/frm863_load_save.h"

#include "db/working_copies.h"

namespace loadsave {

void Frm863LoadSave::pCargaTemporales(const std::string &ruc)
{
    dao::Database &base = db();
    // A sent return's assistants and boxes read its sent copies.
    const db::ReturnKey clave = m_form.bHistorico
                                    ? db::ReturnKey::sent(ruc, m_form.sCorrel, m_form.gsPeriodo,
                                                          m_form.gsFormulario)
                                    : db::ReturnKey::current(ruc, m_form.gsPeriodo,
                                                             m_form.gsFormulario);

    // One opening replaces the copies whole or not at all.
    dao::Transaction t(base);
    db::fillWorkingCopies(base, clave);
    t.commit();
}

std::string Frm863LoadSave::fTablaDeTrabajoFaltante() const
{
    return db::missingWorkingCopy(db());
}

} // namespace loadsave

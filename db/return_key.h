#pragma once
// The key every row of a return carries: document type (always 6, a RUC), the taxpayer's RUC,
// tax year and form; the rows of a sent return add their correlative.

#include "platform/dao/dao.h"

#include <cstdint>
#include <string>

namespace db {

inline constexpr int kTipDocRuc = 6;
inline constexpr const char *kPeriodo = "2003";
inline constexpr const char *kFormulario = "0863";

struct ReturnKey {
    int tip_doc_d = kTipDocRuc;
    std::string doc_id_d;
    std::string periodo = kPeriodo;
    std::string formulario = kFormulario;
    std::string correl; // "" for a return being prepared

    static ReturnKey current(std::string ruc, std::string periodo = kPeriodo,
                             std::string formulario = kFormulario)
    {
        ReturnKey key;
        key.doc_id_d = std::move(ruc);
        key.periodo = std::move(periodo);
        key.formulario = std::move(formulario);
        return key;
    }
    static ReturnKey sent(std::string ruc, std::string correl, std::string periodo = kPeriodo,
                          std::string formulario = kFormulario)
    {
        ReturnKey key = current(std::move(ruc), std::move(periodo), std::move(formulario));
        key.correl = std::move(correl);
        return key;
    }

    bool isSent() const { return !correl.empty(); }

    // Values for "tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ?"
    // (and "AND correl = ?" for a sent return), in that order.
    dao::Params params() const
    {
        dao::Params p{dao::Value(tip_doc_d), dao::Value(doc_id_d), dao::Value(periodo),
                      dao::Value(formulario)};
        if (isSent())
            p.emplace_back(correl);
        return p;
    }
    // The matching condition text, without a leading "WHERE".
    std::string condition() const { return condition(isSent()); }
    // The same for any return being prepared, or any sent one, with its number of values.
    static std::string condition(bool sent)
    {
        std::string c = "tip_doc_d = ? AND doc_id_d = ? AND periodo = ? AND formulario = ?";
        if (sent)
            c += " AND correl = ?";
        return c;
    }
    static int valueCount(bool sent) { return sent ? 5 : 4; }

    bool operator==(const ReturnKey &other) const = default;
};

} // namespace db

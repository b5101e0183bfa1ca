#pragma once
// The seven annex tables that the open return edits through working copies: the live table,
// its own columns in the order they are copied, the display names the working copy adds,
// and the n of their row control number.

#include <string>
#include <vector>

namespace loadsave {

struct TablaAnexo {
    const char *tabla; // live table; the sent copy is "H" + tabla, the working copy "TMP" + tabla
    std::vector<const char *> columnas;
    std::vector<const char *> nombres; // display-name suffixes: "" or "_fide" and "_ben"
    int n;
};

// In the order the opening fills and the save writes them.
const std::vector<TablaAnexo> &TablasAnexos();

// The leading columns every annex row copies from its source row.
inline constexpr const char *kClaveAnexo[] = {"tip_doc_d", "doc_id_d", "periodo", "formulario",
                                              "semana"};

} // namespace loadsave

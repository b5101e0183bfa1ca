#pragma once
// frmImpxPag: the page-range dialog in front of a preview. It tells how many pages the report
// has, warns against long previews and opens the viewer on the range typed; the range is in
// force only while that viewer is open. Cancelar closes it.

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"

#include <QString>

#include <cstdint>
#include <optional>

class QPlainTextEdit;

namespace controls {
class Frame;
class TextBox;
} // namespace controls

class frmImpxPag : public controls::Form {
    Q_OBJECT
public:
    explicit frmImpxPag(QWidget *parent = nullptr);
    ~frmImpxPag() override;

    // The report file name, set by the opener.
    QString Tag;

    void cmdAccion_Click(int Index);
    void txtPagina_KeyPress(int &KeyAscii);

    // A page box read as the viewer reads numbers: blanks skipped anywhere, the leading
    // decimal number taken, 0 when there is none.
    static double fValorPagina(const QString &texto);
    // The checks of Preliminar, in order: the first failing message and the box it is about,
    // or nullopt.
    struct Rechazo {
        QString mensaje;
        controls::TextBox *caja;
    };
    std::optional<Rechazo> fValidaRango() const;

    QPlainTextEdit *Text1() const { return m_Text1; }
    controls::TextBox *txtTotPaginas() const { return m_txtTotPaginas; }
    controls::TextBox *txtPagDesde() const { return m_txtPagDesde; }
    controls::TextBox *txtPagHasta() const { return m_txtPagHasta; }
    controls::CommandButton *cmdAccion(int Index) const { return m_cmdAccion(Index); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_Text1 = nullptr;
    controls::TextBox *m_txtTotPaginas = nullptr;
    controls::Frame *m_Frame1 = nullptr;
    controls::TextBox *m_txtPagDesde = nullptr;
    controls::TextBox *m_txtPagHasta = nullptr;
    controls::ControlArray<controls::CommandButton> m_cmdAccion;
};

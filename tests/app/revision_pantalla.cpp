/*
 * Walks a live Qt screen widget by widget and records Hallazgo findings where text or content is
 * clipped, overlaps other text, or spills past its container or the main window, and where a
 * disabled control does not look disabled. fRevisaPantalla builds a Revision whose recorre
 * descends the tree. For each widget it tests the class against the known set, checks its disabled
 * look, and measures its own text. Otherwise it compares the visible children and walks each.
 * Grid, tab and Combo passes change what is shown and pump events before measuring, then restore
 * it. Every finding goes through falla into hallazgos.
 */
#include "revision_pantalla.h"

#include "platform/controls/combo.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/textbox.h"
#include "shell/shared_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace fit_test {

namespace {

// Classes whose widgets the walk reads. A screen that uses another must be taught here first.
const std::set<QString> &clasesConocidas()
{
    // A class name must match exactly, namespace included, as metaObject()->className() gives it,
    // so a subclass of a listed class is still unknown. recorre tests every widget against this
    // set except windows.
    static const std::set<QString> clases = {
        // containers
        "QWidget",
        "QFrame",
        "controls::Frame",
        "controls::FormaDePagoZRV",
        "controls::UbigeoZRV",
        "controls::TabStrip",
        "QStackedWidget",
        // texts
        "controls::Label",
        "QLabel",
        "controls::CommandButton",
        "QPushButton",
        "QToolButton",
        "controls::OptionButton",
        "QRadioButton",
        "QCheckBox",
        "controls::TextBox",
        "controls::MaskEdBox",
        "QLineEdit",
        "controls::Combo",
        "QComboBox",
        "imports::ListaUnidades",
        "controls::DBGrid",
        // no text of their own to fit, or texts that scroll
        "QScrollBar",
        "controls::ScrollBar",
        "QPlainTextEdit",
        "QListWidget",
        "imports::ListaArchivos",
        "imports::ListaDirectorios",
        "controls::ProgressBar",
        "QProgressBar",
        "controls::DataControl",
        "controls::Toolbar",
        "controls::BarradeEstadoZRV",
        "PicPrevia",
        "printing::PicPrevia",
        "QMenuBar",
        "QToolBarExtension",
    };
    return clases;
}

// The text a caption shows: "&&" is one ampersand, a single one marks the access letter.
QString sinMarcas(const QString &texto)
{
    // Each '&' with a character after it is dropped, and that next character is kept as is. So
    // "&&" gives "&" and "&Save" gives "Save"; a trailing '&' stays.
    QString shown;
    for (int i = 0; i < texto.size(); ++i) {
        if (texto.at(i) == QLatin1Char('&') && i + 1 < texto.size())
            ++i;
        shown += texto.at(i);
    }
    return shown;
}

// Gives the widest line of a multi-line text, each line measured on its own; an empty text gives
// 0.
int anchoLineas(const QFontMetrics &fm, const QString &texto)
{
    int ancho = 0;
    for (const QString &linea : texto.split(QLatin1Char('\n')))
        ancho = std::max(ancho, fm.horizontalAdvance(linea));
    return ancho;
}

// Contrast ratio of two colours, 1 (none) to 21 (black on white).
double fContraste(const QColor &a, const QColor &b)
{
    // Relative luminance: each sRGB channel in 0..1 is linearised, small values by a straight
    // division and larger ones by the 2.4 power curve, then weighted with green heaviest.
    const auto luz = [](const QColor &c) {
        const auto canal = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
    };
    const double la = luz(a);
    const double lb = luz(b);
    // The lighter luminance over the darker, each plus 0.05, so argument order does not matter.
    // White (1) on black (0) gives 1.05 / 0.05 = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One pass over one screen. It stamps the screen's short class name and the case name on every
// finding and keeps them in the order found.
class Revision {
public:
    Revision(QWidget *pantalla, const QString &caso) : m_caso(caso)
    {
        QString clase = QString::fromLatin1(pantalla->metaObject()->className());
        // Keeps what follows the last ':', so "a::B" becomes "B". With no colon, lastIndexOf gives
        // -1 and the whole name stays.
        m_nombre = clase.mid(clase.lastIndexOf(QLatin1Char(':')) + 1);
    }

    void recorre(QWidget *w);
    // The key is screen name, '/', widget id. pixeles is how far the fault reaches, 0 where no
    // distance applies. Callers that add detail append to hallazgos.back().caso right after, so
    // nothing may be recorded between the two steps.
    void falla(const QWidget *w, const QString &falta, int pixeles, bool excusable = true)
    {
        hallazgos.push_back(
            {m_nombre + QLatin1Char('/') + id(w), falta, pixeles, excusable, m_caso});
    }
    // Findings in discovery order; fRevisaPantalla returns them unchanged.
    std::vector<Hallazgo> hallazgos;

private:
    QString id(const QWidget *w) const;
    // A text in a rectangle: one line per "\n", or wrapped at words.
    void cabe(const QWidget *w, const QString &texto, const QRect &caja, bool ajusta,
              const QString &que);
    void revisaHermanos(QWidget *contenedor, const QList<QWidget *> &hijos);
    void revisaContenido(QWidget *hijo, QWidget *contenedor);
    void revisaGrilla(controls::DBGrid *grilla);
    // Opens the list: every entry shows whole, and no hidden tail shows.
    void revisaListaAbierta(controls::Combo *combo);
    void revisaTabs(QTabWidget *tabs);
    bool revisaTexto(QWidget *w); // true when its children are its own business
    // A control disabled itself looks disabled, its text readable on its face.
    void revisaDeshabilitado(QWidget *w);

    QString m_nombre;
    // The case name, copied into each finding and used in the file names of saved screenshots.
    QString m_caso;
};

// Tries, in order: the object name; for a window, its class alone; its class with the first 40
// characters of its label, button or group-box text. Failing those, it uses the parent's id, '>',
// the class and '@x,y' of its position, so unnamed siblings without text differ by place.
QString Revision::id(const QWidget *w) const
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString clase = QString::fromLatin1(w->metaObject()->className());
    clase = clase.mid(clase.lastIndexOf(QLatin1Char(':')) + 1);
    // The screen itself, wherever the window manager put it.
    if (w->isWindow())
        return clase;
    QString texto;
    if (auto *l = qobject_cast<const QLabel *>(w))
        texto = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        texto = b->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        texto = g->title();
    texto = texto.simplified();
    if (!texto.isEmpty())
        return clase + QStringLiteral(" \"") + texto.left(40) + QLatin1Char('"');
    // Unnamed and without text: by its place in its container.
    const QWidget *padre = w->parentWidget();
    // Recursion climbs parents until one has a name or text or is a window, giving for example
    // "B>QFrame@8,40".
    return (padre ? id(padre) + QLatin1Char('>') : QString()) + clase + QLatin1Char('@')
           + QString::number(w->x()) + QLatin1Char(',') + QString::number(w->y());
}

void Revision::cabe(const QWidget *w, const QString &texto, const QRect &caja, bool ajusta,
                    const QString &que)
{
    // A blank text is never checked.
    if (texto.trimmed().isEmpty())
        return;
    const QFontMetrics fm(w->font());
    if (ajusta) {
        // The 100000 height keeps the layout from being cut vertically, so r.height() is the full
        // height the wrapped text needs. r comes out wider than the box only when one word cannot
        // be broken.
        const QRect r = fm.boundingRect(QRect(0, 0, caja.width(), 100000),
                                        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, texto);
        if (r.width() > caja.width())
            falla(w, que + QStringLiteral(": a word wider than its box"),
                  r.width() - caja.width());
        if (r.height() > caja.height())
            falla(w, que + QStringLiteral(": wrapped lines taller than its box"),
                  r.height() - caja.height());
        return;
    }
    const int ancho = anchoLineas(fm, texto);
    if (ancho > caja.width())
        falla(w, que + QStringLiteral(" cut at the right"), ancho - caja.width());
    // Two pixels of slack on the height. With a 13-pixel font height, two lines need 26, so a
    // 24-pixel box passes and a 23-pixel box fails by 3.
    const int alto = fm.height() * int(texto.count(QLatin1Char('\n')) + 1);
    if (alto > caja.height() + 2)
        falla(w, que + QStringLiteral(" cut at the bottom"), alto - caja.height());
}

// Types are tried in the order written, so radio and check buttons come before QAbstractButton.
// true means the inside is handled here or is not to be walked. A group box returns false, as does
// a widget of none of the listed kinds, so their children are still compared and walked.
bool Revision::revisaTexto(QWidget *w)
{
    QStyle *st = w->style();
    if (auto *grilla = qobject_cast<controls::DBGrid *>(w)) {
        revisaGrilla(grilla);
        return true;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        revisaTabs(tabs);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // A picture, or rich text, is not measured.
        if (!l->pixmap().isNull() || l->textFormat() == Qt::RichText)
            return true;
        QString texto = l->text();
        // Mnemonic marks are removed only when the label has a buddy or is not plain text. A
        // plain-text label without a buddy is measured with its ampersands as written.
        if (l->buddy() || l->textFormat() != Qt::PlainText)
            texto = sinMarcas(texto);
        // The contents rect already excludes the frame; the label's margin is taken off each side
        // on top of that.
        QRect caja = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(),
                                                -l->margin());
        cabe(w, texto, caja, l->wordWrap(), QStringLiteral("caption"));
        return true;
    }
    auto *rb = qobject_cast<QRadioButton *>(w);
    auto *cb = qobject_cast<QCheckBox *>(w);
    if (rb || cb) {
        auto *b = static_cast<QAbstractButton *>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        // The style's contents sub-rect leaves out the indicator, so the caption is measured
        // against the space beside the circle or box.
        const QRect caja = st->subElementRect(rb ? QStyle::SE_RadioButtonContents
                                                 : QStyle::SE_CheckBoxContents,
                                              &opt, b);
        cabe(w, sinMarcas(b->text()), caja, false,
             rb ? QStringLiteral("option") : QStringLiteral("check box"));
        // A disabled option or check caption must reach 4.5:1 against the disabled window colour.
        // The finding carries 0 pixels and is not excusable.
        if (!b->isEnabled() && !b->text().trimmed().isEmpty()) {
            const QPalette &pal = b->palette();
            if (fContraste(pal.color(QPalette::Disabled, QPalette::WindowText),
                           pal.color(QPalette::Disabled, QPalette::Window))
                < 4.5)
                falla(w, QStringLiteral("disabled text faint on its background"), 0, false);
        }
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        // A button's caption keeps clear of its bevel, as on the original platform.
        const int borde = 3;
        // Three pixels come off each side: a 75x23 button leaves 69x17 for its caption.
        cabe(w, sinMarcas(b->text()), b->rect().adjusted(borde, borde, -borde, -borde), false,
             QStringLiteral("button caption"));
        return true;
    }
    if (auto *le = qobject_cast<QLineEdit *>(w)) {
        // Uses the style's frame width only when the edit draws a frame.
        const int marco = le->hasFrame()
                              ? st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, le)
                              : 0;
        const QMargins m = le->textMargins();
        // QLineEdit keeps two pixels between its frame and the text.
        const QRect caja = le->rect().adjusted(marco + 2 + m.left(), marco + m.top(),
                                               -(marco + 2 + m.right()), -(marco + m.bottom()));
        cabe(w, le->displayText(), caja, false, QStringLiteral("text"));
        if (!le->isEnabled() && !le->displayText().trimmed().isEmpty()) {
            const QPalette &pal = le->palette();
            const double contraste = fContraste(pal.color(QPalette::Disabled, QPalette::Text),
                                                pal.color(QPalette::Disabled, QPalette::Base));
            if (contraste < 4.5)
                falla(w, QStringLiteral("disabled text faint on its background"), 0, false);
        }
        // An amount box must hold the longest amount it takes, whatever it shows now.
        // (The text box keeps its own limit; QLineEdit's is left unlimited.)
        auto *tb = qobject_cast<controls::TextBox *>(le);
        const int limite = tb ? tb->MaxLength() : le->maxLength();
        // Only right-aligned fields with normal echo and a limit from 1 to 29 count as amount
        // boxes. The widest amount of that many characters must then fit the same text area.
        if ((le->alignment() & Qt::AlignRight) && limite > 0 && limite < 30
            && le->echoMode() == QLineEdit::Normal) {
            cabe(w, fMontoMasLargo(limite), caja, false,
                 QStringLiteral("longest amount (%1 characters)").arg(limite));
        }
        return true;
    }
    // The drive list shows the folder the program started in, which differs by machine.
    if (w->inherits("imports::ListaUnidades"))
        return true;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        // The edit-field rect leaves out the frame and the drop-down arrow; one more pixel comes
        // off each side for the text.
        const QRect caja = st->subControlRect(QStyle::CC_ComboBox, &opt,
                                              QStyle::SC_ComboBoxEditField, combo);
        // Any entry may be chosen; the part past a run of blanks is a hidden tail.
        const QRect texto = caja.adjusted(1, 0, -1, 0);
        QString mayor;
        const QFontMetrics fm(combo->font());
        auto *lista = qobject_cast<controls::Combo *>(combo);
        // Index -1 stands for the current text, which on an editable box need not be any item;
        // items 0 to count-1 follow.
        for (int i = -1; i < combo->count(); ++i) {
            QString entrada = i < 0 ? combo->currentText() : combo->itemText(i);
            // For a controls::Combo, each entry is measured as its shownText gives it rather than
            // as the raw item text.
            if (lista)
                entrada = lista->shownText(entrada);
            // Three spaces start the hidden tail, so "ABC   123" is measured as "ABC".
            const int cola = entrada.indexOf(QStringLiteral("   "));
            if (cola >= 0)
                entrada.truncate(cola);
            // The widest entry in pixels wins, not the longest in characters; on a tie the first
            // one found stays.
            if (fm.horizontalAdvance(entrada.trimmed()) > fm.horizontalAdvance(mayor.trimmed()))
                mayor = entrada;
        }
        cabe(w, mayor.trimmed(), texto, false,
             QStringLiteral("closed combo text \"") + mayor.trimmed() + QLatin1Char('"'));
        // Only controls::Combo lists are opened and checked row by row.
        if (lista)
            revisaListaAbierta(lista);
        // Disabled combo text is judged against the disabled button colours, at 4.5:1.
        if (!combo->isEnabled() && !combo->currentText().trimmed().isEmpty()) {
            const QPalette &pal = combo->palette();
            if (fContraste(pal.color(QPalette::Disabled, QPalette::ButtonText),
                           pal.color(QPalette::Disabled, QPalette::Button))
                < 4.5)
                falla(w, QStringLiteral("disabled text faint on its background"), 0, false);
        }
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        // The title sits one character in from the frame's left edge.
        const QFontMetrics fm(g->font());
        const int sangria = fm.averageCharWidth();
        cabe(w, sinMarcas(g->title()), g->rect().adjusted(sangria, 0, -sangria, 0), false,
             QStringLiteral("frame title"));
        // Returning false lets recorre compare and visit the frame's children after its title is
        // checked.
        return false;
    }
    // Scroll areas, scroll bars, progress and status bars, toolbars and tab bars are not descended
    // into; any other widget returns false.
    return qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QScrollBar *>(w)
           || qobject_cast<QProgressBar *>(w) || qobject_cast<QStatusBar *>(w)
           || qobject_cast<QToolBar *>(w) || qobject_cast<QTabBar *>(w);
}

// For each visible column, checks in turn: the heading lines against the caption, their width and
// height against the section and header, and the section's right edge against the viewport. Then
// every model row's display text is checked against the section width. Findings name the column
// index and caption.
void Revision::revisaGrilla(controls::DBGrid *grilla)
{
    QHeaderView *cabecera = grilla->horizontalHeader();
    const QFontMetrics fmCab(cabecera->font());
    const QFontMetrics fmCelda(grilla->font());
    // The header margin comes off both sides of a section: a 100-pixel section with a 4-pixel
    // margin leaves 92 for text.
    const int margen = grilla->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera);
    QAbstractItemModel *modelo = grilla->model();
    for (int c = 0; c < grilla->ColumnCount(); ++c) {
        // A column hidden either by the grid's own column or by the header is skipped.
        if (!grilla->Columns(c).Visible() || cabecera->isSectionHidden(c))
            continue;
        const int ancho = cabecera->sectionSize(c);
        const QString nombre = QStringLiteral("column %1 \"%2\"")
                                   .arg(c)
                                   .arg(grilla->Columns(c).Caption().simplified());
        const QStringList lineas = grilla->headingLines(c);
        int mayor = 0;
        for (const QString &linea : lineas)
            mayor = std::max(mayor, fmCab.horizontalAdvance(linea.trimmed()));
        const QString todo = lineas.join(QLatin1Char(' ')).simplified();
        // The heading lines joined back must give the whole caption once whitespace is simplified;
        // a lost word is reported with 0 pixels.
        if (todo != grilla->Columns(c).Caption().simplified())
            falla(grilla, nombre + QStringLiteral(": heading cut to its lines"), 0);
        if (mayor > ancho - 2 * margen)
            falla(grilla, nombre + QStringLiteral(": heading cut at the right"),
                  mayor - (ancho - 2 * margen));
        // No column needs the grid to scroll sideways.
        const int derecha = cabecera->sectionPosition(c) + ancho;
        if (derecha > grilla->viewport()->width())
            falla(grilla, nombre + QStringLiteral(": reaches past the grid's edge"),
                  derecha - grilla->viewport()->width());
        // Each heading line needs one font height, so three lines of 15 need 45 pixels of header.
        if (fmCab.height() * int(lineas.size()) > cabecera->height())
            falla(grilla, nombre + QStringLiteral(": heading cut at the bottom"),
                  fmCab.height() * int(lineas.size()) - cabecera->height());
        if (!modelo)
            continue;
        int datos = 0;
        QString masLargo;
        // Every row the model holds is measured, not only the visible ones.
        for (int r = 0; r < modelo->rowCount(); ++r) {
            const QString texto = modelo->index(r, c).data(Qt::DisplayRole).toString();
            if (fmCelda.horizontalAdvance(texto) > datos) {
                datos = fmCelda.horizontalAdvance(texto);
                masLargo = texto;
            }
        }
        if (datos > ancho - 2 * margen) {
            falla(grilla, nombre + QStringLiteral(": data cut at the right"),
                  datos - (ancho - 2 * margen));
            // The widest value is appended to the finding's case text so the offending data can be
            // found.
            hallazgos.back().caso += QStringLiteral(", \"") + masLargo + QLatin1Char('"');
        }
    }
}

// Opens the popup for real and measures each row as painted. An empty list is not opened, and the
// popup is hidden again before any finding is recorded.
void Revision::revisaListaAbierta(controls::Combo *combo)
{
    if (combo->count() == 0)
        return;
    combo->showPopup();
    // Lets the popup show and lay out before its view and viewport are read.
    QApplication::processEvents();
    QAbstractItemView *vista = combo->view();
    QWidget *area = vista->viewport();
    const QFontMetrics fm(vista->font());
    // The side margin of a row is the focus-frame margin plus one; with a 2-pixel metric it is 3.
    const int margen = vista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista)
                       + 1;
    int cortado = 0;
    QString cual;
    int cola = 0;
    QString conCola;
    for (int i = 0; i < combo->count(); ++i) {
        const QModelIndex indice = vista->model()->index(i, combo->modelColumn());
        // Each row is scrolled into view and events are pumped, so visualRect and the grab below
        // see it painted.
        vista->scrollTo(indice);
        QApplication::processEvents();
        const QRect fila = vista->visualRect(indice);
        // The entry as the list means to show it must fit the open list...
        const QString visible = combo->shownText(combo->itemText(i)).trimmed();
        // Room missing on this row. With a margin of 3, a 100-pixel text and a 98-pixel viewport:
        // 3 + 100 + 3 - 98 = 8. Only the worst row and its text are kept.
        const int falta = margen + fm.horizontalAdvance(visible) + margen - area->width();
        if (falta > cortado) {
            cortado = falta;
            cual = visible;
        }
        // ... and nothing may be painted right of it: that would be a hidden tail.
        const int limite = fila.left() + margen + fm.horizontalAdvance(visible) + 2;
        const QRect resto = QRect(QPoint(limite, fila.top() + 2),
                                  QPoint(std::min(fila.right(), area->width() - 1) - 3,
                                         fila.bottom() - 2));
        // A text that fills the row leaves no region, and that row is not scanned.
        if (resto.width() <= 0 || resto.height() <= 0)
            continue;
        // The grab starts at the row's top-left, so subtracting fila's left and top turns row
        // coordinates into image coordinates.
        const QImage imagen = area->grab(fila).toImage();
        // The background, line by line, as it shows left of the text (a current entry's
        // highlight is shaded from top to bottom).
        for (int x = resto.left() - fila.left(); x <= resto.right() - fila.left(); ++x) {
            bool tinta = false;
            // x = 1 is the reference column. The first column with any pixel differing from it on
            // the same image line ends the scan of this row.
            for (int y = resto.top() - fila.top(); y <= resto.bottom() - fila.top(); ++y)
                tinta = tinta || imagen.pixel(x, y) != imagen.pixel(1, y);
            if (tinta) {
                // The tail runs from the first inked column to the region's right edge. Only the
                // widest tail is kept, with its item's raw text.
                const int ancho = resto.right() - fila.left() - x + 1;
                if (ancho > cola) {
                    cola = ancho;
                    conCola = combo->itemText(i).simplified();
                }
                break;
            }
        }
    }
    // When SCREENS_FIT_PNG names a folder, the open list is saved there scrolled to the top, named
    // by case and combo id.
    const QString carpeta = qEnvironmentVariable("SCREENS_FIT_PNG");
    if (!carpeta.isEmpty()) {
        vista->scrollToTop();
        vista->window()->grab().save(
            QStringLiteral("%1/%2 %3 open.png").arg(carpeta, m_caso, id(combo)));
    }
    // The popup is closed and events are pumped, so the walk continues on the screen as it was.
    combo->hidePopup();
    QApplication::processEvents();
    if (cortado > 0) {
        falla(combo, QStringLiteral("open list text cut at the right"), cortado);
        hallazgos.back().caso += QStringLiteral(", \"") + cual + QLatin1Char('"');
    }
    if (cola > 0) {
        // A hidden tail is never excusable, whereas a cut text is.
        falla(combo, QStringLiteral("open list shows a hidden tail"), cola, false);
        hallazgos.back().caso += QStringLiteral(", \"") + conCola + QLatin1Char('"');
    }
}

// Checks each visible tab's caption, then brings that page to front and walks it as recorre walks
// a container's children. The page that was in front before is restored at the end.
void Revision::revisaTabs(QTabWidget *tabs)
{
    QTabBar *barra = tabs->tabBar();
    const QFontMetrics fm(barra->font());
    const int enFrente = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        // Caption room is the tab rect less 4 pixels on each side and 2 at top and bottom, with
        // the text wrapped and centred.
        const QRect celda = barra->tabRect(i).adjusted(4, 2, -4, -2);
        const QRect r = fm.boundingRect(QRect(0, 0, celda.width(), 100000),
                                        Qt::TextWordWrap | Qt::AlignCenter,
                                        sinMarcas(tabs->tabText(i)));
        const QString que = QStringLiteral("tab %1 \"%2\"").arg(i).arg(tabs->tabText(i));
        if (r.width() > celda.width())
            falla(tabs, que + QStringLiteral(" cut at the right"), r.width() - celda.width());
        if (r.height() > celda.height())
            falla(tabs, que + QStringLiteral(" cut at the bottom"), r.height() - celda.height());
        // Every page in front in turn, as the user brings it.
        tabs->setCurrentIndex(i);
        // Events are processed so the page now in front has its geometry before anything is
        // measured.
        QApplication::processEvents();
        // The page in front decides what a strip cut by its container loses.
        if (QWidget *padre = tabs->parentWidget(); padre && !tabs->isWindow())
            revisaContenido(tabs, padre);
        // With SCREENS_FIT_PNG set, one screenshot is saved per page, named by case, tab widget
        // name and index.
        const QString carpeta = qEnvironmentVariable("SCREENS_FIT_PNG");
        if (!carpeta.isEmpty()) {
            tabs->window()->grab().save(
                QStringLiteral("%1/%2 %3 %4.png").arg(carpeta, m_caso, tabs->objectName()).arg(i));
        }
        // The page itself is neither class-checked nor compared; its visible non-window children
        // are, and each is walked.
        QWidget *pagina = tabs->widget(i);
        QList<QWidget *> hijos;
        for (QObject *o : pagina->children()) {
            auto *h = qobject_cast<QWidget *>(o);
            if (h && !h->isWindow() && !h->isHidden())
                hijos.push_back(h);
        }
        revisaHermanos(pagina, hijos);
        for (QWidget *h : hijos)
            recorre(h);
    }
    // Restores the tab that was in front so later checks and the user see the screen unchanged.
    tabs->setCurrentIndex(enFrente);
    QApplication::processEvents();
}

// Whether a widget hides what lies behind it.
bool pintaSuFondo(const QWidget *w)
{
    // A widget that fills its background, by attribute or by type, counts as covering everything
    // under its rectangle. Any other widget covers only where its own content is.
    if (w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent))
        return true;
    // A line edit fills its panel even without a frame.
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPushButton *>(w)
           || qobject_cast<const QScrollBar *>(w);
}

// Where a widget puts its text or its content, in its parent's coordinates: a label's
// text where its alignment puts it, a line edit's text area, a see-through container's
// visible children; any other widget's whole rectangle.
QRect fTinta(const QWidget *w)
{
    // A label with blank text gives its whole geometry when it shows a pixmap, and an empty rect
    // otherwise, so a blank text-only label never counts in an overlap.
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull())
            return l->pixmap().isNull() ? QRect() : l->geometry();
        const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(),
                                                    -l->margin());
        // Alignment is resolved for the layout direction, so leading-aligned text sits at the
        // right in right-to-left layouts.
        int banderas = int(QStyle::visualAlignment(l->layoutDirection(), l->alignment()));
        if (l->wordWrap())
            banderas |= Qt::TextWordWrap;
        const QRect r = l->fontMetrics().boundingRect(cr, banderas, l->text());
        // Clipped to the contents rect and moved by the label's position into parent coordinates.
        return r.intersected(cr).translated(l->pos());
    }
    if (auto *le = qobject_cast<const QLineEdit *>(w)) {
        // A line edit counts as its geometry less 2 pixels on each side when it is framed.
        const int marco = le->hasFrame() ? 2 : 0;
        return le->geometry().adjusted(marco, marco, -marco, -marco);
    }
    // A widget that paints no background and is no button, group box or combo box shows only its
    // children. Their ink, in its coordinates, is joined, shifted by its position and clipped to
    // its geometry; with no visible children the result is empty.
    if (!pintaSuFondo(w) && !qobject_cast<const QAbstractButton *>(w)
        && !qobject_cast<const QGroupBox *>(w) && !qobject_cast<const QComboBox *>(w)) {
        QRect tinta;
        for (QObject *o : w->children()) {
            auto *h = qobject_cast<QWidget *>(o);
            if (h && !h->isWindow() && !h->isHidden())
                tinta |= fTinta(h);
        }
        return tinta.translated(w->pos()).intersected(w->geometry());
    }
    // Anything else, including every widget that paints its background, counts as its whole
    // geometry.
    return w->geometry();
}

// What a widget shows, in its parent's coordinates: as fTinta, but a frame by its caption
// and its children's content, not its border, however deep it lies.
QRect fContenido(const QWidget *w)
{
    // A group box is looked through, as is any widget that paints no background and is no button,
    // combo box or label. Its content is its title strip, if titled, plus what its visible
    // children show, at any depth. Everything else falls back to fTinta.
    auto *marco = qobject_cast<const QGroupBox *>(w);
    const bool transparente = marco
                              || (!pintaSuFondo(w) && !qobject_cast<const QAbstractButton *>(w)
                                  && !qobject_cast<const QComboBox *>(w)
                                  && !qobject_cast<const QLabel *>(w));
    if (!transparente)
        return fTinta(w);
    QRect contenido;
    // The title strip spans the full width, one font line high, at the box's top.
    if (marco && !marco->title().trimmed().isEmpty())
        contenido = QRect(0, 0, marco->width(), marco->fontMetrics().height());
    for (QObject *o : w->children()) {
        auto *h = qobject_cast<QWidget *>(o);
        if (h && !h->isWindow() && !h->isHidden())
            contenido |= fContenido(h);
    }
    // Children's content is in this widget's coordinates; shifting by its position and clipping to
    // its geometry returns it in the parent's.
    return contenido.translated(w->pos()).intersected(w->geometry());
}

void Revision::revisaContenido(QWidget *hijo, QWidget *contenedor)
{
    // Whatever reason lets a widget reach past its container, none of what it shows may go
    // where the container cuts it off.
    const QRect dentro = contenedor->rect();
    // fContenido works in the child's parent coordinates while dentro is in the container's own,
    // so the container passed must be the child's parent, as both callers pass.
    const QRect tinta = fContenido(hijo);
    // No finding when nothing is shown or all of it lies inside.
    if (tinta.isEmpty() || dentro.contains(tinta))
        return;
    // Pixels are the largest overshoot on any side. Content spanning x -3..109 in a 100-wide
    // container (x 0..99) gives max(3, 10) = 10.
    falla(hijo, QStringLiteral("shows content past its container ") + id(contenedor),
          std::max({dentro.left() - tinta.left(), tinta.right() - dentro.right(),
                    dentro.top() - tinta.top(), tinta.bottom() - dentro.bottom()}));
    hallazgos.back().caso += QStringLiteral(", content %1,%2 %3x%4")
                                 .arg(tinta.x())
                                 .arg(tinta.y())
                                 .arg(tinta.width())
                                 .arg(tinta.height());
}

// Runs three checks among one container's visible children: box numbers against the box beside
// them, each child against the container, and each pair's overlap in stacking order.
void Revision::revisaHermanos(QWidget *contenedor, const QList<QWidget *> &hijos)
{
    const QRect dentro = contenedor->rect();
    for (QWidget *numero : hijos) {
        // A box number stands on the line of the box it names, the nearest to its right.
        auto *l = qobject_cast<QLabel *>(numero);
        bool digitos = false;
        const QString texto = l ? l->text().trimmed() : QString();
        // A label whose trimmed text parses as an integer is a box number. Other widgets get an
        // empty text, which does not parse.
        texto.toInt(&digitos);
        if (!digitos)
            continue;
        const QRect t = fTinta(l);
        QWidget *caja = nullptr;
        // The box is the leftmost line edit that starts at or right of the label's right edge less
        // one pixel and overlaps the label's text vertically.
        for (QWidget *h : hijos) {
            if (qobject_cast<QLineEdit *>(h) && h->x() >= l->geometry().right() - 1
                && h->geometry().top() <= t.bottom() && h->geometry().bottom() >= t.top()
                && (!caja || h->x() < caja->x()))
                caja = h;
        }
        // Compares the text's centre with the box's. With no box the offset is 0 and nothing is
        // reported. Text centred at y 52 beside a box centred at 50 is 2 off and fails.
        const int desvio = caja ? t.center().y() - caja->geometry().center().y() : 0;
        if (std::abs(desvio) > 1)
            falla(l, QStringLiteral("box number off its box's line"), desvio, false);
    }
    for (int i = 0; i < hijos.size(); ++i) {
        const QRect g = hijos[i]->geometry();
        // Geometry outside the container is reported even when nothing visible spills, with the
        // child's rect and the container size appended. revisaContenido then reports separately
        // whether shown content spills as well.
        if (!dentro.contains(g)) {
            const int fuera = std::max({dentro.left() - g.left(), g.right() - dentro.right(),
                                        dentro.top() - g.top(), g.bottom() - dentro.bottom()});
            falla(hijos[i], QStringLiteral("reaches past its container ") + id(contenedor), fuera);
            hallazgos.back().caso += QStringLiteral(", %1,%2 %3x%4 in %5x%6")
                                         .arg(g.x())
                                         .arg(g.y())
                                         .arg(g.width())
                                         .arg(g.height())
                                         .arg(dentro.width())
                                         .arg(dentro.height());
            revisaContenido(hijos[i], contenedor);
        }
        // Children are in stacking order: a later one is in front.
        for (int j = i + 1; j < hijos.size(); ++j) {
            const QRect comun = g.intersected(hijos[j]->geometry());
            // Neighbours may share a border line, as the layouts draw them.
            if (comun.isEmpty() || comun.width() <= 1 || comun.height() <= 1)
                continue;
            // What matters is text over text: the front widget's content (all of it when it
            // paints its background) over what the one behind shows.
            const bool tapa = pintaSuFondo(hijos[j]);
            // A front widget that paints its background hides all it covers, so its whole geometry
            // counts; a see-through one counts only by its ink. The widget behind counts by its
            // ink either way.
            const QRect delante = tapa ? hijos[j]->geometry() : fTinta(hijos[j]);
            const QRect choque = delante.intersected(fTinta(hijos[i]));
            // An ink overlap of one pixel or less either way passes. The finding's pixels are the
            // overlap's smaller side.
            if (choque.isEmpty() || choque.width() <= 1 || choque.height() <= 1)
                continue;
            // Layered controls are excused only where the one in front hides the other.
            falla(hijos[j],
                  QStringLiteral("lies over ") + id(hijos[i])
                      + (tapa ? QString() : QStringLiteral(", see-through")),
                  std::min(choque.width(), choque.height()), tapa);
        }
    }
}

// Only a widget disabled by its own setEnabled(false), which sets WA_ForceDisabled, is checked. A
// widget disabled through its parent is skipped, and so is a window.
void Revision::revisaDeshabilitado(QWidget *w)
{
    if (!w->testAttribute(Qt::WA_ForceDisabled) || w->isWindow())
        return;
    // The role of its text and of the face under it.
    QPalette::ColorRole texto = QPalette::WindowText;
    // The defaults serve labels, group boxes, and option and check buttons; push buttons, combo
    // boxes, item views and line edits switch roles below. Any other type keeps conTexto false and
    // is skipped.
    QPalette::ColorRole cara = QPalette::Window;
    bool conTexto = false;
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        conTexto = !b->text().trimmed().isEmpty();
        if (qobject_cast<QPushButton *>(w)) {
            texto = QPalette::ButtonText;
            cara = QPalette::Button;
        }
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        conTexto = l->pixmap().isNull() && !l->text().trimmed().isEmpty();
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        conTexto = !g->title().trimmed().isEmpty();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        conTexto = !c->currentText().trimmed().isEmpty();
        texto = QPalette::Text;
        cara = QPalette::Button;
    } else if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
        // A view counts as having text when its model has any row.
        conTexto = v->model() && v->model()->rowCount() > 0;
        texto = QPalette::Text;
        cara = QPalette::Base;
    } else if (auto *le = qobject_cast<QLineEdit *>(w)) {
        conTexto = !le->displayText().trimmed().isEmpty();
        texto = QPalette::Text;
        cara = QPalette::Base;
    }
    if (!conTexto)
        return;
    const QPalette &pal = w->palette();
    // A text box tells by its face, other than an editable box's, every other control by its
    // text.
    const bool igual = qobject_cast<QLineEdit *>(w)
                           ? pal.color(QPalette::Disabled, cara)
                                 == QApplication::palette().color(QPalette::Active, cara)
                           : pal.color(QPalette::Disabled, texto)
                                 == pal.color(QPalette::Active, texto);
    // A line edit's disabled face is compared with the application palette's active face, not its
    // own. Other widgets compare their own disabled and active text colours.
    if (igual)
        falla(w, QStringLiteral("disabled, yet drawn as enabled"), 0, false);
    const double contraste = fContraste(pal.color(QPalette::Disabled, texto),
                                        pal.color(QPalette::Disabled, cara));
    // A contrast of 2.5 yields "disabled text 2.5:1 on its face, below 3:1", with one decimal.
    if (contraste < 3)
        falla(
            w,
            QStringLiteral("disabled text %1:1 on its face, below 3:1").arg(contraste, 0, 'f', 1),
            0, false);
}

void Revision::recorre(QWidget *w)
{
    const QString clase = QString::fromLatin1(w->metaObject()->className());
    // An unknown class ends the descent at that widget with a non-excusable finding. A window,
    // such as the screen itself, skips this test.
    if (!w->isWindow() && !clasesConocidas().count(clase)) {
        falla(w, QStringLiteral("a widget class the check does not know: ") + clase, 0, false);
        return;
    }
    revisaDeshabilitado(w);
    // A widget that handles its own inside stops here. Otherwise its visible non-window children
    // are collected in child order, which is stacking order, compared with each other, then walked
    // depth first.
    if (revisaTexto(w))
        return;
    QList<QWidget *> hijos;
    for (QObject *o : w->children()) {
        auto *h = qobject_cast<QWidget *>(o);
        if (h && !h->isWindow() && !h->isHidden())
            hijos.push_back(h);
    }
    revisaHermanos(w, hijos);
    for (QWidget *h : hijos)
        recorre(h);
}

} // namespace

// Builds the widest amount that fits in largo characters: nines from the right, with a comma
// before every third digit. A comma is added only when a digit can still follow it. For 7 this
// gives "999,999", for 5 "9,999", for 4 "999"; largo of 0 or less gives an empty text.
QString fMontoMasLargo(int largo)
{
    QString texto;
    int digitos = 0;
    while (texto.size() < largo) {
        if (digitos > 0 && digitos % 3 == 0) {
            // A comma must be followed by one more digit, so it needs two characters of room.
            if (texto.size() + 2 > largo)
                break;
            texto.prepend(QLatin1Char(','));
        }
        texto.prepend(QLatin1Char('9'));
        ++digitos;
    }
    return texto;
}

std::vector<Hallazgo> fRevisaPantalla(QWidget *pantalla, const QString &nombre)
{
    // Walks the screen first, then adds findings from its grownPastDesign property and, for a
    // window other than the main one, from where it stands against the main window.
    Revision revision(pantalla, nombre);
    revision.recorre(pantalla);
    // A screen whose design leaves controls past its client area grows to show them.
    const QSize crecio = pantalla->property("grownPastDesign").toSize();
    // A missing property gives an invalid QSize of -1 by -1, so neither test fires.
    if (crecio.width() > 0)
        revision.falla(pantalla, QStringLiteral("grown past its design's width"), crecio.width());
    if (crecio.height() > 0)
        revision.falla(pantalla, QStringLiteral("grown past its design's height"),
                       crecio.height());
    // A screen whose design is no wider than the main window stands within its sides, its
    // outer edges as the designs count them.
    const QWidget *principal = screen_state().MDIFrm;
    if (principal && pantalla != principal && pantalla->isWindow()) {
        const auto lados = [](const QWidget *w) {
            // Both windows are measured this same way, so their outer edges compare alike.
            return std::pair(w->x(), w->x() + w->width() + controls::frameSize(w).width());
        };
        const auto [izquierda, derecha] = lados(pantalla);
        const auto [izquierdaPrincipal, derechaPrincipal] = lados(principal);
        // Width less growth is the designed width, and only a design no wider than the main window
        // is held to its sides. A screen 820 wide that grew by 40 is held when the main window
        // spans 800.
        if (derecha - izquierda - crecio.width() <= derechaPrincipal - izquierdaPrincipal) {
            if (derecha > derechaPrincipal)
                revision.falla(pantalla, QStringLiteral("past the main window's right edge"),
                               derecha - derechaPrincipal);
            if (izquierda < izquierdaPrincipal)
                revision.falla(pantalla, QStringLiteral("past the main window's left edge"),
                               izquierdaPrincipal - izquierda);
        }
        // A screen ends above the status bar, which names the taxpayer and the form at hand,
        // unless it stands as high as the main window's client area; and one taller than that
        // ends within the main window, standing as high as its top or the screen's.
        const QRect exterior = pantalla->frameGeometry();
        const auto *conBarra = qobject_cast<const QMainWindow *>(principal);
        const QStatusBar *barra = conBarra ? conBarra->statusBar() : nullptr;
        if (barra && barra->isVisible()) {
            // The status bar's top in global coordinates, the same space as frameGeometry.
            const int arriba = barra->mapToGlobal(QPoint(0, 0)).y();
            // A screen whose top is not below the main window's top may cover the bar.
            if (exterior.bottom() >= arriba && exterior.top() > principal->geometry().top())
                revision.falla(pantalla, QStringLiteral("over the main window's status bar"),
                               exterior.bottom() + 1 - arriba);
        }
        const QRect exteriorPrincipal = principal->frameGeometry();
        // tope is the main window's outer top, or the available screen top when that is lower. A
        // screen starting at or above tope may run past the bottom.
        const int tope = std::max(exteriorPrincipal.top(),
                                  principal->screen()->availableGeometry().top());
        if (exterior.bottom() > exteriorPrincipal.bottom() && exterior.top() > tope)
            revision.falla(pantalla, QStringLiteral("past the main window's bottom edge"),
                           exterior.bottom() - exteriorPrincipal.bottom());
    }
    // Findings come back in the order recorded: the walk's first, then the screen-level ones.
    return revision.hallazgos;
}

} // namespace fit_test

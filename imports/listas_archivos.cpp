/*
 * Provides the drive, folder and file pickers of the import screens and the font narrowing that
 * keeps a file name on one line. The drive combo lists mounted volumes and can select the one that
 * holds a path without emitting Change. The folder list rebuilds itself from a path: the chain of
 * folders down to it, then its subfolders, each row keeping its full path and its depth for the
 * indenting delegate. The file list is disabled and refills whenever its folder or pattern
 * changes, keeping only names equal to the pattern apart from case.
 */
#include "imports/listas_archivos.h"

#include "platform/controls/screen_compat.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QPainter>
#include <QStyledItemDelegate>

namespace imports {

namespace {

// A folder's depth under the root; it indents the folder's name.
constexpr int kNivel = Qt::UserRole + 1;

// Draws each folder indented by its depth, two blanks a level, outside its text: typing a
// folder's first letters finds it by its name.
class SangriaCarpetas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The indent is depth × 2 × the width of a space: depth 3 with a 4-pixel space moves the
        // item 24 pixels right.
        const int sangria = index.data(kNivel).toInt() * 2
                            * option->fontMetrics.horizontalAdvance(QLatin1Char(' '));
        option->rect.setLeft(option->rect.left() + sangria);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The indent is measured back from the adjusted rectangle, so the hint widens by exactly
        // what initStyleOption shifted.
        const int sangria = opt.rect.left() - option.rect.left();
        return QStyledItemDelegate::sizeHint(option, index) + QSize(sangria, 0);
    }
};

// Draws each file name on one line, whole: the list is disabled and cannot scroll, so a name
// wider than the list is drawn in its font narrowed to fit.
class NombreEntero : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString nombre = opt.text;
        // The row's background, selection and focus are drawn without text, then the name alone is
        // drawn in the fitted font.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        opt.text = nombre;
        const QRect caja = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                               .adjusted(margen(opt), 0, -margen(opt), 0);
        const bool elegido = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(fuenteDeUnaLinea(opt.font, nombre, caja.width()));
        style->drawItemText(painter, caja, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                            opt.palette, opt.state & QStyle::State_Enabled, nombre,
                            elegido ? QPalette::HighlightedText : QPalette::Text);
        painter->restore();
    }

    // No wider than the list: it has nothing to scroll.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget))
            size.setWidth(std::min(size.width(), vista->viewport()->width()));
        return size;
    }

private:
    static int margen(const QStyleOptionViewItem &opt)
    {
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        // One pixel more than the style's focus-frame margin.
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    }
};

} // namespace

QFont fuenteDeUnaLinea(const QFont &fuente, const QString &texto, int ancho)
{
    const int natural = QFontMetrics(fuente).horizontalAdvance(texto);
    // A text that already fits, or a box of no width, keeps the font unchanged.
    if (natural <= ancho || ancho <= 0)
        return fuente;
    QFont angosta = fuente;
    // Rounding can leave the text a pixel too wide: narrowed a step more until it fits.
    for (int estiramiento = 100 * ancho / natural; estiramiento > 1; --estiramiento) {
        angosta.setStretch(estiramiento);
        if (QFontMetrics(angosta).horizontalAdvance(texto) <= ancho)
            break;
    }
    return angosta;
}

ListaUnidades::ListaUnidades(QWidget *parent) : QComboBox(parent)
{
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        // A root shared by several volumes is listed once.
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    }
    // "/" is always offered, even when no ready volume reports it.
    if (!roots.contains(QStringLiteral("/")))
        roots.prepend(QStringLiteral("/"));
    roots.sort();
    addItems(roots);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Change(); });
}

QString ListaUnidades::Drive() const
{
    return currentText();
}

void ListaUnidades::setDriveFor(const QString &path)
{
    int best = findText(QStringLiteral("/"));
    int bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        const QString withSlash = root.endsWith('/') ? root : root + '/';
        // The longest root that is the path itself or a prefix ending at a "/" wins: for
        // "/mnt/datos/x", "/mnt/datos" beats "/", while "/mnt/d" does not match because "/mnt/d/"
        // is not a prefix.
        if ((path == root || path.startsWith(withSlash)) && root.size() > bestLength) {
            best = i;
            bestLength = static_cast<int>(root.size());
        }
    }
    // The selection changes without emitting Change.
    const QSignalBlocker block(this);
    setCurrentIndex(best);
}

ListaDirectorios::ListaDirectorios(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new SangriaCarpetas(this));
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { abrirSeleccion(); });
}

bool ListaDirectorios::setPath(const QString &path)
{
    const QDir dir(path);
    // On a failure the list and m_path are kept as they were.
    if (!dir.exists() || !dir.isReadable())
        return false;
    m_path = QDir::cleanPath(dir.absolutePath());
    clear();
    // The folders from the root down to the current one, each indented under its parent,
    // then the subfolders of the current one: the user always sees where the list stands.
    QStringList cadena;
    // Walks up with cdUp until the root, prepending each folder, so cadena runs from the root to
    // the current folder.
    for (QDir d(m_path);;) {
        cadena.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    const auto agrega = [this](int nivel, const QString &nombre, const QString &ruta) {
        auto *item = new QListWidgetItem(nombre, this);
        // Each row keeps its full path under Qt::UserRole, which abrirSeleccion opens.
        item->setData(Qt::UserRole, ruta);
        item->setData(kNivel, nivel);
    };
    for (int i = 0; i < cadena.size(); ++i) {
        // The root's own dirName is empty, so it shows its full path: "/srv/datos" lists "/" at
        // depth 0, "srv" at 1 and "datos" at 2.
        const QString nombre = QDir(cadena[i]).isRoot() ? cadena[i] : QDir(cadena[i]).dirName();
        agrega(i, nombre, cadena[i]);
    }
    const int actual = static_cast<int>(cadena.size()) - 1;
    const QStringList hijos = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    // Subfolders sit one level below the current folder, sorted by name without regard to case.
    for (const QString &hijo : hijos)
        agrega(actual + 1, hijo, QDir(m_path).absoluteFilePath(hijo));
    // The current folder is selected before Change is emitted, so listeners see the new path with
    // its row chosen.
    setCurrentRow(actual);
    emit Change();
    return true;
}

void ListaDirectorios::abrirSeleccion()
{
    const QListWidgetItem *item = currentItem();
    if (!item)
        return;
    const QString target = item->data(Qt::UserRole).toString();
    // Opening the folder already shown does nothing, so the list is not rebuilt for it.
    if (!target.isEmpty() && target != m_path)
        setPath(target);
}

void ListaDirectorios::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter passes the focus on as Tab does instead of opening the folder; Space opens it.
        controls::pEnterTab(QStringLiteral("TAB"));
        return;
    }
    if (event->key() == Qt::Key_Space) {
        abrirSeleccion();
        return;
    }
    // Other keys keep the list's default handling, which includes finding a folder by typing its
    // first letters.
    QListWidget::keyPressEvent(event);
}

ListaArchivos::ListaArchivos(QWidget *parent) : QListWidget(parent)
{
    // The list only shows the candidates and cannot be clicked; the delegate fits names that are
    // too wide.
    setEnabled(false);
    setItemDelegate(new NombreEntero(this));
    // Adjust lays the items out again when the list is resized, so the delegate's width cap
    // follows the new viewport.
    setResizeMode(QListView::Adjust);
    controls::showOwnEnabledState(this);
}

void ListaArchivos::setPath(const QString &path)
{
    m_path = path;
    Refresh();
}

void ListaArchivos::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

QString ListaArchivos::List(int i) const
{
    const QListWidgetItem *it = item(i);
    return it ? it->text() : QString();
}

QString ListaArchivos::Elegido() const
{
    // A single listed file is taken even if its case differs from the pattern.
    if (count() == 1)
        return List(0);
    for (int i = 0; i < count(); ++i) {
        // With several, only an exact match is taken; otherwise the empty string means none can be
        // chosen.
        if (List(i) == m_pattern)
            return List(i);
    }
    return {};
}

std::string ListaArchivos::MensajeVarios() const
{
    std::string nombres;
    for (int i = 0; i < count(); ++i)
        nombres += List(i).toStdString() + "\n";
    return "En el directorio hay más de un archivo llamado " + m_pattern.toStdString()
           + ", con mayúsculas y minúsculas distintas:\n" + nombres
           + "Deje en el directorio solo el que desea importar.";
}

void ListaArchivos::Refresh()
{
    clear();
    // An empty folder or pattern leaves the list empty.
    if (m_path.isEmpty() || m_pattern.isEmpty())
        return;
    const QStringList names = QDir(m_path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        // The pattern is compared as a whole name, without wildcards, ignoring case.
        if (name.compare(m_pattern, Qt::CaseInsensitive) == 0)
            addItem(name);
    }
}

} // namespace imports

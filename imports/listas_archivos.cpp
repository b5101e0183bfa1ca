#include "imports/listas_archivos.h"

#include "platform/controls/screen_compat.h"

#include <QDir>
#include <QKeyEvent>
#include <QStorageInfo>

namespace imports {

ListaUnidades::ListaUnidades(QWidget *parent) : QComboBox(parent)
{
    QStringList roots;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    }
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
        if ((path == root || path.startsWith(withSlash)) && root.size() > bestLength) {
            best = i;
            bestLength = static_cast<int>(root.size());
        }
    }
    const QSignalBlocker block(this);
    setCurrentIndex(best);
}

ListaDirectorios::ListaDirectorios(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { abrirSeleccion(); });
}

bool ListaDirectorios::setPath(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists() || !dir.isReadable())
        return false;
    m_path = QDir::cleanPath(dir.absolutePath());
    clear();
    // The folders from the root down to the current one, each indented under its parent,
    // then the subfolders of the current one: the user always sees where the list stands.
    QStringList cadena;
    for (QDir d(m_path);;) {
        cadena.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    const auto agrega = [this](int nivel, const QString &nombre, const QString &ruta) {
        auto *item = new QListWidgetItem(QString(nivel * 2, QLatin1Char(' ')) + nombre, this);
        item->setData(Qt::UserRole, ruta);
    };
    for (int i = 0; i < cadena.size(); ++i) {
        const QString nombre = QDir(cadena[i]).isRoot() ? cadena[i] : QDir(cadena[i]).dirName();
        agrega(i, nombre, cadena[i]);
    }
    const int actual = static_cast<int>(cadena.size()) - 1;
    const QStringList hijos = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString &hijo : hijos)
        agrega(actual + 1, hijo, QDir(m_path).absoluteFilePath(hijo));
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
    if (!target.isEmpty() && target != m_path)
        setPath(target);
}

void ListaDirectorios::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        controls::pEnterTab(QStringLiteral("TAB"));
        return;
    }
    if (event->key() == Qt::Key_Space) {
        abrirSeleccion();
        return;
    }
    QListWidget::keyPressEvent(event);
}

ListaArchivos::ListaArchivos(QWidget *parent) : QListWidget(parent)
{
    setEnabled(false);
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

void ListaArchivos::Refresh()
{
    clear();
    if (m_path.isEmpty() || m_pattern.isEmpty())
        return;
    const QStringList names = QDir(m_path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        if (name.compare(m_pattern, Qt::CaseInsensitive) == 0)
            addItem(name);
    }
}

} // namespace imports

#pragma once
// The drive, folder and file lists of the import screens. Drives are the mounted volumes;
// the folder list shows its path's folders from the root down, the current one selected, then
// its subfolders; the file list shows the files of its folder whose name matches its pattern
// without regard to case.

#include <QComboBox>
#include <QFont>
#include <QListWidget>
#include <QString>

#include <string>

namespace imports {

// `fuente`, narrowed where `texto` would be wider than `ancho` pixels in it, so that the text
// shows whole on one line.
QFont fuenteDeUnaLinea(const QFont &fuente, const QString &texto, int ancho);

class ListaUnidades : public QComboBox {
    Q_OBJECT
public:
    explicit ListaUnidades(QWidget *parent = nullptr);
    QString Drive() const;
    // Selects the volume that holds `path` (the root when none does).
    void setDriveFor(const QString &path);

signals:
    void Change();
};

class ListaDirectorios : public QListWidget {
    Q_OBJECT
public:
    explicit ListaDirectorios(QWidget *parent = nullptr);
    QString Path() const { return m_path; }
    // False, changing nothing, when the folder cannot be read.
    bool setPath(const QString &path);

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void abrirSeleccion();
    QString m_path;
};

class ListaArchivos : public QListWidget {
    Q_OBJECT
public:
    explicit ListaArchivos(QWidget *parent = nullptr);
    void setPath(const QString &path);
    void setPattern(const QString &pattern);
    QString Path() const { return m_path; }
    QString Pattern() const { return m_pattern; }
    int ListCount() const { return count(); }
    QString List(int i) const;
    void Refresh();
    // The file an import reads: the one named exactly as the pattern, else the only one
    // listed; empty when none is, or when several differ from the pattern only in case and
    // none is it: which one was meant cannot be told.
    QString Elegido() const;
    // Aceptar's refusal of such a folder, naming the files.
    std::string MensajeVarios() const;

private:
    QString m_path;
    QString m_pattern;
};

} // namespace imports

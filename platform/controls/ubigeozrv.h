#pragma once
// The family's location picker: department, province and district lists whose chosen
// district gives the six-digit location code (codigoubigeo).
//
// Zones: a district's row of the districts table (PARAM 001) carries at position 31 of
// Funcion the digit of its Amazon-region zone and at position 32 that of its frontier zone
// (blank or "0": none). A zone mask is ten characters, "1" at position n offering the
// districts of zone n. With the selector "A" (selamazonia, selfrontera) a mask restricts
// the lists; "T" offers everything. With both selectors "A" a district is offered when
// either mask takes it.

#include <QString>
#include <QWidget>

#include <vector>

namespace dao {
class Database;
}

namespace controls {

class Combo;

class UbigeoZRV : public QWidget {
    Q_OBJECT
public:
    explicit UbigeoZRV(QWidget *parent = nullptr);

    QString regionamazonia() const { return m_maskAmazonia; }
    void setRegionamazonia(const QString &mask);
    QString zonafrontera() const { return m_maskFrontera; }
    void setZonafrontera(const QString &mask);
    QString selamazonia() const { return m_selAmazonia; }
    void setSelamazonia(const QString &selector);
    QString selfrontera() const { return m_selFrontera; }
    void setSelfrontera(const QString &selector);

    // The chosen district's code, "" while none is chosen.
    QString codigoubigeo() const { return m_code; }
    void setCodigoubigeo(const QString &code);

    struct Place {
        QString code;
        QString name;
        QChar zonaAmazonia;
        QChar zonaFrontera;
    };
    void setPlaces(const std::vector<Place> &departments, const std::vector<Place> &provinces,
                   const std::vector<Place> &districts);
    // Reads the three tables (PARAM 030, 031, 001).
    void Carga(dao::Database &db);

    Combo *cboDepartamento() const { return m_dep; }
    Combo *cboProvincia() const { return m_prov; }
    Combo *cboDistrito() const { return m_dist; }

signals:
    void Change();

private:
    bool offered(const Place &district) const;
    void fillDepartments();
    void fillProvinces();
    void fillDistricts();
    void showCode();

    std::vector<Place> m_departments;
    std::vector<Place> m_provinces;
    std::vector<Place> m_districts;
    std::vector<QString> m_depCodes;
    std::vector<QString> m_provCodes;
    std::vector<QString> m_distCodes;
    QString m_maskAmazonia;
    QString m_maskFrontera;
    QString m_selAmazonia = QStringLiteral("T");
    QString m_selFrontera = QStringLiteral("T");
    QString m_code;
    bool m_loaded = false;
    Combo *m_dep;
    Combo *m_prov;
    Combo *m_dist;
};

} // namespace controls

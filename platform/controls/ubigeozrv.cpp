/*
 * Fills three linked combo lists from the department, province and district tables passed to
 * setPlaces, and keeps the chosen district's code in m_code. Each list holds only places with at
 * least one offered district beneath them, matched by code prefix. Each fill refills the list
 * below it, so fillDepartments runs the whole cascade. Every setter refills the lists and then
 * calls showCode, which moves the lists to m_code with signals blocked, or clears the code when it
 * is not offered. A user click on a list clears or sets the code and emits Change.
 */
#include "platform/controls/ubigeozrv.h"

#include "platform/controls/combo.h"
#include "platform/controls/label.h"

#include <QGridLayout>

namespace controls {

namespace {

// Zone digit n reads mask position n-1: zone '3' with mask "0010000000" is taken. A blank, a '0',
// or a mask shorter than n takes nothing.
bool maskTakes(const QString &mask, QChar zone)
{
    if (!zone.isDigit() || zone == QLatin1Char('0'))
        return false;
    const int position = zone.digitValue() - 1;
    return position < mask.size() && mask.at(position) == QLatin1Char('1');
}

} // namespace

UbigeoZRV::UbigeoZRV(QWidget *parent)
    : QWidget(parent)
    , m_dep(new Combo(this))
    , m_prov(new Combo(this))
    , m_dist(new Combo(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new Label(QStringLiteral("Departamento :"), this), 0, 0);
    grid->addWidget(m_dep, 0, 1);
    grid->addWidget(new Label(QStringLiteral("Provincia :"), this), 1, 0);
    grid->addWidget(m_prov, 1, 1);
    grid->addWidget(new Label(QStringLiteral("Distrito :"), this), 2, 0);
    grid->addWidget(m_dist, 2, 1);
    grid->setColumnStretch(1, 1);
    for (Combo *c : {m_dep, m_prov, m_dist})
        c->setMinimumWidth(220);

    // A new department or province leaves no district chosen until the district list is clicked,
    // so the code is emptied before Change.
    connect(m_dep, &Combo::Click, this, [this] {
        m_code.clear();
        fillProvinces();
        emit Change();
    });
    connect(m_prov, &Combo::Click, this, [this] {
        m_code.clear();
        fillDistricts();
        emit Change();
    });
    connect(m_dist, &Combo::Click, this, [this] {
        const int i = m_dist->ListIndex();
        // A negative index, or one past m_distCodes, gives the empty code.
        m_code = i >= 0 && i < int(m_distCodes.size()) ? m_distCodes[std::size_t(i)] : QString();
        emit Change();
    });
}

void UbigeoZRV::setPlaces(const std::vector<Place> &departments,
                          const std::vector<Place> &provinces, const std::vector<Place> &districts)
{
    m_departments = departments;
    m_provinces = provinces;
    m_districts = districts;
    m_loaded = true;
    fillDepartments();
    showCode();
}

void UbigeoZRV::setRegionamazonia(const QString &mask)
{
    m_maskAmazonia = mask;
    fillDepartments();
    showCode();
}

void UbigeoZRV::setZonafrontera(const QString &mask)
{
    m_maskFrontera = mask;
    fillDepartments();
    showCode();
}

void UbigeoZRV::setSelamazonia(const QString &selector)
{
    m_selAmazonia = selector.trimmed().toUpper();
    fillDepartments();
    showCode();
}

void UbigeoZRV::setSelfrontera(const QString &selector)
{
    m_selFrontera = selector.trimmed().toUpper();
    fillDepartments();
    showCode();
}

bool UbigeoZRV::offered(const Place &district) const
{
    // Only the exact selector "A" restricts. "T", an empty selector or any other value offers
    // every district when neither selector is "A".
    const bool byAmazonia = m_selAmazonia == QLatin1String("A");
    const bool byFrontera = m_selFrontera == QLatin1String("A");
    if (!byAmazonia && !byFrontera)
        return true;
    return (byAmazonia && maskTakes(m_maskAmazonia, district.zonaAmazonia))
           || (byFrontera && maskTakes(m_maskFrontera, district.zonaFrontera));
}

void UbigeoZRV::fillDepartments()
{
    m_dep->Clear();
    m_depCodes.clear();
    for (const Place &dep : m_departments) {
        bool any = false;
        for (const Place &dist : m_districts) {
            // Codes nest by prefix: a department's two characters start its provinces' four and
            // its districts' six, so "15" holds "1501", which holds "150101".
            if (dist.code.startsWith(dep.code) && offered(dist)) {
                any = true;
                break;
            }
        }
        if (!any)
            continue;
        m_depCodes.push_back(dep.code);
        m_dep->AddItem(dep.name);
    }
    fillProvinces();
}

void UbigeoZRV::fillProvinces()
{
    m_prov->Clear();
    m_provCodes.clear();
    // With a negative index, the province list stays empty and fillDistricts then empties the
    // district list too.
    const int d = m_dep->ListIndex();
    if (d >= 0) {
        const QString dep = m_depCodes[std::size_t(d)];
        for (const Place &prov : m_provinces) {
            if (!prov.code.startsWith(dep))
                continue;
            bool any = false;
            for (const Place &dist : m_districts) {
                if (dist.code.startsWith(prov.code) && offered(dist)) {
                    any = true;
                    break;
                }
            }
            if (!any)
                continue;
            m_provCodes.push_back(prov.code);
            m_prov->AddItem(prov.name);
        }
    }
    fillDistricts();
}

void UbigeoZRV::fillDistricts()
{
    m_dist->Clear();
    m_distCodes.clear();
    const int p = m_prov->ListIndex();
    if (p < 0)
        return;
    const QString prov = m_provCodes[std::size_t(p)];
    for (const Place &dist : m_districts) {
        if (dist.code.startsWith(prov) && offered(dist)) {
            m_distCodes.push_back(dist.code);
            m_dist->AddItem(dist.name);
        }
    }
}

void UbigeoZRV::setCodigoubigeo(const QString &code)
{
    m_code = code.trimmed();
    showCode();
}

void UbigeoZRV::showCode()
{
    // Before setPlaces there are no lists to show the code in. The code is kept, so setPlaces can
    // show it later.
    if (!m_loaded)
        return;
    // The lists show the code's district when it is offered; a code outside the offered
    // districts is no choice.
    auto indexOf = [](const std::vector<QString> &codes, const QString &code) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == code)
                return int(i);
        }
        return -1;
    };
    if (m_code.isEmpty())
        return;
    // A code whose first two characters name no offered department is dropped.
    const int d = indexOf(m_depCodes, m_code.left(2));
    if (d < 0) {
        m_code.clear();
        return;
    }
    {
        // Blocking the combo's signals keeps its Click handler, which clears m_code, from running
        // while the code is being shown.
        const QSignalBlocker block(m_dep);
        m_dep->setCurrentIndex(d);
    }
    // fillProvinces also refills districts for the province selected by default. The second
    // fillDistricts below rebuilds them for the province that was just set.
    fillProvinces();
    const int p = indexOf(m_provCodes, m_code.left(4));
    if (p >= 0) {
        const QSignalBlocker block(m_prov);
        m_prov->setCurrentIndex(p);
    }
    fillDistricts();
    const int t = indexOf(m_distCodes, m_code);
    // The district list is checked only under a matched province. An unmatched province clears the
    // code even if some district matched.
    if (p < 0 || t < 0) {
        m_code.clear();
        return;
    }
    const QSignalBlocker block(m_dist);
    m_dist->setCurrentIndex(t);
}

} // namespace controls

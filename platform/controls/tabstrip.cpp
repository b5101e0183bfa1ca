#include "platform/controls/tabstrip.h"

#include "platform/controls/screen_compat.h"

#include <QMap>
#include <QMouseEvent>

namespace controls {

namespace {

// The strip's tabs: a click brings the page to the front first and gives the strip the
// focus afterwards, queued, so that GotFocus sees the new page.
class StripBar : public QTabBar {
public:
    explicit StripBar(QWidget *parent)
        : QTabBar(parent)
    {
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const int tab = tabAt(event->position().toPoint());
        QTabBar::mousePressEvent(event);
        if (tab < 0 || !isTabEnabled(tab) || !isEnabled() || hasFocus())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!hasFocus() && isVisible() && isEnabled())
                    setFocus(Qt::MouseFocusReason);
            },
            Qt::QueuedConnection);
    }
};

const char kPageHelp[] = "TabHelpContextID";

} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new StripBar(this));
    setUsesScrollButtons(false);
    connect(this, &QTabWidget::currentChanged, this, &TabStrip::onCurrentChanged);
    trackFocus(tabBar(), this);
}

void TabStrip::onCurrentChanged(int index)
{
    const int previous = m_current;
    m_current = index;
    if (m_byCode > 0 || previous < 0 || index < 0 || index == previous)
        return;
    emit Click(previous);
}

void TabStrip::setTab(int index)
{
    if (index < 0 || index >= count())
        return;
    ++m_byCode;
    setCurrentIndex(index);
    --m_byCode;
    m_current = currentIndex();
}

void TabStrip::setTabVisible_(int index, bool visible)
{
    ++m_byCode;
    setTabVisible(index, visible);
    --m_byCode;
    m_current = currentIndex();
}

void TabStrip::setTabEnabled_(int index, bool enabled)
{
    ++m_byCode;
    setTabEnabled(index, enabled);
    --m_byCode;
    m_current = currentIndex();
}

int TabStrip::TabHelpContextID(int index) const
{
    const QWidget *page = widget(index);
    return page ? page->property(kPageHelp).toInt() : 0;
}

void TabStrip::setTabHelpContextID(int index, int id)
{
    if (QWidget *page = widget(index))
        page->setProperty(kPageHelp, id);
}

int TabStrip::HelpContextID() const
{
    return controls::HelpContextID(this);
}

void TabStrip::setHelpContextID(int id)
{
    controls::setHelpContextID(this, id);
}

} // namespace controls

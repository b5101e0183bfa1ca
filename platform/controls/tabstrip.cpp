#include "platform/controls/tabstrip.h"

#include "platform/controls/screen_compat.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>

#include <algorithm>

namespace controls {

namespace {

// The strip's tabs: laid out in rows of equal cells, captions wrapped. A click brings the
// page to the front first and gives the strip the focus afterwards, queued, so that GotFocus
// sees the new page.
class StripBar : public QTabBar {
public:
    explicit StripBar(QWidget *parent) : QTabBar(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setElideMode(Qt::ElideNone);
        setExpanding(false);
        setDrawBase(false);
    }

    int tabsPerRow() const { return m_tabsPerRow; }
    void setTabsPerRow(int n)
    {
        m_tabsPerRow = n < 0 ? 0 : n;
        updateGeometry();
        update();
    }

    // The cell of every tab (empty when hidden) for the bar's width.
    QList<QRect> cells() const
    {
        QList<QRect> rects(count());
        const int width = barWidth();
        const int perRow = tabsInRow();
        const int height = rowHeight(width / perRow);
        int k = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            const int row = k / perRow;
            const int column = k % perRow;
            const int left = column * width / perRow;
            const int right = (column + 1) * width / perRow;
            rects[i] = QRect(left, row * height, right - left, height);
            ++k;
        }
        return rects;
    }

    int cellAt(const QPoint &pos) const
    {
        const QList<QRect> rects = cells();
        for (int i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(pos))
                return i;
        }
        return -1;
    }

    QSize sizeHint() const override
    {
        const QList<QRect> rects = cells();
        int bottom = 0;
        for (const QRect &r : rects)
            bottom = std::max(bottom, r.isNull() ? 0 : r.bottom() + 1);
        return QSize(barWidth(), bottom > 0 ? bottom : rowHeight(barWidth()));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    // QTabBar's own one-row layout is kept in step with the cells for its keyboard and
    // accessibility paths; drawing and hit-testing use the cells.
    QSize tabSizeHint(int index) const override
    {
        const QList<QRect> rects = cells();
        return index >= 0 && index < rects.size() ? rects[index].size() : QSize();
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QList<QRect> rects = cells();
        const int perRow = tabsInRow();
        int k = 0;
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab option;
            initStyleOption(&option, i);
            option.rect = rects[i];
            option.text.clear();
            option.shape = QTabBar::RoundedNorth;
            const int column = k % perRow;
            const bool last = column == perRow - 1 || k == visibleCount() - 1;
            option.position = column == 0 && last ? QStyleOptionTab::OnlyOneTab
                              : column == 0       ? QStyleOptionTab::Beginning
                              : last              ? QStyleOptionTab::End
                                                  : QStyleOptionTab::Middle;
            option.selectedPosition = QStyleOptionTab::NotAdjacent;
            style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, this);

            QRect text = textRect(rects[i]);
            if (i != currentIndex())
                text.translate(0, style()->pixelMetric(QStyle::PM_TabBarTabShiftVertical, &option,
                                                       this));
            const bool enabled = isEnabled() && isTabEnabled(i);
            style()->drawItemText(&painter, text, textFlags(), palette(), enabled, tabText(i),
                                  QPalette::WindowText);
            if (i == currentIndex() && hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = text;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
            }
            ++k;
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        const int tab = cellAt(event->position().toPoint());
        if (tab < 0 || !isTabEnabled(tab) || !isEnabled())
            return;
        setCurrentIndex(tab);
        if (hasFocus())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!hasFocus() && isVisible() && isEnabled())
                    setFocus(Qt::MouseFocusReason);
            },
            Qt::QueuedConnection);
    }
    // QTabBar's own press, drag and release would act on its one-row layout.
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

    void tabLayoutChange() override
    {
        QTabBar::tabLayoutChange();
        update();
    }

private:
    int visibleCount() const
    {
        int n = 0;
        for (int i = 0; i < count(); ++i)
            n += isTabVisible(i) ? 1 : 0;
        return n;
    }
    int tabsInRow() const
    {
        if (m_tabsPerRow > 0)
            return m_tabsPerRow;
        return std::max(1, visibleCount());
    }
    // The strip lays the bar across its whole width.
    int barWidth() const { return parentWidget() ? parentWidget()->width() : width(); }

    int hMargin() const
    {
        return style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this) / 2;
    }
    int vMargin() const
    {
        return style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this) / 2;
    }
    QRect textRect(const QRect &cell) const
    {
        return cell.adjusted(hMargin(), vMargin(), -hMargin(), -vMargin());
    }
    int textFlags() const
    {
        const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this);
        return Qt::AlignCenter | Qt::TextWordWrap
               | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    }
    // Every row is as tall as the tallest wrapped caption needs.
    int rowHeight(int cellWidth) const
    {
        const QFontMetrics metrics = fontMetrics();
        const int width = std::max(1, cellWidth - 2 * hMargin());
        int lines = metrics.height();
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            const QRect need = metrics.boundingRect(QRect(0, 0, width, 1 << 16),
                                                    Qt::AlignCenter | Qt::TextWordWrap
                                                        | Qt::TextShowMnemonic,
                                                    tabText(i));
            lines = std::max(lines, need.height());
        }
        return lines + 2 * vMargin();
    }

    int m_tabsPerRow = 0;
};

const char kPageHelp[] = "TabHelpContextID";

} // namespace

TabStrip::TabStrip(QWidget *parent) : QTabWidget(parent)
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

int TabStrip::TabsPerRow() const
{
    return static_cast<const StripBar *>(tabBar())->tabsPerRow();
}

void TabStrip::setTabsPerRow(int tabsPerRow)
{
    static_cast<StripBar *>(tabBar())->setTabsPerRow(tabsPerRow);
}

QRect TabStrip::TabButtonRect(int index) const
{
    const QList<QRect> cells = static_cast<const StripBar *>(tabBar())->cells();
    return index >= 0 && index < cells.size() ? cells[index] : QRect();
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

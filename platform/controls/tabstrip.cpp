#include "platform/controls/tabstrip.h"

#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>

#include <algorithm>
#include <memory>

namespace controls {

namespace {

// A place an access key can lead to: a tab of a strip, or a button.
struct AccessTarget {
    TabStrip *strip = nullptr;
    int tab = -1;
    QAbstractButton *button = nullptr;
};

bool showsKey(const QString &caption, const QKeySequence &key)
{
    return !caption.isEmpty() && QKeySequence::mnemonic(caption) == key;
}

// Every visible, enabled tab and button of the window whose caption carries the key, in tab
// order.
QList<AccessTarget> accessTargets(QWidget *window, const QKeySequence &key)
{
    QList<AccessTarget> found;
    QWidget *w = window;
    do {
        if (w->isVisible() && w->isEnabled()) {
            auto *strip = qobject_cast<TabStrip *>(w->parentWidget());
            auto *button = qobject_cast<QAbstractButton *>(w);
            if (strip && w == strip->tabBar()) {
                for (int i = 0; i < strip->count(); ++i) {
                    if (strip->isTabVisible(i) && strip->isTabEnabled(i)
                        && showsKey(strip->tabText(i), key))
                        found.append({strip, i, nullptr});
                }
            } else if (button && button->focusPolicy() != Qt::NoFocus
                       && showsKey(button->text(), key)) {
                found.append({nullptr, -1, button});
            }
        }
        w = w->nextInFocusChain();
    } while (w && w != window);
    return found;
}

// The first target in tab order, or the one after the target the last press chose (a tab in
// front, a button with the focus). False when the key leads to no tab, so that the window's
// own handling goes on.
bool goToAccessKey(QWidget *window, const QKeySequence &key)
{
    const QList<AccessTarget> targets = accessTargets(window, key);
    const bool anyTab = std::any_of(targets.begin(), targets.end(),
                                    [](const AccessTarget &t) { return t.strip != nullptr; });
    if (!anyTab)
        return false;
    const QWidget *focus = window->focusWidget();
    int chosen = -1;
    for (int k = 0; k < targets.size(); ++k) {
        const AccessTarget &t = targets[k];
        if (t.strip ? t.strip->currentIndex() == t.tab : t.button == focus)
            chosen = k;
    }
    const AccessTarget &next = targets[(chosen + 1) % targets.size()];
    if (next.strip)
        next.strip->selectByUser(next.tab, Qt::ShortcutFocusReason);
    else
        next.button->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool isPageKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
           && (event->modifiers() & Qt::ControlModifier);
}

} // namespace

// The keys of the strips that the focused control must not swallow. Ctrl+Tab and
// Ctrl+Shift+Tab turn the pages of the innermost strip around the focus, whatever control
// holds it. An access key that several captions share reaches one of their owners, in the
// order they were created; the window's tab order decides instead wherever a tab takes part.
bool stripKey(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isPageKey(key) || widget != QApplication::focusWidget())
            return false;
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *strip = qobject_cast<TabStrip *>(w)) {
                strip->selectNextByUser(key->key() == Qt::Key_Backtab
                                        || (key->modifiers() & Qt::ShiftModifier));
                return true;
            }
            if (w->isWindow())
                break;
        }
        return false;
    }
    if (event->type() != QEvent::Shortcut)
        return false;
    const auto *shortcut = static_cast<QShortcutEvent *>(event);
    if (!shortcut->isAmbiguous())
        return false;
    return goToAccessKey(widget->window(), shortcut->key());
}

namespace {

// The strip's tabs: laid out in rows of equal cells, captions wrapped. A click, a tab's
// access key and the arrow keys choose the page as the user's choice (TabStrip::selectByUser).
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
    Qt::FocusReason focusReason() const { return m_focusReason; }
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
    void focusInEvent(QFocusEvent *event) override
    {
        m_focusReason = event->reason();
        QTabBar::focusInEvent(event);
    }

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

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            goToAccessKey(window(), static_cast<QShortcutEvent *>(event)->key());
            return true;
        }
        return QTabBar::event(event);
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
        static_cast<TabStrip *>(parentWidget())->selectByUser(tab, Qt::MouseFocusReason);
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
    // Every row is as tall as the tallest wrapped caption needs. Layouts ask for it once per
    // tab, so the last answer is kept with what it depends on: the width, the font and the
    // visible captions.
    int rowHeight(int cellWidth) const
    {
        const int width = std::max(1, cellWidth - 2 * hMargin());
        QStringList captions;
        for (int i = 0; i < count(); ++i) {
            if (isTabVisible(i))
                captions.append(tabText(i));
        }
        const QFont &current = font();
        if (m_rows.height < 0 || m_rows.width != width || m_rows.font != current
            || m_rows.captions != captions) {
            const QFontMetrics metrics(current);
            int lines = metrics.height();
            for (const QString &caption : captions) {
                const QRect need = metrics.boundingRect(QRect(0, 0, width, 1 << 16),
                                                        Qt::AlignCenter | Qt::TextWordWrap
                                                            | Qt::TextShowMnemonic,
                                                        caption);
                lines = std::max(lines, need.height());
            }
            m_rows = {width, current, captions, lines};
        }
        return m_rows.height + 2 * vMargin();
    }

    struct Rows {
        int width = 0;
        QFont font;
        QStringList captions;
        int height = -1;
    };
    mutable Rows m_rows;
    int m_tabsPerRow = 0;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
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

void TabStrip::raiseGotFocus()
{
    if (m_quiet) {
        m_gotFocusHeld = true;
        return;
    }
    m_gotFocusHeld = false;
    emit GotFocus();
}

bool TabStrip::takeFocusQuietly(Qt::FocusReason reason)
{
    m_gotFocusHeld = false;
    m_quiet = true;
    tabBar()->setFocus(reason);
    m_quiet = false;
    return tabBar()->hasFocus();
}

void TabStrip::selectByUser(int index, Qt::FocusReason reason)
{
    QTabBar *bar = tabBar();
    if (index < 0 || index >= count() || !isTabVisible(index) || !isTabEnabled(index)
        || !isEnabled() || !bar->isVisible())
        return;
    // Keys typed after a click wait for the page's entry, which puts the focus where they go.
    std::shared_ptr<KeysWait> wait;
    if (reason == Qt::MouseFocusReason)
        wait = std::make_shared<KeysWait>();
    // The control left behind runs its LostFocus on its own page, and no control of the new
    // page takes the focus on the way.
    const bool entering = !bar->hasFocus();
    if (entering)
        takeFocusQuietly(reason);
    m_entryFollows = entering;
    setCurrentIndex(index);
    m_entryFollows = false;
    if (!entering) {
        keepFocusInFront();
        return;
    }
    if (reason == Qt::MouseFocusReason)
        QMetaObject::invokeMethod(
            this, [this, reason, wait] { enter(reason); }, Qt::QueuedConnection);
    else
        enter(reason);
}

void TabStrip::enter(Qt::FocusReason reason)
{
    QTabBar *bar = tabBar();
    if (bar->hasFocus()) {
        if (m_gotFocusHeld) {
            m_gotFocusHeld = false;
            emit GotFocus();
        }
    } else if (bar->isVisible() && isEnabled()) {
        bar->setFocus(reason);
    }
    keepFocusInFront();
}

void TabStrip::keepFocusInFront()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != tabBar() && isAncestorOf(focus) && !focus->isVisible()
        && tabBar()->isVisible())
        takeFocusQuietly(Qt::OtherFocusReason);
}

void TabStrip::selectNextByUser(bool back)
{
    int page = currentIndex();
    for (int pass = 0; pass < count(); ++pass) {
        page = (page + (back ? count() - 1 : 1)) % count();
        if (isTabVisible(page) && isTabEnabled(page)) {
            // A page chosen, not Shift+Tab's way back: the page's entry moves on into it.
            selectByUser(page, Qt::ShortcutFocusReason);
            return;
        }
    }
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

bool TabStrip::enteredBackwards() const
{
    return tabBar()->hasFocus()
           && static_cast<const StripBar *>(tabBar())->focusReason() == Qt::BacktabFocusReason;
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

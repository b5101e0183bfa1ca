#pragma once
// The tab strip. GotFocus is raised when the strip itself receives the focus (its tabs,
// not a control on a page); Click(PreviousTab) only when the user changes the page, after
// the new page is in front; setting Tab by code raises nothing. A click on a tab, the
// tab's access key (Alt and the letter after "&") and Ctrl+Tab or Ctrl+Shift+Tab all choose
// a page by one path: the control that held the focus loses it, the page comes to the front
// (Click) and the strip takes the focus (GotFocus, the screens' page entry) unless it held it
// already. An access key that several visible captions share goes to the first of them in
// tab order, and a second press to the next. The focus never stays on a control of a page
// that is not in front. Tabs can be hidden one by one, and each page may carry a help topic.
// The tabs stand in rows of TabsPerRow, sharing the strip's width equally; a caption wraps
// inside its tab rather than being cut.

#include "platform/controls/focus.h"
#include "platform/controls/screen_compat.h"

#include <QTabBar>
#include <QTabWidget>

namespace controls {

class TabStrip : public QTabWidget, public FocusEvents {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    int Tab() const { return currentIndex(); }
    void setTab(int index);
    int Tabs() const { return count(); }

    bool TabVisible(int index) const { return isTabVisible(index); }
    void setTabVisible_(int index, bool visible);
    bool TabEnabled(int index) const { return isTabEnabled(index); }
    void setTabEnabled_(int index, bool enabled);
    QString TabCaption(int index) const { return tabText(index); }
    void setTabCaption(int index, const QString &caption) { setTabText(index, caption); }

    // Tabs on each row; 0 puts every visible tab on one row. Further tabs start new rows.
    int TabsPerRow() const;
    void setTabsPerRow(int tabsPerRow);
    // Where a tab lies on tabBar(); an empty rectangle for a hidden tab.
    QRect TabButtonRect(int index) const;

    int TabHelpContextID(int index) const;
    void setTabHelpContextID(int index, int id);
    // The strip's own help topic, which the screens change as pages are entered.
    int HelpContextID() const;
    void setHelpContextID(int id);

    void SetFocus() { tabBar()->setFocus(Qt::OtherFocusReason); }
    bool hasStripFocus() const { return tabBar()->hasFocus(); }
    // The tabs hold the focus that Shift+Tab brought back from a control after them: a page's
    // entry then leaves it there, its move on into the page being one of Tab's.
    bool enteredBackwards() const;

    // The user's choice of a page (click, access key, Ctrl+Tab). A click enters the strip
    // once the press has been handled; the keys enter it at once, so that keys typed ahead
    // reach the control that the page's entry chose.
    void selectByUser(int index, Qt::FocusReason reason);
    // While Click runs: whether GotFocus (the screen's page entry) comes after it. It does not
    // when the strip held the focus already, whatever chose the page (a click, an access key,
    // Ctrl+Tab, the arrow keys, the wheel).
    bool entryFollows() const { return m_entryFollows; }
    // Ctrl+Tab (or, back, Ctrl+Shift+Tab): the next page offered, round the strip.
    void selectNextByUser(bool back);

    void raiseGotFocus() override;
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Click(int PreviousTab);
    void GotFocus();
    void LostFocus();

private:
    void onCurrentChanged(int index);
    // Gives the tabs the focus without GotFocus; true when they hold it afterwards.
    bool takeFocusQuietly(Qt::FocusReason reason);
    void enter(Qt::FocusReason reason);
    // A control of a page behind the one in front loses the focus to the tabs.
    void keepFocusInFront();

    int m_current = -1;
    int m_byCode = 0;
    bool m_quiet = false;
    bool m_gotFocusHeld = false;
    bool m_entryFollows = false;
};

// The strips' keys (Ctrl+Tab, Ctrl+Shift+Tab, an access key that several captions share); met
// by the keyboard's filter (keyboard.h). True when the key turned a page or reached a caption.
bool stripKey(QObject *watched, QEvent *event);

} // namespace controls

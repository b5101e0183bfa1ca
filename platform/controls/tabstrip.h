#pragma once
// The tab strip. GotFocus is raised when the strip itself receives the focus (its tabs,
// not a control on a page); Click(PreviousTab) only when the user changes the page, after
// the new page is in front; setting Tab by code raises nothing. Tabs can be hidden one by
// one, and each page may carry a help topic. The tabs stand in rows of TabsPerRow, sharing
// the strip's width equally; a caption wraps inside its tab rather than being cut.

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

    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Click(int PreviousTab);
    void GotFocus();
    void LostFocus();

private:
    void onCurrentChanged(int index);

    int m_current = -1;
    int m_byCode = 0;
};

} // namespace controls

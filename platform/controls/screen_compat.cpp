#include "platform/controls/screen_compat.h"

#include "platform/controls/keyboard.h"
#include "platform/controls/tabstrip.h"
#include "platform/look/toolkit_look.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace controls {

int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}

int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

double pixelsToTwipsF(double pixels)
{
    return pixels * kTwipsPerPixel;
}

namespace {

// The frame of a window on the classic desktop at 96 dpi, in pixels: a caption of 19 (its
// 18-pixel bar and the line under it), a border of 4 on each side of a sizable window and of 3
// around a fixed dialog, and a menu bar of 19 under the caption of a window with a menu. A
// sizable window is thus 120 x 405 twips larger than its client area, a fixed dialog 90 x 375,
// and a menu adds 285 to the height.
constexpr int kCaption = 19;
constexpr int kSizableBorder = 4;
constexpr int kDialogBorder = 3;
constexpr int kMenuBar = 19;

const char kBorderStyleProperty[] = "borderStyle";

bool isScreen(const QWidget *widget)
{
    return widget->isWindow()
           && (qobject_cast<const QDialog *>(widget) || qobject_cast<const QMainWindow *>(widget));
}

} // namespace

QSize frameSize(const QWidget *widget)
{
    if (!isScreen(widget))
        return {0, 0};
    const QVariant style = widget->property(kBorderStyleProperty);
    const int border = style.isValid() && style.toInt() == int(BorderStyle::FixedDialog)
                           ? kDialogBorder
                           : kSizableBorder;
    int height = kCaption + 2 * border;
    // The toolkit keeps a main window's menu bar inside the window: the client area under the
    // bar keeps the height that the desktop's menu bar leaves.
    if (const auto *main = qobject_cast<const QMainWindow *>(widget)) {
        if (const QWidget *menu = main->menuWidget())
            height += kMenuBar - menu->sizeHint().height();
    }
    return {2 * border, height};
}

void setBorderStyle(QWidget *window, BorderStyle style)
{
    const QSize before = frameSize(window);
    window->setProperty(kBorderStyleProperty, int(style));
    const QSize after = frameSize(window);
    if (after != before && window->testAttribute(Qt::WA_Resized))
        window->resize(window->size() + before - after);
}

void moveTwips(QWidget *widget, int left, int top)
{
    widget->move(twipsToPixels(left), twipsToPixels(top));
}

void resizeTwips(QWidget *widget, int width, int height)
{
    widget->resize(QSize(twipsToPixels(width), twipsToPixels(height)) - frameSize(widget));
}

void placeTwips(QWidget *widget, int left, int top, int width, int height)
{
    // A window's geometry is its client area's; its place is its frame's.
    if (isScreen(widget)) {
        moveTwips(widget, left, top);
        resizeTwips(widget, width, height);
        return;
    }
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
}

int leftTwips(const QWidget *widget)
{
    return pixelsToTwips(widget->x());
}
int topTwips(const QWidget *widget)
{
    return pixelsToTwips(widget->y());
}
int widthTwips(const QWidget *widget)
{
    return pixelsToTwips(widget->width() + frameSize(widget).width());
}
int heightTwips(const QWidget *widget)
{
    return pixelsToTwips(widget->height() + frameSize(widget).height());
}

QString mapFontFamily(const QString &family)
{
    const QString f = family.trimmed();
    if (f.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (f.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    if (f.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return screenSansFamily();
    return f;
}

int pointsToPixels(double points)
{
    return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
}

QFont sysFont(const QString &family, double points, bool bold, bool italic)
{
    QFont font(mapFontFamily(family));
    font.setPixelSize(pointsToPixels(points));
    font.setBold(bold);
    font.setItalic(italic);
    font.setStyleHint(family.trimmed().compare(QLatin1String("Courier New"), Qt::CaseInsensitive)
                              == 0
                          ? QFont::TypeWriter
                          : QFont::SansSerif);
    return font;
}

namespace {

// Disabled text as the original platform drew it: grey over a light copy one pixel down and
// to the right, the emboss. A control disabled through its container keeps its enabled text,
// drawn plain. Frame captions take the colour of the other captions (WindowText).
class ScreenStyle : public QProxyStyle {
public:
    ScreenStyle() : QProxyStyle(look::createBaseStyle()) {}

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal,
                      bool enabled, const QString &text,
                      QPalette::ColorRole textRole) const override
    {
        const QColor color = textRole == QPalette::NoRole ? painter->pen().color()
                                                          : pal.color(textRole);
        if (!enabled && color == disabledTextColor()) {
            const QPen pen = painter->pen();
            painter->setPen(pal.color(QPalette::Light));
            painter->drawText(rect.translated(1, 1), flags, text);
            painter->setPen(pen);
        }
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_GroupBox_TextLabelColor && option)
            return static_cast<int>(option->palette.color(QPalette::WindowText).rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QColor disabledTextColor()
{
    // 5.5:1 on the button face, and 3:1 still on the light grey face some screens have.
    return {0x60, 0x60, 0x60};
}

void installScreenLook()
{
    QApplication::setFont(sysFont(QStringLiteral("MS Sans Serif"), 8.25));
    if (!dynamic_cast<ScreenStyle *>(QApplication::style()))
        look::applyScreenLook(new ScreenStyle);
}

QColor sysColor(std::uint32_t oleColor)
{
    if (oleColor & 0x80000000u) {
        const QPalette &pal = look::screenPalette();
        switch (oleColor & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);
        case 0x08: return pal.color(QPalette::Text);
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);
        case 0x10: return pal.color(QPalette::Dark);
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x14: return pal.color(QPalette::Light);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(oleColor & 0xFF), int((oleColor >> 8) & 0xFF), int((oleColor >> 16) & 0xFF));
}

namespace {

constexpr QPalette::ColorRole kBackRoles[] = {QPalette::Base, QPalette::Window, QPalette::Button};
constexpr QPalette::ColorRole kForeRoles[] = {QPalette::Text, QPalette::WindowText,
                                              QPalette::ButtonText};

// A control given a background of its own keeps the screens' text colours where neither it nor
// its containers set others: its background was chosen to be read with those.
void keepScreenTextColours(QPalette &pal)
{
    const QPalette &screen = look::screenPalette();
    for (QPalette::ColorRole role : kForeRoles) {
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (!pal.isBrushSet(group, role))
                pal.setBrush(group, role, screen.brush(group, role));
        }
    }
}

} // namespace

void setBackColor(QWidget *widget, std::uint32_t oleColor)
{
    QPalette pal = widget->palette();
    const QColor c = sysColor(oleColor);
    for (QPalette::ColorRole role : kBackRoles)
        pal.setColor(role, c);
    keepScreenTextColours(pal);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget *widget, std::uint32_t oleColor)
{
    QPalette pal = widget->palette();
    const QColor c = sysColor(oleColor);
    for (QPalette::ColorRole role : kForeRoles)
        pal.setColor(role, c);
    widget->setPalette(pal);
}

namespace {

void applyOwnEnabledState(QWidget *widget)
{
    const bool own = widget->testAttribute(Qt::WA_ForceDisabled);
    QPalette pal = widget->palette();
    const QPalette before = pal;
    const QColor grey = disabledTextColor();
    if (qobject_cast<QLineEdit *>(widget)) {
        pal.setColor(QPalette::Disabled, QPalette::Base,
                     own ? sysColor(sysButtonFace) : pal.color(QPalette::Active, QPalette::Base));
        pal.setColor(QPalette::Disabled, QPalette::Text,
                     pal.color(QPalette::Active, QPalette::Text));
    } else if (qobject_cast<QGroupBox *>(widget) || qobject_cast<QLabel *>(widget)) {
        // Only the caption: the controls inside keep their own disabled look.
        pal.setColor(QPalette::Disabled, QPalette::WindowText,
                     own ? grey : pal.color(QPalette::Active, QPalette::WindowText));
    } else {
        // A button's caption is ButtonText or WindowText, a list's entries are Text.
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(QPalette::Disabled, role, own ? grey : pal.color(QPalette::Active, role));
    }
    if (pal != before)
        widget->setPalette(pal);
}

// Disabling a control whose container is disabled already raises no event of its own, so
// the look is settled again before each paint as well as on every change.
class OwnEnabledStateFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
        case QEvent::Paint:
            if (watched->isWidgetType())
                applyOwnEnabledState(static_cast<QWidget *>(watched));
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void showOwnEnabledState(QWidget *widget)
{
    // Lives as long as the program: controls may outlive any owner we could give it.
    static auto *const filter = new OwnEnabledStateFilter;
    widget->installEventFilter(filter);
    applyOwnEnabledState(widget);
}

namespace {
MousePointer g_pointer = MousePointer::Default;
}

void setMousePointer(MousePointer pointer)
{
    if (pointer == MousePointer::Hourglass) {
        if (g_pointer != MousePointer::Hourglass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        g_pointer = MousePointer::Hourglass;
        return;
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    g_pointer = MousePointer::Default;
}

MousePointer mousePointer()
{
    return g_pointer;
}

void DoEvents(KeysMeanwhile keys)
{
    std::optional<KeysWait> wait;
    if (keys == KeysMeanwhile::Wait)
        wait.emplace();
    QApplication::processEvents();
}

namespace {

class ScrollBarArrows : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *bar = qobject_cast<QScrollBar *>(watched);
        if (!bar || event->type() != QEvent::KeyPress || bar->orientation() != Qt::Horizontal)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() != Qt::NoModifier
            || (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
            return false;
        const bool forward = (key->key() == Qt::Key_Right) != bar->isRightToLeft();
        bar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                   : QAbstractSlider::SliderSingleStepSub);
        return true;
    }
};

} // namespace

void keyboardScrollBar(QScrollBar *bar)
{
    static ScrollBarArrows *arrows = nullptr;
    if (!arrows) {
        arrows = new ScrollBarArrows;
        arrows->setParent(qApp);
    }
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->installEventFilter(arrows);
}

static const char kHelpProperty[] = "HelpContextID";

void setHelpContextID(QWidget *widget, int id)
{
    widget->setProperty(kHelpProperty, id);
}

int HelpContextID(const QWidget *widget)
{
    return widget->property(kHelpProperty).toInt();
}

int helpContextFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (HelpContextID(w) != 0)
            return HelpContextID(w);
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        const auto *strip = stack ? qobject_cast<const TabStrip *>(stack->parentWidget())
                                  : nullptr;
        if (strip) {
            const int page = strip->indexOf(const_cast<QWidget *>(w));
            if (page >= 0 && strip->TabHelpContextID(page) != 0)
                return strip->TabHelpContextID(page);
        }
    }
    return 0;
}

namespace {

std::function<void(int)> &helpOpener()
{
    static std::function<void(int)> opener;
    return opener;
}

} // namespace

void installHelpKey(std::function<void(int topic)> opener)
{
    helpOpener() = std::move(opener);
}

bool helpKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1
        || !helpOpener())
        return false;
    // Before anything has the focus (the main window as it shows) the window itself
    // receives the key.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target || watched != target)
        return false;
    helpOpener()(helpContextFor(target));
    return true;
}

int sysKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

int sysShiftState(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= sysShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= sysCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= sysAltMask;
    return shift;
}

int sysMouseButton(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= sysLeftButton;
    if (buttons & Qt::RightButton)
        b |= sysRightButton;
    if (buttons & Qt::MiddleButton)
        b |= sysMiddleButton;
    return b;
}

} // namespace controls

#pragma once
// Small services of the windowing layer that every screen shares: twips, fonts, colours,
// the mouse pointer, pending events, help contexts and key codes. Enter as Tab is the
// keyboard's (keyboard.h, included here for the screens that send it).

#include "platform/controls/keyboard.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QEvent;
class QKeyEvent;
class QObject;
class QScrollBar;
class QWidget;

namespace controls {

// Positions and sizes of the screens are kept in twips.
constexpr int kTwipsPerPixel = 15;

int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
double pixelsToTwipsF(double pixels);

// A screen's Left, Top, Width and Height are those of its outer window, frame included; its
// controls sit in the client area that the frame of its border style leaves (the toolkit's
// size of a window is that client area). Other widgets have no frame.
void moveTwips(QWidget *widget, int left, int top);
void resizeTwips(QWidget *widget, int width, int height);
void placeTwips(QWidget *widget, int left, int top, int width, int height);
int leftTwips(const QWidget *widget);
int topTwips(const QWidget *widget);
int widthTwips(const QWidget *widget);
int heightTwips(const QWidget *widget);

// A screen is sizable unless its design fixes its border (a fixed dialog). Changing it keeps
// the screen's outer size.
enum class BorderStyle { Sizable, FixedDialog };
void setBorderStyle(QWidget *window, BorderStyle style);
// What the frame adds to the client area, in pixels: nothing for a widget that is no screen.
QSize frameSize(const QWidget *widget);

// "MS Sans Serif" (and an empty family) becomes screenSansFamily(); Arial and Courier New
// their Liberation equivalents, so that text keeps its metrics.
QString mapFontFamily(const QString &family);
// The family that stands for "MS Sans Serif": of the sans fonts packaged for the system, the
// one whose captions came closest to filling the screens' widths without running past them.
inline QString screenSansFamily()
{
    return QStringLiteral("FreeSans");
}
// Screen fonts are sized in pixels (8.25 pt is 11 px, as at 96 dpi), so that text and the
// twips geometry keep their proportion whatever the screen's dpi.
int pointsToPixels(double points);
QFont sysFont(const QString &family, double points, bool bold = false, bool italic = false);
// Makes the mapped "MS Sans Serif" 8.25 the font of every widget that sets none, and draws
// disabled text as the original platform did (grey, embossed), over the screens' base style
// and palette (platform/look/toolkit_look.h).
void installScreenLook();
// The grey of a disabled control's text.
QColor disabledTextColor();

// A colour as the screens write it: &H00BBGGRR, or a system colour &H800000nn, which is the
// screens' palette's whatever the application's. A background set on a control keeps the
// screens' text colours where the control and its containers set none.
QColor sysColor(std::uint32_t oleColor);
constexpr std::uint32_t sysButtonFace = 0x8000000F;
constexpr std::uint32_t sysWindowBackground = 0x80000005;
constexpr std::uint32_t sysWindowText = 0x80000008;
constexpr std::uint32_t sysWhite = 0x00FFFFFF;
constexpr std::uint32_t sysBlack = 0x00000000;
void setBackColor(QWidget *widget, std::uint32_t oleColor);
void setForeColor(QWidget *widget, std::uint32_t oleColor);
// A control looks disabled only when it was disabled itself: its caption or text grey,
// readable on its face, over the style's light emboss, and a text box takes the button face
// instead; disabled through its container, a control keeps the look it has when enabled. Called
// once, as the control is made: the look then follows the control's enabled state and palette.
void showOwnEnabledState(QWidget *widget);

// The mouse pointer has one level: the hourglass is on or off, never stacked.
enum class MousePointer { Default, Hourglass };
void setMousePointer(MousePointer pointer);
MousePointer mousePointer();

// Lets pending window events run. Keys typed meanwhile wait until the handler that calls it
// has ended (KeysWait); a run that the clerk may stop by a key takes them at once.
enum class KeysMeanwhile { Wait, Act };
void DoEvents(KeysMeanwhile keys = KeysMeanwhile::Wait);

// A scroll bar that is a tab stop, as on the original screens: Tab and a click give it the
// focus, and the arrow keys move it the way they point (the toolkit's horizontal bars would
// take Left and Right the other way round).
void keyboardScrollBar(QScrollBar *bar);

// Help topics: a widget's own, else its tab page's, else its containers'.
void setHelpContextID(QWidget *widget, int id);
int HelpContextID(const QWidget *widget);
int helpContextFor(const QWidget *widget);
// F1 anywhere in the program asks `opener` for the help topic of the focused control (0 when
// none is set). Installing again replaces the opener.
void installHelpKey(std::function<void(int topic)> opener);
// F1 as the keyboard's filter (keyboard.h) meets it: true when it went to the opener.
bool helpKey(QObject *watched, QEvent *event);

// Key codes of the KeyDown events (13 Enter, 45 Insert, 112 F1, ...) and the shift
// state (1 Shift, 2 Ctrl, 4 Alt).
int sysKeyCode(const QKeyEvent *event);
int sysShiftState(Qt::KeyboardModifiers modifiers);
int sysMouseButton(Qt::MouseButtons buttons);
constexpr int sysKeyReturn = 13;
constexpr int sysKeyEscape = 27;
constexpr int sysKeyBack = 8;
constexpr int sysKeyTab = 9;
constexpr int sysKeyInsert = 45;
constexpr int sysKeyDelete = 46;
constexpr int sysKeyF1 = 112;
constexpr int sysLeftButton = 1;
constexpr int sysRightButton = 2;
constexpr int sysMiddleButton = 4;
constexpr int sysShiftMask = 1;
constexpr int sysCtrlMask = 2;
constexpr int sysAltMask = 4;

} // namespace controls

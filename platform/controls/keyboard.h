#pragma once
// The keyboard: every rule about where a typed key goes lives here, and its application-wide
// filters are installed once, at start-up, in a fixed order (installKeyboard). The rules:
//
// - Keys typed while a screen opens wait for it. From a screen's show until it is the active
//   window every key is held; then the held keys go, in order, to the control with the focus,
//   each after the work the one before queued. Keys typed while the program was busy, which
//   the X server then sends together, go to the toolkit one at a time: the next only once the
//   one before was delivered, the event loop ran again, and the screen it opened (or
//   uncovered) has the keyboard. A key that the X server sent to the window left behind is
//   held as it came and sent again to the window that has the keyboard, so that the toolkit
//   translates it there as any key typed in it (the keypad with NumLock on and off, dead keys,
//   any symbol); a key that opens another screen holds the rest for that. A screen that closes
//   before it is activated hands them on to the window activated next; one that is never
//   activated (a window manager that refuses it) lets them go to the modal screen of the
//   moment after two seconds. A key that closes the screen it was handed on to takes its held
//   release along: the next screen holds nothing of it. A lone Shift, Ctrl or Alt is never
//   handed on. A click that came after keys still on their way waits behind them, so that
//   they reach the control they were typed in. A key held down repeats only into the window it was
//   typed into: once that window has left the keyboard (the key closed it), its repeats, read then
//   or late after the program was busy, do nothing and sound nothing anywhere. A press is a repeat
//   only when it is one: the X server sends it with a release stamped alike, or, with no release
//   between, holds the key down still; a key whose release went to another program (the keyboard
//   left the program meanwhile), or that was pressed there, is typed again as any key, and a key
//   held down in another program repeats into none of the program's windows. (key_hold.h)
// - Keys typed while a handler runs wait for it (KeysWait): a handler that lets events run
//   (DoEvents) hands none of them to the control it is leaving, and once it has ended they go,
//   in order, to the control it put the focus in. So do the keys typed after a click on a tab,
//   until the page's entry has run. A modal screen the handler opens takes the keys as any
//   screen does; a run the clerk may stop by a key lets its keys act at once.
// - Enter as Tab (pEnterTab) is a queued Tab: keys typed before it ran go to the control it
//   reaches, as if typed after the move.
// - A box reached by Tab, Shift+Tab, an access key, code, or its window's opening selects its
//   text so that typing replaces it; a click keeps the caret (TextBox::raiseGotFocus).
// - A locked box takes no key and hands none on: a key typed there changes nothing in it or
//   in any other box. An assistant's computed cell is no stop for Tab, Shift+Tab or Enter
//   (computedCell).
// - A click into a box that takes no typing (disabled or locked) leaves the focus where the
//   click put it or where it was; every key then beeps and changes nothing (End, Home, Ctrl+A,
//   Ctrl+C, the Menu key and Shift+F10 too) until the focus moves to another control or a
//   command runs: Tab, Enter, an arrow, Esc, an Alt chord or a function key does what it always
//   does, and ends the refusal only where that moves the focus or runs a command (an access
//   key, a button, a page chosen, F1's note). A key typed into another window or a click
//   elsewhere ends it too. In the closed box itself, Ctrl+A and Ctrl+C do what its menu says
//   (locked_click.h).
// - The Menu key and Shift+F10 open the focused control's menu, as a right click does.
// - In a box that takes a decimal point the keypad's decimal key types the point, whatever
//   character its layout gives it (TextBox::setKeypadPoint, keypad.h).
// - A question (a message box with two or more buttons) that no command asked for, one raised
//   by a key in a box, by leaving a box or while a screen opens, is never answered by keys
//   typed before it could be read: it refuses, with a beep each, every key until the keyboard
//   has rested for a moment since it appeared and since the last key it refused. The rest is
//   measured by when each key was typed, as the X server stamps it, so that keys read late
//   after the program was busy count as typed when they were. A question asked while a command
//   button's Click or a menu item runs (CommandScope) answers at once, keys typed ahead
//   included, also after a screen the command opened has closed; a screen the command opens
//   asks its own questions, guarded. The buttons answer their access letters, with or without
//   Alt; a key that no button of a message box takes beeps.
// - A key refused anywhere sounds: a locked box, a full box, a note's box, a scroll bar
//   holding the keyboard (scrollbar.h).
// - An Alt chord never types into a box, a list or a grid: Alt with a key that no control of the
//   screen takes only beeps, with Ctrl or Shift held too. AltGr is no Alt chord: what it types
//   goes in.
//
// The one application-wide filter meets each key with the hold first, then a question's
// refusal, the pending Tab, the refusal after a click into a box that takes no typing, the
// option groups' tab stops, the tab strips' keys (Ctrl+Tab and shared access letters), F1,
// the menu keys, and last the Alt chord; the hold's X filter sees the keys before the toolkit
// does.

#include <QString>

class QKeyEvent;
class QWidget;

namespace controls {

// Installs the keyboard's filters on the application; once, before the first screen shows.
void installKeyboard();

// From now until `screen` is the active window, typed keys are held for it. Called by every
// message box as it begins to show.
void holdKeysFor(QWidget *screen);
// A screen begins to show: keys are held for it, and the command that opens it asks no more
// of its questions (those the screen asks are its own).
void screenOpens(QWidget *screen);
// True while typed keys are held or being handed on.
bool keysHeld();

// While one lives, a handler runs: keys typed meanwhile at the event loop's level it began at
// wait until it ends (see above).
class KeysWait {
public:
    KeysWait();
    ~KeysWait();
    KeysWait(const KeysWait &) = delete;
    KeysWait &operator=(const KeysWait &) = delete;

private:
    int m_level = -1;
};

// With "TAB" moves the focus on as the Tab key does, once the current event has been
// handled; any other text does nothing.
void pEnterTab(const QString &text);

// An assistant's computed cell: still shown and clickable, but no stop for the keyboard.
void computedCell(QWidget *cell);

// A control that is no box but whose KeyPress takes typed characters (a grid): an Alt chord
// types nothing into it either.
void takesCharacters(QWidget *control);

// While one lives, the clerk's own command runs: the questions it asks answer at once. A
// screen that opens meanwhile ends it for whatever that screen asks, until it closes.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

private:
    int m_outer;
};

// True when a question shown now is one the clerk asked for by a command.
bool askedByCommand();

// Makes `box` a question that refuses keys typed before it could be read (see above).
void guardQuestion(QWidget *box);

// How long the keyboard must rest before a guarded question takes a key, in milliseconds.
constexpr int kQuestionRestMs = 450;

} // namespace controls

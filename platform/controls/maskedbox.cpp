#include "platform/controls/maskedbox.h"

#include "platform/controls/beep.h"

namespace controls {

namespace {

// Characters with a meaning in Qt's input masks, which stand as literals in ours.
bool isQtMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx9D0dHhBb#<>!\\[]{};").contains(c);
}

} // namespace

MaskEdBox::MaskEdBox(QWidget *parent) : TextBox(parent) {}

void MaskEdBox::setMask(const QString &mask)
{
    m_mask = mask;
    applyMask();
}

void MaskEdBox::setPromptChar(QChar prompt)
{
    m_prompt = prompt;
    applyMask();
}

void MaskEdBox::applyMask()
{
    if (m_mask.isEmpty()) {
        setInputMask(QString());
        noteText();
        return;
    }
    QString qtMask;
    for (const QChar c : m_mask) {
        if (c == QLatin1Char('#')) {
            qtMask += QLatin1Char('9');
        } else {
            if (isQtMaskCharacter(c))
                qtMask += QLatin1Char('\\');
            qtMask += c;
        }
    }
    qtMask += QLatin1Char(';');
    qtMask += m_prompt;
    setInputMask(qtMask);
    noteText();
}

QString MaskEdBox::Text() const
{
    return m_mask.isEmpty() ? text() : displayText();
}

QString MaskEdBox::ClipText() const
{
    if (m_mask.isEmpty())
        return text();
    const QString shown = displayText();
    QString typed;
    for (int i = 0; i < shown.size() && i < m_mask.size(); ++i) {
        if (m_mask.at(i) == QLatin1Char('#') && shown.at(i) != m_prompt)
            typed += shown.at(i);
    }
    return typed;
}

int MaskEdBox::firstFree() const
{
    const QString shown = displayText();
    for (int i = 0; i < shown.size() && i < m_mask.size(); ++i) {
        if (m_mask.at(i) == QLatin1Char('#') && shown.at(i) == m_prompt)
            return i;
    }
    return -1;
}

bool MaskEdBox::insertTyped(const QString &text)
{
    if (m_mask.isEmpty() || isReadOnly())
        return TextBox::insertTyped(text);
    // Before the first free position the character replaces the one at the caret, as the
    // clerk aimed it; past it, nothing typed could ever show.
    if (!hasSelectedText()) {
        const int libre = firstFree();
        if (libre >= 0 && cursorPosition() > libre)
            setCursorPosition(libre);
    }
    const QString antes = displayText();
    const int donde = cursorPosition();
    if (!TextBox::insertTyped(text))
        return false;
    // The mask took nothing: the character has no place here.
    if (displayText() == antes && cursorPosition() == donde) {
        Beep();
        return false;
    }
    return true;
}

} // namespace controls

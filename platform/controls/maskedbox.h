#pragma once
// The masked edit box: "#" stands for a digit, every other mask character is a literal.
// Its text includes the prompt characters, so an empty date reads "__/__/____". Typing fills
// it from the first free position: a click past what was typed, into the prompts or beyond
// the text, does not strand the caret where no character can go.

#include "platform/controls/textbox.h"

namespace controls {

class MaskEdBox : public TextBox {
    Q_OBJECT
public:
    explicit MaskEdBox(QWidget *parent = nullptr);

    QString Mask() const { return m_mask; }
    void setMask(const QString &mask);
    void setPromptChar(QChar prompt);

    // The text with its literals and prompt characters.
    QString Text() const override;
    // The typed characters alone, without literals or prompts.
    QString ClipText() const;

protected:
    // A character typed past the first prompt goes to that prompt; one the mask cannot take
    // there, or that finds no room, is refused with a beep.
    bool insertTyped(const QString &text) override;

private:
    void applyMask();
    // Position of the first prompt character still unfilled; -1 when the box is full.
    int firstFree() const;

    QString m_mask;
    QChar m_prompt = QLatin1Char('_');
};

} // namespace controls

#pragma once
// The masked edit box: "#" stands for a digit, every other mask character is a literal.
// Its text includes the prompt characters, so an empty date reads "__/__/____".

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

private:
    void applyMask();

    QString m_mask;
    QChar m_prompt = QLatin1Char('_');
};

} // namespace controls

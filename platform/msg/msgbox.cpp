/*
 * Every message goes through one process-wide handler. When one is installed it gives the answer;
 * otherwise the text is printed to standard error and the box's default button is the answer.
 * Script swaps its own handler in for its lifetime, recording messages and answering from a queue,
 * and puts the previous handler back when destroyed.
 */
#include "platform/msg/msgbox.h"

#include <cstdio>
#include <utility>

namespace msg {

namespace {

// A function-local static, so the handler exists before any caller uses it and starts empty.
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}

std::vector<Answer> buttonAnswers(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

} // namespace

Answer defaultAnswer(const Message &message)
{
    const std::vector<Answer> answers = buttonAnswers(message.buttons);
    const auto index = static_cast<std::size_t>(message.defaultButton);
    // An index out of range falls back to the first button: YesNo with defaultButton 2 answers
    // Yes. A negative index turns into a huge size_t and falls back too.
    return index < answers.size() ? answers[index] : answers.front();
}

Answer show(const Message &message)
{
    if (currentHandler())
        return currentHandler()(message);
    if (message.title.empty())
        std::fprintf(stderr, "%s\n", message.text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
    return defaultAnswer(message);
}

Answer show(const std::string &text, Buttons buttons, Icon icon, const std::string &title,
            int defaultButton)
{
    return show(Message{text, title, buttons, icon, defaultButton});
}

Handler setHandler(Handler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

Script::Script()
{
    m_previous = setHandler([this](const Message &m) {
        m_shown.push_back(m);
        if (m_answers.empty())
            return defaultAnswer(m);
        const Answer a = m_answers.front();
        m_answers.erase(m_answers.begin());
        return a;
    });
}

Script::~Script()
{
    setHandler(std::move(m_previous));
}

} // namespace msg

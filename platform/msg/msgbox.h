#pragma once
// The one message-box service. Screens, engines and command-line programs all show their
// messages through it; the window system installs a handler that shows a real box, tests
// install one that records and answers, and without a handler messages go to stderr.

#include <functional>
#include <string>
#include <vector>

namespace msg {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

struct Message {
    std::string text; // UTF-8
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    int defaultButton = 0; // 0-based index of the default button
};

using Handler = std::function<Answer(const Message &)>;

Answer show(const std::string &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
            const std::string &title = {}, int defaultButton = 0);
Answer show(const Message &message);

// Returns the handler that was installed before.
Handler setHandler(Handler handler);

// The answer a box gives when nobody can answer it: its default button.
Answer defaultAnswer(const Message &message);

// For tests: records every message and answers from a queue (then the default button).
class Script {
public:
    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    void answer(Answer a) { m_answers.push_back(a); }
    const std::vector<Message> &shown() const { return m_shown; }
    void clear() { m_shown.clear(); }

private:
    Handler m_previous;
    std::vector<Message> m_shown;
    std::vector<Answer> m_answers;
};

} // namespace msg

#pragma once
// The messages that reach Qt's message handler while a LogCapture lives: their type, category
// and text. Header only, so that tests without the shared support library use it too.

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace test_support {

class LogCapture {
public:
    struct Message {
        QtMsgType type;
        std::string category;
        std::string text;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { messages().clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<Message> &shown() const { return messages(); }

private:
    static std::vector<Message> &messages()
    {
        static std::vector<Message> all;
        return all;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        messages().push_back({type, context.category ? context.category : "", text.toStdString()});
    }

    QtMessageHandler m_previous;
};

} // namespace test_support

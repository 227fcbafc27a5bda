/*
 * Swaps in a Qt message handler that gathers the text of one log category into a list, and puts
 * the previous handler back at the end of the scope.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace TerminalDomain::Testing {

// Collects the Qt log messages of one category for the life of the scope.
class MessageCapture {
public:
    explicit MessageCapture(const char* category)
    {
        category_ = category;
        // Qt takes a plain function as handler, so what it needs is static and shared: keep one
        // capture alive at a time.
        messages_ = &messages;
        previous_ = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(previous_);
        messages_ = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped, not passed to the previous handler.
        if (messages_ && context.category && qstrcmp(context.category, category_) == 0)
            messages_->append(message);
    }

    static inline const char* category_ = nullptr;
    static inline QStringList* messages_ = nullptr;
    QtMessageHandler previous_ = nullptr;
};

} // namespace TerminalDomain::Testing

/*
 * Sits in front of the earlier Qt message handler: font shaping warnings are dropped or sent on as
 * debug messages of their own category, the rest goes through as it came.
 */
#include "Kavrello/LogFilter.h"

namespace Kavrello {

namespace {

QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && LogFilter::isFontShapingWarning(message)) {
        const QLoggingCategory& fonts = LogFilter::fontsCategory();
        // The message was let through under another category, so this one's debug switch is tested
        // by hand.
        if (!fonts.isDebugEnabled())
            return;
        QMessageLogContext fontsContext(context.file, context.line, context.function, fonts.categoryName());
        if (previousHandler != nullptr)
            previousHandler(QtDebugMsg, fontsContext, message);
        return;
    }
    if (previousHandler != nullptr)
        previousHandler(type, context, message);
}

} // namespace

const QLoggingCategory& LogFilter::fontsCategory()
{
    static const QLoggingCategory category("tolva.fonts", QtWarningMsg);
    return category;
}

bool LogFilter::isFontShapingWarning(const QString& message)
{
    return message.startsWith(QLatin1String("OpenType support missing for"));
}

void LogFilter::install()
{
    // A second call would store the filter as its own predecessor and recurse without end.
    previousHandler = qInstallMessageHandler(filterMessage);
}

} // namespace Kavrello

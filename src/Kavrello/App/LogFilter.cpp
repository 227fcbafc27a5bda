/*
 * Sits in front of the previous Qt message handler and thins out repeated font shaping warnings.
 * filterMessage() recognises such a warning, reads its script number and picks the level by
 * whether that number was seen before. The set of seen scripts is shared between threads and
 * guarded by a mutex.
 */
#include "Kavrello/App/LogFilter.h"

#include <QMutex>
#include <QSet>

namespace Kavrello {

namespace {

QtMessageHandler previousHandler = nullptr;

// Fonts are shaped on worker threads too.
QMutex saidLock;
QSet<int> scriptsSaid;

void filterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && LogFilter::isFontShapingWarning(message)) {
        const QLoggingCategory& fonts = LogFilter::fontsCategory();
        // Stays false when no script number can be read, so such a warning goes out at debug
        // level.
        bool first = false;
        if (const auto script = LogFilter::shapingWarningScript(message)) {
            // The lookup and the insert share one lock, so two threads reporting the same script
            // cannot both be first. It is released before the previous handler runs.
            const QMutexLocker locker(&saidLock);
            first = !scriptsSaid.contains(*script);
            scriptsSaid.insert(*script);
        }
        const QtMsgType level = first ? QtWarningMsg : QtDebugMsg;
        if (!fonts.isEnabled(level))
            return;
        QMessageLogContext fontsContext(context.file, context.line, context.function, fonts.categoryName());
        if (previousHandler != nullptr)
            previousHandler(level, fontsContext, message.trimmed());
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
    // Qt indents it.
    return message.trimmed().startsWith(QLatin1String("OpenType support missing for"));
}

std::optional<int> LogFilter::shapingWarningScript(const QString& message)
{
    const QString trimmed = message.trimmed();
    // The number starts 7 characters on, past "script ": text ending in "script 12" gives 12,
    // while anything unparsable after it gives none.
    const qsizetype at = trimmed.lastIndexOf(QLatin1String("script "));
    if (at < 0)
        return std::nullopt;
    bool number = false;
    const int script = trimmed.mid(at + 7).toInt(&number);
    return number ? std::optional<int>(script) : std::nullopt;
}

void LogFilter::install()
{
    previousHandler = qInstallMessageHandler(filterMessage);
}

} // namespace Kavrello

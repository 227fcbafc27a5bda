/*
 * Hands each line of the engine's log to a Qt logging category, choosing the Qt level from the
 * engine's.
 */
#include "Terminal/TerminalEngineLog.h"

#include <QString>

namespace Terminal {

const QLoggingCategory& TerminalEngineLog::category()
{
    // Passes warnings and above by default, so debug and info lines both need a logging rule to
    // appear.
    static const QLoggingCategory engine("tolva.terminal.engine", QtWarningMsg);
    return engine;
}

Marrowick::LogSink TerminalEngineLog::install()
{
    return Marrowick::setLogSink([](std::string_view line, Marrowick::LogLevel level) {
        const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
        if (level == Marrowick::LogLevel::debug)
            qCDebug(category).noquote() << text;
        else
            qCInfo(category).noquote() << text;
    });
}

} // namespace Terminal

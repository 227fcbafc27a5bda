/*
 * Writes workbench events as one-line key=value records to a single logging category, timed ones
 * at info level and failures at warning level.
 */
#include "EditorWorkbench/EditorWorkbenchLog.h"

namespace EditorWorkbench {

// With the threshold at warning, info records, timings included, stay silent until logging rules
// enable the category.
Q_LOGGING_CATEGORY(editorWorkbenchLog, "tolva.performance", QtWarningMsg)

void logPerformanceEvent(const QString& event, const QElapsedTimer& since, const QString& details)
{
    const double milliseconds = double(since.nsecsElapsed()) / 1e6;
    qCInfo(editorWorkbenchLog).noquote() << QStringLiteral("event=%1 durationMs=%2 %3").arg(event, QString::number(milliseconds, 'f', 2), details);
}

void logEvent(const QString& event, const QString& details, bool isFailure)
{
    const QString line = QStringLiteral("event=%1 %2").arg(event, details);
    if (isFailure)
        qCWarning(editorWorkbenchLog).noquote() << line;
    else
        qCInfo(editorWorkbenchLog).noquote() << line;
}

void logDocumentSessionEvent(const QString& event, const QString& details)
{
    logEvent(event, details, false);
}

} // namespace EditorWorkbench

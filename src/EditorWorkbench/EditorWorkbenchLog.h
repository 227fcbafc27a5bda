#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

namespace EditorWorkbench {

Q_DECLARE_LOGGING_CATEGORY(editorWorkbenchLog)

// The workbench's timed records: "event=<name> durationMs=<ms> <details>", values verbatim.
void logPerformanceEvent(const QString& event, const QElapsedTimer& since, const QString& details);
// An untimed record, at warning level when it reports a failure.
void logEvent(const QString& event, const QString& details, bool isFailure = false);
// What a language-server document session reports of itself ("lsp.didOpen", …), untimed.
void logDocumentSessionEvent(const QString& event, const QString& details);

} // namespace EditorWorkbench

#pragma once

#include <QString>

#include <optional>

namespace EditorDomain {

// One problem reported for a document; line and column numbers from 1, the end exclusive
// (language-server diagnostics, counted from 0, get 1 added to each number).
struct EditorDiagnostic {
    // The language server protocol's severities; lower is more severe, so sorting ascending puts
    // errors first.
    enum class Severity {
        hint = 4,
        info = 3,
        warning = 2,
        error = 1,
    };

    QString id;
    qint64 line = 1;
    qint64 column = 1;
    qint64 endLine = 1;
    qint64 endColumn = 1;
    Severity severity = Severity::error;
    QString message;

    bool operator==(const EditorDiagnostic&) const = default;
};

inline int rawValue(EditorDiagnostic::Severity severity)
{
    return static_cast<int>(severity);
}

// Exactly 1 to 4; any other number is no severity.
inline std::optional<EditorDiagnostic::Severity> severityFromRawValue(qint64 rawValue)
{
    if (rawValue < 1 || rawValue > 4)
        return std::nullopt;
    return static_cast<EditorDiagnostic::Severity>(rawValue);
}

} // namespace EditorDomain

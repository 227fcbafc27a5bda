/*
 * Words the completion source for display: a short label, an image name and a full sentence. The
 * switches have no default and are left only by the disabled kind, so the statement after them is
 * the disabled answer.
 */
#include "EditorUI/Model/EditorCompletionSourceStatus.h"

namespace EditorUI {

// A connected server named "alpha" gives "LSP: alpha"; a disconnected one is shown without its
// name, and a static provider without a name gets a generic label.
QString EditorCompletionSourceStatus::label() const
{
    switch (kind) {
    case Kind::staticProvider:
        return name.isEmpty() ? QStringLiteral("Static completions") : name;
    case Kind::languageServer:
        return isConnected ? QStringLiteral("LSP: ") + name : QStringLiteral("LSP disconnected");
    case Kind::disabled:
        break;
    }
    return QStringLiteral("Completion off");
}

QString EditorCompletionSourceStatus::systemImageName() const
{
    switch (kind) {
    case Kind::staticProvider:
        return QStringLiteral("sparkles");
    case Kind::languageServer:
        return isConnected ? QStringLiteral("server.rack") : QStringLiteral("bolt.slash");
    case Kind::disabled:
        break;
    }
    return QStringLiteral("nosign");
}

QString EditorCompletionSourceStatus::detail() const
{
    switch (kind) {
    case Kind::staticProvider:
        // The fallback is worded to fit inside the sentence, which then reads "Completions are
        // provided by a static provider."
        return QStringLiteral("Completions are provided by ") + (name.isEmpty() ? QStringLiteral("a static provider") : name) + QLatin1Char('.');
    case Kind::languageServer:
        return isConnected ? QStringLiteral("Completions are routed through the ") + name + QStringLiteral(" language-server adapter.")
                           : QStringLiteral("A language-server completion provider is configured but not connected.");
    case Kind::disabled:
        break;
    }
    return QStringLiteral("No completion provider is attached to this editor.");
}

} // namespace EditorUI

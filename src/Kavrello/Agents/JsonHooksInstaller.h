#pragma once

#include "Kavrello/Agents/AgentHooksInstaller.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>

namespace Kavrello {

// Registers Tolva's hook scripts in the JSON configuration of Cursor's agent (~/.cursor/hooks.json)
// and Gemini (~/.gemini/settings.json), which belong to the user, or writes Tolva's own files for
// Grok (~/.grok/hooks/tolva.json) and Kiro (~/.kiro/agents/tolva.json). In the user's files only
// Tolva's entries (those naming the scripts folder) are replaced, the rest stays, and the file as
// it was is kept as "<file>.tolva-bak"; a file that is not a JSON object is refused, untouched.
// Output: keys sorted at every level, two-space indents, numbers as they were. Gemini's file is
// where the agent reads it: under $GEMINI_CLI_HOME when its environment sets that.
class JsonHooksInstaller final : public AgentHooksInstaller {
public:
    enum class Agent { cursor, gemini, grok, kiro };

    // `environment` is the one the agent runs with (a pane's agent's own, else this process's).
    JsonHooksInstaller(Agent agent, QString home, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    static JsonHooksInstaller cursor(const QString& home) { return { Agent::cursor, home }; }
    static JsonHooksInstaller gemini(const QString& home, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        return { Agent::gemini, home, environment };
    }
    static JsonHooksInstaller grok(const QString& home) { return { Agent::grok, home }; }
    static JsonHooksInstaller kiro(const QString& home) { return { Agent::kiro, home }; }

    // The events whose entry, as this version writes it, the installed file lacks (an older
    // application wrote it); none when Tolva's hooks are not installed there. Never fails.
    QStringList missingEvents() const;
    std::expected<void, AgentHooksInstallError> writeConfig(const QString& scriptsDirectory) const override;

private:
    // UTF-8 text that mentions the scripts folder.
    bool namesScripts(const QByteArray& bytes, const QString& scriptsDirectory) const override;

    Agent agent_;
};

} // namespace Kavrello

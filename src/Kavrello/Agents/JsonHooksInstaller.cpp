#include "Kavrello/Agents/JsonHooksInstaller.h"

#include "Kavrello/Agents/AgentHookFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <span>

namespace Kavrello {

namespace {

using nlohmann::json;

struct Hook {
    const char* event;
    const char* script;
};

constexpr Hook cursorHooks[] = { { "beforeSubmitPrompt", "on-prompt-submit.sh" }, { "stop", "on-stop.sh" },
    { "afterAgentResponse", "on-pre-tool-use.sh" } };
// Gemini CLI's own events, reported as Claude Code's are. Not SessionEnd: Gemini does not wait for
// it, so its report can reach the pane after the shell has taken it back and name Gemini there.
constexpr Hook geminiHooks[] = { { "SessionStart", "on-session-start.sh" }, { "BeforeAgent", "on-prompt-submit.sh" },
    { "BeforeTool", "on-pre-tool-use.sh" }, { "AfterTool", "on-post-tool-use.sh" }, { "Notification", "on-notification.sh" },
    { "AfterAgent", "on-stop.sh" } };
constexpr Hook grokHooks[] = { { "SessionStart", "on-session-start.sh" }, { "UserPromptSubmit", "on-prompt-submit.sh" },
    { "PreToolUse", "on-pre-tool-use.sh" }, { "Stop", "on-stop.sh" }, { "PermissionRequest", "on-permission-request.sh" } };
constexpr Hook kiroHooks[] = { { "agentSpawn", "on-session-start.sh" }, { "userPromptSubmit", "on-prompt-submit.sh" },
    { "stop", "on-stop.sh" }, { "preToolUse", "on-pre-tool-use.sh" } };

struct Flavor {
    const char* file;
    const char* kind;
    std::span<const Hook> hooks;
    // A file of the user's that Tolva merges into; else Tolva's own, written whole.
    bool merges;
};

Flavor flavor(JsonHooksInstaller::Agent agent)
{
    switch (agent) {
    case JsonHooksInstaller::Agent::cursor:
        return { ".cursor/hooks.json", "cursor", cursorHooks, true };
    case JsonHooksInstaller::Agent::gemini:
        return { ".gemini/settings.json", "gemini", geminiHooks, true };
    case JsonHooksInstaller::Agent::grok:
        return { ".grok/hooks/tolva.json", "grok", grokHooks, false };
    case JsonHooksInstaller::Agent::kiro:
        return { ".kiro/agents/tolva.json", "kiro", kiroHooks, false };
    }
    return { "", "", {}, false };
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

json hookEntry(JsonHooksInstaller::Agent agent, const Flavor& f, const QString& scriptsDirectory, const char* script)
{
    // The scripts path is one shell word, whatever the home folder's name.
    const std::string command = std::string("env TOLVA_AGENT_KIND=") + f.kind + " "
        + utf8(AgentHookFiles::shellQuoted(scriptsDirectory + u'/' + QString::fromLatin1(script)));
    switch (agent) {
    case JsonHooksInstaller::Agent::cursor:
        return { { "command", command } };
    case JsonHooksInstaller::Agent::gemini:
        // Gemini counts a hook's time-out in milliseconds.
        return { { "hooks", json::array({ { { "type", "command" }, { "command", command }, { "timeout", 10'000 } } }) } };
    case JsonHooksInstaller::Agent::grok:
        return { { "type", "command" }, { "command", command }, { "timeout", 5000 } };
    case JsonHooksInstaller::Agent::kiro:
        return { { "command", command }, { "timeout_ms", 5000 } };
    }
    return json::object();
}

// The text as it stands inside a JSON string.
std::string escapedInJson(const QString& text)
{
    const std::string quoted = json(utf8(text)).dump();
    return quoted.substr(1, quoted.size() - 2);
}

// The scripts folder as a file names it: bare, or opening a quoted script path of a command.
QStringList marks(const QString& scriptsDirectory)
{
    QString quoted = AgentHookFiles::shellQuoted(scriptsDirectory + u'/');
    quoted.chop(1);
    return { scriptsDirectory, quoted };
}

bool namesScripts(const std::string& dumped, const QString& scriptsDirectory)
{
    for (const QString& mark : marks(scriptsDirectory)) {
        if (dumped.find(escapedInJson(mark)) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

JsonHooksInstaller::JsonHooksInstaller(Agent agent, QString home, const QProcessEnvironment& environment)
    : agent_(agent)
    , home_(std::move(home))
    , agentHome_(home_)
{
    // Gemini puts its ".gemini" folder there instead of the home folder.
    const QString geminiHome = agent == Agent::gemini ? environment.value(QStringLiteral("GEMINI_CLI_HOME")) : QString();
    if (!geminiHome.isEmpty())
        agentHome_ = QDir(environment.value(QStringLiteral("PWD"), home_)).absoluteFilePath(geminiHome);
}

QString JsonHooksInstaller::configPath() const
{
    return QDir::cleanPath(QDir(agentHome_).absoluteFilePath(QString::fromLatin1(flavor(agent_).file)));
}

QString JsonHooksInstaller::fileLabel() const
{
    return AgentHookFiles::homeRelative(configPath(), home_);
}

bool JsonHooksInstaller::isInstalled() const
{
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath(), exists);
    if (!bytes || !exists)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return false;
    return namesScripts(text.toStdString(), AgentHookFiles::scriptsDirectory(home_));
}

QStringList JsonHooksInstaller::missingEvents() const
{
    if (!isInstalled())
        return {};
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath(), exists);
    const json config = bytes ? json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false) : json();
    if (!config.is_object() || !config.contains("hooks") || !config["hooks"].is_object())
        return {};
    const json& hooks = config["hooks"];
    const Flavor f = flavor(agent_);
    const QString folder = AgentHookFiles::scriptsDirectory(home_);
    QStringList missing;
    for (const Hook& hook : f.hooks) {
        const json expected = hookEntry(agent_, f, folder, hook.script);
        const auto entries = hooks.find(hook.event);
        if (entries == hooks.end() || !entries->is_array() || std::find(entries->begin(), entries->end(), expected) == entries->end())
            missing.append(QString::fromLatin1(hook.event));
    }
    return missing;
}

std::expected<void, AgentHooksInstallError> JsonHooksInstaller::install() const
{
    const std::lock_guard lock(AgentHookFiles::installLock());
    if (!AgentHookFiles::hasScriptsResource())
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::resourceMissing, {}, fileLabel() });
    const auto folder = AgentHookFiles::installScripts(home_);
    if (!folder)
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::writeFailed, folder.error(), fileLabel() });
    return writeConfig(*folder);
}

std::expected<void, AgentHooksInstallError> JsonHooksInstaller::writeConfig(const QString& scriptsDirectory) const
{
    const Flavor f = flavor(agent_);
    const QString path = configPath();
    const auto failed = [this](const QString& message) {
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::writeFailed, message, fileLabel() });
    };
    QDir().mkpath(QFileInfo(path).absolutePath());

    json result = json::object();
    bool exists = false;
    if (f.merges) {
        const auto bytes = AgentHookFiles::readIfPresent(path, exists);
        if (!bytes)
            return failed(bytes.error());
        if (exists) {
            result = json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
            if (!result.is_object())
                return failed(QStringLiteral("%1 is not a JSON object: it was left untouched.").arg(fileLabel()));
        }
    }

    json hooks = json::object();
    if (f.merges && result.contains("hooks") && result["hooks"].is_object())
        hooks = result["hooks"];
    // The user's own entries stay; Tolva's earlier ones go, from every event (an older install's
    // events may not be this one's), and an event left with none goes too: an agent warns about a
    // name it does not know even when nothing is under it.
    for (auto event = hooks.begin(); event != hooks.end();) {
        if (!event->is_array()) {
            ++event;
            continue;
        }
        json kept = json::array();
        for (const json& entry : *event) {
            if (!namesScripts(entry.dump(), scriptsDirectory))
                kept.push_back(entry);
        }
        const bool emptied = kept.empty() && !event->empty();
        *event = std::move(kept);
        event = emptied ? hooks.erase(event) : std::next(event);
    }
    for (const Hook& hook : f.hooks) {
        json& entries = hooks[hook.event];
        if (!entries.is_array())
            entries = json::array();
        entries.push_back(hookEntry(agent_, f, scriptsDirectory, hook.script));
    }
    switch (agent_) {
    case Agent::cursor:
        result["version"] = 1;
        result["hooks"] = std::move(hooks);
        break;
    case Agent::gemini:
        result["hooks"] = std::move(hooks);
        break;
    case Agent::grok:
        result = { { "hooks", std::move(hooks) } };
        break;
    case Agent::kiro:
        result = { { "name", "tolva" }, { "description", "Tolva cooperative hooks for Kiro" }, { "tools", json::array({ "*" }) },
            { "hooks", std::move(hooks) } };
        break;
    }

    std::string text;
    try {
        text = result.dump(2) + "\n";
    } catch (const json::exception& error) {
        return failed(QString::fromUtf8(error.what()));
    }
    if (exists)
        AgentHookFiles::backUp(path);
    if (auto written = AgentHookFiles::writeFile(path, QByteArray::fromStdString(text)); !written)
        return failed(written.error());
    return {};
}

} // namespace Kavrello

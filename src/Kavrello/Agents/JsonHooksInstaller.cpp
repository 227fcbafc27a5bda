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
constexpr Hook geminiHooks[] = { { "SessionStart", "on-session-start.sh" }, { "BeforeAgent", "on-prompt-submit.sh" },
    { "AfterAgent", "on-stop.sh" }, { "SessionEnd", "on-session-start.sh" }, { "PreToolUse", "on-pre-tool-use.sh" } };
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
        return { { "hooks", json::array({ { { "type", "command" }, { "command", command }, { "timeout", 10 } } }) } };
    case JsonHooksInstaller::Agent::grok:
        return { { "type", "command" }, { "command", command }, { "timeout", 5000 } };
    case JsonHooksInstaller::Agent::kiro:
        return { { "command", command }, { "timeout_ms", 5000 } };
    }
    return json::object();
}

// The scripts folder as it stands inside a JSON string.
std::string escapedInJson(const QString& text)
{
    const std::string quoted = json(utf8(text)).dump();
    return quoted.substr(1, quoted.size() - 2);
}

} // namespace

JsonHooksInstaller::JsonHooksInstaller(Agent agent, QString home)
    : agent_(agent)
    , home_(std::move(home))
{
}

QString JsonHooksInstaller::configPath() const
{
    return QDir(home_).filePath(QString::fromLatin1(flavor(agent_).file));
}

QString JsonHooksInstaller::fileLabel() const
{
    return QStringLiteral("~/") + QString::fromLatin1(flavor(agent_).file);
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
    const QString folder = AgentHookFiles::scriptsDirectory(home_);
    return text.contains(folder) || text.contains(QString::fromStdString(escapedInJson(folder)));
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
    const std::string mark = escapedInJson(scriptsDirectory);
    for (const Hook& hook : f.hooks) {
        json entries = json::array();
        // The user's own entries stay; Tolva's earlier ones give way to the new one.
        if (hooks.contains(hook.event) && hooks[hook.event].is_array()) {
            for (const json& entry : hooks[hook.event]) {
                if (entry.dump().find(mark) == std::string::npos)
                    entries.push_back(entry);
            }
        }
        entries.push_back(hookEntry(agent_, f, scriptsDirectory, hook.script));
        hooks[hook.event] = std::move(entries);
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

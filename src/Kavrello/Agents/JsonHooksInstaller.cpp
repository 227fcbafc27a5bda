/*
 * Merges Tolva's hook entries into the user's Cursor or Gemini settings, or writes whole files for
 * Grok and Kiro. A table per agent pairs each event with a script, flavor() joins that table to
 * the file's place and kind, and hookEntry() gives an entry the shape the agent's file takes.
 * writeConfig() removes the entries that mention the scripts folder before it adds fresh ones, so
 * a reinstall does not pile up duplicates. missingEvents() builds the same entries and compares
 * them with the file, so a change in hookEntry() makes files already installed report their events
 * as missing.
 */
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

// `event` becomes a key under "hooks" exactly as spelt here, letter case included. Both strings
// are read as Latin-1, so keep them to plain ASCII.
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

// `kind` is handed to the hook command to tell the agents apart. `hooks` only points into the
// constant tables above, which live as long as the program, so a Flavor can be copied and returned
// freely.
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

// The JSON library holds strings as UTF-8, which is what toStdString() gives.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The agent's configuration: its file under the home folder, or under the folder that holds the
// agent's own instead (Gemini's $GEMINI_CLI_HOME).
QString configFile(JsonHooksInstaller::Agent agent, const QString& home, const QString& agentHome)
{
    // With home /home/u, Gemini's file is /home/u/.gemini/settings.json; with an agent folder of
    // /data/g it is /data/g/.gemini/settings.json. The .gemini part stays in both cases.
    return QDir::cleanPath(QDir(agentHome.isEmpty() ? home : agentHome).absoluteFilePath(QString::fromLatin1(flavor(agent).file)));
}

// The result has to be the same for the same arguments, because missingEvents() looks for an
// exactly equal entry. Gemini's is a group with its own inner "hooks" array, while the others are
// flat objects.
json hookEntry(JsonHooksInstaller::Agent agent, const Flavor& f, const QString& scriptsDirectory, const char* script)
{
    const std::string command = utf8(AgentHookFiles::hookCommand(QString::fromLatin1(f.kind), scriptsDirectory, QString::fromLatin1(script)));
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
    // dump() adds the quotes and the escapes, and the quotes are then cut off: C:\a is dumped as
    // "C:\\a" and comes back as C:\\a. Searching for the bare path would miss a folder with a
    // backslash in it.
    const std::string quoted = json(utf8(text)).dump();
    return quoted.substr(1, quoted.size() - 2);
}

// Searches the serialized text instead of walking the members, so the folder is found at any
// depth, in Gemini's nested groups as well as in flat entries. One matching mark is enough.
bool mentionsScripts(const std::string& dumped, const QString& scriptsDirectory)
{
    for (const QString& mark : AgentHookFiles::scriptsDirectoryMarks(scriptsDirectory)) {
        if (dumped.find(escapedInJson(mark)) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

// The base class is built before agent_, so the path is worked out from the parameter `agent`; the
// member has no value yet at that point. The environment is consulted for Gemini alone, and the
// empty string the others pass makes configFile() use the home folder.
JsonHooksInstaller::JsonHooksInstaller(Agent agent, QString home, const QProcessEnvironment& environment)
    : AgentHooksInstaller(home,
          configFile(agent, home, agent == Agent::gemini ? environmentFolder(environment, QStringLiteral("GEMINI_CLI_HOME"), home) : QString()))
    , agent_(agent)
{
}

bool JsonHooksInstaller::namesScripts(const QByteArray& bytes, const QString& scriptsDirectory) const
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work while this QString is being made, so hasError() means something
    // only after this line. The text is searched without being parsed as JSON.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && mentionsScripts(text.toStdString(), scriptsDirectory);
}

QStringList JsonHooksInstaller::missingEvents() const
{
    if (!isInstalled())
        return {};
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath(), exists);
    // Parsing with exceptions turned off gives a discarded value for malformed text, and an
    // unreadable file gives null. Neither is an object, so both end in the empty list below.
    const json config = bytes ? json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false) : json();
    if (!config.is_object() || !config.contains("hooks") || !config["hooks"].is_object())
        return {};
    const json& hooks = config["hooks"];
    const Flavor f = flavor(agent_);
    // The folder is derived from the home here but passed in to writeConfig(). The entries compare
    // equal only when both are the same path.
    const QString folder = AgentHookFiles::scriptsDirectory(home());
    QStringList missing;
    for (const Hook& hook : f.hooks) {
        // The whole entry is compared, not just its command: one with the right command but
        // another time-out counts as missing. The order of the keys plays no part.
        const json expected = hookEntry(agent_, f, folder, hook.script);
        const auto entries = hooks.find(hook.event);
        if (entries == hooks.end() || !entries->is_array() || std::find(entries->begin(), entries->end(), expected) == entries->end())
            missing.append(QString::fromLatin1(hook.event));
    }
    return missing;
}

std::expected<void, AgentHooksInstallError> JsonHooksInstaller::writeConfig(const QString& scriptsDirectory) const
{
    const Flavor f = flavor(agent_);
    const QString path = configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());

    json result = json::object();
    bool exists = false;
    // For Tolva's own files `exists` stays false, so they are neither read nor backed up, just
    // replaced.
    if (f.merges) {
        const auto bytes = AgentHookFiles::readIfPresent(path, exists);
        if (!bytes)
            return writeFailed(bytes.error());
        if (exists) {
            // Malformed text comes back as a discarded value here too, so one test refuses both
            // broken JSON and valid JSON such as an array, before anything is written.
            result = json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
            if (!result.is_object())
                return writeFailed(QStringLiteral("%1 is not a JSON object: it was left untouched.").arg(fileLabel()));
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
            if (!mentionsScripts(entry.dump(), scriptsDirectory))
                kept.push_back(entry);
        }
        // Worked out before the array is overwritten. An event that held only Tolva's entry is
        // emptied and goes; one the user had already left as [] stays.
        const bool emptied = kept.empty() && !event->empty();
        *event = std::move(kept);
        // erase() invalidates the iterator it is given, so the loop goes on from the one it
        // returns.
        event = emptied ? hooks.erase(event) : std::next(event);
    }
    for (const Hook& hook : f.hooks) {
        json& entries = hooks[hook.event];
        // A lookup of an event that is not there yet inserts null, which this turns into an array.
        // Where the user has entries, Tolva's goes after them.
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
        // This assignment and Kiro's replace the whole document, whereas Cursor's and Gemini's
        // cases set single members and leave the user's other settings in place.
        result = { { "hooks", std::move(hooks) } };
        break;
    case Agent::kiro:
        result = { { "name", "tolva" }, { "description", "Tolva cooperative hooks for Kiro" }, { "tools", json::array({ "*" }) },
            { "hooks", std::move(hooks) } };
        break;
    }

    std::string text;
    try {
        // dump() throws when a string is not valid UTF-8. Making the full text first turns that
        // into an ordinary error while the file is still as it was.
        text = result.dump(2) + "\n";
    } catch (const json::exception& error) {
        return writeFailed(QString::fromUtf8(error.what()));
    }
    // No change without the copy to go back to.
    if (exists) {
        if (auto kept = AgentHookFiles::backUp(path); !kept)
            return writeFailed(kept.error());
    }
    if (auto written = AgentHookFiles::writeFile(path, QByteArray::fromStdString(text)); !written)
        return writeFailed(written.error());
    return {};
}

} // namespace Kavrello

#include "Kavrello/Agents/CodexHooksInstaller.h"

#include "Kavrello/Agents/AgentHookFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace Kavrello {

namespace {


QStringView trimmedOfBlanks(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == u' ' || line[start] == u'\t'))
        ++start;
    while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(start, end - start);
}

const QString agentKind = QStringLiteral("codex");
const QString commandPrefix = AgentHookFiles::hookCommandPrefix(agentKind);

// Codex's events and the scripts that report them, in the block's order.
constexpr std::pair<const char*, const char*> managedEntries[] = {
    { "SessionStart", "on-session-start.sh" },
    { "UserPromptSubmit", "on-prompt-submit.sh" },
    { "Stop", "on-stop.sh" },
    { "PreToolUse", "on-pre-tool-use.sh" },
    { "PermissionRequest", "on-permission-request.sh" },
    // A failed request ends Codex's turn with no Stop: only these say so, and that it asks again.
    { "PreModelRequest", "on-pre-model-request.sh" },
    { "PostModelRequest", "on-post-model-request.sh" },
    // Esc stops a turn with no Stop either: Codex is back at its prompt.
    { "Interrupt", "on-interrupt.sh" },
};

// Codex's configuration: config.toml in $CODEX_HOME (from where Codex started when relative), else
// in ~/.codex.
QString configFile(const QString& home, const QString& codexHome)
{
    return QDir(codexHome.isEmpty() ? QDir(home).filePath(QStringLiteral(".codex")) : codexHome).filePath(QStringLiteral("config.toml"));
}

bool isMarkerLine(QStringView line, QStringView marker)
{
    return line.startsWith(marker) && (line.size() == marker.size() || line[marker.size()].isSpace());
}

// Where Tolva's hooks block of `text` starts (the line feed before its marker line, or 0 when the
// text begins with it) and ends (after the last of Tolva's five-line entries that follow the
// marker); none without a block. Only entries of that exact form are Tolva's: Codex appends its
// own tables after them, and the user may too.
// `entries`, when given, gets each of Tolva's entries as its event's name and its command line.
std::optional<std::pair<qsizetype, qsizetype>> hooksBlockSpan(const QString& text, QList<std::pair<QString, QString>>* entries = nullptr)
{
    qsizetype start = -1;
    QList<QStringView> lines;
    QList<qsizetype> ends;
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(at, end - at);
        if (start < 0 && isMarkerLine(line, CodexHooksInstaller::hooksMarker))
            start = at;
        if (start >= 0) {
            lines.append(line);
            ends.append(std::min(end + 1, text.size()));
        }
        at = end + 1;
    }
    if (start < 0)
        return std::nullopt;
    qsizetype end = ends[0];
    for (qsizetype i = 1; i + 4 < lines.size(); i += 5) {
        const QStringView table = lines[i];
        if (!table.startsWith(u"[[hooks.") || !table.endsWith(u"]]"))
            break;
        const QStringView event = table.mid(8, table.size() - 10);
        if (event.isEmpty() || event.contains(u'.') || lines[i + 1] != QStringLiteral("[[hooks.%1.hooks]]").arg(event)
            || lines[i + 2] != u"type = \"command\"" || !lines[i + 3].startsWith(QStringLiteral("command = \"") + commandPrefix)
            || !lines[i + 4].startsWith(u"timeout = "))
            break;
        end = ends[i + 4];
        if (entries)
            entries->append({ event.toString(), lines[i + 3].toString() });
    }
    return std::pair { start > 0 ? start - 1 : 0, end };
}

// Where the first table header line of `text` starts; its size without one.
qsizetype firstTableLine(const QString& text)
{
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        if (trimmedOfBlanks(QStringView(text).mid(at, end - at)).startsWith(u'['))
            return at;
        at = end + 1;
    }
    return text.size();
}

// A line that sets a key: neither empty nor a comment.
bool hasKeyLine(QStringView text)
{
    for (const QStringView line : text.split(u'\n')) {
        const QStringView trimmed = trimmedOfBlanks(line).trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'#'))
            return true;
    }
    return false;
}

} // namespace

CodexHooksInstaller::CodexHooksInstaller(QString home, const QProcessEnvironment& environment)
    : AgentHooksInstaller(home, configFile(home, environmentFolder(environment, QStringLiteral("CODEX_HOME"), home)))
{
}

bool CodexHooksInstaller::namesScripts(const QByteArray& bytes, const QString& scriptsDirectory) const
{
    const QString text = QString::fromUtf8(bytes);
    if (!text.contains(hooksMarker))
        return false;
    // The folder bare (the notify line) or opening a hook command's quoted script path.
    const QStringList marks = AgentHookFiles::scriptsDirectoryMarks(scriptsDirectory);
    return std::ranges::any_of(marks, [&text](const QString& mark) { return text.contains(tomlEscaped(mark)); });
}

QStringList CodexHooksInstaller::missingEvents() const
{
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath(), exists);
    QList<std::pair<QString, QString>> entries;
    if (!bytes || !exists || !hooksBlockSpan(QString::fromUtf8(*bytes), &entries))
        return {};
    const QString folder = AgentHookFiles::scriptsDirectory(home());
    QStringList missing;
    for (const auto& [event, script] : managedEntries) {
        const std::pair<QString, QString> entry { QString::fromLatin1(event),
            QStringLiteral("command = \"") + tomlEscaped(AgentHookFiles::hookCommand(agentKind, folder, QString::fromLatin1(script))) + u'"' };
        if (!entries.contains(entry))
            missing.append(entry.first);
    }
    return missing;
}

std::expected<void, AgentHooksInstallError> CodexHooksInstaller::writeConfig(const QString& scriptsDirectory) const
{
    const QString path = configPath();
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(path, exists);
    if (!bytes)
        return writeFailed(bytes.error());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return writeFailed(fileLabel() + QStringLiteral(" is not UTF-8 text: it was left untouched."));
    // No change without the copy to go back to.
    if (exists) {
        if (auto kept = AgentHookFiles::backUp(path); !kept)
            return writeFailed(kept.error());
    } else
        QDir().mkpath(QFileInfo(path).absolutePath());

    // The new block takes the old one's place; what follows it stays after it.
    QString after;
    if (const auto span = hooksBlockSpan(text)) {
        after = text.mid(span->second);
        text.truncate(span->first);
        // Keys right after the old block belong to the table before it, not to Tolva's last
        // entry: they stay with that table.
        const qsizetype table = firstTableLine(after);
        if (hasKeyLine(QStringView(after).first(table))) {
            if (!text.isEmpty() && !text.endsWith(u'\n'))
                text.append(u'\n');
            text.append(after.first(table));
            after.remove(0, table);
        }
    }
    text = stripManagedNotify(text);
    if (!hasNotifySetting(text + u'\n' + after)) {
        text.prepend(notifyMarker.toString() + QStringLiteral(" (managed by Tolva: delete these 2 lines to uninstall)\n")
            + QStringLiteral("notify = [\"env\", \"TOLVA_AGENT_KIND=codex\", \"") + tomlEscaped(scriptsDirectory + QStringLiteral("/codex-notify.sh"))
            + QStringLiteral("\"]\n\n"));
    }
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text.append(u'\n');
    text.append(hooksBlock(scriptsDirectory));
    text.append(after);
    if (auto written = AgentHookFiles::writeFile(path, text.toUtf8()); !written)
        return writeFailed(written.error());
    return {};
}

QString CodexHooksInstaller::stripManagedNotify(const QString& text)
{
    QStringList kept;
    bool afterMarker = false;
    for (const QString& line : text.split(u'\n')) {
        const QStringView trimmed = trimmedOfBlanks(line);
        if (afterMarker && trimmed.startsWith(u"notify")) {
            afterMarker = false;
        } else if (trimmed.startsWith(notifyMarker)) {
            afterMarker = true;
        } else {
            kept.append(line);
            afterMarker = false;
        }
    }
    QString joined = kept.join(u'\n');
    qsizetype leading = 0;
    while (leading < joined.size() && joined[leading] == u'\n')
        ++leading;
    return joined.mid(leading);
}

bool CodexHooksInstaller::hasNotifySetting(const QString& text)
{
    for (const QString& line : text.split(u'\n')) {
        const QStringView trimmed = trimmedOfBlanks(line);
        if (!trimmed.startsWith(u"notify"))
            continue;
        const QStringView rest = trimmed.mid(6).trimmed();
        if (rest.startsWith(u'='))
            return true;
    }
    return false;
}

QString CodexHooksInstaller::hooksBlock(const QString& scriptsDirectory)
{
    QString block = u'\n' + hooksMarker.toString()
        + QStringLiteral(" (managed by Tolva: to uninstall, delete this line and the hook entries below it that run its scripts)\n");
    for (const auto& [event, script] : managedEntries) {
        const QString name = QString::fromLatin1(event);
        block += QStringLiteral("[[hooks.%1]]\n[[hooks.%1.hooks]]\ntype = \"command\"\n").arg(name);
        block += QStringLiteral("command = \"") + tomlEscaped(AgentHookFiles::hookCommand(agentKind, scriptsDirectory, QString::fromLatin1(script)))
            + QStringLiteral("\"\n");
        // Seconds, as Codex counts them. Codex gives an Interrupt hook 3 s at most, and warns on
        // its hooks screen of a longer one.
        block += name == u"Interrupt" ? QStringLiteral("timeout = 3\n") : QStringLiteral("timeout = 10\n");
    }
    return block;
}

QString CodexHooksInstaller::tomlEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"') {
            escaped += u'\\';
            escaped += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            // A control character cannot stand in a TOML string as it is.
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace Kavrello

#include "Kavrello/Agents/CodexHooksInstaller.h"

#include "Kavrello/Agents/AgentHookFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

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

// The hook command: the scripts path is one shell word, whatever the home folder's name.
QString command(const QString& scriptsDirectory, const QString& script)
{
    return QStringLiteral("env TOLVA_AGENT_KIND=codex ") + AgentHookFiles::shellQuoted(scriptsDirectory + u'/' + script);
}

} // namespace

CodexHooksInstaller::CodexHooksInstaller(QString home, QString codexHome)
    : home_(std::move(home))
    , codexHome_(std::move(codexHome))
{
}

QString CodexHooksInstaller::environmentCodexHome()
{
    const QString value = qEnvironmentVariable("CODEX_HOME");
    return value.isEmpty() ? QString() : QFileInfo(value).absoluteFilePath();
}

QString CodexHooksInstaller::configPath() const
{
    return QDir(codexHome_.isEmpty() ? QDir(home_).filePath(QStringLiteral(".codex")) : codexHome_).filePath(QStringLiteral("config.toml"));
}

QString CodexHooksInstaller::fileLabel() const
{
    const QString path = configPath();
    const QString home = QDir(home_).absolutePath();
    if (path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

bool CodexHooksInstaller::isInstalled() const
{
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath(), exists);
    if (!bytes || !exists)
        return false;
    const QString text = QString::fromUtf8(*bytes);
    return text.contains(hooksMarker) && text.contains(tomlEscaped(AgentHookFiles::scriptsDirectory(home_)));
}

std::expected<void, AgentHooksInstallError> CodexHooksInstaller::install() const
{
    const std::lock_guard lock(AgentHookFiles::installLock());
    if (!AgentHookFiles::hasScriptsResource())
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::resourceMissing, {}, fileLabel() });
    const auto folder = AgentHookFiles::installScripts(home_);
    if (!folder)
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::writeFailed, folder.error(), fileLabel() });
    return writeConfig(*folder);
}

std::expected<void, AgentHooksInstallError> CodexHooksInstaller::writeConfig(const QString& scriptsDirectory) const
{
    const QString path = configPath();
    const auto writeFailed = [this](const QString& message) {
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::writeFailed, message, fileLabel() });
    };
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(path, exists);
    if (!bytes)
        return writeFailed(bytes.error());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return writeFailed(fileLabel() + QStringLiteral(" is not UTF-8 text: it was left untouched."));
    if (exists)
        AgentHookFiles::backUp(path);
    else
        QDir().mkpath(QFileInfo(path).absolutePath());

    // The old hooks block runs from its marker to the end.
    const qsizetype cut = text.indexOf(u'\n' + hooksMarker.toString());
    if (cut >= 0)
        text.truncate(cut);
    else if (text.startsWith(hooksMarker))
        text.clear();
    text = stripManagedNotify(text);
    if (!hasNotifySetting(text)) {
        text.prepend(notifyMarker.toString() + QStringLiteral(" (gestionado por Tolva — borra estas 2 líneas para desinstalar)\n")
            + QStringLiteral("notify = [\"env\", \"TOLVA_AGENT_KIND=codex\", \"") + tomlEscaped(scriptsDirectory + QStringLiteral("/codex-notify.sh"))
            + QStringLiteral("\"]\n\n"));
    }
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text.append(u'\n');
    text.append(hooksBlock(scriptsDirectory));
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
    static const std::pair<const char*, const char*> entries[] = {
        { "SessionStart", "on-session-start.sh" },
        { "UserPromptSubmit", "on-prompt-submit.sh" },
        { "Stop", "on-stop.sh" },
        { "PreToolUse", "on-pre-tool-use.sh" },
        { "PermissionRequest", "on-permission-request.sh" },
    };
    QString block = u'\n' + hooksMarker.toString() + QStringLiteral(" (gestionado por Tolva — borra desde esta línea al final para desinstalar)\n");
    for (const auto& [event, script] : entries) {
        const QString name = QString::fromLatin1(event);
        block += QStringLiteral("[[hooks.%1]]\n[[hooks.%1.hooks]]\ntype = \"command\"\n").arg(name);
        block += QStringLiteral("command = \"") + tomlEscaped(command(scriptsDirectory, QString::fromLatin1(script))) + QStringLiteral("\"\n");
        block += QStringLiteral("timeout = 10\n");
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

#include "Kavrello/Agents/ClaudePluginInstallerInterface.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Kavrello {

std::optional<QString> ClaudePluginInstallerInterface::manifestVersion(const QByteArray& manifest)
{
    const QJsonDocument document = QJsonDocument::fromJson(manifest);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    if (!version.isString())
        return std::nullopt;
    return version.toString();
}

QString ClaudePluginInstallerInterface::homeManifestPath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".tolva/claude-code-tolva/plugins/tolva/.claude-plugin/plugin.json"));
}

QList<qlonglong> ClaudePluginInstallerInterface::versionComponents(const QString& version)
{
    // Pre-release and build suffixes are not compared.
    const QStringList pieces = version.split(QRegularExpression(QStringLiteral("[-+]")), Qt::SkipEmptyParts);
    const QString core = pieces.isEmpty() ? version : pieces.front();
    QList<qlonglong> components;
    for (const QString& piece : core.split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong value = piece.toLongLong(&ok);
        components.append(ok ? value : 0);
    }
    return components;
}

int ClaudePluginInstallerInterface::compareVersions(const QString& a, const QString& b)
{
    const QList<qlonglong> left = versionComponents(a);
    const QList<qlonglong> right = versionComponents(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong x = i < left.size() ? left[i] : 0;
        const qlonglong y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace Kavrello

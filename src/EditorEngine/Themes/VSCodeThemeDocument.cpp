/*
 * Turns JSON bytes into a VSCodeThemeDocument, walking the root object's members and handing each
 * token rule to a helper. Failures travel up as a message that names the path of the offending
 * value, and the first one ends the decode, so a partly filled document is not returned. Scopes
 * and single colour values are the lenient spots: a wrong kind there is dropped instead of
 * failing.
 */
#include "EditorEngine/Themes/VSCodeThemeDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace EditorEngine {

// Splits a comma-separated scope list and drops blank pieces: "comment, string.quoted," gives
// "comment" and "string.quoted". Spaces inside a piece stay, since the resolver later splits on
// them.
QStringList VSCodeTokenColor::splitScopes(const QString& scope)
{
    QStringList scopes;
    for (const QString& piece : scope.split(QLatin1Char(','))) {
        QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            scopes.append(std::move(trimmed));
    }
    return scopes;
}

namespace {

using Failure = std::unexpected<QString>;

// An optional string member: missing and null read as none, any other kind fails.
std::expected<std::optional<QString>, QString> optionalString(const QJsonObject& object, QLatin1StringView key,
    const QString& path)
{
    const QJsonValue value = object.value(key);
    // QJsonObject::value gives Undefined for a missing key. The nullopt returned here is a success
    // holding no string, so callers test the outer expected first and then copy the inner
    // optional.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        return Failure(QStringLiteral("Expected a string at %1.%2.").arg(path, key));
    return value.toString();
}

// Accepts one string or an array of strings, each of which may itself be a comma-separated list.
// One element of another kind discards the scopes gathered before it too. The resolver takes a
// rule with an empty list as a source for the default foreground.
QStringList decodeScopes(const QJsonValue& scope)
{
    if (scope.isString())
        return VSCodeTokenColor::splitScopes(scope.toString());
    if (!scope.isArray())
        return {};
    QStringList scopes;
    for (const QJsonValue& element : scope.toArray()) {
        if (!element.isString())
            return {};
        scopes.append(VSCodeTokenColor::splitScopes(element.toString()));
    }
    return scopes;
}

std::expected<VSCodeTokenColor, QString> decodeTokenColor(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return Failure(QStringLiteral("Expected an object at %1.").arg(path));
    const QJsonObject object = value.toObject();
    VSCodeTokenColor color;
    auto name = optionalString(object, QLatin1StringView("name"), path);
    if (!name)
        return Failure(name.error());
    color.name = *name;
    const QJsonValue settings = object.value(QLatin1StringView("settings"));
    // A rule without settings colours nothing; real themes carry such rules.
    if (!settings.isUndefined() && !settings.isNull()) {
        if (!settings.isObject())
            return Failure(QStringLiteral("Expected an object at %1.settings.").arg(path));
        const QJsonObject settingsObject = settings.toObject();
        const QString settingsPath = path + QStringLiteral(".settings");
        VSCodeTokenSettings decoded;
        // Each JSON key is paired with a pointer to the member it fills, so the three optional
        // strings share one read and one error path.
        for (auto [key, field] : { std::pair { "foreground", &VSCodeTokenSettings::foreground },
                 std::pair { "background", &VSCodeTokenSettings::background },
                 std::pair { "fontStyle", &VSCodeTokenSettings::fontStyle } }) {
            auto text = optionalString(settingsObject, QLatin1StringView(key), settingsPath);
            if (!text)
                return Failure(text.error());
            decoded.*field = *text;
        }
        // An empty settings object still sets this optional, with no colour inside, so readers
        // have to test both settings and foreground.
        color.settings = decoded;
    }
    color.scopes = decodeScopes(object.value(QLatin1StringView("scope")));
    return color;
}

} // namespace

std::expected<VSCodeThemeDocument, QString> VSCodeThemeDocument::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Failure(QStringLiteral("%1 at offset %2.").arg(error.errorString()).arg(error.offset));
    // An array is valid JSON too, so a clean parse alone does not prove there is a root object.
    if (!document.isObject())
        return Failure(QStringLiteral("Expected an object at the top level."));
    const QJsonObject root = document.object();
    const QString rootPath = QStringLiteral("theme");

    VSCodeThemeDocument theme;
    auto name = optionalString(root, QLatin1StringView("name"), rootPath);
    if (!name)
        return Failure(name.error());
    theme.name = *name;
    auto type = optionalString(root, QLatin1StringView("type"), rootPath);
    if (!type)
        return Failure(type.error());
    theme.type = *type;

    const QJsonValue colors = root.value(QLatin1StringView("colors"));
    if (!colors.isUndefined() && !colors.isNull()) {
        if (!colors.isObject())
            return Failure(QStringLiteral("Expected an object at theme.colors."));
        // If none of the values is a string, the document gets a present but empty map, which the
        // parser's check for missing colours counts the same as an absent one.
        QHash<QString, QString> map;
        const QJsonObject object = colors.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Real themes hold arrays and nulls here; such a value is passed over like a
            // colour that does not read.
            if (it.value().isString())
                map.insert(it.key(), it.value().toString());
        }
        theme.colors = std::move(map);
    }

    const QJsonValue tokenColors = root.value(QLatin1StringView("tokenColors"));
    if (!tokenColors.isUndefined() && !tokenColors.isNull()) {
        if (!tokenColors.isArray())
            return Failure(QStringLiteral("Expected an array at theme.tokenColors."));
        std::vector<VSCodeTokenColor> decoded;
        const QJsonArray array = tokenColors.toArray();
        decoded.reserve(size_t(array.size()));
        for (qsizetype i = 0; i < array.size(); ++i) {
            // The index goes into the path, so a bad value in the fourth rule reads "Expected a
            // string at theme.tokenColors[3].settings.foreground."
            auto color = decodeTokenColor(array.at(i), QStringLiteral("theme.tokenColors[%1]").arg(i));
            if (!color)
                return Failure(color.error());
            decoded.push_back(std::move(*color));
        }
        theme.tokenColors = std::move(decoded);
    }
    return theme;
}

} // namespace EditorEngine

/*
 * Converts the list of imported themes to and from the JSON of the index, and maps the stored
 * palette kind text to its enum. Encoding and decoding share one reference date and the same four
 * keys, so a change to either must be made on both sides. Dates keep millisecond precision through
 * the round trip.
 */
#include "EditorUI/Themes/InstalledVSCodeTheme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace EditorUI {

using EditorEngine::EditorThemePaletteKind;

namespace {

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// One JSON value in its compact text form (escaping as the JSON writer does).
QByteArray jsonText(const QJsonValue& value)
{
    // The value is wrapped in an array because a JSON document needs an array or an object at its
    // top. Cutting the first and last byte then removes the brackets: ["a"] becomes "a", with its
    // quotes and escapes kept.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

InstalledVSCodeTheme InstalledVSCodeTheme::make(QString slug, QString name, EditorThemePaletteKind kind,
    QDateTime installedAt)
{
    return { std::move(slug), std::move(name), DomainCoding::rawValue(kind), std::move(installedAt) };
}

EditorThemePaletteKind InstalledVSCodeTheme::paletteKind() const
{
    // Text that matches no kind gives an empty optional, which equals neither value below, so it
    // falls through to dark and is not dereferenced.
    const auto kind = DomainCoding::fromRawValue<EditorThemePaletteKind>(paletteKindRaw);
    return kind == EditorThemePaletteKind::adaptive || kind == EditorThemePaletteKind::light
        ? *kind
        : EditorThemePaletteKind::dark;
}

QByteArray InstalledVSCodeTheme::encodeIndex(const QList<InstalledVSCodeTheme>& themes)
{
    // Written by hand so the keys keep their order.
    QByteArray json("[");
    for (qsizetype i = 0; i < themes.size(); ++i) {
        const InstalledVSCodeTheme& theme = themes[i];
        if (i > 0)
            json += ',';
        // Milliseconds become fractional seconds: 1500 ms after the reference date is written as
        // 1.5, and an earlier date comes out negative.
        const double seconds = double(referenceDate().msecsTo(theme.installedAt)) / 1000.0;
        json += "{\"slug\":" + jsonText(theme.slug) + ",\"name\":" + jsonText(theme.name)
            + ",\"paletteKindRaw\":" + jsonText(theme.paletteKindRaw) + ",\"installedAt\":" + jsonText(seconds) + '}';
    }
    json += ']';
    return json;
}

std::optional<QList<InstalledVSCodeTheme>> InstalledVSCodeTheme::decodeIndex(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<InstalledVSCodeTheme> themes;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue slug = object.value(QLatin1StringView("slug"));
        const QJsonValue name = object.value(QLatin1StringView("name"));
        const QJsonValue kind = object.value(QLatin1StringView("paletteKindRaw"));
        const QJsonValue installedAt = object.value(QLatin1StringView("installedAt"));
        // One bad entry rejects the whole list, so a caller gets either every theme or nullopt,
        // which differs from the valid empty list. The bound keeps the conversion to milliseconds
        // in range: below 1e12 seconds the product stays below 1e15, which fits a qint64. Writing
        // the comparison negated makes NaN fail too.
        if (!value.isObject() || !slug.isString() || !name.isString() || !kind.isString() || !installedAt.isDouble()
            || !(std::abs(installedAt.toDouble()) < 1e12))
            return std::nullopt;
        // Rounding undoes the division by 1000 in encodeIndex; truncating could lose a millisecond
        // where the product lands just under a whole number.
        themes.append({ slug.toString(), name.toString(), kind.toString(),
            referenceDate().addMSecs(qint64(std::llround(installedAt.toDouble() * 1000))) });
    }
    return themes;
}

} // namespace EditorUI

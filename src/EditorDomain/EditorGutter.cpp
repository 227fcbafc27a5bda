/*
 * Builds gutter glyphs, carries them to and from JSON, and picks the colour a diagnostic's
 * severity gets in the gutter. fromJson reads the same keys that toJson writes and fills the
 * fields directly, without passing through make.
 */
#include "EditorDomain/EditorGutterGlyph.h"
#include "EditorDomain/GutterItem.h"

namespace EditorDomain {

EditorGutterGlyph EditorGutterGlyph::make(std::optional<QString> id, qint64 line, EditorGutterLane lane, EditorGutterGlyphKind kind,
    std::optional<EditorDecorationSeverity> severity, std::optional<QString> message)
{
    EditorGutterGlyph glyph;
    glyph.id = id ? *id : rawValue(lane) + u'-' + QString::number(line);
    glyph.line = std::max<qint64>(1, line);
    glyph.lane = lane;
    glyph.kind = kind;
    glyph.severity = severity;
    glyph.message = std::move(message);
    return glyph;
}

QJsonValue toJson(const EditorGutterGlyph& glyph)
{
    QJsonObject object {
        { QLatin1String("id"), glyph.id },
        { QLatin1String("line"), glyph.line },
        { QLatin1String("lane"), toJson(glyph.lane) },
        { QLatin1String("kind"), toJson(glyph.kind) },
    };
    // An unset severity or message leaves its key out altogether instead of writing null.
    if (glyph.severity)
        object.insert(QLatin1String("severity"), toJson(*glyph.severity));
    if (glyph.message)
        object.insert(QLatin1String("message"), *glyph.message);
    return object;
}

EditorGutterGlyph fromJson(const JsonNode& node, std::type_identity<EditorGutterGlyph>)
{
    EditorGutterGlyph glyph;
    glyph.id = node[u"id"].string();
    glyph.line = node[u"line"].integer();
    glyph.lane = node[u"lane"].as<EditorGutterLane>();
    glyph.kind = node[u"kind"].as<EditorGutterGlyphKind>();
    glyph.severity = node.optionalAs<EditorDecorationSeverity>(u"severity");
    glyph.message = node.optionalAs<QString>(u"message");
    return glyph;
}

GutterItem::ColorName gutterColor(EditorDiagnostic::Severity severity)
{
    switch (severity) {
    case EditorDiagnostic::Severity::error:
        return GutterItem::ColorName::error;
    case EditorDiagnostic::Severity::warning:
        return GutterItem::ColorName::warning;
    // hint shares the info colour; both leave the switch for the return below.
    case EditorDiagnostic::Severity::info:
    case EditorDiagnostic::Severity::hint:
        break;
    }
    return GutterItem::ColorName::info;
}

} // namespace EditorDomain

#include "EditorDomain/EditorGutterGlyph.h"
#include "EditorDomain/GutterItem.h"

namespace EditorDomain {

EditorGutterGlyph EditorGutterGlyph::make(std::optional<QString> id, qint64 line, EditorGutterLane lane, EditorGutterGlyphKind kind,
    std::optional<EditorDecorationSeverity> severity, std::optional<QString> message)
{
    EditorGutterGlyph glyph;
    glyph.id = id ? *id : DomainCoding::rawValue(lane) + u'-' + QString::number(line);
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
        { QLatin1String("lane"), DomainCoding::rawValue(glyph.lane) },
        { QLatin1String("kind"), DomainCoding::rawValue(glyph.kind) },
    };
    if (glyph.severity)
        object.insert(QLatin1String("severity"), DomainCoding::rawValue(*glyph.severity));
    if (glyph.message)
        object.insert(QLatin1String("message"), *glyph.message);
    return object;
}

DomainCoding::Decoded<EditorGutterGlyph> EditorGutterGlyph::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorGutterGlyph glyph;
    glyph.id = in.string(u"id");
    glyph.line = in.integer(u"line");
    glyph.lane = in.decode<EditorGutterLane>(u"lane", DomainCoding::decodeRawValue<EditorGutterLane>);
    glyph.kind = in.decode<EditorGutterGlyphKind>(u"kind", DomainCoding::decodeRawValue<EditorGutterGlyphKind>);
    glyph.severity = in.decodeIfPresent<EditorDecorationSeverity>(u"severity", DomainCoding::decodeRawValue<EditorDecorationSeverity>);
    glyph.message = in.decodeIfPresent<QString>(u"message", DomainCoding::decodeString);
    return in.finish(std::move(glyph));
}

GutterItem::ColorName gutterColor(EditorDiagnostic::Severity severity)
{
    switch (severity) {
    case EditorDiagnostic::Severity::error:
        return GutterItem::ColorName::error;
    case EditorDiagnostic::Severity::warning:
        return GutterItem::ColorName::warning;
    case EditorDiagnostic::Severity::info:
    case EditorDiagnostic::Severity::hint:
        break;
    }
    return GutterItem::ColorName::info;
}

} // namespace EditorDomain

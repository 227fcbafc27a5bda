#include "EditorDomain/EditorDecoration.h"
#include "EditorDomain/EditorOverviewRulerMarker.h"
#include "EditorDomain/EditorSyntaxToken.h"

namespace EditorDomain {

std::optional<EditorDecorationLayer> decorationLayerFromRawValue(qint64 rawValue)
{
    if (rawValue < 10 || rawValue > 100 || rawValue % 10 != 0)
        return std::nullopt;
    return static_cast<EditorDecorationLayer>(rawValue);
}

QJsonValue toJson(EditorDecorationLayer layer)
{
    return QJsonValue(rawValue(layer));
}

DomainCoding::Decoded<EditorDecorationLayer> decodeEditorDecorationLayer(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    const auto raw = DomainCoding::decodeInt64(value, codingPath);
    if (!raw)
        return std::unexpected(raw.error());
    if (auto layer = decorationLayerFromRawValue(*raw))
        return *layer;
    return std::unexpected(DomainCoding::DecodingError::dataCorrupted(codingPath.toList(),
        QStringLiteral("Cannot initialize EditorDecorationLayer from invalid Int value %1").arg(*raw)));
}

QJsonValue toJson(const EditorDecoration& decoration)
{
    QJsonObject object {
        { QLatin1String("id"), DomainCoding::encodeUuid(decoration.id) },
        { QLatin1String("range"), toJson(decoration.range) },
        { QLatin1String("layer"), toJson(decoration.layer) },
        { QLatin1String("behavior"), DomainCoding::rawValue(decoration.behavior) },
    };
    if (decoration.severity)
        object.insert(QLatin1String("severity"), DomainCoding::rawValue(*decoration.severity));
    if (decoration.message)
        object.insert(QLatin1String("message"), *decoration.message);
    if (decoration.payload)
        object.insert(QLatin1String("payload"), *decoration.payload);
    return object;
}

DomainCoding::Decoded<EditorDecoration> EditorDecoration::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorDecoration decoration;
    decoration.id = in.uuid(u"id");
    decoration.range = in.decode<EditorRange>(u"range", EditorRange::fromJson);
    decoration.layer = in.decode<EditorDecorationLayer>(u"layer", decodeEditorDecorationLayer);
    decoration.behavior = in.decode<EditorDecorationRangeBehavior>(u"behavior", DomainCoding::decodeRawValue<EditorDecorationRangeBehavior>);
    decoration.severity = in.decodeIfPresent<EditorDecorationSeverity>(u"severity", DomainCoding::decodeRawValue<EditorDecorationSeverity>);
    decoration.message = in.decodeIfPresent<QString>(u"message", DomainCoding::decodeString);
    decoration.payload = in.decodeIfPresent<QString>(u"payload", DomainCoding::decodeString);
    return in.finish(std::move(decoration));
}

EditorOverviewRulerMarker EditorOverviewRulerMarker::make(std::optional<QString> id, qint64 line, EditorDecorationLayer layer,
    std::optional<EditorDecorationSeverity> severity)
{
    EditorOverviewRulerMarker marker;
    marker.line = std::max<qint64>(1, line);
    marker.layer = layer;
    marker.severity = severity;
    marker.id = id ? *id
                   : QString::number(rawValue(layer)) + u'-' + QString::number(marker.line) + u'-'
            + (severity ? DomainCoding::rawValue(*severity) : QStringLiteral("none"));
    return marker;
}

QJsonValue toJson(const EditorOverviewRulerMarker& marker)
{
    QJsonObject object {
        { QLatin1String("id"), marker.id },
        { QLatin1String("line"), marker.line },
        { QLatin1String("layer"), toJson(marker.layer) },
    };
    if (marker.severity)
        object.insert(QLatin1String("severity"), DomainCoding::rawValue(*marker.severity));
    return object;
}

DomainCoding::Decoded<EditorOverviewRulerMarker> EditorOverviewRulerMarker::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorOverviewRulerMarker marker;
    marker.id = in.string(u"id");
    marker.line = in.integer(u"line");
    marker.layer = in.decode<EditorDecorationLayer>(u"layer", decodeEditorDecorationLayer);
    marker.severity = in.decodeIfPresent<EditorDecorationSeverity>(u"severity", DomainCoding::decodeRawValue<EditorDecorationSeverity>);
    return in.finish(std::move(marker));
}

EditorIndentGuide EditorIndentGuide::make(qint64 line, qint64 level, bool isActive)
{
    EditorIndentGuide guide;
    guide.line = std::max<qint64>(1, line);
    guide.level = std::max<qint64>(1, level);
    guide.isActive = isActive;
    guide.id = QString::number(guide.line) + u'-' + QString::number(guide.level) + u'-'
        + (isActive ? QStringLiteral("true") : QStringLiteral("false"));
    return guide;
}

QJsonValue toJson(const EditorIndentGuide& guide)
{
    return QJsonObject {
        { QLatin1String("id"), guide.id },
        { QLatin1String("line"), guide.line },
        { QLatin1String("level"), guide.level },
        { QLatin1String("isActive"), guide.isActive },
    };
}

DomainCoding::Decoded<EditorIndentGuide> EditorIndentGuide::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorIndentGuide guide;
    guide.id = in.string(u"id");
    guide.line = in.integer(u"line");
    guide.level = in.integer(u"level");
    guide.isActive = in.boolean(u"isActive");
    return in.finish(std::move(guide));
}

EditorSyntaxToken EditorSyntaxToken::make(EditorRange range, EditorSyntaxTokenKind kind, QString text)
{
    EditorSyntaxToken token;
    token.id = QString::number(range.start.line) + u':' + QString::number(range.start.column) + u'-' + QString::number(range.end.line) + u':'
        + QString::number(range.end.column) + u'-' + DomainCoding::rawValue(kind) + u'-' + text;
    token.range = range;
    token.kind = kind;
    token.text = std::move(text);
    return token;
}

QJsonValue toJson(const EditorSyntaxToken& token)
{
    return QJsonObject {
        { QLatin1String("id"), token.id },
        { QLatin1String("range"), toJson(token.range) },
        { QLatin1String("kind"), DomainCoding::rawValue(token.kind) },
        { QLatin1String("text"), token.text },
    };
}

DomainCoding::Decoded<EditorSyntaxToken> EditorSyntaxToken::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorSyntaxToken token;
    token.id = in.string(u"id");
    token.range = in.decode<EditorRange>(u"range", EditorRange::fromJson);
    token.kind = in.decode<EditorSyntaxTokenKind>(u"kind", DomainCoding::decodeRawValue<EditorSyntaxTokenKind>);
    token.text = in.string(u"text");
    return in.finish(std::move(token));
}

QString title(MarkdownViewStyle style)
{
    switch (style) {
    case MarkdownViewStyle::source:
        return QStringLiteral("Source");
    case MarkdownViewStyle::preview:
        return QStringLiteral("Preview");
    case MarkdownViewStyle::split:
        break;
    }
    return QStringLiteral("Split");
}

QString symbolName(MarkdownViewStyle style)
{
    switch (style) {
    case MarkdownViewStyle::source:
        return QStringLiteral("doc.plaintext");
    case MarkdownViewStyle::preview:
        return QStringLiteral("eye");
    case MarkdownViewStyle::split:
        break;
    }
    return QStringLiteral("rectangle.split.2x1");
}

} // namespace EditorDomain

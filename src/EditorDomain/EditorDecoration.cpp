/*
 * Converts decorations, overview ruler markers, indent guides and syntax tokens to and from JSON,
 * and builds the last three from their parts. The `make` functions derive an id from the other
 * values, while the `fromJson` overloads take the id and the numbers as stored and recompute
 * nothing. Decoding runs field by field through `JsonNode`, with the `std::type_identity` argument
 * choosing the overload for a nested type. The two functions at the end give a Markdown view style
 * its title and its symbol name.
 */
#include "EditorDomain/EditorDecoration.h"
#include "EditorDomain/EditorOverviewRulerMarker.h"
#include "EditorDomain/EditorSyntaxToken.h"

namespace EditorDomain {

std::optional<EditorDecorationLayer> decorationLayerFromRawValue(qint64 rawValue)
{
    // The layers are the multiples of ten from 10 to 100, so these tests admit exactly those: 70
    // gives `searchMatch`, 75 fails on the remainder and 110 on the range. They must come before
    // the cast, which would accept any integer. A layer added outside this pattern needs a
    // different condition.
    if (rawValue < 10 || rawValue > 100 || rawValue % 10 != 0)
        return std::nullopt;
    return static_cast<EditorDecorationLayer>(rawValue);
}

QJsonValue toJson(EditorDecorationLayer layer)
{
    return QJsonValue(rawValue(layer));
}

EditorDecorationLayer fromJson(const JsonNode& node, std::type_identity<EditorDecorationLayer>)
{
    const qint64 raw = node.integer();
    if (auto layer = decorationLayerFromRawValue(raw))
        return *layer;
    // No return follows, so this function relies on `fail` not coming back.
    node.fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Cannot initialize EditorDecorationLayer from invalid Int value %1").arg(raw));
}

QJsonValue toJson(const EditorDecoration& decoration)
{
    QJsonObject object {
        { QLatin1String("id"), toJson(decoration.id) },
        { QLatin1String("range"), toJson(decoration.range) },
        { QLatin1String("layer"), toJson(decoration.layer) },
        { QLatin1String("behavior"), toJson(decoration.behavior) },
    };
    // An unset optional leaves its key out instead of writing null, so a decoration with none of
    // the three encodes as just four keys.
    if (decoration.severity)
        object.insert(QLatin1String("severity"), toJson(*decoration.severity));
    if (decoration.message)
        object.insert(QLatin1String("message"), *decoration.message);
    if (decoration.payload)
        object.insert(QLatin1String("payload"), *decoration.payload);
    return object;
}

EditorDecoration fromJson(const JsonNode& node, std::type_identity<EditorDecoration>)
{
    EditorDecoration decoration;
    decoration.id = node[u"id"].uuid();
    decoration.range = node[u"range"].as<EditorRange>();
    decoration.layer = node[u"layer"].as<EditorDecorationLayer>();
    decoration.behavior = node[u"behavior"].as<EditorDecorationRangeBehavior>();
    decoration.severity = node.optionalAs<EditorDecorationSeverity>(u"severity");
    decoration.message = node.optionalAs<QString>(u"message");
    decoration.payload = node.optionalAs<QString>(u"payload");
    return decoration;
}

EditorOverviewRulerMarker EditorOverviewRulerMarker::make(std::optional<QString> id, qint64 line, EditorDecorationLayer layer,
    std::optional<EditorDecorationSeverity> severity)
{
    EditorOverviewRulerMarker marker;
    // Lines count from 1, so zero and negative numbers are raised to 1. The id below uses the
    // raised number, not the argument.
    marker.line = std::max<qint64>(1, line);
    marker.layer = layer;
    marker.severity = severity;
    marker.id = id ? *id
                   : QString::number(rawValue(layer)) + u'-' + QString::number(marker.line) + u'-'
            + (severity ? rawValue(*severity) : QStringLiteral("none"));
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
        object.insert(QLatin1String("severity"), toJson(*marker.severity));
    return object;
}

EditorOverviewRulerMarker fromJson(const JsonNode& node, std::type_identity<EditorOverviewRulerMarker>)
{
    EditorOverviewRulerMarker marker;
    marker.id = node[u"id"].string();
    marker.line = node[u"line"].integer();
    marker.layer = node[u"layer"].as<EditorDecorationLayer>();
    marker.severity = node.optionalAs<EditorDecorationSeverity>(u"severity");
    return marker;
}

EditorIndentGuide EditorIndentGuide::make(qint64 line, qint64 level, bool isActive)
{
    EditorIndentGuide guide;
    // Line and level are both raised to at least 1 before the id is built from them: `make(0, 3,
    // true)` gives "1-3-true".
    guide.line = std::max<qint64>(1, line);
    guide.level = std::max<qint64>(1, level);
    guide.isActive = isActive;
    // The active flag is part of the id, so the same guide has a different id once it becomes
    // active.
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

EditorIndentGuide fromJson(const JsonNode& node, std::type_identity<EditorIndentGuide>)
{
    EditorIndentGuide guide;
    guide.id = node[u"id"].string();
    guide.line = node[u"line"].integer();
    guide.level = node[u"level"].integer();
    guide.isActive = node[u"isActive"].boolean();
    return guide;
}

EditorSyntaxToken EditorSyntaxToken::make(EditorRange range, EditorSyntaxTokenKind kind, QString text)
{
    EditorSyntaxToken token;
    // The id joins the range, the kind and the text: "foo" from 2:5 to 2:8 gives "2:5-2:8-", the
    // kind's raw value, then "-foo". It has to be built before `text` is moved into the token
    // below, which leaves the parameter's content unspecified.
    token.id = QString::number(range.start.line) + u':' + QString::number(range.start.column) + u'-' + QString::number(range.end.line) + u':'
        + QString::number(range.end.column) + u'-' + rawValue(kind) + u'-' + text;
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
        { QLatin1String("kind"), toJson(token.kind) },
        { QLatin1String("text"), token.text },
    };
}

EditorSyntaxToken fromJson(const JsonNode& node, std::type_identity<EditorSyntaxToken>)
{
    EditorSyntaxToken token;
    token.id = node[u"id"].string();
    token.range = node[u"range"].as<EditorRange>();
    token.kind = node[u"kind"].as<EditorSyntaxTokenKind>();
    token.text = node[u"text"].string();
    return token;
}

QString title(MarkdownViewStyle style)
{
    // There is no default label, so a compiler can warn about an enumerator the switch doesn't
    // list. `split` leaves through the last return, which also gives the function a result for a
    // value outside the enumerators.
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
    // Built like `title`: whatever the switch doesn't return for gets the split symbol, so a new
    // style needs a case in both functions.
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

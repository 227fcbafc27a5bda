#include "EditorDomain/EditorConfiguration.h"

#include <cmath>

namespace EditorDomain {

QString title(EditorLineNumberMode mode)
{
    switch (mode) {
    case EditorLineNumberMode::hidden:
        return QStringLiteral("Off");
    case EditorLineNumberMode::absolute:
        return QStringLiteral("Absolute");
    case EditorLineNumberMode::relative:
        break;
    }
    return QStringLiteral("Relative");
}

QString shortLabel(EditorLineNumberMode mode)
{
    switch (mode) {
    case EditorLineNumberMode::hidden:
        return QStringLiteral("Lines Off");
    case EditorLineNumberMode::absolute:
        return QStringLiteral("Lines Abs");
    case EditorLineNumberMode::relative:
        break;
    }
    return QStringLiteral("Lines Rel");
}

EditorLineNumberMode next(EditorLineNumberMode mode)
{
    switch (mode) {
    case EditorLineNumberMode::hidden:
        return EditorLineNumberMode::absolute;
    case EditorLineNumberMode::absolute:
        return EditorLineNumberMode::relative;
    case EditorLineNumberMode::relative:
        break;
    }
    return EditorLineNumberMode::hidden;
}

EditorConfiguration::EditorConfiguration(qint64 tabSize, bool insertSpaces, double lineHeight, EditorWordWrap wordWrap, qint64 wordWrapColumn,
    EditorLineNumberMode lineNumbers, EditorCursorStyle cursorStyle, EditorRenderLineHighlight renderLineHighlight, bool minimapEnabled,
    bool glyphMarginEnabled, bool guidesEnabled)
    : tabSize(std::max<qint64>(1, tabSize))
    , insertSpaces(insertSpaces)
    , lineHeight(std::isnan(lineHeight) || lineHeight < 1.0 ? 1.0 : lineHeight)
    , wordWrap(wordWrap)
    , wordWrapColumn(std::max<qint64>(1, wordWrapColumn))
    , lineNumbers(lineNumbers)
    , cursorStyle(cursorStyle)
    , renderLineHighlight(renderLineHighlight)
    , minimapEnabled(minimapEnabled)
    , glyphMarginEnabled(glyphMarginEnabled)
    , guidesEnabled(guidesEnabled)
{
}

std::vector<EditorGutterLane> EditorConfiguration::gutterLanes() const
{
    std::vector<EditorGutterLane> lanes;
    if (lineNumbers != EditorLineNumberMode::hidden)
        lanes.push_back(EditorGutterLane::lineNumbers);
    if (glyphMarginEnabled) {
        lanes.insert(lanes.end(), { EditorGutterLane::glyphMargin, EditorGutterLane::breakpoints, EditorGutterLane::diagnostics, EditorGutterLane::folding });
    }
    return lanes;
}

QString EditorConfiguration::lineLabel(qint64 line, qint64 caretLine) const
{
    switch (lineNumbers) {
    case EditorLineNumberMode::hidden:
        return {};
    case EditorLineNumberMode::absolute:
        return QString::number(line);
    case EditorLineNumberMode::relative:
        break;
    }
    return QString::number(line == caretLine ? line : std::abs(line - caretLine));
}

qint64 EditorConfiguration::lineNumberDigits(qint64 lineCount)
{
    qint64 digits = 1;
    for (qint64 n = std::max<qint64>(0, lineCount); n >= 10; n /= 10)
        ++digits;
    return std::max<qint64>(2, digits);
}

QJsonValue toJson(const EditorConfiguration& c)
{
    return QJsonObject {
        { QLatin1String("tabSize"), c.tabSize },
        { QLatin1String("insertSpaces"), c.insertSpaces },
        { QLatin1String("lineHeight"), c.lineHeight },
        { QLatin1String("wordWrap"), DomainCoding::rawValue(c.wordWrap) },
        { QLatin1String("wordWrapColumn"), c.wordWrapColumn },
        { QLatin1String("lineNumbers"), DomainCoding::rawValue(c.lineNumbers) },
        { QLatin1String("cursorStyle"), DomainCoding::rawValue(c.cursorStyle) },
        { QLatin1String("renderLineHighlight"), DomainCoding::rawValue(c.renderLineHighlight) },
        { QLatin1String("minimapEnabled"), c.minimapEnabled },
        { QLatin1String("glyphMarginEnabled"), c.glyphMarginEnabled },
        { QLatin1String("guidesEnabled"), c.guidesEnabled },
    };
}

DomainCoding::Decoded<EditorConfiguration> EditorConfiguration::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorConfiguration c;
    c.tabSize = in.integer(u"tabSize");
    c.insertSpaces = in.boolean(u"insertSpaces");
    c.lineHeight = in.number(u"lineHeight");
    c.wordWrap = in.decode<EditorWordWrap>(u"wordWrap", DomainCoding::decodeRawValue<EditorWordWrap>);
    c.wordWrapColumn = in.integer(u"wordWrapColumn");
    c.lineNumbers = in.decode<EditorLineNumberMode>(u"lineNumbers", DomainCoding::decodeRawValue<EditorLineNumberMode>);
    c.cursorStyle = in.decode<EditorCursorStyle>(u"cursorStyle", DomainCoding::decodeRawValue<EditorCursorStyle>);
    c.renderLineHighlight = in.decode<EditorRenderLineHighlight>(u"renderLineHighlight", DomainCoding::decodeRawValue<EditorRenderLineHighlight>);
    c.minimapEnabled = in.boolean(u"minimapEnabled");
    c.glyphMarginEnabled = in.boolean(u"glyphMarginEnabled");
    c.guidesEnabled = in.boolean(u"guidesEnabled");
    return in.finish(std::move(c));
}

} // namespace EditorDomain

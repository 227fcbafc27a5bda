/*
 * Gives the line number mode its display names and cycle, and turns an EditorConfiguration into
 * gutter lanes, line labels and a label width. The same settings go to and from JSON through
 * toJson and fromJson, which have to agree on key names. Building through the public constructor
 * clamps three of the numbers, whereas decoding bypasses it, so the other methods can't rely on
 * those floors.
 */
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
        // Leaves the switch for the final return, so a value outside the enumerators also gets a
        // title and no path ends without one.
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
    // Closes the cycle for relative, and brings an out-of-range value back into it.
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
    // These four lanes come and go together, independently of the numbers, so with both settings
    // off the list is empty.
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
    // Each division by ten drops one digit: 1234 passes through 123 and 12 to 1, giving 4. A
    // negative count is treated as 0 and ends up at the minimum width.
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
        { QLatin1String("wordWrap"), toJson(c.wordWrap) },
        { QLatin1String("wordWrapColumn"), c.wordWrapColumn },
        { QLatin1String("lineNumbers"), toJson(c.lineNumbers) },
        { QLatin1String("cursorStyle"), toJson(c.cursorStyle) },
        { QLatin1String("renderLineHighlight"), toJson(c.renderLineHighlight) },
        { QLatin1String("minimapEnabled"), c.minimapEnabled },
        { QLatin1String("glyphMarginEnabled"), c.glyphMarginEnabled },
        { QLatin1String("guidesEnabled"), c.guidesEnabled },
    };
}

// The unnamed type_identity argument carries no data; it selects the overload, since return types
// alone can't.
EditorConfiguration fromJson(const JsonNode& node, std::type_identity<EditorConfiguration>)
{
    // Friendship opens the private default constructor. Each field is then overwritten, so a newly
    // added one needs a line here and in toJson or it silently keeps its default.
    EditorConfiguration c;
    c.tabSize = node[u"tabSize"].integer();
    c.insertSpaces = node[u"insertSpaces"].boolean();
    c.lineHeight = node[u"lineHeight"].number();
    c.wordWrap = node[u"wordWrap"].as<EditorWordWrap>();
    c.wordWrapColumn = node[u"wordWrapColumn"].integer();
    c.lineNumbers = node[u"lineNumbers"].as<EditorLineNumberMode>();
    c.cursorStyle = node[u"cursorStyle"].as<EditorCursorStyle>();
    c.renderLineHighlight = node[u"renderLineHighlight"].as<EditorRenderLineHighlight>();
    c.minimapEnabled = node[u"minimapEnabled"].boolean();
    c.glyphMarginEnabled = node[u"glyphMarginEnabled"].boolean();
    c.guidesEnabled = node[u"guidesEnabled"].boolean();
    return c;
}

} // namespace EditorDomain

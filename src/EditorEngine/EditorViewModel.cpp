/*
 * Derives what an editor shows from the buffer, configuration, viewport, selection and
 * decorations, without keeping results between calls. visibleLines limits the viewport to the
 * text, and the gutter and indent guides build on its lines. The overview ruler instead takes
 * decorations from the whole text. position goes the other way, from a visible row and column to a
 * place in the buffer.
 */
#include "EditorEngine/EditorViewModel.h"

#include <QSet>

#include <algorithm>

namespace EditorEngine {

using EditorDomain::EditorDecorationLayer;
using EditorDomain::EditorGutterGlyphKind;

EditorOverviewRulerModel::EditorOverviewRulerModel(QList<EditorOverviewRulerMarker> list, qint64 count)
    : markers(std::move(list)), lineCount(std::max<qint64>(count, 1))
{
    // Sorting is stable, so markers with the same line and layer keep the order in which they were
    // given.
    std::stable_sort(markers.begin(), markers.end(), [](const EditorOverviewRulerMarker& a, const EditorOverviewRulerMarker& b) {
        return a.line != b.line ? a.line < b.line : EditorDomain::rawValue(a.layer) < EditorDomain::rawValue(b.layer);
    });
}

double EditorOverviewRulerModel::position(const EditorOverviewRulerMarker& marker) const
{
    if (lineCount < 2)
        return 0.0;
    return double(marker.line - 1) / double(lineCount - 1);
}

QList<EditorVisualLine> EditorViewModel::visibleLines() const
{
    QList<EditorVisualLine> out;
    const qint64 count = buffer.lineCount();
    const qint64 first = std::min(std::max<qint64>(viewport.startLine, 1), count);
    const qint64 last = std::min(first + viewport.visibleLineCount - 1, count);
    for (qint64 n = first; n <= last; ++n) {
        const LineInfo info = buffer.lineInfo(n);
        out.append(EditorVisualLine(n, info.range, info.text));
    }
    return out;
}

QList<EditorGutterLane> EditorViewModel::gutterLanes() const
{
    const std::vector<EditorGutterLane> lanes = configuration.gutterLanes();
    return QList<EditorGutterLane>(lanes.begin(), lanes.end());
}

QList<EditorGutterGlyph> EditorViewModel::gutterGlyphs() const
{
    QSet<qint64> visible;
    for (const EditorVisualLine& line : visibleLines())
        visible.insert(line.lineNumber);
    QList<EditorGutterGlyph> out;
    for (const auto& d : decorations) {
        // A decoration counts by its start line alone, so one that begins above the viewport and
        // reaches into it gets no glyph.
        const qint64 s = d.range.start.line;
        if (!visible.contains(s))
            continue;
        switch (d.layer) {
        case EditorDecorationLayer::breakpoint:
            out.append(EditorGutterGlyph::make(std::nullopt, s, EditorGutterLane::breakpoints, EditorGutterGlyphKind::breakpoint));
            break;
        case EditorDecorationLayer::gitChange:
            out.append(EditorGutterGlyph::make(std::nullopt, s, EditorGutterLane::glyphMargin, EditorGutterGlyphKind::gitChange));
            break;
        case EditorDecorationLayer::diagnostic:
            out.append(EditorGutterGlyph::make(std::nullopt, s, EditorGutterLane::diagnostics, EditorGutterGlyphKind::diagnostic, d.severity, d.message));
            break;
        default:
            break;
        }
    }
    return out;
}

EditorGutterModel EditorViewModel::gutterModel() const
{
    EditorGutterModel model;
    // The current line may lie outside the viewport. It is still passed on, since a label can
    // depend on it.
    const qint64 current = cursorPosition().line;
    for (const EditorVisualLine& line : visibleLines()) {
        const qint64 n = line.lineNumber;
        model.lines.append(EditorGutterLine(n, configuration.lineLabel(n, current), n == current));
    }
    model.mode = configuration.lineNumbers;
    model.glyphs = gutterGlyphs();
    model.lanes = gutterLanes();
    // Digits follow the line count of the whole buffer, not the visible lines, so the number does
    // not change while scrolling.
    model.digitCount = EditorConfiguration::lineNumberDigits(buffer.lineCount());
    model.glyphMarginEnabled = configuration.glyphMarginEnabled;
    return model;
}

// Yields levels 1 up to the number of full tab widths in the leading blanks. A tab adds a full tab
// size wherever it stands: with size 4, two spaces and a tab make 6, and 6 / 4 gives one level.
// The early return also keeps the division from meeting 0.
QList<qint64> EditorViewModel::indentLevels(QStringView lineText) const
{
    const qint64 tab = configuration.tabSize;
    QList<qint64> levels;
    if (tab < 1)
        return levels;
    qint64 width = 0;
    for (QChar c : lineText) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += tab;
        else
            break;
    }
    for (qint64 level = 1; level <= width / tab; ++level)
        levels.append(level);
    return levels;
}

QList<EditorIndentGuide> EditorViewModel::indentGuides() const
{
    QList<EditorIndentGuide> out;
    if (!configuration.guidesEnabled || configuration.tabSize < 1)
        return out;
    const qint64 current = cursorPosition().line;
    // A guide is active when the cursor's line has the same level. If that line reaches levels 1
    // and 2, a line with three levels shows its first two as active and the third as inactive. The
    // comparison is by level number, so lines in separate blocks match as well.
    const QList<qint64> activeLevels = indentLevels(buffer.lineInfo(current).text);
    for (const EditorVisualLine& line : visibleLines()) {
        for (qint64 level : indentLevels(line.text))
            out.append(EditorIndentGuide::make(line.lineNumber, level, line.lineNumber == current || activeLevels.contains(level)));
    }
    return out;
}

EditorOverviewRulerModel EditorViewModel::overviewRulerModel() const
{
    QList<EditorOverviewRulerMarker> markers;
    for (const auto& d : decorations) {
        // Other layers, breakpoints among them, leave no mark on the ruler.
        if (d.layer == EditorDecorationLayer::diagnostic || d.layer == EditorDecorationLayer::searchMatch || d.layer == EditorDecorationLayer::reference
            || d.layer == EditorDecorationLayer::gitChange)
            markers.append(EditorOverviewRulerMarker::make(std::nullopt, d.range.start.line, d.layer, d.severity));
    }
    return EditorOverviewRulerModel(markers, buffer.lineCount());
}

EditorPosition EditorViewModel::position(qint64 visibleRow, qint64 column) const
{
    const qint64 line = std::min(std::max(std::max<qint64>(visibleRow, 0) + viewport.startLine, qint64(1)), buffer.lineCount());
    const LineInfo info = buffer.lineInfo(line);
    // The content range leaves out the line break, so a column too far right stops before it. For
    // three units of content at offset 20, column 9 gives 20 + min(8, 3) = 23.
    const qint64 offset = info.contentRange.location + std::min(std::max<qint64>(column - 1, 0), info.contentRange.length);
    return buffer.lineColumn(offset);
}

} // namespace EditorEngine

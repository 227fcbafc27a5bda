/*
 * Works out which optional lanes a gutter needs from its marks, then its width from those lanes
 * and the digits of the largest line number. Both forItems overloads start with the lanes off and
 * pass each item to noteLane, which only turns lanes on, so item order doesn't matter.
 */
#include "EditorUI/Views/BasicEditorGutterLayout.h"

#include "EditorEngine/Themes/EditorMetrics.h"

#include <algorithm>
#include <cmath>

namespace EditorUI {

using EditorDomain::EditorGutterLane;
using EditorDomain::GutterItem;

namespace {

// Three kinds of mark share the one glyph lane; a mark of another kind takes no width.
void noteLane(BasicEditorGutterLayout& layout, const GutterItem& item)
{
    switch (item.lane) {
    case EditorGutterLane::glyphMargin:
    case EditorGutterLane::diagnostics:
    case EditorGutterLane::breakpoints:
        layout.hasLeftGlyphLane = true;
        break;
    case EditorGutterLane::folding:
        layout.hasFoldLane = true;
        break;
    default:
        break;
    }
}

} // namespace

BasicEditorGutterLayout BasicEditorGutterLayout::forItems(qint64 maxLineNumber, const ItemsByLine& itemsByLine)
{
    BasicEditorGutterLayout layout { maxLineNumber, false, false };
    for (const auto& items : itemsByLine) {
        for (const GutterItem& item : items)
            noteLane(layout, item);
    }
    return layout;
}

BasicEditorGutterLayout BasicEditorGutterLayout::forItems(qint64 maxLineNumber, const QList<GutterItem>& items)
{
    BasicEditorGutterLayout layout { maxLineNumber, false, false };
    for (const GutterItem& item : items)
        noteLane(layout, item);
    return layout;
}

double BasicEditorGutterLayout::width() const
{
    int digits = 0;
    // Zero or less counts as 1, so there is at least one digit.
    for (qint64 n = std::max<qint64>(maxLineNumber, 1); n > 0; n /= 10)
        ++digits;
    digits = std::max(digits, 2);
    // With both lanes at the default font size, 1,234 gives 16 + 4 × 7 + 18 + 6 = 68.
    return leadingWidth() + std::max(digits * 7.0 * numberScale(), 16.0) + foldLaneWidth() + 6;
}

double BasicEditorGutterLayout::numberScale()
{
    return EditorEngine::EditorMetrics::fontSize() / EditorEngine::EditorMetrics::defaultFontSize;
}

double basicEditorHorizontalContentWidth(const QList<qint64>& lineContentLengths)
{
    double widest = 0;
    const double charWidth = EditorEngine::EditorMetrics::charWidth();
    for (const qint64 length : lineContentLengths)
        widest = std::max(widest, double(length) * charWidth);
    // An empty list gives the lower bound, 320.
    return std::clamp(std::ceil(widest) + 10 + 24, 320.0, 24000.0);
}

} // namespace EditorUI

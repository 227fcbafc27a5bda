/*
 * Supplies the menu label, symbol name and description of a line layout mode.
 */
#include "EditorEngine/Themes/EditorLineLayoutMode.h"

namespace EditorEngine {

QString title(EditorLineLayoutMode mode)
{
    // Every value but horizontalScroll takes the second text, here and in the two functions below,
    // so a further mode would read as full line.
    return mode == EditorLineLayoutMode::horizontalScroll ? QStringLiteral("Scroll X") : QStringLiteral("Full line");
}

QString systemImage(EditorLineLayoutMode mode)
{
    return mode == EditorLineLayoutMode::horizontalScroll ? QStringLiteral("arrow.left.and.right")
                                                          : QStringLiteral("text.justify.left");
}

QString subtitle(EditorLineLayoutMode mode)
{
    return mode == EditorLineLayoutMode::horizontalScroll
        ? QStringLiteral("Horizontal text scrolling with a fixed gutter")
        : QStringLiteral("Wrap long lines inside the available editor width");
}

} // namespace EditorEngine

/*
 * Shares out a height from the bottom bar up: references first, then problems from what is left,
 * and the editor gets the rest.
 */
#include "EditorUI/Views/BasicEditorPanelLayout.h"

#include <algorithm>

namespace EditorUI {

BasicEditorPanelLayout BasicEditorPanelLayout::compute(const Input& input)
{
    BasicEditorPanelLayout layout;
    const double h = input.height;
    layout.bottom = input.showsBottomBar ? bottomBarHeight : 0;
    // Height 600 with the bar and both panels at their initial heights: references may reach 456
    // and keep 300, problems are cut from 220 to 156, and the editor gets 120.
    layout.maxReferences = std::max(h - layout.bottom - editorReserve, minimumReferencesHeight);
    layout.references = input.referencesOpen ? layout.clampedReferencesHeight(input.referencesPanelHeight) : 0;
    layout.maxProblems = std::max(h - layout.bottom - layout.references - editorReserve, minimumProblemsHeight);
    layout.problems = input.problemsOpen ? layout.clampedProblemsHeight(input.diagnosticsPanelHeight) : 0;
    // At height 300 the same panels stay at 180 and 140, which leaves the editor 0 rather than a
    // negative height.
    layout.editor = std::max(h - layout.bottom - layout.references - layout.problems, 0.0);
    return layout;
}

// Needs a layout filled by compute, whose maximum is never below the minimum; in a default one the
// maximum is 0, and so is the result.
double BasicEditorPanelLayout::clampedReferencesHeight(double dragged) const
{
    return std::min(std::max(dragged, minimumReferencesHeight), maxReferences);
}

double BasicEditorPanelLayout::clampedProblemsHeight(double dragged) const
{
    return std::min(std::max(dragged, minimumProblemsHeight), maxProblems);
}

} // namespace EditorUI

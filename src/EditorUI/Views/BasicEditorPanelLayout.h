#pragma once

namespace EditorUI {

// The heights of an editor's stacked parts for an available height: the editor area, the
// references and problems panels and the bottom bar. Panels keep their minimums and give way in
// a fixed order; the editor area keeps 120 while the panels can stay at their minimums or more.
struct BasicEditorPanelLayout {
    static constexpr double bottomBarHeight = 24;
    static constexpr double minimumReferencesHeight = 180;
    static constexpr double minimumProblemsHeight = 140;
    static constexpr double editorReserve = 120;
    static constexpr double initialReferencesHeight = 300;
    static constexpr double initialProblemsHeight = 220;

    struct Input {
        double height = 0;
        bool showsBottomBar = false;
        bool referencesOpen = false;
        double referencesPanelHeight = initialReferencesHeight;
        bool problemsOpen = false;
        double diagnosticsPanelHeight = initialProblemsHeight;
    };

    double bottom = 0;
    double maxReferences = 0;
    double references = 0;
    double maxProblems = 0;
    double problems = 0;
    double editor = 0;

    static BasicEditorPanelLayout compute(const Input& input);
    // A height the user dragged a panel to, as it is stored.
    double clampedReferencesHeight(double dragged) const;
    double clampedProblemsHeight(double dragged) const;

    bool operator==(const BasicEditorPanelLayout&) const = default;
};

} // namespace EditorUI

// The editor's pure size rules: panel heights for a window height, the gutter's width by lanes
// and digits, and the horizontal content width.
#include "EditorUI/Views/BasicEditorGutterLayout.h"
#include "EditorUI/Views/BasicEditorPanelLayout.h"

#include <gtest/gtest.h>

using namespace EditorUI;

TEST(BasicEditorLayoutTests, panelHeightsGiveWayInOrder)
{
    // The input gives the window height, whether the bottom bar shows, and then, for references
    // and for problems, whether the panel is open and its stored height.
    struct Case {
        const char* name;
        BasicEditorPanelLayout::Input input;
        double references;
        double problems;
        double editor;
    };
    // References are settled first, then problems, and the editor gets the rest. In the first case
    // 400 - 24 leaves 376. References may take 376 - 120 = 256 of their stored 300, problems fall
    // to their minimum of 140, and the remainder of -20 becomes 0.
    const Case cases[] {
        { "small window, both panels at their minimums", { 400, true, true, 300, true, 220 }, 256, 140, 0 },
        { "tall window, problems at its default", { 900, true, false, 300, true, 220 }, 0, 220, 656 },
        { "no bottom bar gives its 24 to the editor", { 900, false, false, 300, true, 220 }, 0, 220, 680 },
        { "nothing open", { 500, true, false, 300, false, 220 }, 0, 0, 476 },
        { "stored heights below the minimums are raised", { 1000, true, true, 50, true, 10 }, 180, 140, 656 },
        { "a tall stored height shrinks with the window", { 600, false, true, 2000, false, 220 }, 480, 0, 120 },
        { "references alone in 250: the panel at its minimum, 70 left", { 250, false, true, 300, false, 220 }, 180, 0, 70 },
        { "a tiny window keeps the minimums, editor at 0", { 100, true, true, 300, true, 220 }, 180, 140, 0 },
        { "negative height", { -50, true, false, 300, false, 220 }, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BasicEditorPanelLayout layout = BasicEditorPanelLayout::compute(c.input);
        EXPECT_EQ(layout.references, c.references);
        EXPECT_EQ(layout.problems, c.problems);
        EXPECT_EQ(layout.editor, c.editor);
        // The bar keeps its 24 however small the window is, even in the case with a negative
        // height.
        EXPECT_EQ(layout.bottom, c.input.showsBottomBar ? 24 : 0);
    }
}

TEST(BasicEditorLayoutTests, draggedPanelHeightsAreStoredClamped)
{
    const BasicEditorPanelLayout layout = BasicEditorPanelLayout::compute({ 800, true, true, 300, true, 220 });
    EXPECT_EQ(layout.maxReferences, 656);
    EXPECT_EQ(layout.clampedReferencesHeight(100), 180);
    EXPECT_EQ(layout.clampedReferencesHeight(5000), 656);
    // The limit for problems depends on the height references have now, 300, and leaves 120 for
    // the editor: 356 here. The limit for references, 800 - 24 - 120 = 656, takes no account of
    // the problems panel.
    EXPECT_EQ(layout.maxProblems, 800 - 24 - 300 - 120);
    EXPECT_EQ(layout.clampedProblemsHeight(0), 140);
    EXPECT_EQ(layout.clampedProblemsHeight(5000), layout.maxProblems);
}

TEST(BasicEditorLayoutTests, gutterWidthByLanesAndDigits)
{
    struct Case {
        qint64 maxLine;
        bool glyph;
        bool fold;
        double width;
    };
    // Up to 99 lines the width stays at 28. Three digits need 33 and each further digit adds 7, so
    // seven digits give 33 + 28 = 61. The glyph lane adds 10 (33 to 43) and the fold lane 18 (40
    // to 58); both together give 28 + 10 + 18 = 56.
    const Case cases[] {
        { 0, false, false, 28 },
        { 1, false, false, 28 },
        { 99, false, false, 28 },
        { 99, true, true, 56 },
        { 100, false, false, 33 },
        { 999, true, false, 43 },
        { 1000, false, true, 58 },
        { 1'000'000, false, false, 61 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLine);
        // The extra parentheses are needed because the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ((BasicEditorGutterLayout { c.maxLine, c.glyph, c.fold }.width()), c.width);
    }

    using EditorDomain::EditorGutterLane;
    using EditorDomain::GutterItem;
    const auto lanes = [](EditorGutterLane lane) {
        // The item has the same fold kind whatever the lane, so the flags returned can differ only
        // because of the lane.
        const BasicEditorGutterLayout layout = BasicEditorGutterLayout::forItems(5, { GutterItem(QStringLiteral("x"), 1, lane, GutterItem::FoldIndicator {}, 0, {}) });
        return std::pair { layout.hasLeftGlyphLane, layout.hasFoldLane };
    };
    EXPECT_EQ(lanes(EditorGutterLane::glyphMargin), std::pair(true, false));
    EXPECT_EQ(lanes(EditorGutterLane::diagnostics), std::pair(true, false));
    EXPECT_EQ(lanes(EditorGutterLane::breakpoints), std::pair(true, false));
    EXPECT_EQ(lanes(EditorGutterLane::folding), std::pair(false, true));
    EXPECT_EQ(lanes(EditorGutterLane::lineNumbers), std::pair(false, false));
}

TEST(BasicEditorLayoutTests, horizontalContentWidthIsClamped)
{
    // With no lines at all the width is the minimum of 320. A line of 10 gives 67 + 34 = 101,
    // which is raised to the same minimum.
    EXPECT_EQ(basicEditorHorizontalContentWidth({}), 320);
    EXPECT_EQ(basicEditorHorizontalContentWidth({ 10 }), 320);
    // 100 × 6.7 = 670, + 34.
    EXPECT_EQ(basicEditorHorizontalContentWidth({ 3, 100, 7 }), 704);
    // 101 × 6.7 = 676.7 rounds up.
    EXPECT_EQ(basicEditorHorizontalContentWidth({ 101 }), 711);
    // The upper limit keeps one enormous line from setting the width: 67,000,034 is cut to 24,000.
    EXPECT_EQ(basicEditorHorizontalContentWidth({ 10'000'000 }), 24000);
}

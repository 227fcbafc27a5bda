/*
 * Checks the arithmetic of the find state's active match, the context cut around a reference, and
 * the phases of the references panel state. The find and panel tests drive one state object
 * through a sequence of calls, so each expectation depends on the steps above it. Two helpers
 * build the input ranges.
 */
#include "EditorEngine/EditorFindState.h"
#include "EditorEngine/EditorReferencesState.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;

namespace {

QList<EditorRange> matches(int n)
{
    QList<EditorRange> out;
    for (int i = 0; i < n; ++i)
        out.append(EditorRange(i + 1, 1, i + 1, 2));
    return out;
}

EditorDomain::EditorReferenceLocation location(qint64 startLine, qint64 endLine)
{
    EditorDomain::EditorReferenceLocation l;
    l.document.id = EditorDomain::EditorDocumentID(QStringLiteral("file:///a.ts"));
    l.range = EditorRange(startLine, 1, endLine, 3);
    return l;
}

} // namespace

TEST(EditorFindState, KeepsTheActiveMatchWithinTheMatches)
{
    // The index may be set before there are matches; updating pulls it back to the last one, so 5
    // with three matches becomes 2. A longer list leaves it alone.
    EditorFindState state;
    state.activeMatchIndex = 5;
    state.updateMatches(matches(3));
    EXPECT_EQ(state.activeMatchIndex, 2);
    state.updateMatches(matches(4));
    EXPECT_EQ(state.activeMatchIndex, 2);
    state.advanceActiveMatch(false);
    state.advanceActiveMatch(false);
    EXPECT_EQ(state.activeMatchIndex, 0); // wrapped
    state.advanceActiveMatch(true);
    EXPECT_EQ(state.activeMatch(), EditorRange(4, 1, 4, 2));
    state.updateMatches({});
    EXPECT_EQ(state.activeMatchIndex, std::nullopt);
    EXPECT_EQ(state.activeMatch(), std::nullopt);
    state.advanceActiveMatch(false);
    EXPECT_EQ(state.activeMatchIndex, std::nullopt);

    EditorFindState fresh;
    fresh.updateMatches(matches(1));
    EXPECT_EQ(fresh.activeMatchIndex, 0);
    fresh.advanceActiveMatch(true);
    EXPECT_EQ(fresh.activeMatchIndex, 0);
    // Index 1 is out of range for a single match, so the lookup must check bounds and not trust
    // the public field.
    fresh.activeMatchIndex = 1;
    EXPECT_EQ(fresh.activeMatch(), std::nullopt);
}

TEST(EditorReferences, PreviewsCarryThreeLinesOfContextAndASummary)
{
    QString text;
    for (int i = 1; i <= 100; ++i)
        text += QStringLiteral("  line %1  \n").arg(i);
    const TextBuffer buffer(text);
    const auto wide = EditorReferencePreview::build(location(10, 12), buffer);
    ASSERT_EQ(wide.lines.size(), 9);
    EXPECT_EQ(wide.lines.first().lineNumber, 7);
    EXPECT_EQ(wide.lines.last().lineNumber, 15);
    QList<qint64> marked;
    for (const auto& line : wide.lines)
        if (line.isReferenceLine)
            marked.append(line.lineNumber);
    EXPECT_EQ(marked, (QList<qint64> { 10, 11, 12 }));
    EXPECT_EQ(wide.summaryText(), QStringLiteral("line 10"));
    EXPECT_EQ(wide.locationID, location(10, 12).id());

    const auto near = EditorReferencePreview::build(location(2, 2), TextBuffer(QStringLiteral("a\nb\nc\nd")));
    ASSERT_EQ(near.lines.size(), 4);
    EXPECT_EQ(near.lines[1], (EditorReferencePreviewLine { 2, QStringLiteral("b"), true }));
    EXPECT_EQ(EditorReferencePreview {}.summaryText(), QString());
}

TEST(EditorReferences, MovesBetweenClosedLoadingAndShowing)
{
    EditorReferencesState state = EditorReferencesState::closed();
    EXPECT_EQ(state.title, QStringLiteral("References"));
    state.beginLoading(QStringLiteral("References to foo"));
    EXPECT_TRUE(state.isOpen);
    EXPECT_TRUE(state.isLoading);
    const auto found = location(1, 1);
    state.present(QStringLiteral("2 references"), { found }, { { found.id(), EditorReferencePreview { found.id(), found.document, {} } } });
    EXPECT_FALSE(state.isLoading);
    EXPECT_EQ(state.locations.size(), 1);
    // Loading again must drop the earlier locations and previews, or old results would show under
    // the new title.
    state.beginLoading(QStringLiteral("again"));
    EXPECT_TRUE(state.locations.isEmpty());
    EXPECT_TRUE(state.previews.isEmpty());
    state.close();
    EXPECT_EQ(state, EditorReferencesState::closed());
}

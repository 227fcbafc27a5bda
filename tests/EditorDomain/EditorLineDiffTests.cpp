/*
 * Checks a line diff by reading the old and the new version back out of its result and counting
 * the lines that are not context. A small table fixes the exact number of changes, random texts
 * check the rebuild and an upper bound, and a large input goes beyond the edit distance limit.
 */
#include "EditorDomain/EditorLineDiff.h"

#include <gtest/gtest.h>

#include <random>

using namespace EditorDomain;

namespace {

struct Sides {
    QStringList oldLines;
    QStringList newLines;
    qint64 changed = 0;
};

// Reads both versions back out of the lines, checking their numbers on the way.
Sides sidesOf(const std::vector<EditorComparisonLine>& lines)
{
    Sides sides;
    for (const EditorComparisonLine& line : lines) {
        // A context line belongs to both versions, so it passes this test and the next one and
        // advances both counters.
        if (line.kind != EditorComparisonLineKind::insertion) {
            // The line is not appended yet, so size() + 1 is its 1-based number on that side.
            EXPECT_EQ(line.oldLine, sides.oldLines.size() + 1);
            sides.oldLines << line.text;
        }
        if (line.kind != EditorComparisonLineKind::deletion) {
            EXPECT_EQ(line.newLine, sides.newLines.size() + 1);
            sides.newLines << line.text;
        }
        sides.changed += line.kind != EditorComparisonLineKind::context;
    }
    return sides;
}

} // namespace

TEST(EditorLineDiff, GivesBothVersionsBackWithTheFewestChangedLines)
{
    struct Case {
        QStringList oldLines;
        QStringList newLines;
        qint64 changed;
    };
    // An altered line counts as 2, one deletion and one insertion: "b" to "B" gives 2, whereas a
    // line merely added gives 1.
    const Case cases[] = {
        { {}, {}, 0 },
        { { "a", "b", "c" }, { "a", "b", "c" }, 0 },
        { { "a", "b", "c" }, { "typed", "a", "b", "c" }, 1 },
        { { "a", "b", "c" }, { "a", "c" }, 1 },
        { { "a", "b", "c" }, { "a", "B", "c" }, 2 },
        { {}, { "x", "y" }, 2 },
        { { "x", "y" }, {}, 2 },
        // A line repeated: only the one added counts.
        { { "}", "}", "}" }, { "}", "}", "x", "}" }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newLines.join(u'|').toStdString());
        const Sides sides = sidesOf(EditorLineDiff::lines(c.oldLines, c.newLines));
        EXPECT_EQ(sides.oldLines, c.oldLines);
        EXPECT_EQ(sides.newLines, c.newLines);
        EXPECT_EQ(sides.changed, c.changed);
    }

    // Any two texts: both come back, and never more changes than replacing the lot.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(0, 30);
    // Four letters over up to 30 lines force many repeated lines, which gives the diff many
    // possible matches to choose between.
    std::uniform_int_distribution<int> letter(0, 3);
    for (int round = 0; round < 300; ++round) {
        QStringList a;
        QStringList b;
        for (int i = length(random); i > 0; --i)
            a << QString(QChar(u'a' + letter(random)));
        for (int i = length(random); i > 0; --i)
            b << QString(QChar(u'a' + letter(random)));
        const Sides sides = sidesOf(EditorLineDiff::lines(a, b));
        ASSERT_EQ(sides.oldLines, a) << round;
        ASSERT_EQ(sides.newLines, b) << round;
        // Deleting the whole of one text and inserting the whole of the other costs exactly this
        // much.
        EXPECT_LE(sides.changed, a.size() + b.size());
    }

    // Past the limit: still both versions, the middle replaced whole.
    QStringList many;
    QStringList others;
    // No line is common to the two lists, so a full diff would need 4 * maxEditDistance edits,
    // well over the limit.
    for (int i = 0; i < 2 * EditorLineDiff::maxEditDistance; ++i) {
        many << QStringLiteral("old %1").arg(i);
        others << QStringLiteral("new %1").arg(i);
    }
    const Sides replaced = sidesOf(EditorLineDiff::lines(many, others));
    EXPECT_EQ(replaced.oldLines, many);
    EXPECT_EQ(replaced.newLines, others);
}

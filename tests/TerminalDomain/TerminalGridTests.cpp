/*
 * Checks TerminalGrid, which reads a split tree as a row of columns, each a stack of panes, and
 * turns columns back into a tree. Trees and columns are written as short text: V(A,B) sets two
 * panes side by side, "A | B", and H(A,B) stacks them in one column, "A B". The tables fix the
 * result for single trees and moves, and a random test then checks that conversion and moves agree
 * on many generated layouts.
 */
#include "TreeNotation.h"

#include "TerminalDomain/TerminalGrid.h"

#include <gtest/gtest.h>

#include <random>

using namespace TerminalDomain;
using Testing::columnsFrom;
using Testing::tree;
using D = TerminalMoveDirection;

namespace {

// Turns the empty text of a table row into "no tree", so a row can expect a move to be refused;
// other text goes to the parser.
std::optional<TerminalLayoutNode> treeOrNothing(const char* text)
{
    if (*text == 0)
        return std::nullopt;
    return tree(text);
}

} // namespace

// Only V splits reached from the root through V splits separate columns. A V below an H is
// flattened into its stack, so H(V(A,B),C) becomes the single column "A B C" and the side-by-side
// placing is lost.
TEST(TerminalGrid, ColumnsFlattenStacksAndRebuildInColumnForm)
{
    const struct {
        const char* tree;
        const char* columns;
        const char* rebuilt;
    } cases[] = {
        { "A", "A", "A" },
        { "V(A,B)", "A | B", "V(A,B)" },
        { "H(A,B)", "A B", "H(A,B)" },
        { "H(V(A,B),C)", "A B C", "H(A,H(B,C))" },
        { "V(V(A,B),C)", "A | B | C", "V(A,V(B,C))" },
        { "V(H(A,B),V(C,H(D,E)))", "A B | C | D E", "V(H(A,B),V(C,H(D,E)))" },
        { "H(V(A,H(B,C)),V(D,E))", "A B C D E", "H(A,H(B,H(C,H(D,E))))" },
    };
    // Rebuilding nests to the trailing side, so V(V(A,B),C) comes back as V(A,V(B,C)): the same
    // columns in a different tree. The round trip gives back the same tree only if it was in that
    // form already.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        const auto columns = TerminalGrid::columns(tree(c.tree));
        EXPECT_EQ(columns, columnsFrom(c.columns));
        EXPECT_EQ(TerminalGrid::node(columns), tree(c.rebuilt));
    }
    EXPECT_EQ(TerminalGrid::node({}), std::nullopt);
    EXPECT_EQ(TerminalGrid::node({ {}, { "A" }, {} }), tree("A")) << "empty columns are dropped";
    EXPECT_EQ(TerminalGrid::chain({}, TerminalSplitAxis::vertical), std::nullopt);
    // A single part is returned as it is, with no split around it, whatever axis is asked for.
    EXPECT_EQ(TerminalGrid::chain({ tree("H(A,B)") }, TerminalSplitAxis::vertical), tree("H(A,B)"));
    EXPECT_EQ(TerminalGrid::chain({ tree("A"), tree("B"), tree("H(C,D)") }, TerminalSplitAxis::vertical), tree("V(A,V(B,H(C,D)))"));

    // A position is the column, then the row within it, both from 0: D is in the third column at
    // the top, hence 2, 0.
    EXPECT_EQ(TerminalGrid::position("D", columnsFrom("A B | C | D E")), (TerminalGrid::Position { 2, 0 }));
    EXPECT_EQ(TerminalGrid::position("B", columnsFrom("A | C B | B")), (TerminalGrid::Position { 1, 1 })) << "first place wins";
    EXPECT_EQ(TerminalGrid::position("Z", columnsFrom("A | B")), std::nullopt);
}

// Up and down swap places within a stack. The diagonal moves carry a pane to the top or bottom of
// the neighbouring column, and left and right break it out of its stack into a column of its own.
TEST(TerminalGrid, MovesStepThroughTheColumns)
{
    const D all[] = { D::up, D::down, D::upLeft, D::downLeft, D::upRight, D::downRight, D::left, D::right };
    for (D direction : all) {
        EXPECT_EQ(TerminalGrid::moving("A", direction, tree("A")), std::nullopt) << "a single pane cannot move";
        EXPECT_EQ(TerminalGrid::moving("Z", direction, tree("V(A,H(B,C))")), std::nullopt) << "an unknown pane cannot move";
    }

    // Three columns, "A | B C | D", so the middle stack has a neighbour on both sides.
    const char* threeColumns = "V(A,V(H(B,C),D))";
    const struct {
        const char* tree;
        const char* pane;
        D direction;
        const char* expected; // "": not possible
    } cases[] = {
        { "V(A,B)", "A", D::upRight, "H(A,B)" },
        { "V(A,B)", "A", D::downRight, "H(B,A)" },
        { "V(A,B)", "A", D::right, "" },
        { "V(A,B)", "A", D::left, "" },
        { "V(A,B)", "A", D::upLeft, "" },
        { "V(A,B)", "B", D::upLeft, "H(B,A)" },
        { "V(A,B)", "B", D::downLeft, "H(A,B)" },
        { "V(A,B)", "B", D::downRight, "" },
        { "H(A,B)", "A", D::left, "V(A,B)" },
        { "H(A,B)", "A", D::right, "V(B,A)" },
        { "H(A,B)", "A", D::down, "H(B,A)" },
        { "H(A,B)", "A", D::up, "" },
        { "H(A,B)", "B", D::up, "H(B,A)" },
        { "H(A,B)", "B", D::down, "" },
        { "H(A,B)", "A", D::upRight, "" },
        { threeColumns, "B", D::left, "V(A,V(B,V(C,D)))" },
        { threeColumns, "B", D::right, "V(A,V(C,V(B,D)))" },
        { threeColumns, "B", D::upLeft, "V(H(B,A),V(C,D))" },
        { threeColumns, "C", D::downRight, "V(A,V(B,H(D,C)))" },
        { threeColumns, "C", D::upRight, "V(A,V(B,H(C,D)))" },
        { threeColumns, "A", D::downRight, "V(H(B,H(C,A)),D)" },
        { threeColumns, "D", D::upLeft, "V(A,H(D,H(B,C)))" },
        { threeColumns, "D", D::right, "" },
        { "V(H(A,B),C)", "B", D::up, "V(H(B,A),C)" },
    };
    // Take A with downRight in the three columns: it joins the bottom of "B C", its own emptied
    // column disappears, and "B C A | D" is left, written V(H(B,H(C,A)),D). A pane alone in its
    // column has no stack to leave, so left and right give nothing for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tree << " " << c.pane << " " << DomainCoding::rawValue(c.direction).toStdString());
        EXPECT_EQ(TerminalGrid::moving(c.pane, c.direction, tree(c.tree)), treeOrNothing(c.expected));
    }
}

// Left is offered only in the first column and right only in the last, and both need a stack of at
// least two. In H(A,B) the one column is first and last, so both are offered.
TEST(TerminalGrid, OfferedMovesAreNarrowerThanPossibleMoves)
{
    const char* threeColumns = "V(A,V(H(B,C),D))";
    const struct {
        const char* tree;
        const char* pane;
        std::set<D> offered;
    } cases[] = {
        { "A", "A", {} },
        { "V(A,B)", "A", { D::upRight, D::downRight } },
        { "V(A,B)", "B", { D::upLeft, D::downLeft } },
        { "H(A,B)", "A", { D::down, D::left, D::right } },
        { "H(A,B)", "B", { D::up, D::left, D::right } },
        { threeColumns, "B", { D::down, D::upLeft, D::downLeft, D::upRight, D::downRight } },
        { threeColumns, "C", { D::up, D::upLeft, D::downLeft, D::upRight, D::downRight } },
        { threeColumns, "A", { D::upRight, D::downRight } },
        { "V(H(A,B),C)", "A", { D::down, D::left, D::upRight, D::downRight } },
        { "V(A,H(B,C))", "C", { D::up, D::upLeft, D::downLeft, D::right } },
        { "V(A,B)", "Z", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tree << " " << c.pane);
        EXPECT_EQ(TerminalGrid::availableMoves(c.pane, tree(c.tree)), c.offered);
    }
    // Breaking out sideways is possible from a middle column, only never offered there.
    EXPECT_TRUE(TerminalGrid::moving("B", D::left, tree(threeColumns)).has_value());
    EXPECT_FALSE(TerminalGrid::availableMoves("B", tree(threeColumns)).contains(D::left));
}

TEST(TerminalGrid, RandomColumnFormTreesRoundTripAndOfferOnlyPossibleMoves)
{
    const D all[] = { D::up, D::down, D::upLeft, D::downLeft, D::upRight, D::downRight, D::left, D::right };
    // The fixed seed repeats the same sequence on each run, so a failing round can be run again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        TerminalGrid::Columns columns;
        // Numbering runs on across the columns, so no identifier occurs twice in a layout.
        int next = 0;
        const int columnCount = std::uniform_int_distribution(1, 5)(random);
        for (int c = 0; c < columnCount; ++c) {
            TerminalGrid::Column column;
            const int rows = std::uniform_int_distribution(1, 4)(random);
            for (int r = 0; r < rows; ++r)
                column.append(TerminalPaneID(QString::number(next++)));
            columns.append(column);
        }
        const auto node = TerminalGrid::node(columns);
        ASSERT_TRUE(node);
        // Both directions are checked: columns survive the trip through a tree, and the tree built
        // from them survives the trip through columns.
        EXPECT_EQ(TerminalGrid::columns(*node), columns);
        EXPECT_EQ(TerminalGrid::node(TerminalGrid::columns(*node)), node);

        // Sorting removes the order but keeps repeats, so the comparison below notices a pane that
        // was lost or doubled.
        QList<TerminalPaneID> sorted = node->paneIDs();
        std::sort(sorted.begin(), sorted.end());
        for (const TerminalPaneID& id : node->paneIDs()) {
            const auto offered = TerminalGrid::availableMoves(id, columns);
            for (D direction : all) {
                const auto moved = TerminalGrid::moving(id, direction, *node);
                // This holds one way only: an offered move must be possible, but a possible move
                // need not be offered.
                if (offered.contains(direction)) {
                    ASSERT_TRUE(moved.has_value()) << id.rawValue.toStdString() << " offered " << int(direction);
                }
                // Moves that succeed without being offered go on to the checks below as well.
                if (!moved)
                    continue;
                // A move changes places, never the set of panes.
                QList<TerminalPaneID> after = moved->paneIDs();
                std::sort(after.begin(), after.end());
                EXPECT_EQ(after, sorted);
                EXPECT_EQ(TerminalGrid::node(TerminalGrid::columns(*moved)), moved) << "a move gives column form";
            }
        }
    }
}

TEST(TerminalMoveDirection, RawValuesAreTheCaseNamesInOrder)
{
    const auto all = DomainCoding::allCases<TerminalMoveDirection>();
    QStringList names;
    for (D direction : all)
        names.append(DomainCoding::rawValue(direction));
    EXPECT_EQ(names, (QStringList { "up", "down", "upLeft", "downLeft", "upRight", "downRight", "left", "right" }));
    // Reading a raw value respects letter case, so "upleft" does not match upLeft.
    EXPECT_EQ(DomainCoding::fromRawValue<TerminalMoveDirection>(u"upleft"), std::nullopt);
    EXPECT_EQ(DomainCoding::rawValue(TerminalSplitAxis::horizontal), u"horizontal");
}

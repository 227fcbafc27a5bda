/*
 * Checks how TerminalLayoutService applies commands to a layout state made of a tree, a table of
 * pane records and a focused pane. A command changes the state it is given in place, so the
 * helpers take the state by value and return the changed copy, which leaves the starting state
 * free for comparison. New panes get predictable names from a counting generator. Tables and
 * single cases fix the result of each command, and a random run at the end checks that tree,
 * records and focus still agree after every step.
 */
#include "SequentialPaneIDs.h"
#include "TreeNotation.h"

#include "TerminalDomain/TerminalGrid.h"
#include "TerminalDomain/TerminalLayoutService.h"
#include "TerminalDomain/UUIDTerminalPaneIDGenerator.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <random>

using namespace TerminalDomain;
using Testing::layoutOf;
using Testing::tree;
using Testing::url;
using Command = TerminalLayoutCommand;

namespace {

// The folder for new panes when there is no pane to split; the service is given it on
// construction.
const QUrl home(QStringLiteral("file:///home/me/"));

class TerminalLayoutServiceTest : public testing::Test {
protected:
    // Uses the fixture's service, so pane numbers run on from one call to the next within a test.
    // Use runFresh where the expected name must not depend on earlier calls.
    TerminalLayoutState run(TerminalLayoutState state, std::initializer_list<Command> commands)
    {
        for (const Command& command : commands)
            service.apply(command, state);
        return state;
    }

    // With a service of its own, so its first new pane is N1.
    static TerminalLayoutState runFresh(TerminalLayoutState state, std::initializer_list<Command> commands)
    {
        const TerminalLayoutService fresh(std::make_shared<Testing::SequentialPaneIDs>(), home);
        for (const Command& command : commands)
            fresh.apply(command, state);
        return state;
    }

    // Shared with the service, so a test can read how many identifiers were handed out. It is
    // declared first because the service below is initialised from it.
    std::shared_ptr<Testing::SequentialPaneIDs> ids = std::make_shared<Testing::SequentialPaneIDs>();
    TerminalLayoutService service { ids, home };
};

} // namespace

TEST_F(TerminalLayoutServiceTest, OpeningAddsAColumnRightOfTheFocusedPanesColumn)
{
    // An empty layout gets the new pane as its whole tree. The folder is standardised on the way
    // in, so "work/../src/" is stored as "src/".
    const TerminalLayoutState first = run({}, { Command::OpenTerminal { url("file:///home/me/work/../src/") } });
    EXPECT_EQ(first.root, tree("N1"));
    EXPECT_EQ(first.focusedPaneID, TerminalPaneID("N1"));
    EXPECT_EQ(first.panes.value("N1"), TerminalPane("N1", "Terminal", url("file:///home/me/src/")));

    const TerminalLayoutState second = run(first, { Command::OpenTerminal { home } });
    EXPECT_EQ(second.root, tree("V(N1,N2)"));
    EXPECT_EQ(second.focusedPaneID, TerminalPaneID("N2"));
    EXPECT_EQ(second.panes.value("N2").title, u"Terminal 2");

    // Focus goes back to N1 first, so N3 lands between N1 and N2.
    const TerminalLayoutState third = run(second, { Command::FocusPane { "N1" }, Command::OpenTerminal { home } });
    EXPECT_EQ(third.root, tree("V(N1,V(N3,N2))")) << "the new column goes after the focused pane's, not at the end";
    EXPECT_EQ(third.panes.value("N3").title, u"Terminal 3");

    // Without a focus, or with a focus outside the tree, the column goes last.
    TerminalLayoutState unfocused = layoutOf("V(A,B)");
    // No pane is focused here, so the new column follows B.
    EXPECT_EQ(runFresh(unfocused, { Command::OpenTerminal { home } }).root, tree("V(A,V(B,N1))"));
    // A stored tree of another shape is regrouped into columns.
    EXPECT_EQ(runFresh(layoutOf("H(V(A,B),C)", "C"), { Command::OpenTerminal { home } }).root, tree("V(H(A,H(B,C)),N1)"));
}

TEST_F(TerminalLayoutServiceTest, TitlesCountPanesAndMayRepeat)
{
    // The number in a title is the count of panes including the new one. After N1 is closed one
    // pane is left, so N3 is "Terminal 2" like N2, while the identifiers go on counting.
    const TerminalLayoutState state = run({}, { Command::OpenTerminal { home }, Command::OpenTerminal { home },
                                                  Command::ClosePane { "N1" }, Command::OpenTerminal { home } });
    EXPECT_EQ(state.panes.value("N2").title, u"Terminal 2");
    EXPECT_EQ(state.panes.value("N3").title, u"Terminal 2");
}

// A horizontal split puts the new pane right below the focused one in its column. A vertical split
// adds a column to the right of the whole column, not just of the focused pane.
TEST_F(TerminalLayoutServiceTest, SplittingPlacesTheNewPaneBesideOrBelowInTheSameFolder)
{
    TerminalLayoutState single = layoutOf("A", "A");
    // A folder other than home shows that the new pane takes the focused pane's folder.
    single.panes["A"].cwdURL = url("file:///srv/repo/");

    const TerminalLayoutState below = run(single, { Command::SplitFocusedPane { TerminalSplitAxis::horizontal } });
    EXPECT_EQ(below.root, tree("H(A,N1)"));
    EXPECT_EQ(below.focusedPaneID, TerminalPaneID("N1"));
    EXPECT_EQ(below.panes.value("N1"), TerminalPane("N1", "Terminal 2", url("file:///srv/repo/")));
    // The name is N2 because the split above already took N1 from the same generator, although
    // both start from `single`.
    EXPECT_EQ(run(single, { Command::SplitFocusedPane { TerminalSplitAxis::vertical } }).root, tree("V(A,N2)"));

    const struct {
        const char* tree;
        const char* focus;
        TerminalSplitAxis axis;
        const char* expected;
    } cases[] = {
        { "H(A,B)", "A", TerminalSplitAxis::horizontal, "H(A,H(N,B))" },
        { "V(H(A,B),C)", "A", TerminalSplitAxis::vertical, "V(H(A,B),V(N,C))" },
        { "V(A,H(B,C))", "B", TerminalSplitAxis::vertical, "V(A,V(H(B,C),N))" },
        { "V(A,H(B,C))", "C", TerminalSplitAxis::horizontal, "V(A,H(B,H(C,N)))" },
    };
    // For V(A,H(B,C)) with B focused, a vertical split gives "A | B C | N": B and C stay stacked,
    // and N follows their column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        const TerminalLayoutState state = runFresh(layoutOf(c.tree, c.focus), { Command::SplitFocusedPane { c.axis } });
        // The tables write the new pane as N; its real name from a fresh service is N1.
        QString expected = QString::fromLatin1(c.expected).replace(u'N', QStringLiteral("N1"));
        EXPECT_EQ(state.root, tree(expected.toStdString()));
    }
}

// A split needs a focused pane that has both a record and a place in the tree. If either is
// missing, the command acts like opening a terminal and adds a last column.
TEST_F(TerminalLayoutServiceTest, SplittingWithNothingToSplitOpensInTheHomeFolder)
{
    // Builds a state in which A has the focus and a record while the tree holds only B.
    TerminalLayoutState focusOutside = layoutOf("A", "A");
    focusOutside.root = tree("B"); // a focused record that is not in the tree
    focusOutside.panes.insert("B", TerminalPane("B", "B", url("file:///tmp/")));
    const struct {
        const char* name;
        TerminalLayoutState state;
        const char* expectedTree;
    } cases[] = {
        { "empty layout", {}, "N" },
        { "no focus", layoutOf("V(A,B)"), "V(A,V(B,N))" },
        { "focus on a missing record", layoutOf("V(A,B)", "Z"), "V(A,V(B,N))" },
        { "focus outside the tree", focusOutside, "V(B,N)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The axis asked for is horizontal, yet the expected trees set the new pane beside the
        // others, so the axis plays no part here.
        const TerminalLayoutState state = runFresh(c.state, { Command::SplitFocusedPane { TerminalSplitAxis::horizontal } });
        EXPECT_EQ(state.root, tree(QString::fromLatin1(c.expectedTree).replace(u'N', QStringLiteral("N1")).toStdString()));
        EXPECT_EQ(state.focusedPaneID, TerminalPaneID("N1"));
        // The folder is home even where other panes have folders of their own.
        EXPECT_EQ(state.panes.value("N1").cwdURL, home);
    }
}

// A move reorders the tree, while the focus stays on the moved pane and the records are untouched.
TEST_F(TerminalLayoutServiceTest, MovingChangesOnlyTheTree)
{
    const TerminalLayoutState stacked = layoutOf("H(A,B)", "A");
    const TerminalLayoutState moved = run(stacked, { Command::MoveFocusedPane { TerminalMoveDirection::down } });
    EXPECT_EQ(moved.root, tree("H(B,A)"));
    EXPECT_EQ(moved.focusedPaneID, stacked.focusedPaneID);
    EXPECT_EQ(moved.panes, stacked.panes);
    EXPECT_EQ(run(stacked, { Command::MoveFocusedPane { TerminalMoveDirection::left } }).root, tree("V(A,B)"));

    // A refused move leaves the whole state equal to what it was; the same goes for a missing or
    // unknown focus below.
    EXPECT_EQ(run(stacked, { Command::MoveFocusedPane { TerminalMoveDirection::up } }), stacked) << "the top pane cannot go up";
    EXPECT_EQ(run(layoutOf("H(A,B)"), { Command::MoveFocusedPane { TerminalMoveDirection::down } }), layoutOf("H(A,B)"));
    EXPECT_EQ(run(layoutOf("H(A,B)", "Z"), { Command::MoveFocusedPane { TerminalMoveDirection::down } }), layoutOf("H(A,B)", "Z"));
}

// Closing the focused pane sends the focus to the first leaf of the remaining tree. Closing
// another pane leaves a valid focus where it is.
TEST_F(TerminalLayoutServiceTest, FocusingAndClosingRepairTheFocus)
{
    const TerminalLayoutState base = layoutOf("V(A,H(B,C))", "C");
    // Identifiers respect letter case, so "b" is unknown although B exists.
    EXPECT_EQ(run(base, { Command::FocusPane { "b" } }), base) << "an unknown pane changes nothing";
    EXPECT_EQ(run(base, { Command::ClosePane { "Z" } }), base);
    EXPECT_EQ(run(base, { Command::FocusPane { "B" } }).focusedPaneID, TerminalPaneID("B"));

    const TerminalLayoutState closed = run(base, { Command::ClosePane { "C" } });
    EXPECT_EQ(closed.root, tree("V(A,B)"));
    EXPECT_EQ(closed.focusedPaneID, TerminalPaneID("A")) << "the leading-most pane, not the sibling";
    EXPECT_FALSE(closed.panes.contains("C"));

    EXPECT_EQ(run(base, { Command::ClosePane { "A" } }).focusedPaneID, TerminalPaneID("C")) << "another pane's focus stays";
    // With no focus beforehand, closing a pane does not choose one.
    EXPECT_EQ(run(layoutOf("V(A,B)"), { Command::ClosePane { "A" } }).focusedPaneID, std::nullopt);
    // Closing is not regrouping: the rest of a stored tree keeps its shape.
    EXPECT_EQ(run(layoutOf("H(V(A,B),V(C,D))", "D"), { Command::ClosePane { "A" } }).root, tree("H(B,V(C,D))"));
    // A focus naming a pane that is gone moves too.
    EXPECT_EQ(run(layoutOf("V(A,B)", "Q"), { Command::ClosePane { "B" } }).focusedPaneID, TerminalPaneID("A"));

    const TerminalLayoutState empty = run(layoutOf("A", "A"), { Command::ClosePane { "A" } });
    // The last pane takes everything with it: no tree, no records and no focus remain.
    EXPECT_EQ(empty, TerminalLayoutState());
}

TEST_F(TerminalLayoutServiceTest, FolderAndTitleUpdatesTouchOnlyTheirRecord)
{
    const TerminalLayoutState base = layoutOf("V(A,B)", "A");
    // An updated folder is standardised as on construction: "./" goes, and "x/../" cancels out.
    const TerminalLayoutState moved = run(base, { Command::UpdatePaneWorkingDirectory { "B", url("file:///srv/./x/../y/") } });
    EXPECT_EQ(moved.panes.value("B").cwdURL, url("file:///srv/y/"));
    EXPECT_EQ(moved.panes.value("A"), base.panes.value("A"));
    EXPECT_EQ(run(base, { Command::UpdatePaneWorkingDirectory { "Z", url("file:///srv/") } }), base);

    // White space is trimmed at both ends, including the no-break space and the line separator,
    // while the two blanks inside "a  b" stay. Text that is blank or null gives "A".
    const struct {
        QString title;
        QString stored;
    } titles[] = {
        { QStringLiteral("  vim main.cpp\n"), QStringLiteral("vim main.cpp") },
        { QStringLiteral("\t\u00a0htop\u2028"), QStringLiteral("htop") },
        { QStringLiteral("a  b"), QStringLiteral("a  b") },
        { QStringLiteral("   \n\r\n "), QStringLiteral("A") },
        { QString(), QStringLiteral("A") },
    };
    for (const auto& t : titles) {
        SCOPED_TRACE(t.title.toStdString());
        // Each title is applied to `base` afresh, so no row depends on the one before.
        EXPECT_EQ(run(base, { Command::UpdatePaneTitle { "A", t.title } }).panes.value("A").title, t.stored);
    }
    EXPECT_EQ(run(base, { Command::UpdatePaneTitle { "Z", QStringLiteral("x") } }), base);
}

TEST(UUIDTerminalPaneIDGenerator, MakesDistinctUpperCaseUuidText)
{
    UUIDTerminalPaneIDGenerator generator;
    // The anchors make the whole text match: upper-case hexadecimal digits in groups of 8, 4, 4, 4
    // and 12, with no braces around them.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<TerminalPaneID> seen;
    for (int i = 0; i < 100; ++i) {
        const TerminalPaneID id = generator.makePaneID();
        EXPECT_TRUE(form.match(id.rawValue).hasMatch()) << id.rawValue.toStdString();
        seen.insert(id);
    }
    // A set keeps equal identifiers once, so a repeat would make it smaller than the number
    // generated.
    EXPECT_EQ(seen.size(), 100);
}

// Any sequence of commands, including ones naming unknown panes, keeps the layout sound.
TEST_F(TerminalLayoutServiceTest, RandomCommandSequencesKeepTheInvariants)
{
    // The fixed seed repeats the same command sequence, so the round and step in a failure message
    // lead back to the same state.
    std::mt19937 random(7);
    // Gives a number from 0 to n - 1, so n must be at least 1.
    const auto pick = [&](int n) { return std::uniform_int_distribution(0, n - 1)(random); };
    const auto somePane = [&](const TerminalLayoutState& state) {
        const QList<TerminalPaneID> keys = state.panes.keys();
        // The empty test comes first, because there is no key to pick from without panes.
        // Otherwise about one choice in eight names a pane that does not exist.
        if (keys.isEmpty() || pick(8) == 0)
            return TerminalPaneID("unknown");
        return keys[pick(int(keys.size()))];
    };
    const auto allDirections = DomainCoding::allCases<TerminalMoveDirection>();

    // Each round starts from an empty layout, but the generator belongs to the fixture, so pane
    // numbers go on rising across rounds.
    for (int round = 0; round < 200; ++round) {
        TerminalLayoutState state;
        for (int step = 0; step < 60; ++step) {
            // Starts empty and is filled by every branch of the switch, so it holds a command when
            // it is applied.
            std::optional<Command> command;
            switch (pick(7)) {
            case 0:
                command = Command::OpenTerminal { home };
                break;
            case 1:
                command = Command::SplitFocusedPane { pick(2) ? TerminalSplitAxis::vertical : TerminalSplitAxis::horizontal };
                break;
            case 2:
                command = Command::MoveFocusedPane { allDirections[pick(int(allDirections.size()))] };
                break;
            case 3:
                command = Command::FocusPane { somePane(state) };
                break;
            case 4:
                command = Command::ClosePane { somePane(state) };
                break;
            case 5:
                command = Command::UpdatePaneWorkingDirectory { somePane(state), url("file:///tmp/x/../y/") };
                break;
            default:
                command = Command::UpdatePaneTitle { somePane(state), QStringLiteral(" t ") };
                break;
            }
            // Read before the command runs, so that a higher count afterwards shows that a pane
            // was created.
            const int idsBefore = ids->count;
            service.apply(*command, state);
            SCOPED_TRACE(testing::Message() << "round " << round << " step " << step);

            // A state without a tree counts as having no leaves, and must then have no records
            // either.
            const QList<TerminalPaneID> leaves = state.root ? state.root->paneIDs() : QList<TerminalPaneID>();
            QList<TerminalPaneID> keys = state.panes.keys();
            QList<TerminalPaneID> sortedLeaves = leaves;
            std::sort(sortedLeaves.begin(), sortedLeaves.end());
            std::sort(keys.begin(), keys.end());
            // Comparing sorted lists rather than sets also catches a pane that is in the tree
            // twice. A failed assertion ends the test here, since later steps would start from a
            // broken state.
            ASSERT_EQ(sortedLeaves, keys) << "the tree holds each record exactly once and nothing else";
            for (auto it = state.panes.cbegin(); it != state.panes.cend(); ++it)
                ASSERT_EQ(it->id, it.key());
            // The focus may be absent only in an empty layout; otherwise it must name an existing
            // record.
            if (state.focusedPaneID) {
                ASSERT_TRUE(state.panes.contains(*state.focusedPaneID));
            } else {
                ASSERT_TRUE(state.panes.isEmpty()) << "every command that leaves panes leaves one focused";
            }
            if (ids->count != idsBefore) {
                // The count is also the number in the newest name: after the fifth identifier the
                // focus must be on N5.
                ASSERT_EQ(state.focusedPaneID, TerminalPaneID(QStringLiteral("N%1").arg(ids->count))) << "a new pane is focused";
            }
        }
    }
}

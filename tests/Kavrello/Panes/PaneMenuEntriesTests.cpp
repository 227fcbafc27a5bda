/*
 * Checks the list that paneMenuEntries() builds from a set of allowed move directions and a flag
 * for the new-tab entry. One test flattens the entries to titles and compares them with whole
 * expected lists, which fixes both presence and order. The other reads entries by index to check
 * actions and symbols, so it depends on that same order and needs updating when an entry is
 * inserted.
 */
#include "Kavrello/Panes/TerminalPaneMenuEntry.h"

#include <gtest/gtest.h>

using namespace Kavrello;
using TerminalDomain::TerminalMoveDirection;

namespace {

// Titles in order, "-" for a separator.
QStringList titles(const QList<TerminalPaneMenuEntry>& entries)
{
    QStringList out;
    for (const TerminalPaneMenuEntry& entry : entries)
        out.append(entry.isSeparator ? QStringLiteral("-") : entry.title);
    return out;
}

} // namespace

TEST(PaneMenuEntries, ListsWhatThePanePositionAllowsInTheFixedOrder)
{
    using D = TerminalMoveDirection;
    // The moves are a set, so the order in which a case names its directions has no effect on the
    // result.
    struct Case {
        std::set<D> moves;
        bool newTab;
        QStringList expected;
    };
    // Each case starts with these four entries. A second separator is expected only when there are
    // moves to list after it.
    const QStringList head { "Split Right", "Split Down", "New Terminal", "-" };
    const std::vector<Case> cases {
        { {}, false, head + QStringList { "Move to New Window" } },
        { {}, true, head + QStringList { "Move to New Tab", "Move to New Window" } },
        { { D::right, D::up }, true, head + QStringList { "Move to New Tab", "Move to New Window", "-", "Move Up", "Move Right" } },
        { { D::downRight, D::upRight, D::right, D::downLeft, D::upLeft, D::left, D::down, D::up }, false,
            head
                + QStringList { "Move to New Window", "-", "Move Up", "Move Down", "Move Left", "Move Up-Left", "Move Down-Left", "Move Right",
                    "Move Up-Right", "Move Down-Right" } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(titles(paneMenuEntries(each.moves, each.newTab)), each.expected);
}

TEST(PaneMenuEntries, EntriesCarryTheirActionsAndSymbols)
{
    const auto entries = paneMenuEntries({ TerminalMoveDirection::upLeft }, true);
    // Four head entries, two relocations, a separator and one move make 8, with separators at 3
    // and 6. The ASSERT guards the indexing below.
    ASSERT_EQ(entries.size(), 8);
    // Split Right carries the vertical axis and Split Down the horizontal one: the axis names the
    // dividing line, not the direction in which the new pane lies.
    EXPECT_EQ(entries[0].action, (TerminalChromeAction { TerminalChromeAction::Split { TerminalDomain::TerminalSplitAxis::vertical } }));
    EXPECT_EQ(entries[0].systemImage, QStringLiteral("rectangle.split.2x1"));
    EXPECT_EQ(entries[1].action, (TerminalChromeAction { TerminalChromeAction::Split { TerminalDomain::TerminalSplitAxis::horizontal } }));
    EXPECT_EQ(entries[2].action, (TerminalChromeAction { TerminalChromeAction::Plain::newTerminal }));
    EXPECT_EQ(entries[4].action, (TerminalChromeAction { TerminalChromeAction::Relocate { TerminalRelocation::newTab } }));
    EXPECT_EQ(entries[5].action, (TerminalChromeAction { TerminalChromeAction::Relocate { TerminalRelocation::newWindow } }));
    EXPECT_EQ(entries[5].systemImage, QStringLiteral("macwindow.badge.plus"));
    EXPECT_EQ(entries[7].action, (TerminalChromeAction { TerminalChromeAction::Move { TerminalMoveDirection::upLeft } }));
    EXPECT_EQ(entries[7].systemImage, QStringLiteral("arrow.up.left"));
    EXPECT_FALSE(entries.back().isSeparator);
}

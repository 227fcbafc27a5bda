// A workspace area's values: where a pane's terminal starts, and the area's layout tree.
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using TerminalDomain::TerminalPane;

TEST(KavrelloWorkspaceAreaView, APaneStartsInItsFolderOrTheNearestOneLeftWithItsAgentResumedOnlyThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString project = root.filePath(QStringLiteral("project"));
    // Makes both gone and deeper; they are removed further down to test the walk up to a folder
    // that still exists.
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/gone/deeper")));
    const QString deleted = project + QStringLiteral("/gone/deeper");
    // Takes the kind before the session, while TerminalPane's constructor takes the session first.
    // Both are optional strings, so a swap would compile without a word.
    const auto pane = [](const QString& folder, std::optional<QString> kind, std::optional<QString> session) {
        return TerminalPane("p", "t", QUrl::fromLocalFile(folder), std::move(session), std::move(kind));
    };
    using Launch = KavrelloWorkspaceAreaView::TerminalLaunch;
    const QString home = QStringLiteral("/home/someone");

    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", "abc-123"), home),
        (Launch { project, QStringLiteral("claude --resume abc-123") }));
    // Each agent has its own form of command: a flag for claude, a subcommand for codex. This id
    // also shows that capitals, digits, a dot and an underscore still count as a plain word.
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "codex", "S.9_x"), home),
        (Launch { project, QStringLiteral("codex resume S.9_x") }));
    TerminalPane fork = pane(project, "claude", "abc-123");
    fork.agentSessionForked = true;
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(fork, home), (Launch { project, QStringLiteral("claude --resume abc-123 --fork-session") }));
    // Stored with the pane, and read back.
    EXPECT_EQ(fork.toJson().value(u"agentSessionForked"), QJsonValue(true));
    // The whole pane is compared after the round trip, so any field lost on the way fails here,
    // not only the fork flag.
    EXPECT_EQ(TerminalPane::fromJson(fork.toJson()), fork);
    // A pane that isn't forked leaves the key out rather than storing false.
    EXPECT_FALSE(pane(project, "claude", "abc-123").toJson().contains(u"agentSessionForked"));
    // A session without a kind names no agent to resume it, so the pane gets its folder and a
    // plain shell.
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, std::nullopt, "abc"), home), (Launch { project, std::nullopt }));
    // An id read from files is typed into a shell: anything but a plain word resumes nothing.
    for (const char* id : { "x; rm -rf ~", "$(touch pwned)", "a b", "`id`" })
        EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", QString::fromUtf8(id)), home), (Launch { project, std::nullopt }))
            << id;
    // Every character is allowed here, so it is the length of 129 that makes the id refused.
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", QString(129, u'a')), home), (Launch { project, std::nullopt }));

    // Takes deeper along with gone, so the search has to climb two levels to project. The agent
    // isn't resumed there, although its id is good, because the pane no longer starts in its own
    // folder.
    ASSERT_TRUE(QDir(project + QStringLiteral("/gone")).removeRecursively());
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(deleted, "claude", "abc"), home), (Launch { project, std::nullopt }))
        << "the folder and its parent went: the grandparent, without the agent";
    // An address that is no local file gives no folder to climb from, so the given home is used.
    // The test never creates that home; it comes back as passed in.
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(TerminalPane("p", "t", QUrl(QStringLiteral("https://example.com/x"))), home),
        (Launch { home, std::nullopt }));
}

TEST(KavrelloWorkspaceAreaView, TheEditorJoinsThePanesOnTheTrailingSideOnlyWhenShown)
{
    KavrelloWorkspaceArea area;
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, false), std::nullopt) << "no panes and no editor: nothing";
    // With no panes the editor is the whole tree, not one half of a split.
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, true), LayoutTree::leaf(LayoutLeaf::editor()));
    // Only the layout's root is set and its table of panes is left alone, so the expected leaf
    // comes from the root.
    area.terminalLayout.root = TerminalDomain::TerminalLayoutNode::pane("a");
    const LayoutTree panes = LayoutTree::leaf(LayoutLeaf::terminal("a"));
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, false), panes);
    // The panes come first and the editor second, which puts it on the trailing side. Here
    // horizontal means side by side, unlike the terminal split axis, where Split Right sends
    // vertical.
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, true),
        LayoutTree::split(SplitAxis::horizontal, panes, LayoutTree::leaf(LayoutLeaf::editor())));
}

} // namespace
} // namespace Kavrello

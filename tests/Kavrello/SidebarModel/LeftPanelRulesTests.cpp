// The left panel's pure rules as tables: the identifiers' slug, the shown title's capitals, the
// reorder rule the store applies, what a close request does, and the terminal rows' order.
#include "Kavrello/Workspace/WorkspaceDropTarget.h"
#include "Kavrello/SidebarModel/WorkspaceTabsRules.h"
#include "Kavrello/SidebarModel/WorkspaceTitleSlug.h"

#include <gtest/gtest.h>

namespace {

using namespace WorkspaceSidebar;
using Kavrello::reorderedWorkspaceIDs;

TEST(WorkspaceTitleSlug, KeepsLettersNumbersHyphensAndUnderscoresAndReplacesEachOtherCharacter)
{
    const struct {
        QString title;
        QString slug;
    } cases[] = {
        { "", "" },
        { "api", "api" },
        { "My Project", "My-Project" },
        { "a  b", "a--b" },
        { " lead", "-lead" },
        { "v1.2/x_y-z", "v1-2-x_y-z" },
        { "Café ünïcode", "Café-ünïcode" },
        { "日本語 ٣", "日本語-٣" },
        // A family emoji is one character: one hyphen, not one per scalar.
        { QString::fromUtf8("a👨‍👩‍👧b"), "a-b" },
        // A letter with a combining accent stays whole.
        { QString::fromUtf8("e\u0301x"), QString::fromUtf8("e\u0301x") },
    };
    for (const auto& each : cases)
        EXPECT_EQ(workspaceTitleSlug(each.title), each.slug) << each.title.toStdString();
    // Two titles differing only by a space and a hyphen meet.
    EXPECT_EQ(workspaceTitleSlug("a b"), workspaceTitleSlug("a-b"));
}

TEST(WorkspaceTitleSlug, UpperCasesWithTheFullMappingOfNoLocale)
{
    EXPECT_EQ(upperCasedTitle("main"), "MAIN");
    EXPECT_EQ(upperCasedTitle(QString::fromUtf8("straße")), "STRASSE");
    // No Turkish dotted capital without a locale.
    EXPECT_EQ(upperCasedTitle("istanbul"), "ISTANBUL");
    EXPECT_EQ(upperCasedTitle(QString::fromUtf8("ﬁx")), "FIX");
    // A leading U+FEFF is the title's, not a byte order mark.
    EXPECT_EQ(upperCasedTitle(QStringLiteral("\uFEFFmain")), QStringLiteral("\uFEFFMAIN"));
}

TEST(ReorderedWorkspaceIDs, MovesInFrontOfTheTargetOrToTheEndAndReportsNoChangeAsNone)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), stranger = QUuid::createUuid();
    const QList<QUuid> abc { a, b, c };
    const struct {
        const char* name;
        QUuid moving;
        std::optional<QUuid> before;
        std::optional<QList<QUuid>> result;
    } cases[] = {
        { "A before C", a, c, QList<QUuid> { b, a, c } },
        { "A to the end", a, std::nullopt, QList<QUuid> { b, c, a } },
        { "B before A", b, a, QList<QUuid> { b, a, c } },
        { "C before A", c, a, QList<QUuid> { c, a, b } },
        { "B before itself", b, b, std::nullopt },
        { "B before C: its own place", b, c, std::nullopt },
        { "C to the end: its own place", c, std::nullopt, std::nullopt },
        { "unknown moving id", stranger, a, std::nullopt },
        { "unknown target: the end", a, stranger, QList<QUuid> { b, c, a } },
    };
    for (const auto& each : cases)
        EXPECT_EQ(reorderedWorkspaceIDs(abc, each.moving, each.before), each.result) << each.name;
}

TEST(WorkspaceTabsRules, CloseAsksWithTwoWorkspacesAndArmsOnlyTheLastOneOfSeveralPanes)
{
    using WorkspaceTabsRules::CloseDecision;
    const struct {
        qsizetype workspaces;
        qsizetype panes;
        bool armed;
        CloseDecision decision;
    } cases[] = {
        { 1, 1, false, CloseDecision::close },
        { 1, 0, false, CloseDecision::close },
        { 1, 3, false, CloseDecision::arm },
        { 1, 3, true, CloseDecision::close },
        { 2, 1, false, CloseDecision::ask },
        { 2, 3, true, CloseDecision::ask },
        { 5, 2, false, CloseDecision::ask },
    };
    for (const auto& each : cases)
        EXPECT_EQ(WorkspaceTabsRules::closeDecision(each.workspaces, each.panes, each.armed), each.decision)
            << each.workspaces << " workspaces, " << each.panes << " panes, armed " << each.armed;
}

TEST(WorkspaceTabsRules, TerminalRowsFollowTheLayoutThenPaneIDs)
{
    using TerminalDomain::TerminalLayoutNode;
    using TerminalDomain::TerminalPaneID;
    using TerminalDomain::TerminalSplitAxis;
    TerminalDomain::TerminalLayoutState layout;
    // "z" on the leading side, then "b" above "a" on the trailing side.
    layout.root = TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane(TerminalPaneID("z")),
        TerminalLayoutNode::split(TerminalSplitAxis::horizontal, TerminalLayoutNode::pane(TerminalPaneID("b")),
            TerminalLayoutNode::pane(TerminalPaneID("a"))));
    const auto activity = [](const char* pane) {
        TerminalProcessDomain::TerminalActivityDTO record;
        record.paneID = QString::fromLatin1(pane);
        return record;
    };
    const auto order = [&](QList<TerminalProcessDomain::TerminalActivityDTO> records) {
        QStringList panes;
        for (const auto& record : WorkspaceTabsRules::orderedActivities(layout, std::move(records)))
            panes.append(record.paneID);
        return panes.join(u' ');
    };
    EXPECT_EQ(order({ activity("a"), activity("b"), activity("z") }), "z b a");
    // Panes the layout no longer holds come last, by id.
    EXPECT_EQ(order({ activity("y"), activity("a"), activity("gone"), activity("z") }), "z a gone y");
    layout.root.reset();
    EXPECT_EQ(order({ activity("b"), activity("a") }), "a b");
}

} // namespace

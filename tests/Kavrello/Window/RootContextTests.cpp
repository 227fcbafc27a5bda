// Values of the window: agent kinds, where a pane's terminal starts, the area's layout tree, the
// shell view's reactions and the layout frames.
#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "AgentLifecycleDomain/AgentPrograms.h"
#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Automation/KavrelloLayoutFrames.h"
#include "Kavrello/Window/KavrelloRootContext.h"
#include "Kavrello/Window/KavrelloRootObservedToken.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Terminal/ForegroundProgramNames.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using TerminalDomain::TerminalPane;

TEST(AgentKind, NamesAndResumeCommands)
{
    EXPECT_EQ(agentKindFromProcessName("Claude"), AgentKind::claude);
    EXPECT_EQ(agentKindFromProcessName("github-copilot"), AgentKind::copilot);
    for (const char* name : { " claude", "claude-code", "cursor-agent", "/usr/local/bin/claude", "plain_terminal" })
        EXPECT_EQ(agentKindFromProcessName(name), AgentKind::unknown) << name;

    EXPECT_EQ(detectAgentKind(QStringLiteral("claude-code")), AgentKind::claude);
    EXPECT_EQ(detectAgentKind(QStringLiteral("gemini then claude")), AgentKind::claude) << "the order of the tests decides";
    EXPECT_EQ(detectAgentKind(QStringLiteral("Cursor")), AgentKind::cursor);
    EXPECT_EQ(detectAgentKind(QStringLiteral("cursor-agent")), AgentKind::cursor);
    EXPECT_EQ(detectAgentKind(QStringLiteral("precursory")), AgentKind::unknown);
    EXPECT_EQ(detectAgentKind(std::nullopt), AgentKind::unknown);
    EXPECT_EQ(detectAgentKind(std::nullopt, QStringLiteral("bash"), QStringLiteral("codex")), AgentKind::codex);

    EXPECT_EQ(launchCommand(AgentKind::claude, QStringLiteral("S1")), QStringLiteral("claude --resume S1"));
    EXPECT_EQ(launchCommand(AgentKind::codex, QStringLiteral("S1")), QStringLiteral("codex resume S1"));
    EXPECT_EQ(launchCommand(AgentKind::cursor, QStringLiteral("S1")), QStringLiteral("cursor-agent"));
    EXPECT_EQ(launchCommand(AgentKind::claude, QString()), QStringLiteral("claude"));
    EXPECT_EQ(launchCommand(AgentKind::claude, QStringLiteral("S1"), true), QStringLiteral("claude --resume S1 --fork-session"));
    EXPECT_EQ(launchCommand(AgentKind::codex, QStringLiteral("S1"), true), QStringLiteral("codex resume S1"));
    EXPECT_EQ(launchCommand(AgentKind::unknown, QStringLiteral("S1")), std::nullopt);
    EXPECT_EQ(launchCommand(AgentKind::plainTerminal, std::nullopt), std::nullopt);
    // Read back from a running agent's arguments, as the pseudo-file of its process holds them.
    const struct {
        AgentKind kind;
        QStringList arguments;
        std::optional<QString> session;
    } resumed[] = {
        { AgentKind::claude, { "claude", "--resume", "S1", "--fork-session" }, "S1" },
        { AgentKind::claude, { "/opt/claude", "--model", "x", "-r", "S2" }, "S2" },
        { AgentKind::claude, { "claude", "--resume=S3" }, "S3" },
        { AgentKind::claude, { "claude", "--resume" }, std::nullopt },
        { AgentKind::claude, { "claude", "--resume", "--fork-session" }, std::nullopt },
        { AgentKind::claude, { "claude", "--continue" }, std::nullopt },
        { AgentKind::codex, { "node", "/usr/lib/node_modules/@openai/codex/bin/codex", "resume", "019a" }, "019a" },
        { AgentKind::codex, { "codex", "resume", "--last" }, std::nullopt },
        { AgentKind::codex, { "codex" }, std::nullopt },
        { AgentKind::codex, { "codex", "--resume", "S1" }, std::nullopt },
        { AgentKind::gemini, { "gemini", "--resume", "S1" }, std::nullopt },
    };
    for (const auto& each : resumed)
        EXPECT_EQ(resumedSession(each.kind, each.arguments), each.session) << each.arguments.join(u' ').toStdString();
    EXPECT_TRUE(forksSession(AgentKind::claude, resumed[0].arguments));
    EXPECT_FALSE(forksSession(AgentKind::claude, resumed[1].arguments));
    EXPECT_FALSE(forksSession(AgentKind::claude, { "--fork-session" })) << "the program's own name";
    EXPECT_EQ(displayName(AgentKind::opencode), QStringLiteral("opencode"));
    EXPECT_EQ(displayName(AgentKind::unknown), QStringLiteral("Agent"));
    EXPECT_EQ(rawValue(AgentKind::plainTerminal), QStringLiteral("plain_terminal"));
}

// The agents are listed once: each kind is its row of the table, by which its process, its npm
// package, its stored name and the command that starts it are known.
TEST(AgentKind, EachKindIsItsRowOfTheAgentsTable)
{
    const auto programs = AgentLifecycleDomain::agentPrograms();
    ASSERT_EQ(programs.size(), size_t(AgentKind::unknown));
    for (size_t at = 0; at < programs.size(); ++at) {
        const AgentLifecycleDomain::AgentProgram& program = programs[at];
        const AgentKind kind = AgentKind(at);
        SCOPED_TRACE(program.name.toString().toStdString());
        EXPECT_EQ(rawValue(kind), program.name);
        EXPECT_EQ(displayName(kind), program.displayName);
        EXPECT_EQ(agentKindFromProcessName(program.name.toString()), kind);
        EXPECT_EQ(detectAgentKind(program.command.toString()), kind);
        EXPECT_EQ(launchCommand(kind, std::nullopt), program.command);
        EXPECT_EQ(AgentLifecycleDomain::AgentProcessNames::all().contains(program.name.toString()), program.knownByProcess);
        for (const QStringView package : program.packages) {
            if (!package.isEmpty())
                EXPECT_EQ(Terminal::agentOfPackagePath(QStringLiteral("/usr/lib/node_modules/") + package.toString() + QStringLiteral("/bin/x")), program.name);
        }
    }
    EXPECT_EQ(AgentLifecycleDomain::agentProgram(u"Claude"), nullptr) << "compared exactly";
}

TEST(KavrelloWorkspaceAreaView, APaneStartsInItsFolderOrTheNearestOneLeftWithItsAgentResumedOnlyThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString project = root.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/gone/deeper")));
    const QString deleted = project + QStringLiteral("/gone/deeper");
    const auto pane = [](const QString& folder, std::optional<QString> kind, std::optional<QString> session) {
        return TerminalPane("p", "t", QUrl::fromLocalFile(folder), std::move(session), std::move(kind));
    };
    using Launch = KavrelloWorkspaceAreaView::TerminalLaunch;
    const QString home = QStringLiteral("/home/someone");

    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", "abc-123"), home),
        (Launch { project, QStringLiteral("claude --resume abc-123") }));
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "codex", "S.9_x"), home),
        (Launch { project, QStringLiteral("codex resume S.9_x") }));
    TerminalPane fork = pane(project, "claude", "abc-123");
    fork.agentSessionForked = true;
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(fork, home), (Launch { project, QStringLiteral("claude --resume abc-123 --fork-session") }));
    // Stored with the pane, and read back.
    EXPECT_EQ(fork.toJson().value(u"agentSessionForked"), QJsonValue(true));
    EXPECT_EQ(TerminalPane::fromJson(fork.toJson()), fork);
    EXPECT_FALSE(pane(project, "claude", "abc-123").toJson().contains(u"agentSessionForked"));
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, std::nullopt, "abc"), home), (Launch { project, std::nullopt }));
    // An id read from files is typed into a shell: anything but a plain word resumes nothing.
    for (const char* id : { "x; rm -rf ~", "$(touch pwned)", "a b", "`id`" })
        EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", QString::fromUtf8(id)), home), (Launch { project, std::nullopt }))
            << id;
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(project, "claude", QString(129, u'a')), home), (Launch { project, std::nullopt }));

    ASSERT_TRUE(QDir(project + QStringLiteral("/gone")).removeRecursively());
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(pane(deleted, "claude", "abc"), home), (Launch { project, std::nullopt }))
        << "the folder and its parent went: the grandparent, without the agent";
    EXPECT_EQ(KavrelloWorkspaceAreaView::terminalLaunch(TerminalPane("p", "t", QUrl(QStringLiteral("https://example.com/x"))), home),
        (Launch { home, std::nullopt }));
}

TEST(KavrelloWorkspaceAreaView, TheEditorJoinsThePanesOnTheTrailingSideOnlyWhenShown)
{
    KavrelloWorkspaceArea area;
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, false), std::nullopt) << "no panes and no editor: nothing";
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, true), LayoutTree::leaf(LayoutLeaf::editor()));
    area.terminalLayout.root = TerminalDomain::TerminalLayoutNode::pane("a");
    const LayoutTree panes = LayoutTree::leaf(LayoutLeaf::terminal("a"));
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, false), panes);
    EXPECT_EQ(KavrelloWorkspaceAreaView::layoutTree(area, true),
        LayoutTree::split(SplitAxis::horizontal, panes, LayoutTree::leaf(LayoutLeaf::editor())));
}

TEST(KavrelloRootObservedToken, EachChangeAsksOnlyForWhatItNeeds)
{
    using Reaction = KavrelloRootObservedToken::Reaction;
    using Focus = Reaction::Focus;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    KavrelloRootObservedToken base;
    base.workspaceAreaIDs = { a, b };
    base.activeWorkspaceAreaID = a;
    base.storedEditorTheme = QStringLiteral("system");
    base.storedLineLayoutMode = QStringLiteral("horizontalScroll");

    auto switched = base;
    switched.activeWorkspaceAreaID = b;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, switched), (Reaction { Focus::reconcile, false, false, false }));
    auto reordered = base;
    reordered.workspaceAreaIDs = { b, a };
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, reordered), (Reaction { Focus::rescheduleRootsAndRebuildMap, false, false, false }));
    auto editor = base;
    editor.isEditorAreaVisible = true;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, editor), (Reaction { Focus::rebuildMap, false, false, false }));
    auto resized = base;
    resized.shellLayout.leftPanel.width = 300;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, resized), (Reaction { Focus::rebuildMap, true, false, false }))
        << "only a shell layout change saves the session";
    auto themed = base;
    themed.storedEditorTheme = QStringLiteral("dark");
    themed.storedLineLayoutMode = QStringLiteral("fullLineWidth");
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, themed), (Reaction { Focus::none, false, true, true }));
    EXPECT_EQ(KavrelloRootObservedToken::reaction(std::nullopt, base), (Reaction { Focus::reconcile, true, true, true }));
}

TEST(KavrelloRootContext, RestoreDecisionAndAutomationSettings)
{
    const auto parse = [](QStringList arguments) {
        arguments.prepend(QStringLiteral("tolva"));
        return KavrelloLaunchConfiguration::parse(arguments);
    };
    QProcessEnvironment plain;
    QProcessEnvironment testHost;
    testHost.insert(QStringLiteral("TOLVA_TEST_HOST"), QStringLiteral("1"));
    const QStringList restoration { QStringLiteral("--uitest-session-restoration") };
    struct Case {
        const char* name;
        bool saved;
        QStringList arguments;
        QProcessEnvironment environment;
        bool restores;
    };
    const std::vector<Case> cases {
        { "ordinary launch with a saved session", true, {}, plain, true },
        { "nothing saved", false, {}, plain, false },
        { "reset state", true, { QStringLiteral("--uitest-reset-state") }, plain, false },
        { "under a test host", true, {}, testHost, false },
        { "under a test host testing restoration", true, restoration, testHost, true },
        { "automation without restoration", true, { QStringLiteral("--uitest-git-diff") }, plain, false },
        { "automation testing restoration", true, restoration, plain, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KavrelloRootContext::restoreDecision(c.saved, parse(c.arguments), c.arguments, c.environment), c.restores) << c.name;

    EXPECT_TRUE(KavrelloRootContext::automationSettingsOverrides(parse({})).isEmpty()) << "an ordinary launch overrides nothing";
    const QJsonObject overrides = KavrelloRootContext::automationSettingsOverrides(parse({ QStringLiteral("--uitest-git-diff"),
        QStringLiteral("--uitest-settings"), QStringLiteral("a=TRUE"), QStringLiteral("--uitest-settings"), QStringLiteral("b=42"),
        QStringLiteral("--uitest-settings"), QStringLiteral("c=1.5"), QStringLiteral("--uitest-settings"), QStringLiteral("d=x=y"),
        QStringLiteral("--uitest-settings"), QStringLiteral("e=nan"), QStringLiteral("--uitest-settings"),
        QStringLiteral("tolva.sidebar.alwaysCompact=true") }));
    EXPECT_EQ(overrides, (QJsonObject { { "a", true }, { "b", 42 }, { "c", 1.5 }, { "d", "x=y" }, { "e", "nan" },
                             { "tolva.sidebar.alwaysCompact", true } }))
        << "a launch value replaces the automation default";
    EXPECT_EQ(KavrelloRootContext::automationSettingsOverrides(parse({ QStringLiteral("--uitest-terminal-blocks") })),
        (QJsonObject { { "tolva.sidebar.alwaysCompact", false } }));
}

TEST(KavrelloLayoutFrames, MissingKindsAreEmptyAndALaterReportWins)
{
    const auto merged = KavrelloLayoutFrames::combined({ { KavrelloLayoutFrameKind::center, QRectF(0, 0, 10, 10) } },
        { { KavrelloLayoutFrameKind::center, QRectF(1, 2, 30, 40) }, { KavrelloLayoutFrameKind::window, QRectF(0, 0, 99, 99) } });
    const KavrelloLayoutFrames frames(merged);
    EXPECT_EQ(frames.center, QRectF(1, 2, 30, 40));
    EXPECT_EQ(frames.window, QRectF(0, 0, 99, 99));
    EXPECT_TRUE(frames.terminal.isNull());
    EXPECT_TRUE(frames.editor.isNull());
    EXPECT_EQ(KavrelloLayoutFrames(), KavrelloLayoutFrames(QHash<KavrelloLayoutFrameKind, QRectF> {}));
}

} // namespace
} // namespace Kavrello

#include "Kavrello/Desktop/KavrelloExternalOpener.h"

#include <QFile>

namespace Kavrello {
namespace {

TEST(KavrelloExternalOpener, OpensOnlyWebPagesAndExistingLocalFolders)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<QUrl> opened;
    const KavrelloExternalOpener::Open record = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    EXPECT_TRUE(KavrelloExternalOpener::openWebAddress(QUrl(QStringLiteral("https://github.com/o/r/pull/7")), record));
    EXPECT_TRUE(KavrelloExternalOpener::openWebAddress(QUrl(QStringLiteral("HTTP://example.com")), record));
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "vscode://x", "ssh://host/repo", "https://", "not a url" })
        EXPECT_FALSE(KavrelloExternalOpener::openWebAddress(QUrl(QString::fromUtf8(refused)), record)) << refused;
    EXPECT_TRUE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(folder.path()), record));
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing"))), record));
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl(QStringLiteral("https://example.com/")), record));
    QFile file(folder.filePath(QStringLiteral("tool.sh")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(file.fileName()), record)) << "a file is no folder";
    EXPECT_EQ(opened.size(), 3);
}

} // namespace
} // namespace Kavrello

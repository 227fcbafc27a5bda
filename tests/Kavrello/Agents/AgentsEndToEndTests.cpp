// Claude Code in a tolva pane on a real X display (Xvfb, started here), played by the fake
// `claude`: the capsule offers the plug-in, Install registers it through `claude plugin`, "Restart
// Claude" resumes the session with its hooks, the pane's header follows the agent, and a relaunch
// resumes that Claude session.
#include "AgentTestSupport.h"

#include "../Window/WindowTestSupport.h"
#include "../EnvironmentChanges.h"
#include "../VirtualDisplay.h"
#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/CodexHooksInstaller.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Kavrello/Agents/JsonHooksInstaller.h"
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/Agents/KavrelloClaudePluginBanner.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using AgentLifecycleDomain::AgentRunState;
using Kavrello::Testing::VirtualDisplay;
using InstallKind = KavrelloStore::ClaudePluginInstallState::Kind;

constexpr int slow = 60000;

QByteArray shippedHookTable()
{
    QFile table(AgentHookFiles::pluginResource.toString() + "/plugins/tolva/hooks/hooks.json");
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

// The application in a real window on its own X display, its shells finding the fake agents first.
class AgentWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty() || !QFileInfo(QStringLiteral("/bin/zsh")).isExecutable())
            GTEST_SKIP() << "needs Xvfb, xdotool and zsh (scripts/bootstrap installs them)";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "KavrelloAgentsEndToEndTests";
        static char* argv[] = { name, nullptr };
        qtApplication = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        folders = std::make_unique<WindowTesting::WindowFolders>();
        home.installFakeClaude();
        home.write(".fake-claude/session-id", "e2e-session-7");
        // Like a user's own installation: the system's start-up files set PATH, the user's puts theirs first.
        home.write(".zshrc", "PATH=\"$HOME/.local/bin:$PATH\"\n");
    }
    void TearDown() override
    {
        application.reset();
        // What the application left to write lands before its folders go.
        Common::finishDrainedWork();
        qtApplication.reset();
        environmentChanges.restore();
        folders.reset();
    }

    // The fake `codex` on the shells' PATH with Tolva's hooks installed, a folder "project" to run
    // it in, and a private runtime folder whose report channel its hooks write to.
    void installFakeCodex()
    {
        runtime = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(runtime->isValid());
        QFile::setPermissions(runtime->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environmentChanges.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        const QString codex = home.file(".local/bin/codex");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVA_FAKE_CODEX), codex));
        QFile::setPermissions(codex, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(CodexHooksInstaller(home.path(), QProcessEnvironment()).install());
        QDir().mkpath(home.file("project"));
    }

    // A checkout at ~/repo on that branch, with one commit.
    void makeRepository(const QString& branch) const
    {
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        ASSERT_EQ(QProcess::execute(git, { "init", "-q", "-b", branch, home.file("repo") }), 0);
        ASSERT_EQ(QProcess::execute(git, { "-C", home.file("repo"), "-c", "user.name=t", "-c", "user.email=t@example.invalid", "commit", "-q",
                                              "--allow-empty", "-m", "init" }),
            0);
    }
    // Tolva's plug-in, installed as Claude Code installs it.
    void installPlugin() const
    {
        ASSERT_TRUE(AgentHookFiles::replaceFolder(AgentHookFiles::pluginResource, home.file(".tolva/claude-code-tolva")));
        ASSERT_EQ(QProcess::execute(home.file(".local/bin/claude"), { "plugin", "install", "tolva@claude-code-tolva" }), 0);
    }
    // The bookkeeping's clock from here on: `clockAhead` seconds past the real one, moved on by
    // hand, so that "more than 10 s" takes no ten seconds.
    void runClockAhead()
    {
        Terminal::TerminalProcesses& processes = terminals();
        processes.clock = [this, real = processes.clock] { return real() + clockAhead; };
    }

    // A window whose shells find the fake `claude` first.
    void open(WindowSessionCoordinator* sessions)
    {
        KavrelloApplication::Options options = folders->applicationOptions();
        options.sessions = sessions;
        // As the application starts: an installed plug-in is brought up to date.
        options.agentHooksHome = home.path();
        std::vector<std::string> environment { "PATH=" + home.file(".local/bin").toStdString() + ":/usr/bin:/bin",
            "HOME=" + home.path().toStdString(), "LANG=C.UTF-8" };
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            environment.push_back("XDG_RUNTIME_DIR=" + qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString());
        options.shell = Terminal::LoginShell::fromEnvironment(environment, home.path().toStdString(), "tester");
        // The user's zsh with Tolva's integration, which reports the commands it runs.
        options.shell.executable = "/bin/zsh";
        options.shell.execName = "-zsh";
        options.shell.arguments.clear();
        application = std::make_unique<KavrelloApplication>(options);
        window = application->openWindow();
        window->move(20, 20);
        window->resize(1200, 760);
        window->activateWindow();
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
        ASSERT_TRUE(processEventsUntil([&] { return pane() && store().terminalProcesses().processID(*pane()); }, 20000));
    }

    KavrelloStore& store() const { return window->rootView().context().store(); }
    Terminal::TerminalProcesses& terminals() const { return store().terminalProcesses(); }
    std::optional<TerminalDomain::TerminalPaneID> pane() const
    {
        const KavrelloWorkspaceArea* area = store().workspaceStore().activeWorkspaceArea();
        return area ? area->terminalLayout.focusedPaneID : std::nullopt;
    }
    std::optional<InstallKind> offer() const
    {
        return store().claudePluginInstall() ? std::optional(store().claudePluginInstall()->kind) : std::nullopt;
    }
    const TerminalProcessDomain::AgentEnrichment* agent() const
    {
        const auto& processes = store().terminalProcessStore().processes();
        const auto found = processes.find(*pane());
        return found == processes.end() ? nullptr : found->liveAgent();
    }
    // The focused pane's title, as its program last set it.
    QString paneTitle() const
    {
        const KavrelloWorkspaceArea* area = store().workspaceStore().activeWorkspaceArea();
        return area && pane() ? area->terminalLayout.panes.value(*pane()).title : QString();
    }
    QString header() const
    {
        const auto* view = window->findChild<ProcessHeaderView*>();
        return view ? view->displayedTitle() : QString();
    }
    bool tool(const QStringList& arguments) const { return Kavrello::Testing::runTool(xdotool, arguments, processEventsUntil).has_value(); }
    bool typeInto(const QString& text)
    {
        return tool({ "windowfocus", "--sync", QString::number(window->winId()) }) && (text.isEmpty() || tool({ "type", "--delay", "15", text }))
            && tool({ "key", "Return" });
    }
    bool click(const QWidget* widget) const
    {
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        return tool({ "mousemove", QString::number(centre.x()), QString::number(centre.y()) }) && tool({ "click", "1" });
    }
    bool ran(const QString& call) const { return home.fakeClaude("calls").contains(call); }
    WorkspaceNavigatorStore& navigator() const { return dynamic_cast<WorkspaceNavigatorStore&>(store().workspaceNavigator()); }
    // The left panel's row of the focused pane, as a screen reader reads it.
    QString row() const
    {
        for (const auto* each : window->findChildren<KavrelloTerminalRow*>()) {
            if (pane() && each->activity().paneID == pane()->rawValue && each->isVisible())
                return each->accessibleName();
        }
        return QString();
    }
    // The agent contexts as the file holds them.
    QJsonObject storedContexts() const
    {
        QFile file(navigator().persistence().filePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    AgentTesting::TemporaryHome home;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<QTemporaryDir> runtime;
    // Undone once the application is gone.
    WindowTesting::EnvironmentChanges environmentChanges;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
    double clockAhead = 0;
};

// Each suite is named for the agent it drives; `AgentsEndToEnd` drives several.
class ClaudeCodeEndToEnd : public AgentWindowFixture { };
class CodexEndToEnd : public AgentWindowFixture { };
class GeminiEndToEnd : public AgentWindowFixture { };
class AgentsEndToEnd : public AgentWindowFixture { };

// Claude Code as npm installs it ("claude.exe" in its package, linked from the prefix's bin
// folder), on a PATH that only the user's shell start-up file sets; the application's own PATH and
// a login shell's do not have it. Its hooks run as Claude Code runs them: each in a session of its
// own, with no controlling terminal.
TEST_F(ClaudeCodeEndToEnd, ThePluginIsOfferedInstalledActivatedAndTheSessionResumed)
{
    QFile::remove(home.file(".local/bin/claude"));
    const QString package = home.file(".npm-packages/lib/node_modules/@anthropic-ai/claude-code/bin/claude.exe");
    QDir().mkpath(QFileInfo(package).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVA_FAKE_CLAUDE), package));
    QFile::setPermissions(package, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(home.file(".npm-packages/bin"));
    ASSERT_TRUE(QFile::link("../lib/node_modules/@anthropic-ai/claude-code/bin/claude.exe", home.file(".npm-packages/bin/claude")));
    home.write(".zshrc", "PATH=\"$HOME/.npm-packages/bin:$PATH\"\n");
    // The user's shell as the installer asks it: bash, with no start-up file of its own here.
    environmentChanges.set("SHELL", "/bin/bash");
    home.write(".fake-claude/events",
        "SessionStart\t{\"session_id\":\"e2e-session-7\",\"source\":\"resume\"}\n"
        "wait\n"
        "UserPromptSubmit\t{\"session_id\":\"e2e-session-7\",\"prompt\":\"Fix the parser\"}\n"
        "wait\n"
        "PermissionRequest\t{\"session_id\":\"e2e-session-7\",\"tool_name\":\"Bash\",\"tool_input\":{\"command\":\"make\"}}\n"
        "wait\n"
        "Stop\t{\"session_id\":\"e2e-session-7\",\"last_assistant_message\":\"Parser fixed.\"}\n");
    open(folders->sessions.get());
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    runClockAhead();

    ASSERT_TRUE(typeInto("claude"));
    ASSERT_TRUE(processEventsUntil([&] { return terminals.agents.claudeForegroundSince.contains(*pane()); }, slow)) << "claude never held the pane";
    ASSERT_EQ(terminals.foregroundProcessPath(*pane()), package);
    auto* capsule = window->findChild<KavrelloClaudePluginBanner*>(QStringLiteral("kavrello.claudePluginBanner"));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->parentWidget(), &window->rootView().shellView());
    EXPECT_FALSE(capsule->isVisible());
    clockAhead = 11;
    ASSERT_TRUE(processEventsUntil([&] { return offer() == InstallKind::suggested && capsule->isVisible(); }, slow));
    EXPECT_EQ(capsule->titleLabel()->text(), "Install the plugin so Tolva can follow Claude");

    // Slid in and faded in whole: its place is taken once it is at rest.
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(capsule->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return fade->opacity() == 1.0; }));
    // It lies over the pane's terminal, clear of the title in the pane's header, wherever the
    // pane goes.
    const auto* paneHeader = window->findChild<ProcessHeaderView*>();
    ASSERT_NE(paneHeader, nullptr);
    const auto clearOfTheTitle = [&] {
        const QRect title(paneHeader->mapTo(capsule->parentWidget(), paneHeader->titleCapsuleGeometry().topLeft()), paneHeader->titleCapsuleGeometry().size());
        const QWidget* terminal = terminals.view(*pane());
        const QRect over(terminal->mapTo(capsule->parentWidget(), QPoint(0, 0)), terminal->size());
        return !capsule->geometry().intersects(title) && over.contains(capsule->geometry().center())
            && std::abs(capsule->geometry().center().x() - over.center().x()) <= 1;
    };
    EXPECT_TRUE(processEventsUntil(clearOfTheTitle)) << "capsule " << capsule->geometry().y() << ", title bottom "
                                                     << paneHeader->mapTo(capsule->parentWidget(), paneHeader->titleCapsuleGeometry().bottomLeft()).y();
    const QRect alone = capsule->geometry();
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    EXPECT_TRUE(processEventsUntil([&] { return capsule->geometry() != alone && clearOfTheTitle(); })) << "the capsule follows the pane";
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { false } });
    // The click goes where the capsule stands once the pane is back in its place.
    ASSERT_TRUE(processEventsUntil([&] { return capsule->geometry() == alone; }));
    ASSERT_TRUE(click(capsule->actionButton()));
    ASSERT_TRUE(processEventsUntil([&] { return offer() == InstallKind::installed; }, slow)) << capsule->toolTip().toStdString();
    const QString marketplace = home.file(".tolva/claude-code-tolva");
    EXPECT_EQ(home.fakeClaude("calls").mid(1),
        (QStringList { "plugin uninstall tolva@claude-code-tolva", "plugin marketplace remove claude-code-tolva",
            "plugin marketplace add " + marketplace + " --scope user", "plugin install tolva@claude-code-tolva --scope user" }));
    EXPECT_EQ(capsule->actionButton()->text(), "Restart Claude");

    // The user had a conversation in that session: the restart resumes that very session.
    home.write(".claude/projects/-home-e2e/e2e-session-7.jsonl", "{}\n");
    const auto resumed = [&] { return home.fakeClaude("calls").count("run --resume e2e-session-7"); };
    ASSERT_TRUE(click(capsule->actionButton()));
    ASSERT_TRUE(processEventsUntil([&] { return resumed() == 1; }, slow)) << "Claude was not resumed: " << home.fakeClaude("calls").join(',').toStdString();
    // Its first hook report tells the window the plug-in works.
    ASSERT_TRUE(processEventsUntil([&] { return home.fakeClaude("ran").contains("SessionStart") && !offer(); }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return !capsule->isVisible(); }));
    EXPECT_TRUE(home.fakeClaude("hook-output").isEmpty()) << "hooks print nothing for the agent";

    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Working {}; }, slow));
    EXPECT_EQ(agent()->goal, "Fix the parser");
    EXPECT_TRUE(processEventsUntil([&] { return header().contains("Fix the parser"); })) << header().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().startsWith("Fix the parser · running"); })) << row().toStdString();
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state.isNeedsYou(); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Done {}; }, slow));

    // Quit and start again: the pane resumes its Claude session.
    application->terminate();
    application.reset();
    // The first run's list of windows lets go of the session folder, as a process that ended.
    folders->sessions.reset();
    WindowSessionCoordinator sessions(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
    open(&sessions);
    EXPECT_TRUE(processEventsUntil([&] { return resumed() == 2; }, slow)) << home.fakeClaude("calls").join('\n').toStdString();
}

// A fork of a Claude session (as History forks one) names a session of its own at once, but
// Claude Code keeps no conversation of it until a message is sent: a relaunch forks the parent
// again for the fork that has none, and resumes the fork itself for the one that has.
TEST_F(ClaudeCodeEndToEnd, ARelaunchForksTheParentAgainForAForkWithNothingSentAndResumesOneWithAConversation)
{
    home.write(".claude/projects/-home-parent/parent-1.jsonl", "{}\n");
    open(folders->sessions.get());
    const auto runs = [&](const QString& call) { return home.fakeClaude("calls").count(call); };
    const QString fork = QStringLiteral("run --resume parent-1 --fork-session");
    ASSERT_TRUE(typeInto("claude --resume parent-1 --fork-session"));
    ASSERT_TRUE(processEventsUntil([&] { return runs(fork) == 1; }, slow));
    store().perform(KavrelloCommand::SplitTerminal {});
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size() == 2
                                                && store().terminalProcesses().processID(*pane()); }, slow));
    ASSERT_TRUE(typeInto("claude --resume parent-1 --fork-session"));
    ASSERT_TRUE(processEventsUntil([&] { return runs(fork) == 2; }, slow));
    ASSERT_TRUE(typeInto("Fix the parser"));
    // The two forks' sessions, the one with a conversation and the one without.
    QString talked;
    QString silent;
    ASSERT_TRUE(processEventsUntil([&] {
        const QStringList files = QDir(home.file(".claude/sessions")).entryList({ "*.json" }, QDir::Files);
        for (const QString& name : files) {
            const QString id = QJsonDocument::fromJson(home.read(".claude/sessions/" + name)).object().value("sessionId").toString();
            (ClaudeSessionLookup::Conversations(home.path()).has(id) ? talked : silent) = id;
        }
        return files.size() == 2 && talked.startsWith("fork-") && silent.startsWith("fork-");
    }, slow)) << home.fakeClaude("calls").join('\n').toStdString();

    application->terminate();
    application.reset();
    folders->sessions.reset();
    WindowSessionCoordinator sessions(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
    open(&sessions);
    EXPECT_TRUE(processEventsUntil([&] { return runs(fork) == 3 && runs("run --resume " + talked) == 1; }, slow))
        << home.fakeClaude("calls").join('\n').toStdString();
    EXPECT_EQ(runs("run --resume parent-1"), 0) << "the parent itself, open twice";
    EXPECT_EQ(runs("run --resume " + silent), 0) << "a session without a conversation cannot be resumed";
}

// Codex in three panes: one that was asked something (its hooks named the session), one started
// with "codex resume <id>" and asked nothing yet, and one whose Codex ended and that runs a new
// Codex not asked anything. A relaunch resumes the first two sessions and starts the third afresh.
TEST_F(CodexEndToEnd, ARelaunchResumesTheCodexSessionsThePanesRan)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    home.write(".fake-codex/session-id", "019a-codex-session");
    // As Codex 0.177: the session starts at the first prompt.
    home.write(".fake-codex/events",
        "wait\n"
        "SessionStart\t{\"source\":\"startup\"}\n"
        "UserPromptSubmit\t{\"prompt\":\"Fix the parser\"}\n");
    open(folders->sessions.get());
    const auto calls = [&] { return QString::fromUtf8(home.read(".fake-codex/calls")).split(u'\n', Qt::SkipEmptyParts); };
    const auto split = [&] {
        const qsizetype before = store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size();
        store().perform(KavrelloCommand::SplitTerminal {});
        return processEventsUntil([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size() == before + 1
                                               && store().terminalProcesses().processID(*pane()); }, slow);
    };

    const TerminalDomain::TerminalPaneID asked = *pane();
    ASSERT_TRUE(typeInto("cd ~/project && codex"));
    ASSERT_TRUE(processEventsUntil([&] { return calls().size() == 1; }, slow));
    ASSERT_TRUE(typeInto("Fix the parser"));
    ASSERT_TRUE(processEventsUntil([&] { return navigator().sessionId(asked.rawValue) == "019a-codex-session"; }, slow));

    ASSERT_TRUE(split());
    ASSERT_TRUE(typeInto("cd ~/project && codex resume 019b-resumed"));
    ASSERT_TRUE(processEventsUntil([&] { return calls().size() == 2; }, slow));

    ASSERT_TRUE(split());
    const TerminalDomain::TerminalPaneID again = *pane();
    // In a folder of its own: a report reaches only the one pane that can run its session.
    home.write(".fake-codex/session-id", "019c-ended");
    QDir().mkpath(home.file("other"));
    ASSERT_TRUE(typeInto("cd ~/other && codex"));
    ASSERT_TRUE(processEventsUntil([&] { return calls().size() == 3; }, slow));
    ASSERT_TRUE(typeInto("Fix the parser"));
    ASSERT_TRUE(processEventsUntil([&] { return navigator().sessionId(again.rawValue) == "019c-ended"; }, slow));
    ASSERT_TRUE(typeInto("exit"));
    ASSERT_TRUE(processEventsUntil([&] { return !navigator().paneSessionId(again); }, slow)) << "the ended Codex still counts as running";
    ASSERT_TRUE(typeInto("codex"));
    ASSERT_TRUE(processEventsUntil([&] { return calls().size() == 4; }, slow));

    application->terminate();
    application.reset();
    folders->sessions.reset();
    WindowSessionCoordinator sessions(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
    open(&sessions);
    ASSERT_TRUE(processEventsUntil([&] { return calls().size() == 7; }, slow)) << calls().join('\n').toStdString();
    QStringList relaunched = calls().mid(4);
    relaunched.sort();
    EXPECT_EQ(relaunched, (QStringList { "run", "run resume 019a-codex-session", "run resume 019b-resumed" }));
}

// Claude Code 2.1.358 asks to write a file while its pane is out of view: its PermissionRequest
// hook names the tool and the file's whole path, and ~6 s later, the question still open, its
// Notification hook says "Claude needs your permission". The alert says it as a person would,
// with the branch after it, and the later words neither replace it nor alert again.
TEST_F(ClaudeCodeEndToEnd, ClaudesQuestionAlertSaysWhatItWantsInWords)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "needs git (scripts/bootstrap installs it)";
    ASSERT_NO_FATAL_FAILURE(makeRepository("main"));
    ASSERT_NO_FATAL_FAILURE(installPlugin());
    const QString file = home.file("repo/hello.txt");
    home.write(".fake-claude/session-id", "asks-in-words-1");
    home.write(".fake-claude/events",
        "SessionStart\t{\"session_id\":\"asks-in-words-1\",\"source\":\"startup\"}\n"
        "wait\n"
        "UserPromptSubmit\t{\"session_id\":\"asks-in-words-1\",\"prompt\":\"Please create hello.txt\"}\n"
        "await\tmodel-answered\n"
        "PreToolUse\t{\"session_id\":\"asks-in-words-1\",\"tool_name\":\"Write\",\"tool_input\":{\"file_path\":\"" + file.toUtf8() + "\"}}\n"
        "PermissionRequest\t{\"session_id\":\"asks-in-words-1\",\"cwd\":\"" + home.file("repo").toUtf8() + "\",\"permission_mode\":\"default\","
        "\"tool_name\":\"Write\",\"tool_input\":{\"file_path\":\"" + file.toUtf8() + "\",\"content\":\"hello from stub\\n\"},"
        "\"permission_suggestions\":[{\"type\":\"setMode\",\"mode\":\"acceptEdits\",\"destination\":\"session\"}]}\n"
        "await\tstill-open\n"
        "Notification\t{\"session_id\":\"asks-in-words-1\",\"message\":\"Claude needs your permission\",\"notification_type\":\"permission_prompt\"}\n"
        "wait\n");
    open(folders->sessions.get());
    Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
    toasts.dismissNotify();
    const auto shown = [&]() -> const Notifications::KavrelloInfoToast* {
        QWidget* panel = toasts.notifyPanel();
        return panel ? panel->findChild<Notifications::KavrelloInfoToast*>() : nullptr;
    };
    ASSERT_TRUE(typeInto("cd ~/repo && claude"));
    const TerminalDomain::TerminalPaneID asking = *pane();
    ASSERT_TRUE(processEventsUntil([&] { return home.fakeClaude("ran").contains("SessionStart"); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(130);
        return navigator().branchName(asking) == QStringLiteral("main");
    }, slow));
    // The user works in another pane meanwhile.
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return *pane() != asking && terminals().processID(*pane()); }, slow));
    home.write(".fake-claude/model-answered", "");
    ASSERT_TRUE(processEventsUntil([&] { return shown() != nullptr; }, slow)) << "no alert for the question";
    EXPECT_EQ(shown()->title(), "Claude");
    EXPECT_EQ(shown()->detail().toStdString(), QStringLiteral("Claude wants to write hello.txt \u00B7 \u2387 main").toStdString());
    const QWidget* first = toasts.notifyPanel();

    home.write(".fake-claude/still-open", "");
    ASSERT_TRUE(processEventsUntil([&] { return home.fakeClaude("ran").contains("Notification"); }, slow));
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(toasts.notifyPanels(), QList<QWidget*> { const_cast<QWidget*>(first) }) << "the same question alerted again";
    EXPECT_EQ(navigator().lastDetail(asking.rawValue), "Claude wants to write hello.txt");
    toasts.dismissNotify();
}

// Codex 0.177.3 asks, and the user quits Tolva with the question open. Codex's background server
// keeps the turn: the relaunch resumes the session and Codex shows the same question, reporting
// nothing until it is answered. The pane comes back needing the user, in Codex's words, its row
// named by the session's goal, until Codex's next report.
TEST_F(CodexEndToEnd, ACodexQuestionOpenAtQuitIsAskedAgainAfterTheRelaunch)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    // A session of its own: the contexts store is the process's, shared with the other tests.
    const QString session = QStringLiteral("019e-asked-at-quit");
    home.write(".fake-codex/session-id", session.toUtf8());
    const QByteArray patch = R"("tool_input":{"command":"*** Begin Patch\n*** Add File: hello.txt\n+hello from stub\n*** End Patch\n"})";
    home.write(".fake-codex/events",
        "wait\n"
        "SessionStart\t{\"source\":\"startup\"}\n"
        "UserPromptSubmit\t{\"prompt\":\"Please create hello.txt\"}\n"
        "PreToolUse\t{\"tool_name\":\"apply_patch\"," + patch + "}\n"
        "PermissionRequest\t{\"tool_name\":\"apply_patch\"," + patch + "}\n"
        "title\t[ . ] Action Required | stub | project\n"
        "wait\n");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    const auto permission = AgentRunState::needsYou(AgentLifecycleDomain::AgentNeedReason::permission);
    ASSERT_TRUE(typeInto("cd ~/project && codex"));
    ASSERT_TRUE(processEventsUntil([&] { return terminals().foregroundProcessName(*pane()) == QStringLiteral("codex"); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state == permission; }, slow)) << row().toStdString();
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(130);
        const auto context = navigator().persistence().context("session:" + session);
        return context && context->question == QStringLiteral("Codex wants to add hello.txt");
    }, slow));
    application->requestQuit();
    ASSERT_NE(application->quitConfirmation(), nullptr);
    application->quitConfirmation()->findChild<QPushButton*>(QStringLiteral("kavrello.quitConfirm.quit"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    application.reset();
    folders->sessions.reset();

    // Resumed, Codex asks again with nothing reported; the approval goes on with the turn.
    home.write(".fake-codex/events",
        "title\t[ . ] Action Required | stub | project\n"
        "wait\n"
        "PostToolUse\t{\"tool_name\":\"apply_patch\"}\n"
        "Stop\t{\"last_assistant_message\":\"Created hello.txt.\"}\n");
    WindowSessionCoordinator sessions(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
    open(&sessions);
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return home.read(".fake-codex/calls").contains("run resume " + session.toUtf8()); }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return agent() && agent()->state == permission; }, slow)) << "the open question came back unseen: " << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("needs attention") && row().contains("Please create hello.txt"); }))
        << row().toStdString();
    EXPECT_EQ(navigator().lastDetail(pane()->rawValue), "Codex wants to add hello.txt");
    ASSERT_TRUE(typeInto(QString()));
    EXPECT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Done {}; }, slow)) << row().toStdString();
}

// Claude Code with Tolva's plug-in, its hooks the shipped scripts: in a checkout, its task and
// branch show in the left panel, and after a quit and a new start the resumed session has them
// back from the agent contexts file.
TEST_F(ClaudeCodeEndToEnd, TheAgentsTaskAndBranchReachTheLeftPanelAndOutliveARestart)
{
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_SKIP() << "needs git (scripts/bootstrap installs it)";
    ASSERT_NO_FATAL_FAILURE(makeRepository("feature/login"));
    ASSERT_NO_FATAL_FAILURE(installPlugin());
    // A session of its own: the contexts store is the process's, shared with the other tests.
    home.write(".fake-claude/session-id", "task-session-1");
    const QByteArray todos = R"({"session_id":"task-session-1","tool_name":"TodoWrite","tool_input":{"todos":[)"
                             R"({"content":"Fix the parser","status":"in_progress","activeForm":"Fixing the parser"},)"
                             R"({"content":"Run the tests","status":"pending","activeForm":"Running the tests"}]}})";
    home.write(".fake-claude/events", "SessionStart\t{\"session_id\":\"task-session-1\",\"source\":\"startup\"}\nPreToolUse\t" + todos + "\nwait\n");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(typeInto("cd ~/repo && claude"));
    ASSERT_TRUE(processEventsUntil([&] { return row().contains("Fixing the parser") && row().contains("feature/login"); }, slow))
        << row().toStdString() << " | ran: " << home.fakeClaude("ran").join(',').toStdString() << " | calls: "
        << home.fakeClaude("calls").join(',').toStdString() << " | rows: " << window->findChildren<KavrelloTerminalRow*>().size()
        << " | task: " << navigator().activeTask(pane()->rawValue).value_or("-").toStdString()
        << " | agent: " << (agent() ? agent()->headline().toStdString() : "none");
    const auto work = navigator().agentWork(pane()->rawValue);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->repo, QUrl::fromLocalFile(home.file("repo")));
    EXPECT_EQ(work->branch, "feature/login");
    EXPECT_TRUE(home.fakeClaude("hook-output").isEmpty()) << "hooks print nothing for the agent";

    // The quit writes what the navigator knows at that moment.
    ASSERT_TRUE(processEventsUntil([&] {
        // The window's timers move as the event loop's would: the navigator records at its rebuild.
        folders->timers->advance(130);
        const auto context = navigator().persistence().context("session:task-session-1");
        return context && context->activeTask == "Fixing the parser";
    }, slow));
    // The agent still runs in the pane: the quit asks first, and the user quits.
    application->requestQuit();
    ASSERT_NE(application->quitConfirmation(), nullptr) << "the running agent was not asked about";
    application->quitConfirmation()->findChild<QPushButton*>(QStringLiteral("kavrello.quitConfirm.quit"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    const QJsonObject stored = storedContexts().value("session:task-session-1").toObject();
    EXPECT_EQ(stored.value("activeTask").toString(), "Fixing the parser");
    EXPECT_EQ(stored.value("workRepo").toString(), home.file("repo"));
    EXPECT_EQ(stored.value("branch").toString(), "feature/login");
    application.reset();
    folders->sessions.reset();

    // Started again, the pane resumes the session; its checkout can no longer be read, so its hook
    // names only the session: the task and the work come back from what was stored.
    home.write(".fake-claude/events", "SessionStart\t{\"session_id\":\"task-session-1\",\"source\":\"resume\"}\nwait\n");
    QFile::remove(home.file("repo/.git/HEAD"));
    WindowSessionCoordinator sessions(WindowSessionCoordinator::Options { folders->sessionFolder.path(), false });
    open(&sessions);
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return ran("run --resume task-session-1"); }, slow)) << home.fakeClaude("calls").join('\n').toStdString();
    EXPECT_TRUE(processEventsUntil([&] {
        folders->timers->advance(130);
        return navigator().activeTask(pane()->rawValue) == "Fixing the parser";
    }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return agent() && agent()->activeTask == "Fixing the parser"; }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("feature/login"); }, slow)) << row().toStdString();
}

// A Claude Code session through the moments of real turns, its hooks in the order Claude Code
// 2.1.358 fires them, with the plug-in as an older Tolva installed it: Claude Code's copy lacks the
// hooks after a tool and after a failed turn until the application's start brings it up to date.
// What the pane says is true throughout: working from an approval to the turn's end, idle again
// after a refusal (which Claude Code reports by no hook), no question a minute after a finished
// turn (Claude Code's idle_prompt), and an API error as one at once.
TEST_F(ClaudeCodeEndToEnd, EachMomentOfATurnShowsWhatClaudeDoes)
{
    ASSERT_NO_FATAL_FAILURE(installPlugin());
    const QString installed = home.fakeClaude("installed").value(0);
    QFile tableFile(installed + "/hooks/hooks.json");
    ASSERT_TRUE(tableFile.open(QIODevice::ReadWrite));
    QJsonObject table = QJsonDocument::fromJson(tableFile.readAll()).object();
    QJsonObject hooks = table["hooks"].toObject();
    for (const char* event : { "PostToolUse", "PostToolUseFailure", "StopFailure" })
        hooks.remove(event);
    table["hooks"] = hooks;
    tableFile.resize(0);
    tableFile.write(QJsonDocument(table).toJson());
    tableFile.close();

    home.write(".fake-claude/session-id", "turn-session-1");
    const QByteArray session = R"("session_id":"turn-session-1")";
    const QByteArray write = R"(,"tool_name":"Write","tool_input":{"file_path":"/w/hello.txt","content":"hello\n"}})";
    home.write(".fake-claude/events",
        "SessionStart\t{" + session + ",\"source\":\"startup\"}\nwait\n"
        "UserPromptSubmit\t{" + session + ",\"prompt\":\"Create hello.txt\"}\n"
        "PreToolUse\t{" + session + write + "\nPermissionRequest\t{" + session + write + "\nsay Do you want to create hello.txt?\n"
        // Approved: the tool runs, then the model's next step, then the end.
        "wait\nawait\ttool-ran\nPostToolUse\t{" + session + write + "\nwait\n"
        "Stop\t{" + session + ",\"last_assistant_message\":\"Done.\"}\nwait\n"
        "Notification\t{" + session + ",\"notification_type\":\"idle_prompt\",\"message\":\"Claude is waiting for your input\"}\nwait\n"
        // Refused: Claude Code is back at its prompt and reports nothing.
        "UserPromptSubmit\t{" + session + ",\"prompt\":\"Create it again\"}\n"
        "PreToolUse\t{" + session + write + "\nPermissionRequest\t{" + session + write + "\nwait\nsay Rejected write to hello.txt\nwait\n"
        "UserPromptSubmit\t{" + session + ",\"prompt\":\"Say hi\"}\n"
        "StopFailure\t{" + session + ",\"error\":\"unknown\",\"last_assistant_message\":\"API Error: 400 model-stub: scripted error mode\"}\nwait\n");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    // The bookkeeping's clock, held or moved on by hand: a quiet agent takes no seconds here, and
    // a slow test run makes none.
    std::optional<double> held;
    const std::function<double()> realClock = terminals.clock;
    terminals.clock = [&] { return held ? *held : realClock(); };
    const auto ran = [&](const QString& event) { return home.fakeClaude("ran").count(event); };
    const auto state = [&] { return agent() ? std::optional(agent()->state) : std::nullopt; };
    const AgentRunState permission = AgentRunState::needsYou(AgentLifecycleDomain::AgentNeedReason::permission);

    const auto refreshed = [&] {
        QFile file(installed + "/hooks/hooks.json");
        return file.open(QIODevice::ReadOnly) && file.readAll() == shippedHookTable();
    };
    ASSERT_TRUE(processEventsUntil(refreshed, slow)) << "the start brings Claude Code's copy up to date";
    ASSERT_TRUE(typeInto("claude"));
    ASSERT_TRUE(processEventsUntil([&] { return ran("SessionStart") == 1; }, slow));

    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() == permission; }, slow)) << row().toStdString();
    held = realClock();
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() != permission; }, slow));
    // The agent's next report comes after the key that answered.
    held = realClock();
    EXPECT_EQ(state(), AgentRunState::Working {}) << "the approval goes on with the turn";
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("running"); })) << row().toStdString();
    home.write(".fake-claude/tool-ran", "");
    ASSERT_TRUE(processEventsUntil([&] { return ran("PostToolUse") == 1 && !terminals.agents.typedDuringTurnAt.contains(*pane()); }, slow));
    // The model's next step prints nothing here for a while: the tool's end said it works.
    *held += 10;
    terminals.pollForeground();
    held.reset();
    EXPECT_EQ(state(), AgentRunState::Working {});
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() == AgentRunState::Done {}; }, slow)) << row().toStdString();

    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return ran("Notification") == 1; }, slow));
    QCoreApplication::processEvents();
    terminals.pollForeground();
    EXPECT_FALSE(state() && state()->isNeedsYou()) << "nothing was asked";
    EXPECT_FALSE(terminals.agents.awaitingInputPaneIDs.contains(*pane()));

    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() == permission; }, slow)) << row().toStdString();
    held = realClock();
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() != permission; }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("running"); })) << row().toStdString();
    *held += 3;
    terminals.pollForeground();
    held.reset();
    EXPECT_EQ(state(), AgentRunState::Idle {}) << "a refusal leaves Claude Code at its prompt";

    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return state() == AgentRunState::Error {}; }, slow)) << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("failed"); })) << row().toStdString();
    EXPECT_TRUE(home.fakeClaude("hook-output").isEmpty()) << "hooks print nothing for the agent";
}

// Codex 0.177 runs its hooks in its shared background server: away from the pane, in sessions of
// their own, with no terminal. Its session's reports still reach the pane that runs it.
TEST_F(CodexEndToEnd, ACodexSessionsHooksFromItsBackgroundServerReachItsPane)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    home.write(".fake-codex/session-id", "019a-codex-session");
    home.write(".fake-codex/events",
        "SessionStart\t{\"source\":\"startup\"}\n"
        "wait\n"
        "UserPromptSubmit\t{\"prompt\":\"Fix the parser\"}\n"
        "wait\n"
        "Stop\t{\"last_assistant_message\":\"Parser fixed.\"}\n");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });

    ASSERT_TRUE(typeInto("cd ~/project && codex"));
    const auto ran = [&](const QString& event) { return QString::fromUtf8(home.read(".fake-codex/ran")).split(u'\n').contains(event); };
    ASSERT_TRUE(processEventsUntil([&] { return ran("SessionStart"); }, slow)) << "codex never started its session";
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Working {}; }, slow))
        << "ran: " << home.read(".fake-codex/ran").toStdString() << " | row: " << row().toStdString();
    EXPECT_EQ(agent()->goal, "Fix the parser");
    EXPECT_TRUE(processEventsUntil([&] { return header().contains("Fix the parser"); })) << header().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().startsWith("Fix the parser · running"); })) << row().toStdString();
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Done {}; }, slow)) << row().toStdString();
    EXPECT_TRUE(home.read(".fake-codex/hook-output").isEmpty()) << "hooks print nothing for the agent";
}

// A whole Codex 0.177 turn as the real program runs it against a model: its hooks and notify
// in their order, its hidden title turn (a thread of its own, ended by a notify of its own while
// the user's turn goes on), the question it asks at once, its interface's titles (spinner frames
// drawn after the question's hook ran, then "Action Required"), and a second prompt whose request
// fails with no Stop.
TEST_F(CodexEndToEnd, ACodexTurnShowsItsQuestionItsEndAndItsFailureAsTheyHappen)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    // A session of its own: the contexts store is the process's, shared with the other tests.
    const QString session = QStringLiteral("019b-codex-turn");
    home.write(".fake-codex/session-id", session.toUtf8());
    const QByteArray patch = R"("tool_input":{"command":"*** Begin Patch\n*** Add File: hello.txt\n+hello from stub\n*** End Patch\n"})";
    const QByteArray titleTurn = R"({"type":"agent-turn-complete","thread-id":"019b-title-thread","turn-id":"t-title","client":"codex-tui",)"
                                 R"("input-messages":["Generate a concise, single-line task title of at most 36 characters.\n\nUser prompt:\nPlease create hello.txt"],)"
                                 R"("last-assistant-message":"{\"title\": \"Create hello file\"}"})";
    home.write(".fake-codex/events",
        "title\tproject\n"
        "wait\n"
        "title\t\u280b project\n"
        "SessionStart\t{\"source\":\"startup\"}\n"
        "UserPromptSubmit\t{\"prompt\":\"Please create hello.txt\"}\n"
        "PreModelRequest\t{\"kind\":\"sampling\",\"attempt_number\":1}\n"
        "PreToolUse\t{\"tool_name\":\"apply_patch\"," + patch + "}\n"
        "PostModelRequest\t{\"attempt_number\":1,\"status\":\"completed\",\"error\":null}\n"
        "notify\t" + titleTurn + "\n"
        "await\ttitle-turn-seen\n"
        "PermissionRequest\t{\"tool_name\":\"apply_patch\"," + patch + "}\n"
        "await\tquestion-shown\n"
        "title\t\u2834 Create hello file | project\n"
        "title\t[ . ] Action Required | Create hello file | project\n"
        "wait\n"
        "title\t\u280b Create hello file | project\n"
        "PreModelRequest\t{\"kind\":\"sampling\",\"attempt_number\":1}\n"
        "PostModelRequest\t{\"attempt_number\":1,\"status\":\"completed\",\"error\":null}\n"
        "Stop\t{\"last_assistant_message\":\"Created hello.txt.\"}\n"
        "notify\t{\"type\":\"agent-turn-complete\",\"thread-id\":\"" + session.toUtf8() + "\",\"input-messages\":[\"Please create hello.txt\"],"
        "\"last-assistant-message\":\"Created hello.txt.\"}\n"
        "title\tCreate hello file | project\n"
        "wait\n"
        "UserPromptSubmit\t{\"prompt\":\"Say hi\"}\n"
        "PreModelRequest\t{\"kind\":\"sampling\",\"attempt_number\":1}\n"
        "PostModelRequest\t{\"attempt_number\":1,\"status\":\"failed\",\"error\":\"{\\\"error\\\": {\\\"message\\\": \\\"model overloaded\\\"}}\"}\n"
        "title\tCreate hello file | project\n");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    runClockAhead();
    const auto ran = [&](const QString& event) { return QString::fromUtf8(home.read(".fake-codex/ran")).split(u'\n').count(event); };
    const auto stateIs = [&](const AgentRunState& state) { return agent() && agent()->state == state; };
    // A few of the navigator's rebuilds, with the reports and titles that came meanwhile.
    const auto rebuilds = [&] {
        for (int refresh = 0; refresh < 5; ++refresh) {
            folders->timers->advance(130);
            processEventsUntil([] { return false; }, 50);
        }
    };

    // Started on hooks installed and trusted, Codex has nothing to report before its first prompt:
    // it is not asked to restart.
    ASSERT_TRUE(typeInto("cd ~/project && codex"));
    ASSERT_TRUE(processEventsUntil([&] { return terminals.foregroundProcessName(*pane()) == QStringLiteral("codex"); }, slow));
    auto* banner = window->findChild<WorkspaceNavigatorView*>()->codexBannerView();
    ASSERT_NE(banner, nullptr);
    rebuilds();
    EXPECT_EQ(navigator().codexBanner().state().kind, AgentHooksBanner::State::Kind::hidden);
    EXPECT_FALSE(banner->isVisible());

    // The hidden turn that titles the session ends while the user's turn goes on: nothing ends,
    // and no session of its own is recorded.
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return ran("notify") == 1; }, slow)) << "ran: " << home.read(".fake-codex/ran").toStdString();
    rebuilds();
    EXPECT_TRUE(stateIs(AgentRunState::Working {})) << row().toStdString();
    EXPECT_EQ(navigator().sessionId(pane()->rawValue), session) << "the title turn's thread is not the pane's session";
    EXPECT_FALSE(navigator().persistence().context("session:019b-title-thread"));
    home.write(".fake-codex/title-turn-seen", "");

    // The question, asked at once, shows for as long as it is open, in Codex's words.
    ASSERT_TRUE(processEventsUntil([&] { return agent() && agent()->state.isNeedsYou(); }, slow))
        << "ran: " << home.read(".fake-codex/ran").toStdString() << " | row: " << row().toStdString();
    home.write(".fake-codex/question-shown", "");
    ASSERT_TRUE(processEventsUntil([&] { return paneTitle().startsWith("[ . ] Action Required"); }, slow)) << paneTitle().toStdString();
    EXPECT_TRUE(agent()->state.isNeedsYou()) << "the frames Codex drew before it asked do not answer its question";
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("needs attention"); })) << row().toStdString();
    EXPECT_EQ(navigator().lastDetail(pane()->rawValue), "Codex wants to add hello.txt");

    // Approved: Codex applies the patch, asks its model again and ends its turn.
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Done {}); }, slow)) << row().toStdString();
    EXPECT_EQ(agent()->closingSummary, "Created hello.txt.");
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(130);
        const auto entries = navigator().sessionHistory();
        return std::any_of(entries.cbegin(), entries.cend(), [&](const auto& entry) { return entry.sessionId == session; });
    }, slow));
    for (const auto& entry : navigator().sessionHistory()) {
        EXPECT_NE(entry.sessionId, QStringLiteral("019b-title-thread")) << "the hidden turn is no session of History";
        if (entry.sessionId == session) {
            EXPECT_EQ(entry.title, "Please create hello.txt");
        }
    }

    // The next prompt's request fails: Codex prints the error and is back at its prompt, with no
    // Stop. Once Codex would have asked again, the pane shows the failure.
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return ran("PostModelRequest") == 3; }, slow));
    ASSERT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Working {}); }, slow));
    clockAhead += 1.5;
    EXPECT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Error {}); }, slow)) << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("failed"); })) << row().toStdString();
    EXPECT_EQ(agent()->closingSummary, "model overloaded");
    EXPECT_TRUE(home.read(".fake-codex/hook-output").isEmpty()) << "hooks print nothing for the agent";
}

// The user stops a turn with Esc. Codex 0.177.3 is back at its prompt and reports Interrupt, then
// its model request "cancelled", and no Stop; Claude Code 2.1.358 stops its spinner, prints
// "Interrupted" and reports nothing. Both are idle at once (nothing finished), with their goal.
// Keys typed ahead during a long step that draws nothing stop nothing: the agent works on.
TEST_F(AgentsEndToEnd, ATurnTheUserStopsIsIdleWithItsGoal)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    home.write(".fake-codex/session-id", "019c-codex-stopped");
    home.write(".fake-codex/events",
        "wait\n"
        "SessionStart\t{\"source\":\"startup\"}\n"
        "UserPromptSubmit\t{\"prompt\":\"Write the release notes\"}\n"
        "PreModelRequest\t{\"kind\":\"sampling\",\"attempt_number\":1}\n"
        "await\tstopped\n"
        "Interrupt\t{\"turn_id\":\"t1\",\"model\":\"gpt-5.5\",\"permission_mode\":\"default\"}\n"
        "PostModelRequest\t{\"kind\":\"sampling\",\"attempt_number\":1,\"status\":\"cancelled\",\"error\":null}\n");
    home.write(".fake-claude/session-id", "claude-stopped-1");
    home.write(".fake-claude/events",
        "SessionStart\t{\"session_id\":\"claude-stopped-1\",\"source\":\"startup\"}\nwait\n"
        "UserPromptSubmit\t{\"session_id\":\"claude-stopped-1\",\"prompt\":\"Explain the parser\"}\nawait\tstep-done\nspin\n");
    ASSERT_NO_FATAL_FAILURE(installPlugin());
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    runClockAhead();
    const auto stateIs = [&](const AgentRunState& state) { return agent() && agent()->state == state; };
    // Well inside the 75 s after which a working agent with no sign of life is taken for idle.
    constexpr int promptly = 20000;

    ASSERT_TRUE(typeInto("cd ~/project && codex"));
    ASSERT_TRUE(processEventsUntil([&] { return terminals.foregroundProcessName(*pane()) == QStringLiteral("codex"); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Working {}); }, slow)) << row().toStdString();
    home.write(".fake-codex/stopped", "");
    EXPECT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Idle {}); }, promptly)) << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("idle"); })) << row().toStdString();
    EXPECT_EQ(agent()->goal, "Write the release notes") << "the stopped turn's goal stays";
    EXPECT_EQ(agent()->closingSummary, std::nullopt) << "nothing finished";
    ASSERT_TRUE(typeInto("exit"));
    ASSERT_TRUE(processEventsUntil([&] { return !terminals.foregroundProcessName(*pane()); }, slow));

    ASSERT_TRUE(typeInto("claude"));
    ASSERT_TRUE(processEventsUntil([&] { return home.fakeClaude("ran").contains("SessionStart"); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return stateIs(AgentRunState::Working {}); }, slow)) << row().toStdString();
    const double promptTyped = terminals.view(*pane())->lastUserInputAt();
    ASSERT_TRUE(tool({ "type", "--delay", "15", "and then the tests" }));
    ASSERT_TRUE(processEventsUntil([&] { return terminals.view(*pane())->lastUserInputAt() > promptTyped; }));
    clockAhead += 5;
    terminals.pollForeground();
    EXPECT_TRUE(stateIs(AgentRunState::Working {})) << "typed ahead, quiet step: " << row().toStdString();
    home.write(".fake-claude/step-done", "");
    ASSERT_TRUE(tool({ "key", "Escape" }));
    ASSERT_TRUE(processEventsUntil([&] { return home.fakeClaude("ran").contains("interrupted"); }, slow));
    // Claude Code is quiet at its prompt from here: the bookkeeping's clock moves past the moment
    // a working agent would have drawn its spinner again.
    clockAhead += 5;
    terminals.pollForeground();
    EXPECT_TRUE(stateIs(AgentRunState::Idle {})) << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("idle"); })) << row().toStdString();
    EXPECT_EQ(agent()->goal, "Explain the parser");
    EXPECT_TRUE(home.read(".fake-codex/hook-output").isEmpty() && home.fakeClaude("hook-output").isEmpty()) << "hooks print nothing";
}

// Hooks an earlier Tolva installed: its scripts, Codex's block without the model-request and
// interrupt events, Gemini's entries without AfterTool. The launch brings the scripts up to this
// version's and leaves the configurations alone; while each agent runs on them the hooks banner
// offers the update, whose click rewrites Tolva's entries and backs the file up.
TEST_F(AgentsEndToEnd, HooksAnEarlierVersionInstalledAreUpdatedFromTheBanner)
{
    ASSERT_NO_FATAL_FAILURE(installFakeCodex());
    ASSERT_TRUE(JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).install());
    const QString awk = ".tolva/agent-hooks-tolva/tolva-hook.awk";
    home.write(awk, home.read(awk) + "# as an earlier version had it\n");
    QString codexConfig = "model = \"o3\"\n" + QString::fromUtf8(home.read(".codex/config.toml"));
    for (const char* event : { "PreModelRequest", "PostModelRequest", "Interrupt" }) {
        const QString table = QStringLiteral("[[hooks.%1]]\n").arg(QLatin1String(event));
        const qsizetype at = codexConfig.indexOf(table);
        ASSERT_GE(at, 0) << event;
        qsizetype end = at;
        for (int line = 0; line < 5; ++line)
            end = codexConfig.indexOf(u'\n', end) + 1;
        codexConfig.remove(at, end - at);
    }
    home.write(".codex/config.toml", codexConfig.toUtf8());
    QJsonObject settings = QJsonDocument::fromJson(home.read(".gemini/settings.json")).object();
    QJsonObject geminiHooks = settings["hooks"].toObject();
    geminiHooks.remove("AfterTool");
    settings["hooks"] = geminiHooks;
    settings["theme"] = "dark";
    home.write(".gemini/settings.json", QJsonDocument(settings).toJson());
    const QByteArray olderCodex = home.read(".codex/config.toml");
    const QByteArray olderGemini = home.read(".gemini/settings.json");
    const QString gemini = home.file(".local/bin/gemini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVA_FAKE_GEMINI), gemini));
    QFile::setPermissions(gemini, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    home.write(".fake-codex/session-id", "019d-codex-older");
    home.write(".fake-codex/events", "SessionStart\t{\"source\":\"startup\"}\n");
    home.write(".fake-gemini/session-id", "gemini-older-1");
    home.write(".fake-gemini/events", "SessionStart\t{\"source\":\"startup\"}\n");

    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    EXPECT_TRUE(processEventsUntil(
        [&] { return AgentHookFiles::holdsFiles(AgentHookFiles::scriptsResource.toString(), home.file(".tolva/agent-hooks-tolva")); }, slow))
        << "the launch brings the installed scripts up to this version's";
    EXPECT_EQ(home.read(".codex/config.toml"), olderCodex) << "an agent's configuration is never rewritten unasked";
    EXPECT_EQ(home.read(".gemini/settings.json"), olderGemini);

    const auto* view = window->findChild<WorkspaceNavigatorView*>();
    ASSERT_NE(view, nullptr);
    struct Agent {
        AgentKind kind;
        QString command;
        QString file;
        QByteArray older;
        std::function<QStringList()> missing;
    };
    const std::vector<Agent> agents {
        { AgentKind::codex, "cd ~/project && codex", ".codex/config.toml", olderCodex,
            [&] { return CodexHooksInstaller(home.path(), QProcessEnvironment()).missingEvents(); } },
        { AgentKind::gemini, "gemini", ".gemini/settings.json", olderGemini,
            [&] { return JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).missingEvents(); } },
    };
    for (const Agent& each : agents) {
        SCOPED_TRACE(each.command.toStdString());
        ASSERT_FALSE(each.missing().isEmpty());
        ASSERT_TRUE(typeInto(each.command));
        // It reports through the hooks it has.
        ASSERT_TRUE(processEventsUntil([&] { return terminals().agents.isCooperativeAgent(*pane()); }, slow));
        const QWidget* banner = view->bannerView(each.kind);
        ASSERT_NE(banner, nullptr);
        const auto* title = banner->findChild<QLabel*>(banner->objectName() + ".title");
        const auto* action = banner->findChild<QPushButton*>(banner->objectName() + ".action");
        ASSERT_TRUE(title && action);
        // The navigator's rebuilds run on the test's timers.
        ASSERT_TRUE(processEventsUntil([&] {
            folders->timers->advance(130);
            return banner->isVisible() && action->isVisible();
        }, slow)) << int(navigator().banner(each.kind).state().kind);
        EXPECT_EQ(title->text(), "Update " + displayName(each.kind) + " hooks");
        EXPECT_EQ(action->text(), "Update");
        // Where the banner's wrapped text leaves the button once its layout has settled.
        QPoint last;
        int still = 0;
        ASSERT_TRUE(processEventsUntil([&] {
            const QPoint now = action->mapToGlobal(action->rect().center());
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 5;
        }));
        ASSERT_TRUE(click(action));
        ASSERT_TRUE(processEventsUntil([&] { return each.missing().isEmpty(); }, slow))
            << int(navigator().banner(each.kind).state().kind) << navigator().banner(each.kind).state().message.toStdString();
        EXPECT_EQ(home.read(each.file + ".tolva-bak"), each.older) << "the file as it was is kept beside it";
        EXPECT_TRUE(processEventsUntil([&] {
            folders->timers->advance(130);
            return !banner->isVisible();
        }, slow));
        // The click left the keyboard in the panel: back to the pane.
        store().requestTerminalFocus(*pane());
        ASSERT_TRUE(processEventsUntil([&] { return terminals().view(*pane())->hasFocus(); }, slow));
        ASSERT_TRUE(typeInto("exit"));
        ASSERT_TRUE(processEventsUntil([&] { return !terminals().foregroundProcessName(*pane()); }, slow));
    }
    EXPECT_TRUE(home.read(".codex/config.toml").contains("\nmodel = \"o3\"\n")) << "the user's own settings stay";
    EXPECT_EQ(QJsonDocument::fromJson(home.read(".gemini/settings.json")).object()["theme"].toString(), "dark");
}

// Gemini CLI in a pane. Started before its hooks are installed and idle at its prompt, it is an
// idle agent, not a running command; with its hooks, a turn that ends in an API error (Gemini's
// AfterAgent then carries no answer) is shown as one.
TEST_F(GeminiEndToEnd, GeminiIsIdleUntilAskedAndItsFailedTurnIsAnError)
{
    const QString gemini = home.file(".local/bin/gemini");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVA_FAKE_GEMINI), gemini));
    QFile::setPermissions(gemini, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(home.file("project"));
    home.write(".fake-gemini/session-id", "gemini-session-1");
    open(folders->sessions.get());
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    const auto* view = window->findChild<ProcessHeaderView*>();
    ASSERT_NE(view, nullptr);

    ASSERT_TRUE(typeInto("cd ~/project && gemini"));
    ASSERT_TRUE(processEventsUntil([&] { return terminals().foregroundProcessName(*pane()) == "gemini"; }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return view->agentIconName() == "ai-agent" && row().contains("idle"); }, slow))
        << row().toStdString() << " | icon: " << view->agentIconName().value_or("none").toStdString();
    EXPECT_EQ(view->spinner(), nullptr) << "an agent asked nothing is not working";
    EXPECT_FALSE(agent() && agent()->state.isWorking());
    ASSERT_TRUE(typeInto("exit"));
    ASSERT_TRUE(processEventsUntil([&] { return !terminals().foregroundProcessName(*pane()); }, slow));

    ASSERT_TRUE(JsonHooksInstaller::gemini(home.path(), QProcessEnvironment()).install());
    home.write(".fake-gemini/events",
        "SessionStart\t{\"source\":\"startup\"}\nwait\n"
        "BeforeAgent\t{\"prompt\":\"Say hi\"}\n"
        "AfterAgent\t{\"prompt\":\"Say hi\",\"prompt_response\":\"[no response text]\",\"stop_hook_active\":false}\nwait\n");
    const auto ran = [&](const QString& event) { return QString::fromUtf8(home.read(".fake-gemini/ran")).split(u'\n').contains(event); };
    ASSERT_TRUE(typeInto("gemini"));
    ASSERT_TRUE(processEventsUntil([&] { return ran("SessionStart"); }, slow));
    ASSERT_TRUE(typeInto(QString()));
    ASSERT_TRUE(processEventsUntil([&] { return ran("AfterAgent"); }, slow));
    EXPECT_TRUE(processEventsUntil([&] { return agent() && agent()->state == AgentRunState::Error {}; }, slow)) << row().toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return row().contains("failed"); })) << row().toStdString();
    EXPECT_TRUE(home.read(".fake-gemini/hook-output").isEmpty()) << "hooks print nothing for the agent";
}

} // namespace
} // namespace Kavrello

namespace Kavrello {
namespace {

// The plug-in as an application of the same version but older hooks installed it: the launch
// brings the copy Claude Code runs up to date.
TEST(ClaudePluginLaunch, TheApplicationRefreshesTheCopyClaudeCodeRuns)
{
    static int argc = 1;
    static char name[] = "KavrelloAgentsEndToEndTests";
    static char* argv[] = { name, nullptr };
    QCoreApplication core(argc, argv);
    AgentTesting::TemporaryHome home;
    const QString cached = QStringLiteral(".claude/plugins/cache/claude-code-tolva/tolva/0.1.0/");
    for (const QString& copy : { QStringLiteral(".tolva/claude-code-tolva/plugins/tolva/"), cached }) {
        home.write(copy + ".claude-plugin/plugin.json", R"({"version":"0.1.0"})");
        home.write(copy + "hooks/hooks.json", R"({"hooks":{"Stop":[]}})");
    }
    WindowTesting::WindowFolders folders;
    KavrelloApplication::Options options = folders.applicationOptions();
    options.agentHooksHome = home.path();
    KavrelloApplication application(options);
    EXPECT_TRUE(processEventsUntil([&] { return home.read(cached + "hooks/hooks.json") == shippedHookTable(); }));
    EXPECT_TRUE(home.exists(cached + "scripts/on-post-tool-use.sh"));
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
} // namespace Kavrello

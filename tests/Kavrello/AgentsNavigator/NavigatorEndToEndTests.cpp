// The agents navigator in tolva's main window on a real X display (Xvfb) with real bash shells:
// two agent panes in a repository (a fake `claude` that reports through the agent signals, and a
// silent `codex`) title their workspace with the branch; the left panel's rows show state, goal,
// branch and line counts; a `git switch` reaches the rows; a hidden workspace's agent that needs
// the user marks its row and a click reveals it; the Codex banner installs the hooks; the palette's
// providers list the agents and the session, which the store resumes.
#include "CommandPalette/CommandPaletteStore.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteResultsList.h"
#include "CommandPalette/Views/CommandPaletteRow.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "CommandPalette/Views/CommandPaletteView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "Kavrello/Agents/AgentSessionPersistenceStore.h"
#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Terminal/TerminalProcesses.h"
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "../DisplayApplication.h"
#include "../MainWindowFixture.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include <optional>
#include "Settings/SettingsStore.h"
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using C = KavrelloCommand;

// Reports as Claude Code's hooks would, then follows the words it reads from its pipe; it keeps
// the session's conversation from the first turn, as Claude Code does.
constexpr const char* fakeClaude = R"(#!/bin/sh
exec 3<>"$1"
us=$(printf '\037')
sig() { printf '\033]777;notify;tolva://agent;%s\007' "$1"; }
while read -r word <&3; do
  case $word in
    start) mkdir -p "$HOME/.claude/projects/fake"; : > "$HOME/.claude/projects/fake/s-1.jsonl"
      sig "kind=claude"; sig "working${us}goal=fix the login bug${us}branch=feature/login${us}session=s-1" ;;
    edit) echo more >> notes.txt; sig "working${us}tool=Edit${us}target=notes.txt${us}branch=feature/login" ;;
    permission) sig "awaiting${us}reason=permission Allow the edit?" ;;
    quit) exit 0 ;;
  esac
done
)";

// The same, for one session of its own: the session and the goal are its second and third arguments.
constexpr const char* fakeClaudeSession = R"(#!/bin/sh
exec 3<>"$1"
us=$(printf '\037')
sig() { printf '\033]777;notify;tolva://agent;%s\007' "$1"; }
while read -r word <&3; do
  case $word in
    start) mkdir -p "$HOME/.claude/projects/fake"; : > "$HOME/.claude/projects/fake/$2.jsonl"
      sig "kind=claude"; sig "working${us}goal=$3${us}session=$2" ;;
    quit) exit 0 ;;
  esac
done
)";

class NavigatorEndToEnd : public Testing::DisplayFixture {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("git").isEmpty())
            GTEST_SKIP() << "needs git (scripts/bootstrap installs it)";
        DisplayFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The agent contexts and the agents' configuration live in this home.
        previousHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home()));
    }
    void TearDown() override
    {
        if (pipe >= 0)
            ::close(pipe);
        // git runs on threads that outlive the window; the process must not end under them.
        if (window)
            processEventsUntil([&] { return navigator().runningGitWork() == 0; }, 30000);
        DisplayFixture::TearDown();
        if (previousHome)
            qputenv("HOME", *previousHome);
    }

    QString home() const { return folders->home.path(); }
    QString repo() const { return home() + "/repo"; }
    KavrelloStore& store() const { return window->rootView().context().store(); }
    WorkspaceNavigatorStore& navigator() const { return dynamic_cast<WorkspaceNavigatorStore&>(store().workspaceNavigator()); }
    WorkspaceNavigatorView* panel() const { return window->rootView().shellView().workspaceNavigatorView(); }

    static void writeFile(const QString& path, const QByteArray& text, bool executable = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    void git(const QStringList& arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(repo());
        process.start("git", QStringList { "-c", "user.name=t", "-c", "user.email=t@example.invalid" } + arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    void openWindow(const QByteArray& bashrc = "PS1='$ '\n")
    {
        writeFile(home() + "/.bashrc", bashrc);
        KavrelloApplication::Options options = folders->applicationOptions();
        options.shell = Terminal::LoginShell::fromEnvironment(
            { "PATH=/usr/bin:/bin", "HOME=" + home().toStdString(), "LANG=C.UTF-8", "SHELL=/bin/bash" }, home().toStdString(), "tester");
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->resize(1200, 760);
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
        waitForPrompt();
    }
    Marrowick::LocalProcessTerminalView* view() const
    {
        const auto pane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        return pane ? store().terminalProcesses().view(*pane) : nullptr;
    }
    void waitForPrompt() const
    {
        ASSERT_TRUE(processEventsUntil([&] { return view() != nullptr && !view()->getTerminal().promptMarkRows().empty(); }, 20000));
    }
    void typeLine(const QString& line) const { view()->send(std::string_view((line + u'\r').toStdString())); }
    // The shell reports its folder at its next prompt.
    void enterRepository() const
    {
        typeLine("cd ~/repo");
        const auto pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        ASSERT_TRUE(processEventsUntil([&] {
            return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.value(pane).cwdURL.toLocalFile().endsWith("/repo");
        }));
    }
    void say(const char* word) const
    {
        const std::string line = std::string(word) + "\n";
        ASSERT_EQ(::write(pipe, line.data(), line.size()), ssize_t(line.size()));
    }

    // Waits with the window's timers moving, as the event loop's would.
    bool eventually(const std::function<bool()>& condition) const
    {
        return processEventsUntil(
            [&] {
                folders->timers->advance(130);
                return condition();
            },
            20000);
    }
    QList<QWidget*> rows() const
    {
        QList<QWidget*> result;
        for (QWidget* row : panel()->findChildren<QWidget*>("leftPanel.terminal.agent"))
            result.append(row);
        return result;
    }
    // The agent row of the pane, once it has one.
    QWidget* row(const std::optional<TerminalDomain::TerminalPaneID>& pane) const
    {
        for (QWidget* each : rows()) {
            if (pane && static_cast<KavrelloTerminalRow*>(each)->activity().paneID == pane->rawValue)
                return each;
        }
        return nullptr;
    }
    bool rowShows(const std::optional<TerminalDomain::TerminalPaneID>& pane, const QString& text) const
    {
        const QWidget* found = row(pane);
        return found && found->accessibleName().contains(text);
    }
    QString bannerTitle(AgentKind kind = AgentKind::codex, const char* part = ".title") const
    {
        const QString name = "leftPanel." + rawValue(kind) + "Banner";
        const auto* title = panel()->findChild<QLabel*>(name + part);
        return title && panel()->bannerView(kind)->isVisible() ? title->text() : QString();
    }
    bool key(const QString& chord) const { return tool({ "key", chord }); }
    bool type(const QString& text) const { return tool({ "type", "--delay", "15", text }); }
    CommandPalette::CommandPaletteStore& palette() const { return window->rootView().context().commandPaletteStore(); }
    // The text of the focused pane's screen (a narrow pane wraps lines).
    std::string screen() const
    {
        std::string text;
        for (std::int64_t at = 0; view() && at < view()->getTerminal().rows(); ++at)
            text += Kavrello::Testing::rowText(view()->getTerminal(), at);
        return text;
    }
    // Right-clicks the pane's row in the left panel; its menu once it shows.
    void openRowMenu(const TerminalDomain::TerminalPaneID& pane, QMenu*& menu) const
    {
        QWidget* row = nullptr;
        ASSERT_TRUE(eventually([&] { return (row = panel()->tabsPanel()->terminalRow(pane.rawValue)) != nullptr && row->isVisible(); }));
        const QPoint centre = row->mapToGlobal(row->rect().center());
        ASSERT_TRUE(tool({ "mousemove", QString::number(centre.x()), QString::number(centre.y()) }) && tool({ "click", "3" }));
        ASSERT_TRUE(processEventsUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        }));
    }
    // Right-clicks the pane's row in the left panel and clicks the action of that name in its menu.
    void chooseFromRowMenu(const TerminalDomain::TerminalPaneID& pane, const char* action) const
    {
        QMenu* menu = nullptr;
        ASSERT_NO_FATAL_FAILURE(openRowMenu(pane, menu));
        QAction* chosen = menu->findChild<QAction*>(action);
        ASSERT_TRUE(chosen) << action << " is not offered";
        const QPoint item = menu->mapToGlobal(menu->actionGeometry(chosen).center());
        ASSERT_TRUE(tool({ "mousemove", QString::number(item.x()), QString::number(item.y()) }) && tool({ "click", "1" }));
    }
    // Picks the palette row titled `title` in the mode the chord opened, then presses `activation`;
    // `shown` looks at the row first.
    void runFromPalette(const QString& chord, const QString& query, const QString& title, const QString& activation = "Return",
        const std::function<void(const CommandPalette::CommandPaletteRow&)>& shown = {})
    {
        ASSERT_TRUE(tool({ "windowfocus", "--sync", QString::number(window->winId()) }));
        ASSERT_TRUE(key(chord));
        // Keys go to the palette once its field has claimed the keyboard.
        ASSERT_TRUE(processEventsUntil([&] {
            const CommandPalette::CommandPaletteView* view = window->rootView().commandPalette().view();
            return palette().state().isPresented && view && view->searchField().hasFocus();
        }));
        if (!query.isEmpty()) {
            ASSERT_TRUE(type(query));
        }
        ASSERT_TRUE(eventually([&] {
            const auto selected = palette().state().selectedItem();
            return selected && selected->title == title;
        })) << (palette().state().selectedItem() ? palette().state().selectedItem()->title.toStdString() : "nothing selected");
        if (shown) {
            const CommandPalette::CommandPaletteRow* row = nullptr;
            ASSERT_TRUE(processEventsUntil([&] {
                for (const auto* each : window->findChildren<CommandPalette::CommandPaletteRow*>()) {
                    if (each->isVisible() && each->isSelected() && each->item().title == title)
                        row = each;
                }
                return row != nullptr;
            })) << "no row shows " << title.toStdString();
            shown(*row);
        }
        ASSERT_TRUE(key(activation));
        ASSERT_TRUE(processEventsUntil([&] { return !palette().state().isPresented; }));
    }

    // Set once the test's home replaced it.
    std::optional<QByteArray> previousHome;
    KavrelloMainWindow* window = nullptr;
    int pipe = -1;
};

TEST_F(NavigatorEndToEnd, TwoAgentsInARepositoryAsTheLeftPanelShowsThem)
{
    ASSERT_TRUE(QDir().mkpath(repo()));
    writeFile(repo() + "/notes.txt", "first\n");
    git({ "init", "-q", "-b", "main" });
    git({ "add", "." });
    git({ "commit", "-qm", "init" });
    git({ "switch", "-qc", "feature/login" });
    writeFile(home() + "/claude", fakeClaude, true);
    ASSERT_TRUE(QFile::copy("/bin/sleep", home() + "/codex"));
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));

    // The agent that reports: its row shows its state, goal and declared branch, then its edits.
    const QByteArray fifo = (home() + "/words").toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    enterRepository();
    typeLine("~/claude ~/words");
    ASSERT_TRUE(processEventsUntil([&] { return (pipe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 20000));
    const auto claudePane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    say("start");
    EXPECT_TRUE(eventually([&] { return rowShows(claudePane, "running") && rowShows(claudePane, "feature/login"); }))
        << (rows().isEmpty() ? std::string("no rows") : rows().first()->accessibleName().toStdString());
    say("edit");
    EXPECT_TRUE(eventually([&] { return rowShows(claudePane, "+1/-0"); })) << row(claudePane)->accessibleName().toStdString();

    // The silent one: known by its program, offered the Codex hooks.
    store().perform(C::SplitTerminal {});
    waitForPrompt();
    enterRepository();
    typeLine("~/codex 600");
    const auto codexPane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    EXPECT_TRUE(eventually([&] { return row(codexPane) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return bannerTitle() == "Enable Codex live status"; })) << bannerTitle().toStdString();

    // Two agents, one branch: the workspace is titled after it.
    EXPECT_TRUE(eventually([&] { return store().workspaceStore().activeWorkspaceArea()->title == "feature/login"; }))
        << store().workspaceStore().activeWorkspaceArea()->title.toStdString();

    // A switch in the checkout reaches the row of the agent that declared no branch.
    git({ "switch", "-qc", "other" });
    EXPECT_TRUE(eventually([&] { return rowShows(codexPane, "· other"); })) << row(codexPane)->accessibleName().toStdString();

    // Another workspace in front: the agent that now needs the user marks its row; a click on it
    // brings its pane back.
    const QUuid first = *store().workspaceStore().activeWorkspaceAreaID();
    store().perform(C::CreateWorkspaceArea {});
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceAreaID() != first; }));
    say("permission");
    EXPECT_TRUE(eventually([&] { return rowShows(claudePane, "needs attention"); }));
    QWidget* claude = row(claudePane);
    ASSERT_TRUE(claude);
    const QPoint centre = claude->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, claude->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, claude->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(claude, &press);
    QApplication::sendEvent(claude, &release);
    EXPECT_TRUE(processEventsUntil([&] {
        return store().workspaceStore().activeWorkspaceAreaID() == first
            && store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID == claudePane;
    }));

    // The palette: both agents under "ACTIVE"; the session only in the history mode while it runs.
    const auto history = navigator().sessionHistoryProvider()->items({ "", CommandPaletteDomain::CommandPaletteMode::history }).result();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().id.rawValue, "session:session:s-1");
    EXPECT_EQ(history.first().section, "CLAUDE");
    EXPECT_TRUE(navigator().sessionHistoryProvider()->items({ "", CommandPaletteDomain::CommandPaletteMode::all }).result().isEmpty());
    EXPECT_EQ(navigator().codingAgents().size(), 2);
    // Forking it starts the agent's command line in a new terminal.
    const int panes = store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size();
    store().resumeSession("session:s-1", 0, true);
    EXPECT_EQ(store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size(), panes + 1);
    // The pane is narrow: the line may wrap.
    const auto screen = [&] {
        std::string text;
        for (std::int64_t row = 0; view() && row < view()->getTerminal().rows(); ++row)
            text += Kavrello::Testing::rowText(view()->getTerminal(), row);
        return text;
    };
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("claude --resume s-1 --fork-session") != std::string::npos; })) << screen();

    // Install from the banner writes Codex's configuration.
    auto* install = panel()->findChild<QPushButton*>("leftPanel.codexBanner.action");
    ASSERT_TRUE(install);
    install->click();
    EXPECT_TRUE(eventually([&] { return bannerTitle() == "Restart Codex to activate"; })) << bannerTitle().toStdString();
    EXPECT_TRUE(QFile::exists(home() + "/.codex/config.toml"));

    // A row's change counts open its checkout's changes as one review, titled by the branch.
    auto* counted = static_cast<KavrelloTerminalRow*>(row(claudePane));
    ASSERT_TRUE(counted);
    const QPoint counts = counted->changeCountRect().center();
    ASSERT_FALSE(counted->changeCountRect().isEmpty());
    QMouseEvent countsPress(QEvent::MouseButtonPress, counts, counted->mapToGlobal(counts), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent countsRelease(QEvent::MouseButtonRelease, counts, counted->mapToGlobal(counts), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(counted, &countsPress);
    QApplication::sendEvent(counted, &countsRelease);
    EXPECT_TRUE(processEventsUntil([&] {
        const auto* review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == 1;
    }, 20000));
    say("quit");
}

} // namespace
} // namespace Kavrello

namespace Kavrello {
namespace {

// Every agent with hook files is offered them where Codex is, and the palette installs them
// without the agent running.
TEST_F(NavigatorEndToEnd, EachAgentsHooksFromItsBannerOrThePalette)
{
    ASSERT_TRUE(QFile::copy("/bin/sleep", home() + "/gemini"));
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    for (const AgentKind kind : { AgentKind::codex, AgentKind::grok, AgentKind::gemini, AgentKind::cursor, AgentKind::kiro })
        EXPECT_TRUE(bannerTitle(kind).isEmpty()) << "nothing runs: no offer";

    typeLine("~/gemini 600");
    ASSERT_TRUE(eventually([&] { return bannerTitle(AgentKind::gemini) == "Enable Gemini live status"; })) << bannerTitle(AgentKind::gemini).toStdString();
    EXPECT_TRUE(bannerTitle(AgentKind::codex).isEmpty());
    auto* install = panel()->findChild<QPushButton*>("leftPanel.geminiBanner.action");
    ASSERT_TRUE(install);
    // A banner just shown is still being laid out (its text wraps): the click waits for its place.
    QPoint at;
    ASSERT_TRUE(processEventsUntil([&] {
        const QPoint now = install->mapToGlobal(install->rect().center());
        const bool settled = now == at && QApplication::widgetAt(now) == install;
        at = now;
        return settled;
    }));
    ASSERT_TRUE(click(install));
    EXPECT_TRUE(eventually([&] { return bannerTitle(AgentKind::gemini) == "Restart Gemini to activate"; })) << bannerTitle(AgentKind::gemini).toStdString();
    QFile settings(home() + "/.gemini/settings.json");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("TOLVA_AGENT_KIND=gemini"));

    // Kiro is not running: the palette's command installs its hooks all the same.
    EXPECT_FALSE(QFile::exists(home() + "/.kiro/agents/tolva.json"));
    runFromPalette("ctrl+alt+shift+p", "install hooks for kiro", "Install Hooks for Kiro");
    EXPECT_TRUE(eventually([&] { return QFile::exists(home() + "/.kiro/agents/tolva.json"); }));
}

// An agent's offer depends on that agent alone: Gemini reported through its hooks in the pane,
// then quit; Codex, without hooks, runs next in the same pane and is offered its hooks.
TEST_F(NavigatorEndToEnd, TheCodexBannerShowsInAPaneWhereGeminisHooksReportedBefore)
{
    writeFile(home() + "/gemini",
        "#!/bin/sh\nprintf '\\033]777;notify;tolva://agent;kind=gemini\\007\\033]777;notify;tolva://agent;idle\\037session=g-1\\007'\n"
        "printf 'reported\\n'\nread -r answer\n",
        true);
    ASSERT_TRUE(QFile::copy("/bin/sleep", home() + "/codex"));
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    const auto pane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    typeLine("~/gemini");
    ASSERT_TRUE(processEventsUntil([&] { return screen().find("reported") != std::string::npos; }));
    ASSERT_TRUE(eventually([&] { return store().terminalProcesses().isCooperativeAgent(*pane); }));
    typeLine(QString());

    typeLine("~/codex 600");
    EXPECT_TRUE(eventually([&] { return bannerTitle() == "Enable Codex live status"; })) << bannerTitle().toStdString();
    EXPECT_FALSE(store().terminalProcesses().isCooperativeAgent(*pane));
}

// CODEX_HOME set only in the shell's start-up file: Tolva's own environment does not have it, the
// pane's codex does, and its hooks go where it reads them. Codex then asks the user to trust them.
TEST_F(NavigatorEndToEnd, CodexHooksGoWhereThePanesCodexReadsThem)
{
    ASSERT_FALSE(qEnvironmentVariableIsSet("CODEX_HOME"));
    ASSERT_TRUE(QFile::copy("/bin/sleep", home() + "/codex"));
    openWindow("PS1='$ '\nexport CODEX_HOME=\"$HOME/codex-home\"\n");
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    typeLine("~/codex 600");
    ASSERT_TRUE(eventually([&] { return bannerTitle() == "Enable Codex live status"; })) << bannerTitle().toStdString();

    auto* install = panel()->findChild<QPushButton*>("leftPanel.codexBanner.action");
    ASSERT_TRUE(install);
    install->click();
    ASSERT_TRUE(eventually([&] { return bannerTitle() == "Restart Codex to activate"; })) << bannerTitle().toStdString();
    QFile config(home() + "/codex-home/config.toml");
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("TOLVA_AGENT_KIND=codex"));
    EXPECT_FALSE(QFile::exists(home() + "/.codex/config.toml")) << "not the folder this codex does not read";
    EXPECT_TRUE(bannerTitle(AgentKind::codex, ".subtitle").contains("choose “Trust all and continue”")) << bannerTitle(AgentKind::codex, ".subtitle").toStdString();
}

// The latest stored session of an agent's folder resumes in a new terminal, from a left panel
// row's menu and from the agents palette.
TEST_F(NavigatorEndToEnd, AnAgentsLatestSessionResumesFromTheRowMenuAndThePalette)
{
    ASSERT_TRUE(QFile::copy("/bin/sleep", home() + "/gemini"));
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    const auto first = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    QString folder = store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.value(*first).cwdURL.toLocalFile();
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    // A Gemini session of the pane's folder, stored by an earlier run.
    PersistedAgentContext context;
    context.sessionId = "gem-7";
    context.kind = "gemini";
    context.worktreePath = folder;
    navigator().persistence().setContext(context, "session:gem-7");

    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(*first, "leftPanel.terminal.resumeAgent"));
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size() == 2; }));
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("gemini --resume gem-7") != std::string::npos; }, 20000)) << screen();

    // The agents palette: Alt+Return on the running agent resumes its folder's latest session.
    typeLine("~/gemini 600");
    ASSERT_TRUE(eventually([&] { return navigator().codingAgents().size() == 1; }));
    runFromPalette("ctrl+alt+shift+a", QString(), "Gemini — " + QFileInfo(folder).fileName(), "alt+Return");
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size() == 3; }));
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("gemini --resume gem-7") != std::string::npos; }, 20000)) << screen();
}

// A session that still runs in a pane is shown, not started a second time; once it has ended, a
// row's "Resume Agent Session" starts it again in its own workspace, not in the one on screen.
TEST_F(NavigatorEndToEnd, ALiveSessionIsShownAndAnEndedOneResumesInItsOwnWorkspace)
{
    writeFile(home() + "/claude", fakeClaude, true);
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    const QByteArray fifo = (home() + "/words").toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QUuid agentArea = *store().workspaceStore().activeWorkspaceAreaID();
    const TerminalDomain::TerminalPaneID agentPane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    typeLine("~/claude ~/words");
    ASSERT_TRUE(processEventsUntil([&] { return (pipe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 20000));
    say("start");
    // Its session is the latest one stored for its folder.
    ASSERT_TRUE(eventually([&] {
        const QList<AgentSession> agents = navigator().codingAgents();
        return agents.size() == 1 && navigator().agentResumeCommand(agents.front()).has_value();
    }));
    const AgentSession agent = navigator().codingAgents().front();
    ASSERT_EQ(navigator().agentResumeCommand(agent)->commandLine, "claude --resume s-1");

    store().perform(C::CreateWorkspaceArea {});
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceAreaID() != agentArea; }));
    const QUuid otherArea = *store().workspaceStore().activeWorkspaceAreaID();
    const auto paneCount = [&](const QUuid& area) {
        for (const KavrelloWorkspaceArea& each : store().workspaceStore().workspaceAreas()) {
            if (each.id == area)
                return each.terminalLayout.panes.size();
        }
        return qsizetype(-1);
    };
    const auto inFront = [&](const TerminalDomain::TerminalPaneID& pane) {
        return store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID == pane;
    };

    // Alt+Return on the running agent in the palette: its pane comes forward, nothing starts.
    runFromPalette("ctrl+alt+shift+a", QString(), "Claude — " + agent.folderName(), "alt+Return");
    EXPECT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceAreaID() == agentArea && inFront(agentPane); }));
    EXPECT_EQ(paneCount(agentArea), 1);
    EXPECT_EQ(paneCount(otherArea), 1);

    // The agent ends; from the other workspace, its row's menu resumes it where it ran.
    say("quit");
    ASSERT_TRUE(eventually([&] { return navigator().codingAgents().isEmpty(); }));
    store().perform(C::FocusWorkspaceArea { otherArea });
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(agentPane, "leftPanel.terminal.resumeAgent"));
    ASSERT_TRUE(processEventsUntil([&] { return paneCount(agentArea) == 2; }));
    EXPECT_EQ(store().workspaceStore().activeWorkspaceAreaID(), agentArea);
    EXPECT_EQ(paneCount(otherArea), 1);
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("claude --resume s-1") != std::string::npos; }, 20000)) << screen();
}

// Two Claude sessions of one folder: the first ended in its pane, the second runs in another. The
// first is not live for that: History's Return and its pane's row both start it again, in a new
// terminal, and its History row says how old it is in English.
TEST_F(NavigatorEndToEnd, AnEndedSessionResumesBesideAnotherSessionOfItsFolder)
{
    writeFile(home() + "/claude", fakeClaudeSession, true);
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    const auto start = [&](const char* session, const char* goal) {
        const QByteArray fifo = (home() + "/words-" + session).toLocal8Bit();
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        if (pipe >= 0)
            ::close(pipe);
        pipe = -1;
        typeLine(QString("~/claude ~/words-%1 %1 '%2'").arg(session, goal));
        ASSERT_TRUE(processEventsUntil([&] { return (pipe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 20000));
        say("start");
        ASSERT_TRUE(eventually([&] {
            const auto stored = navigator().persistence().context(QString("session:") + session);
            return stored && stored->goal == goal;
        }));
    };
    const TerminalDomain::TerminalPaneID ended = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    ASSERT_NO_FATAL_FAILURE(start("s-old", "the old goal"));
    say("quit");
    ASSERT_TRUE(eventually([&] { return navigator().codingAgents().isEmpty(); }));
    store().perform(C::SplitTerminal {});
    waitForPrompt();
    const TerminalDomain::TerminalPaneID running = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    ASSERT_NE(running, ended);
    ASSERT_NO_FATAL_FAILURE(start("s-new", "the new goal"));
    ASSERT_TRUE(eventually([&] { return navigator().codingAgents().size() == 1; }));
    const auto panes = [&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size(); };
    const auto focused = [&] { return *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID; };

    // History: the ended session, stamped a moment ago; Return starts it in a new terminal.
    runFromPalette("ctrl+alt+shift+h", "old goal", "the old goal", "Return", [](const CommandPalette::CommandPaletteRow& row) {
        EXPECT_TRUE(row.item().detail && row.item().detail->endsWith("now")) << row.item().detail.value_or("none").toStdString();
    });
    ASSERT_TRUE(processEventsUntil([&] { return panes() == 3; })) << "the running session's pane was shown instead";
    EXPECT_NE(focused(), running);
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("claude --resume s-old") != std::string::npos; }, 20000)) << screen();

    // The ended pane's row resumes its own session, not the folder's latest.
    ASSERT_NO_FATAL_FAILURE(chooseFromRowMenu(ended, "leftPanel.terminal.resumeAgent"));
    ASSERT_TRUE(processEventsUntil([&] { return panes() == 4; })) << "the running session's pane was shown instead";
    EXPECT_NE(focused(), running);
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("claude --resume s-old") != std::string::npos; }, 20000)) << screen();
}

// History's rows are drawn under their agent: two Claude sessions and, between them in time, a
// Codex one show as CLAUDE (the newer, the older), CODEX. Down goes to the row drawn below, the
// older Claude session, and Return resumes that one.
TEST_F(NavigatorEndToEnd, HistorysArrowKeysFollowTheRowsAsTheyAreDrawn)
{
    openWindow();
    const auto stored = [&](const char* id, const char* kind, const char* goal) {
        PersistedAgentContext context;
        context.sessionId = id;
        context.kind = kind;
        context.goal = goal;
        context.cwd = home();
        navigator().persistence().setContext(context, QString("session:") + id);
        writeFile(home() + "/.claude/projects/fake/" + id + ".jsonl", "{}\n");
        // Each newer than the one before.
        const double at = navigator().persistence().context(QString("session:") + id)->updatedAt;
        processEventsUntil([&] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 > at + 0.002; });
    };
    ASSERT_TRUE(QDir().mkpath(home() + "/.claude/projects/fake"));
    stored("c-old", "claude", "the older claude goal");
    stored("x-mid", "codex", "the codex goal");
    stored("c-new", "claude", "the newer claude goal");

    ASSERT_TRUE(tool({ "windowfocus", "--sync", QString::number(window->winId()) }));
    ASSERT_TRUE(key("ctrl+alt+shift+h"));
    ASSERT_TRUE(processEventsUntil([&] {
        const CommandPalette::CommandPaletteView* view = window->rootView().commandPalette().view();
        return palette().state().isPresented && view && view->searchField().hasFocus() && palette().state().items.size() >= 3;
    }));
    QStringList drawn;
    for (const auto& line : window->rootView().commandPalette().view()->results().lines())
        drawn.append(line.isHeader() ? "#" + line.section : palette().state().items[line.index].title);
    EXPECT_EQ(drawn.mid(0, 5), (QStringList { "#CLAUDE", "the newer claude goal", "the older claude goal", "#CODEX", "the codex goal" }));
    ASSERT_EQ(palette().state().selectedItem()->title, "the newer claude goal");
    ASSERT_TRUE(key("Down"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().selectedItem()->title != "the newer claude goal"; }));
    EXPECT_EQ(palette().state().selectedItem()->title, "the older claude goal") << "the row drawn below";
    const auto* shown = [&]() -> const CommandPalette::CommandPaletteRow* {
        for (const auto* row : window->findChildren<CommandPalette::CommandPaletteRow*>()) {
            if (row->isVisible() && row->isSelected())
                return row;
        }
        return nullptr;
    }();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->item().title, "the older claude goal") << "the row shown selected";
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("claude --resume c-old") != std::string::npos; }, 20000)) << screen();
    // The contexts store is the process's: the next test's History starts without these.
    for (const char* id : { "c-old", "x-mid", "c-new" })
        navigator().persistence().removeContext(QString("session:") + id);
}

// Claude Code as History's fork runs it ("claude --resume <id> --fork-session"): the plug-in's
// SessionStart names the fork's own session at once ("source": "fork"), but Claude Code keeps no
// conversation of it until a message is sent. Its program on the shell's PATH.
constexpr const char* fakeClaudeFork = R"(#!/bin/sh
us=$(printf '\037')
sig() { printf '\033]777;notify;tolva://agent;%s\007' "$1"; }
id=$2
[ "$3" = --fork-session ] && id=fork-1
sig "kind=claude"
sig "idle${us}session=$id"
echo "fake claude $id"
while read -r line; do [ "$line" = exit ] && exit 0; done
)";

// A fork the user sent nothing in has no History row of its own, nor a row menu that resumes it:
// "--resume" of its session would end at once ("No conversation found with session ID"). Its
// parent's row stays and resumes the parent.
TEST_F(NavigatorEndToEnd, AForkWithNothingSentHasNoRowThatCannotOpen)
{
    ASSERT_TRUE(QDir().mkpath(home() + "/bin"));
    ASSERT_TRUE(QDir().mkpath(repo()));
    writeFile(home() + "/bin/claude", fakeClaudeFork, true);
    ASSERT_TRUE(QDir().mkpath(home() + "/.claude/projects/-home-repo"));
    writeFile(home() + "/.claude/projects/-home-repo/parent-1.jsonl", "{}\n");
    openWindow("PS1='$ '\nPATH=\"$HOME/bin:$PATH\"\n");
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    PersistedAgentContext parent;
    parent.sessionId = "parent-1";
    parent.kind = "claude";
    parent.goal = "the parent goal";
    parent.cwd = repo();
    navigator().persistence().setContext(parent, "session:parent-1");
    const auto historyIds = [&] {
        QStringList ids;
        for (const auto& item : navigator().sessionHistoryProvider()->items({ "", CommandPaletteDomain::CommandPaletteMode::history }).result())
            ids.append(item.id.rawValue);
        return ids;
    };

    // Alt+Return on the parent's History row forks it; nothing is sent, and the fork ends.
    runFromPalette("ctrl+alt+shift+h", "parent goal", "the parent goal", "alt+Return");
    ASSERT_TRUE(processEventsUntil([&] { return screen().find("fake claude fork-1") != std::string::npos; }, 20000)) << screen();
    const TerminalDomain::TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    ASSERT_TRUE(eventually([&] { return navigator().persistence().context("session:fork-1").has_value(); })) << "the fork is a session of its own";
    typeLine("exit");
    ASSERT_TRUE(eventually([&] { return navigator().codingAgents().isEmpty(); }));

    EXPECT_EQ(historyIds(), QStringList { "session:session:parent-1" }) << "the fork's row could only fail";

    QMenu* menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRowMenu(pane, menu));
    EXPECT_EQ(menu->findChild<QAction*>("leftPanel.terminal.resumeAgent"), nullptr) << "the pane's fork has nothing to resume";
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activePopupWidget() == nullptr; }));

    // The parent's row resumes the parent.
    runFromPalette("ctrl+alt+shift+h", "parent goal", "the parent goal");
    EXPECT_TRUE(processEventsUntil([&] { return screen().find("fake claude parent-1") != std::string::npos; }, 20000)) << screen();
}

// What the navigator recorded a moment before the user quits is in the agent contexts file
// when the application has ended, not half a second later.
TEST_F(NavigatorEndToEnd, QuittingWritesTheAgentContextsOfThatMoment)
{
    openWindow();
    AgentSessionPersistenceStore& contexts = navigator().persistence();
    PersistedAgentContext context;
    context.sessionId = "late-1";
    context.kind = "claude";
    context.goal = "the last words";
    contexts.setContext(context, "session:late-1");
    ASSERT_TRUE(contexts.isSaveScheduled());
    application->requestQuit();
    QFile file(contexts.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object().value("session:late-1").toObject();
    EXPECT_EQ(stored.value("goal").toString(), "the last words");
}

TEST_F(NavigatorEndToEnd, TheBannerTheBackgroundAndTheFocusOfThePanel)
{
    openWindow();
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    ASSERT_TRUE(processEventsUntil([&] { return panel() && panel()->isVisible(); }));
    EXPECT_TRUE(navigator().isPolling()) << "shown: the navigator polls";
    EXPECT_FALSE(panel()->codexBannerView()->isVisible());

    // An uncooperative Codex: offered; dismissed, it stays away.
    AgentHooksBanner& banner = navigator().codexBanner();
    banner.refresh({ .uncooperative = true });
    EXPECT_EQ(bannerTitle(), "Enable Codex live status");
    EXPECT_TRUE(panel()->findChild<QPushButton*>("leftPanel.codexBanner.action")->isVisible());
    panel()->findChild<QToolButton*>("leftPanel.codexBanner.dismiss")->click();
    EXPECT_FALSE(panel()->codexBannerView()->isVisible());
    banner.refresh({ .uncooperative = true });
    EXPECT_FALSE(panel()->codexBannerView()->isVisible());

    // The translucency setting switches the background at once.
    Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    ASSERT_TRUE(settings.setBool("tolva.sidebar.translucency", false));
    EXPECT_FALSE(panel()->isTranslucent());
    EXPECT_EQ(panel()->backgroundColor().alpha(), 255);
    ASSERT_TRUE(settings.setBool("tolva.sidebar.translucency", true));
    EXPECT_LT(panel()->backgroundColor().alpha(), 255);

    // A press on the panel moves the window's focus there; hidden, the panel stops the poll.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 200), panel()->mapToGlobal(QPointF(20, 200)), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(panel(), &press);
    EXPECT_TRUE(processEventsUntil([&] { return panel()->isPanelFocused(); }));
    store().perform(C::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { false } });
    EXPECT_TRUE(processEventsUntil([&] { return !navigator().isPolling(); }));
}

} // namespace
} // namespace Kavrello

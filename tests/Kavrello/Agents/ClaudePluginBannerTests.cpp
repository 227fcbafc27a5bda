// The Claude Code plug-in's capsule over a store with real shells (offscreen).
#include "AgentTestSupport.h"

#include "../Store/StoreTestSupport.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Kavrello/Agents/KavrelloClaudePluginBanner.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using StoreTesting::StoreWindow;
using State = KavrelloStore::ClaudePluginInstallState;
using InstallKind = State::Kind;

// The fake `claude` first on the shells' PATH, for the test's length.
struct FakeClaudeOnPath {
    // Members initialise in declaration order, so the home exists before PATH is saved. A child
    // process copies the environment when it starts, so this object must be built before the
    // window whose shell is to find the fake.
    FakeClaudeOnPath()
        : previous(qgetenv("PATH"))
    {
        home.installFakeClaude();
        // Prepending keeps the system's folders behind the fake one, so the pane's shell still
        // finds programs such as sleep.
        qputenv("PATH", QFile::encodeName(home.file(".local/bin")) + ':' + previous);
    }
    // The destructor body runs before the members are destroyed, so PATH stops naming the
    // temporary folder while that folder still exists.
    ~FakeClaudeOnPath() { qputenv("PATH", previous); }

    AgentTesting::TemporaryHome home;
    QByteArray previous;
};

// Member order matters here. Members are destroyed in reverse, so the host goes first and takes
// the banner, its child, with it while the store the banner watches is still alive. The banner
// pointer is therefore never deleted by hand.
struct BannerWindow {
    BannerWindow()
    {
        host.resize(900, 600);
        banner = new KavrelloClaudePluginBanner(window.store->claudePluginOffer(), &host);
        host.show();
    }
    KavrelloStore& store() const { return *window.store; }
    // An empty result means the store has no install state at all, which the tests treat as "no
    // capsule".
    std::optional<InstallKind> kind() const { return store().claudePluginInstall() ? std::optional(store().claudePluginInstall()->kind) : std::nullopt; }
    Terminal::TerminalProcesses& terminals() const { return store().terminalProcesses(); }
    // The focused pane with a live shell, offered the plug-in.
    TerminalPaneID offeredPane()
    {
        const TerminalPaneID pane = window.focusedPane();
        // The terminal view has to exist before the offer, because the restart test goes on to
        // type into this pane and read its foreground process.
        terminals().makeOrReuseTerminalView(window.active().terminalLayout.panes[pane]);
        store().handleAgentPluginMissing(pane);
        return pane;
    }

    StoreWindow window;
    QWidget host;
    KavrelloClaudePluginBanner* banner = nullptr;
};

TEST(KavrelloClaudePluginBanner, ShowsTheStoresStateAndNothingElse)
{
    BannerWindow w;
    EXPECT_EQ(w.banner->objectName(), "kavrello.claudePluginBanner");
    EXPECT_FALSE(w.banner->isVisible()) << "no state, no capsule";
    // One expected look of the capsule: a null action means the button is hidden, closes says
    // whether the user may dismiss it, and tooltip is compared as a prefix.
    struct Case {
        State state;
        const char* title;
        const char* action;
        bool closes;
        QString tooltip;
    };
    const Case cases[] = {
        { State::of(InstallKind::suggested), "Install the plugin so Tolva can follow Claude", "Install", true, "Tolva detected Claude Code" },
        { State::of(InstallKind::updateAvailable), "Updated Tolva hooks available", "Update", true, "This Tolva ships newer" },
        { State::of(InstallKind::installing), "Installing the Claude Code plugin…", nullptr, false, "Registering the plugin" },
        { State::of(InstallKind::installed), "Plugin installed. Restart Claude to activate it", "Restart Claude", true, "Hooks only load" },
        { State::of(InstallKind::restarting), "Restarting Claude (resuming your session)…", nullptr, false, "Closing and reopening" },
        { State::failed(QString(300, u'm')), "Couldn’t install the plugin", "Retry", true, QString(300, u'm') },
    };
    // The cases share one banner, so each step also checks that the previous state's button and
    // text are replaced. After "installing" has hidden the button, "installed" has to bring it
    // back.
    for (const Case& c : cases) {
        w.store().setClaudePluginInstall(c.state);
        ASSERT_TRUE(w.banner->isVisible());
        EXPECT_EQ(w.banner->titleLabel()->text(), QString::fromUtf8(c.title));
        // isVisibleTo asks about the button relative to the banner, so the answer does not depend
        // on whether the windows above it are on screen.
        EXPECT_EQ(w.banner->actionButton()->isVisibleTo(w.banner), c.action != nullptr) << c.title;
        if (c.action) {
            EXPECT_EQ(w.banner->actionButton()->text(), c.action);
        }
        EXPECT_EQ(w.banner->closeButton()->isVisibleTo(w.banner), c.closes) << c.title;
        EXPECT_TRUE(w.banner->toolTip().startsWith(c.tooltip)) << c.title;
    }
    EXPECT_EQ(w.banner->closeButton()->toolTip(), "Not now");

    // Centred, its capsule 42 below the top, and gone with the state.
    const auto titleTop = [&] { return w.banner->titleLabel()->geometry().translated(w.banner->pos()).top(); };
    // Layout settles in the event loop, hence the wait. The label's geometry is relative to its
    // parent and is moved by the banner's position to give host coordinates. With a padding of 42,
    // the title's top must lie strictly between 42 and 54.
    EXPECT_TRUE(Testing::processEventsUntil([&] {
        return titleTop() > KavrelloClaudePluginBanner::topPadding && titleTop() < KavrelloClaudePluginBanner::topPadding + 12;
    })) << titleTop();
    // The host is 900 wide, so the centre should be 450. The tolerance of 1 absorbs the rounding
    // of integer rectangles.
    EXPECT_NEAR(w.banner->geometry().center().x(), w.host.width() / 2, 1);
    w.store().setClaudePluginInstall(std::nullopt);
    EXPECT_TRUE(Testing::processEventsUntil([&] { return !w.banner->isVisible(); }));
}

TEST(KavrelloClaudePluginBanner, ItsButtonsInstallAndDismiss)
{
    BannerWindow w;
    // No terminal view is made here: installing needs an offered pane, not a running shell.
    w.store().handleAgentPluginMissing(w.window.focusedPane());
    w.banner->actionButton()->click();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return w.kind() == InstallKind::installed; }));
    EXPECT_EQ(w.window.installer->installs.size(), 1);
    w.window.installer->failure = QStringLiteral("Can’t find the Claude Code CLI (claude) on your PATH.");
    // The state is already "failed" before the click, so the kind alone would prove little. The
    // tooltip changing from "x" to the installer's message shows that a second attempt ran.
    w.store().setClaudePluginInstall(State::failed("x"));
    w.banner->actionButton()->click();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return w.kind() == InstallKind::failed; }));
    EXPECT_EQ(w.banner->toolTip(), "Can’t find the Claude Code CLI (claude) on your PATH.") << "Retry ran the installer again";
    w.banner->closeButton()->click();
    EXPECT_EQ(w.kind(), std::nullopt);
    // Closing does more than clear the state: the dismissal is also written to the settings.
    EXPECT_TRUE(w.window.settings.read(Settings::SettingsKeys::pluginInstallDismissed));
}

TEST(KavrelloClaudePluginBanner, RestartEndsOnlyClaude)
{
    // Declared before the window so that the pane's shell inherits the changed PATH, and destroyed
    // after it.
    FakeClaudeOnPath fake;
    BannerWindow w;
    // Without a pane there is nothing to restart.
    w.store().setClaudePluginInstall(State::of(InstallKind::installed));
    // Called directly, with no pane offered yet. The notice must still go away instead of staying
    // on "restarting".
    w.banner->restartClaude();
    EXPECT_EQ(w.kind(), std::nullopt);

    // Another program now holds the pane: it keeps running and nothing is typed.
    const TerminalPaneID pane = w.offeredPane();
    w.terminals().sendInput(pane, QStringLiteral("sleep 30\r"));
    // The restart decides by what runs in the pane, so the click has to wait until the shell has
    // really handed the foreground to sleep.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return w.terminals().foregroundProcessName(pane) == QStringLiteral("sleep"); }, 20000));
    w.store().setClaudePluginInstall(State::of(InstallKind::installed));
    w.banner->actionButton()->click();
    EXPECT_EQ(w.kind(), std::nullopt);
    // Input still queued by the click would be delivered here, before the check that sleep kept
    // running.
    Testing::drainPostedEvents();
    EXPECT_EQ(w.terminals().foregroundProcessName(pane), QStringLiteral("sleep"));
    // Ctrl-C ends sleep. The shell must have the foreground back before "claude" is typed, or the
    // line would go to the wrong program.
    w.terminals().sendInput(pane, QStringLiteral("\x03"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !w.terminals().hasForegroundJob(pane); }, 20000));

    // Claude itself: ended, then started again in the same shell. Its session has no
    // conversation yet, so there is nothing to resume ("--continue" would end at once).
    fake.home.write(".fake-claude/session-id", "banner-session-1");
    w.terminals().sendInput(pane, QStringLiteral("claude\r"));
    // Claude runs once it has written its session's file.
    const auto claudeRuns = [&] {
        // The lookup starts from the shell's process ID, which may be absent, so it is tested
        // before it is dereferenced.
        const auto shell = w.terminals().processID(pane);
        return shell && ClaudeSessionLookup(fake.home.path()).claudeSessionId(*shell) == QStringLiteral("banner-session-1");
    };
    ASSERT_TRUE(Testing::processEventsUntil(claudeRuns, 20000));
    const auto restart = [&] {
        // The pane is offered again on each call because a finished restart forgets it, as the
        // check on claudePluginPaneID below shows.
        w.store().handleAgentPluginMissing(pane);
        w.store().setClaudePluginInstall(State::of(InstallKind::installed));
        w.banner->actionButton()->click();
        EXPECT_EQ(w.kind(), InstallKind::restarting);
    };
    restart();
    // The list's count matches whole entries, so "run " stands for a start without arguments: once
    // typed by the test, once by the restart. A start with --resume would not be counted.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return fake.home.fakeClaude("calls").count("run ") == 2; }, 20000))
        << fake.home.fakeClaude("calls").join(',').toStdString();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return !w.kind(); }));
    EXPECT_EQ(w.store().claudePluginPaneID(), std::nullopt);

    // Once the session holds a conversation, that session is resumed.
    fake.home.write(".claude/projects/-work-repo/banner-session-1.jsonl", "{}\n");
    // The restarted Claude must be recognisable by its session again before a second restart can
    // resume that session.
    ASSERT_TRUE(Testing::processEventsUntil(claudeRuns, 20000));
    restart();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return fake.home.fakeClaude("calls").contains("run --resume banner-session-1"); }, 20000))
        << fake.home.fakeClaude("calls").join(',').toStdString();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return !w.kind(); }));

    // A state the user reached meanwhile is left alone by the restart's end.
    w.store().setClaudePluginInstall(State::of(InstallKind::suggested));
    // Called by hand to play the late end of a restart, at a time when the state is no longer
    // "restarting".
    w.store().clearPluginRestartNotice();
    Testing::drainPostedEvents();
    EXPECT_EQ(w.kind(), InstallKind::suggested);
}

} // namespace
} // namespace Kavrello

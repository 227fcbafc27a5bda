// Live panes in tolva's windows on a real X display (Xvfb, started here) with real shells: a
// running bash moved to a new tab and then to a new window keeps its process, variables,
// scrollback and record; a long command in a hidden workspace raises a system notification.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Wiring/TerminalReportWiring.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Notifications/KavrelloSystemNotifier.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Terminal/PasteTerminalView.h"
#include "../Window/WindowTestSupport.h"
#include "../VirtualDisplay.h"
#include "../../EventLoopTestSupport.h"
#include "../../PrivateSessionBus.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using TerminalDomain::TerminalPaneID;
using TerminalProcessDomain::TerminalProcess;

// Processes events while it waits, without which neither shell output nor window events would
// arrive. Returns false when the limit, 20 seconds by default, runs out; the caller decides
// whether that is a failure.
bool waitUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    return ::Testing::processEventsUntil(condition, limitMs);
}

// Reads the normal buffer with its scrollback, so lines that have scrolled off the screen can
// still be found. The length is passed on explicitly instead of relying on a terminating zero.
// Without text the result is empty, which a waiting caller takes as not yet.
QString bufferText(const Marrowick::Terminal& terminal)
{
    const auto text = terminal.textOfBuffer(Marrowick::Terminal::BufferKind::normal);
    if (!text)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(text->data.data()), qsizetype(text->data.size()));
}

// SetUp stops once the QApplication exists and opens no window. A test therefore calls open()
// itself, after it has changed the options or started a bus, and store() may be used only from
// then on.
class PaneEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        // Each test has its own X server, so windows, selections and focus do not carry over from
        // one test to the next.
        display = std::make_unique<Testing::VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        // These must be in place before QApplication is constructed, as that is when Qt chooses
        // its platform and display.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("TOLVA_TEST_HOST", "1", 1);
        // Static because QApplication holds on to argc and argv by reference for its whole life.
        static int argc = 1;
        static char name[] = "KavrelloPanesEndToEndTests";
        static char* argv[] = { name, nullptr };
        qtApplication = std::make_unique<QApplication>(argc, argv);
        // Keeps the event loop from being told to quit when a window closes.
        QApplication::setQuitOnLastWindowClosed(false);
        folders = std::make_unique<WindowTesting::WindowFolders>();
    }

    void open(KavrelloApplication::Options options)
    {
        // The options are moved in, so a caller has to finish changing them before it calls this.
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->resize(1100, 700);
        // Waits until the window is really on screen, since the terminals' reports are wired when
        // it is shown. A failure here leaves only this method.
        ASSERT_TRUE(waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        // The windows are destroyed while the QApplication still exists; the X display, not reset
        // here, goes last with the fixture.
        application.reset();
        folders.reset();
        qtApplication.reset();
    }

    // After a pane has moved there are two windows with a store each; store() stays with the
    // first.
    static KavrelloStore& storeOf(KavrelloMainWindow* main) { return main->rootView().context().store(); }
    KavrelloStore& store() const { return storeOf(window); }

    std::unique_ptr<Testing::VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

TEST_F(PaneEndToEnd, AMovedShellKeepsItsProcessVariablesScrollbackAndRecord)
{
    open(folders->applicationOptions());
    // A new window starts with one focused pane, and its id stays the same through all the moves
    // below.
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    Terminal::TerminalProcesses& source = store().terminalProcesses();
    ASSERT_TRUE(waitUntil([&] { return source.processID(pane).has_value(); }));
    // Kept as the measure for the whole test: the same number after each move means that the shell
    // was never started again.
    const pid_t shell = *source.processID(pane);
    // The variable is set in this shell alone and not exported, so a new shell in the pane would
    // not know it.
    source.sendInput(pane, QStringLiteral("TOLVA_MARK=kept42\r"));
    // With 300 pauses of 0.01 seconds the output runs for at least three seconds, so the moves are
    // meant to fall in the middle of it. At the end $$ prints the shell's own process id.
    source.sendInput(pane, QStringLiteral("for i in $(seq 1 300); do echo stream-$i; sleep 0.01; done; echo done-$TOLVA_MARK-$$\r"));
    // The command's start as the shell integration reports it.
    ASSERT_TRUE(bool(source.onCommandStarted)) << "the window wires its terminals' reports when shown";
    // The callback is called by hand, so the running record does not depend on start-up files that
    // report commands.
    source.onCommandStarted(pane, QStringLiteral("for i in $(seq 1 300)"));
    // A copy, because the first window's record is gone once the pane has moved to the new window.
    const TerminalProcess running = *store().terminalProcessStore().processes().constFind(pane);
    ASSERT_TRUE(running.phase.isRunning());
    // The line break keeps stream-200 from matching, and the typed command holds only stream-$i.
    // Output is thus known to flow before the pane moves.
    ASSERT_TRUE(waitUntil([&] { return bufferText(source.view(pane)->getTerminal()).contains(QStringLiteral("stream-20\n")); }));

    // Move to New Tab needs a second pane beside it.
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    store().perform(KavrelloCommand::MoveTerminalToNewTab { pane });
    ASSERT_EQ(store().workspaceStore().workspaceAreas().size(), 2);
    // The new tab becomes the active one and holds this pane alone.
    EXPECT_EQ(store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.keys(), QList<TerminalPaneID> { pane });
    // The leaf is built by the new layout some time after the command. Comparing the view's
    // address shows that the existing terminal was taken over and not replaced by a new one.
    ASSERT_TRUE(waitUntil([&] {
        auto* leaf = window->findChild<KavrelloPaneLeaf*>(QStringLiteral("kavrello.paneLeaf.") + pane.rawValue);
        return leaf && leaf->isVisible() && leaf->terminalView() == source.view(pane) && leaf->header();
    })) << "the new tab hosts the same view, with its header";
    EXPECT_EQ(source.processID(pane), shell);

    store().perform(KavrelloCommand::MoveTerminalToNewWindow { pane });
    ASSERT_TRUE(waitUntil([&] { return application->windows().size() == 2; }));
    KavrelloMainWindow* moved = application->windows().back();
    KavrelloStore& target = storeOf(moved);
    // The first window must give up everything: the view, the process record and the pane's place
    // in the layout. Otherwise both windows would claim one shell.
    EXPECT_EQ(source.view(pane), nullptr);
    EXPECT_FALSE(store().terminalProcessStore().processes().contains(pane));
    // All workspaces are searched, since the pane was last in the second one and came from the
    // first.
    for (const KavrelloWorkspaceArea& area : store().workspaceStore().workspaceAreas())
        EXPECT_FALSE(area.terminalLayout.panes.contains(pane));
    ASSERT_NE(target.terminalProcesses().view(pane), nullptr);
    EXPECT_EQ(target.terminalProcesses().processID(pane), shell) << "never restarted";
    ASSERT_EQ(target.workspaceStore().workspaceAreas().size(), 1);
    const TerminalProcess arrived = *target.terminalProcessStore().processes().constFind(pane);
    // The phase is compared as a whole, so a record made afresh on arrival, with a new start time,
    // would fail.
    EXPECT_EQ(arrived.phase, running.phase) << "same phase and start time";
    // This is the one part of the record that has to change: it must name the workspace in the new
    // window.
    EXPECT_EQ(arrived.workspaceAreaID, target.workspaceStore().activeWorkspaceArea()->id);

    const Marrowick::Terminal& terminal = target.terminalProcesses().view(pane)->getTerminal();
    // For a shell with process id 4711 this is done-kept42-4711. The typed command contains the
    // unexpanded names, so only the shell's answer can match.
    const QString done = QStringLiteral("done-kept42-%1\n").arg(shell);
    ASSERT_TRUE(waitUntil([&] { return bufferText(terminal).contains(done); }, 30000)) << "the variable answers in the same shell";
    const QString text = bufferText(terminal);
    // Each search starts behind the previous match, so the lines must be there in order and not
    // merely somewhere. The line break in the pattern keeps stream-1 from matching stream-10.
    qsizetype at = 0;
    for (int i = 1; i <= 300; ++i) {
        const QString line = QStringLiteral("stream-%1\n").arg(i);
        const qsizetype found = text.indexOf(line, at);
        ASSERT_GE(found, 0) << "line " << i << " lost";
        at = found + line.size();
    }
    // The header in the new window shows the running record.
    ASSERT_TRUE(waitUntil([&] {
        // Looked up in the new window, where the leaf is built anew; a spinner there means that
        // the command still counts as running.
        auto* leaf = moved->findChild<KavrelloPaneLeaf*>(QStringLiteral("kavrello.paneLeaf.") + pane.rawValue);
        return leaf && leaf->header() && leaf->header()->spinner();
    }));
}

// A failure an agent reports with a settle time (Codex may ask its model again) is held back that
// long; the pane moved to another window meanwhile shows it there once the time is up.
TEST_F(PaneEndToEnd, APaneMovedToAnotherWindowKeepsTheReportItHoldsBack)
{
    using AgentLifecycleDomain::AgentRunState;
    open(folders->applicationOptions());
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    Terminal::TerminalProcesses& source = store().terminalProcesses();
    ASSERT_TRUE(waitUntil([&] { return source.processID(pane).has_value(); }));
    // The octal escapes reach the terminal as control characters only when printf writes them; the
    // typed line itself is plain text. The first report sets the working state, the second fails
    // with a settle time of 3.
    source.sendInput(pane, QStringLiteral("printf '\\033]777;notify;tolva://agent;working|goal=Write the notes\\007"
                                          "\\033]777;notify;tolva://agent;failed|summary=model overloaded|settle=3\\007'\r"));
    // Waits for the second report to be held, so the move is sure to happen with one pending.
    ASSERT_TRUE(waitUntil([&] { return source.agents.heldReports.contains(pane); }));
    EXPECT_EQ(source.lifecycleState(pane), AgentRunState::Working {}) << "held back: Codex may ask again";

    // The split gives the first window another pane, so it is not left empty when this one goes.
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    store().perform(KavrelloCommand::MoveTerminalToNewWindow { pane });
    ASSERT_TRUE(waitUntil([&] { return application->windows().size() == 2; }));
    Terminal::TerminalProcesses& target = storeOf(application->windows().back()).terminalProcesses();
    ASSERT_NE(target.view(pane), nullptr);
    // The move must neither release the held failure early nor lose the state that is shown until
    // then.
    EXPECT_EQ(target.lifecycleState(pane), AgentRunState::Working {});
    // The capture copies the old clock before the assignment takes place, so the new one calls the
    // old and not itself. Four seconds ahead is past the settle time of 3, without any sleeping.
    target.clock = [real = target.clock] { return real() + 4; };
    // Polled by hand so that the held report is looked at now, with the new clock; the state is
    // read right after it.
    target.pollForeground();
    EXPECT_EQ(target.lifecycleState(pane), AgentRunState::Error {}) << "its settle time is up in the new window";
}

TEST_F(PaneEndToEnd, ALongCommandInAHiddenWorkspaceRaisesANotification)
{
    // Checked before anything is opened, because a shell without these start-up files would leave
    // the test waiting for reports that do not come.
    if (access("/usr/bin/zsh", X_OK) != 0 && access("/bin/zsh", X_OK) != 0)
        GTEST_SKIP() << "needs zsh: its start-up files report each command's end";
    KavrelloApplication::Options options = folders->applicationOptions();
    // The login shell with the generated start-up files, which report commands.
    options.shell.executable = access("/usr/bin/zsh", X_OK) == 0 ? "/usr/bin/zsh" : "/bin/zsh";
    options.shell.execName = "zsh";
    // The default arguments of the test options are dropped, so that the application's own
    // start-up files take effect.
    options.shell.arguments.clear();
    open(std::move(options));
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    ASSERT_TRUE(waitUntil([&] { return terminals.processID(pane).has_value(); }));

    QStringList posted;
    CommandAgentAlerts::Delivery delivery;
    // Answers that the application is in the background, so the alert does not depend on which
    // window has the focus on the virtual display.
    delivery.isApplicationActive = [] { return false; };
    // The three parts are joined into one string, so the checks below can compare its start and
    // its end. The last argument, for a failed delivery, is ignored, as this one succeeds.
    delivery.notify = [&](const QString& title, const QString& body, const QString& paneID, std::function<void()>) {
        posted.append(title + u'|' + body + u'|' + paneID);
    };
    // Installed after open(), when the window has done its own wiring, so that the reports go to
    // the delivery of this test.
    TerminalReportWiring::install(store(), delivery);
    // The workspace as the window names it: its folder.
    const QString shownName = QDir(folders->home.path()).dirName();

    // The last command decides the exit status of the line, so it ends with 1 although the sleep
    // succeeds.
    terminals.sendInput(pane, QStringLiteral("sleep 11; false\r"));
    // The command must be known to run before its workspace is hidden. A pane without a record
    // yields a default value here, and the wait goes on.
    ASSERT_TRUE(waitUntil([&] { return store().terminalProcessStore().processes().value(pane).phase.isRunning(); }))
        << "no command start reported; the screen:\n" << bufferText(terminals.view(pane)->getTerminal()).trimmed().toStdString()
        << "\n" << terminals.lastCommandDiagnostics.toStdString();
    // The new workspace becomes active and hides the pane. The wait of 40 seconds below leaves
    // ample room for the 11 seconds of sleep.
    store().createWorkspaceArea();
    ASSERT_TRUE(waitUntil([&] { return !posted.isEmpty(); }, 40000));
    // Exactly one: a second alert for the same command would fail as well.
    ASSERT_EQ(posted.size(), 1);
    // Only the start and the end of the text are compared, so the exact number of seconds is left
    // open; a busy machine may take longer than 11.
    EXPECT_TRUE(posted.front().startsWith(QStringLiteral("Command finished|sleep 11; false \u2014 1"))) << posted.front().toStdString();
    EXPECT_TRUE(posted.front().endsWith(QStringLiteral("s \u00B7 ") + shownName + u'|' + pane.rawValue)) << posted.front().toStdString();
    // Held in a local of its own, because get_if below returns a pointer into it.
    const TerminalProcess record = store().terminalProcessStore().processes().value(pane);
    const auto* finished = std::get_if<TerminalProcessDomain::ProcessPhase::Finished>(&record.phase.value);
    ASSERT_NE(finished, nullptr);
    EXPECT_EQ(finished->outcome, TerminalProcessDomain::ProcessOutcome(TerminalProcessDomain::ProcessOutcome::Failure { 1 }));
}

// An agent that waits for the user while the application is in the background, on a desktop whose
// session bus has no notification service: the alert waits in the window as a toast.
TEST_F(PaneEndToEnd, WithoutANotificationServiceAnAgentWaitingInTheBackgroundRaisesAToast)
{
    // Declared before the notifier, so the bus is still there when the notifier is destroyed.
    const ::Testing::PrivateSessionBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon (scripts/bootstrap installs dbus)";
    Notifications::KavrelloSystemNotifier notifier(bus.connect(QStringLiteral("no-desktop")));

    open(folders->applicationOptions());
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    ASSERT_TRUE(waitUntil([&] { return terminals.processID(pane).has_value(); }));
    CommandAgentAlerts::Delivery delivery;
    delivery.isApplicationActive = [] { return false; };
    // The fallback is handed on to the notifier. It leads to the toast when nobody on the bus can
    // take the message.
    delivery.notify = [&](const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered) {
        notifier.post(title, body, paneID, std::move(undelivered));
    };
    TerminalReportWiring::install(store(), delivery);
    Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
    // The toast centre is shared by the whole process, so one left from before is cleared first;
    // it could otherwise pass for the alert awaited here.
    toasts.dismissNotify();

    // The agent's hook reports that it waits for a permission.
    terminals.sendInput(pane, QStringLiteral("printf '\\033]777;notify;tolva://agent;awaiting|reason=permission|summary=Allow make?\\007'\r"));
    // The answer that no service exists comes over the bus later, so this waits first; the toast
    // can follow only after it.
    ASSERT_TRUE(waitUntil([&] { return notifier.reportedMissingService(); }));
    ASSERT_TRUE(waitUntil([&] { return toasts.notifyPanel() && toasts.notifyPanel()->isVisible(); }));
    // With several windows open, the alert has to be where the waiting agent is.
    EXPECT_EQ(toasts.notifyPanel()->parentWidget(), window) << "in the pane's window";
    EXPECT_EQ(toasts.lastToast(), QStringLiteral("commandFinished:Claude"));
    toasts.dismissNotify();
}

TEST_F(PaneEndToEnd, PanesDrawWithOpenGLUnlessTheUserSwitchedItOff)
{
    open(folders->applicationOptions());
    const auto viewOf = [&](KavrelloMainWindow* main) -> Terminal::PasteTerminalView* {
        const TerminalPaneID pane = *storeOf(main).workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        // The result is not checked here: after a timeout the pointer may be null, and the callers
        // assert on it.
        waitUntil([&] { return storeOf(main).terminalProcesses().view(pane) && storeOf(main).terminalProcesses().view(pane)->isVisible(); });
        return storeOf(main).terminalProcesses().view(pane);
    };
    Terminal::PasteTerminalView* drawn = viewOf(window);
    ASSERT_NE(drawn, nullptr);
    // The GL context is made in the background once the window is on screen.
    waitUntil([&] { return drawn->useMetalRenderer() || Marrowick::GlRenderContext::shared().state() == Marrowick::GlRenderContext::State::failed; });
    // Reached when the context failed or the wait ran out. Both mean that this machine cannot show
    // the difference, so the test skips instead of failing.
    if (!drawn->useMetalRenderer())
        GTEST_SKIP() << "no OpenGL on this display";
    EXPECT_TRUE(drawn->metalRendererEnabled);

    // A user whose GL driver is broken opts out; new panes stay on QPainter.
    (void)Settings::SettingsStore::standard().setBool(Settings::SettingsKeys::terminalUseMetalRenderer.key(), false);
    // The setting is tried on a window opened after the change; the first window has already shown
    // that OpenGL works here, so a missing driver cannot explain the result below.
    KavrelloMainWindow* second = application->openWindow();
    second->resize(900, 600);
    ASSERT_TRUE(waitUntil([&] { return second->windowHandle() && second->windowHandle()->isExposed(); }));
    Terminal::PasteTerminalView* painted = viewOf(second);
    ASSERT_NE(painted, nullptr);
    // Both are checked: what the view draws with now, and whether it would still be allowed to
    // change to OpenGL later.
    EXPECT_FALSE(painted->useMetalRenderer());
    EXPECT_FALSE(painted->metalRendererEnabled);
}

TEST_F(PaneEndToEnd, AMiddleClickPasteOfThePrimarySelectionIsStrippedAndConfirmedLikeAnyPaste)
{
    open(folders->applicationOptions());
    const TerminalPaneID pane = *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
    Terminal::TerminalProcesses& terminals = store().terminalProcesses();
    // The view must be visible as well as running, since the test clicks on it.
    ASSERT_TRUE(waitUntil([&] { return terminals.processID(pane).has_value() && terminals.view(pane)->isVisible(); }));
    Terminal::PasteTerminalView* view = terminals.view(pane);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        GTEST_SKIP() << "this display has no primary selection";
    // cat asks for no bracketed paste: each pasted line would run.
    terminals.sendInput(pane, QStringLiteral("stty -echo; cat\r"));
    // With echo off, text in the buffer can come only from cat's output. The wait also lets
    // bracketed paste, which a shell may turn on at its prompt, go off before the click.
    ASSERT_TRUE(waitUntil([&] { return terminals.hasForegroundJob(pane) && !view->getTerminal().bracketedPasteMode; }));

    // Goes to the primary selection and not to the ordinary clipboard. It carries an escape
    // character and two line breaks, one for each thing the paste has to deal with.
    clipboard->setText(QStringLiteral("middle-one\x1b[7m\nmiddle-two\n"), QClipboard::Selection);
    QTest::mouseClick(view, Qt::MiddleButton, Qt::NoModifier, QPoint(40, 40));
    Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
    // The panel is expected as soon as the click returns, so there is no wait.
    ASSERT_NE(toasts.confirmationPanel(), nullptr) << "asked first, as a paste of the clipboard is";
    EXPECT_EQ(toasts.lastToast(), QStringLiteral("confirmPaste:2")) << "two lines, the last ended by its line break";
    // Nothing may reach the shell before the user agrees; text sent first and asked about later
    // would fail here.
    EXPECT_FALSE(bufferText(view->getTerminal()).contains(QStringLiteral("middle-one")));
    // The click answers the question at once, but the text still has to travel through cat and
    // back, so the last check waits for it.
    toasts.confirmationPanel()->findChild<QPushButton*>(QStringLiteral("kavrello.toast.confirmation.confirm"))->click();
    // The escape was taken out: its remains arrive as plain text.
    EXPECT_TRUE(waitUntil([&] { return bufferText(view->getTerminal()).contains(QStringLiteral("middle-one[7m\nmiddle-two")); }));
}

} // namespace
} // namespace Kavrello

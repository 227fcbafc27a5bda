// An agent in a pane of tolva's main window on a real X display (Xvfb), under a real bash and a
// real zsh with their shell integration: the pane header follows the agent's signals (working,
// awaiting permission, awaiting reply, done, failed) with the status colours, shows the agent's
// icon while it runs and drops it when it ends; an agent that node runs from its npm package is
// known by its command line; a waiting agent stays waiting while the keyboard goes elsewhere and
// comes back.
#include "CommandPalette/CommandPaletteStore.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Panes/Views/ProcessHeaderView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Terminal/TerminalFindBar.h"
#include "Terminal/TerminalProcesses.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "../DisplayApplication.h"
#include "../VirtualDisplay.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;
using TerminalProcessDomain::ActivityStatus;

// Reads one word at a time from the pipe named by its argument and sends the agent signal for it.
constexpr const char* fakeAgent = R"(#!/bin/sh
exec 3<>"$1"
sig() { printf '\033]777;notify;tolva://agent;%s\037%s\007' "$1" "$2"; }
while read -r word <&3; do
  case $word in
    working) sig working 'goal=fix the bug' ;;
    permission) sig awaiting 'reason=permission Allow the edit?' ;;
    reply) sig awaiting 'reason=reply Your turn' ;;
    done) sig done '' ;;
    failed) sig failed '' ;;
    quit) exit 0 ;;
  esac
done
)";

// The colour family a status is drawn in, by hue.
enum class Hue { blue, orange, green, red, grey };

// Saturation is tested first because a grey has no usable hue: Qt reports -1, which the red test
// would accept. Red lies on both sides of zero, so 350 and 5 are both red. Hues between the
// ranges, such as 15, fall through to grey, so a doubtful colour fails the check instead of
// passing as its neighbour.
Hue hueOf(const QColor& color)
{
    if (color.hsvSaturation() < 60)
        return Hue::grey;
    const int hue = color.hsvHue();
    if (hue >= 190 && hue <= 250)
        return Hue::blue;
    if (hue >= 20 && hue <= 50)
        return Hue::orange;
    if (hue >= 90 && hue <= 160)
        return Hue::green;
    if (hue <= 12 || hue >= 345)
        return Hue::red;
    return Hue::grey;
}

// Holds one virtual display, one Qt application and one main window per test. A test calls
// openWindow, then starts the agent and feeds it words with say. The view and header are looked up
// afresh at each use, so no pointer to them is kept while events are processed.
class AgentHeaderEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        // Skipping here still leads to TearDown, which therefore has to cope with members that
        // were never set.
        if (xvfb.isEmpty())
            GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        // The display must be running before the Qt application connects to it, and widgets need
        // that application to exist.
        qtApplication = widgetsApplicationOn(*display);
        folders = std::make_unique<WindowTesting::WindowFolders>();
    }
    // The order matters: the windows go before the folders they were opened on and before the Qt
    // application. The display is not reset here, so it outlives them and goes with the fixture
    // itself.
    void TearDown() override
    {
        if (pipe >= 0)
            ::close(pipe);
        application.reset();
        folders.reset();
        qtApplication.reset();
    }

    QString home() const { return folders->home.path(); }

    // A window whose panes run `shell` as a user's login shell, with the shell integration.
    void openWindow(const QString& shell)
    {
        // The home folder belongs to the test, so these short prompts stand in for the startup
        // files of whoever runs it. They have to be there before the shell starts.
        writeFile(home() + "/.bashrc", "PS1='$ '\n");
        writeFile(home() + "/.zshrc", "PS1='%# '\n");
        KavrelloApplication::Options options = folders->applicationOptions();
        // The environment is written out in full rather than inherited, so commands in the pane
        // are found in /usr/bin and /bin alone.
        options.shell = Terminal::LoginShell::fromEnvironment({ "PATH=/usr/bin:/bin", "HOME=" + home().toStdString(), "LANG=C.UTF-8",
                                                                  "SHELL=" + shell.toStdString() },
            home().toStdString(), "tester");
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->resize(1200, 760);
        // Terminal input and drawing depend on a window that is really on screen, so the wait is
        // for exposure and not just for the window's creation.
        ASSERT_TRUE(processEventsUntil([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000));
        // The integration's first prompt mark: the shell is ready for a command line.
        ASSERT_TRUE(processEventsUntil([&] { return view() != nullptr && !view()->getTerminal().promptMarkRows().empty(); }, 20000))
            << "no prompt from " << shell.toStdString();
    }

    // Returns nothing because GoogleTest's ASSERT macros work only in functions returning void;
    // the same holds for the other helpers that assert.
    static void writeFile(const QString& path, const QByteArray& text, bool executable = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closed before the file is made executable and run, since Linux refuses to execute a file
        // that is still open for writing.
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // Gives the terminal of the focused pane, or null when no pane has the focus or its terminal
    // is not there yet.
    Marrowick::LocalProcessTerminalView* view() const
    {
        KavrelloStore& store = window->rootView().context().store();
        const auto pane = store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        return pane ? store.terminalProcesses().view(*pane) : nullptr;
    }
    ProcessHeaderView* header() const { return window->findChild<ProcessHeaderView*>(); }
    // A carriage return is what the Enter key sends. The temporary string lives until the end of
    // the statement, so the view into it stays valid during send.
    void typeLine(const QString& line) const { view()->send(std::string_view((line + u'\r').toStdString())); }

    // The fake agent, started from the pane's shell; its words go through a named pipe.
    void startFakeAgent()
    {
        // The script's name is what links it to the expected ai-claude icon: its signals carry a
        // state and a text but no agent name.
        writeFile(home() + "/claude", fakeAgent, true);
        const QByteArray fifo = (home() + "/words").toLocal8Bit();
        // The pipe must exist before the command line is typed, or the script would create an
        // ordinary file in its place.
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        typeLine(home() + "/claude " + home() + "/words");
        // Opening a pipe for writing without blocking fails while nobody has it open for reading,
        // so success means the script is running. A blocking open would stop the event loop that
        // the terminal needs to start it. The script holds its end open for both reading and
        // writing, so it sees no end of input between words.
        ASSERT_TRUE(processEventsUntil([&] { return (pipe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 20000))
            << "the fake agent did not open its pipe";
    }
    // The line break completes the script's read; for "permission" it then answers with an
    // awaiting signal whose reason is permission.
    void say(const char* word) const
    {
        const std::string line = std::string(word) + "\n";
        ASSERT_EQ(::write(pipe, line.data(), line.size()), ssize_t(line.size()));
    }

    // Walks one agent through its states in a fixed order, each step waiting for the header before
    // the next word is sent.
    void goesThroughEveryState()
    {
        startFakeAgent();
        // Status, both colours and the icon must match at the same moment. The signal travels
        // through the pipe, the script and the terminal before it reaches the header, so the check
        // repeats for up to 20 seconds.
        const auto shows = [&](ActivityStatus status, Hue hue) {
            return processEventsUntil(
                [&] {
                    const ProcessHeaderView* h = header();
                    return h != nullptr && h->inputs().dto.status == status && hueOf(h->statusColor()) == hue
                        && hueOf(h->agentIconColor()) == hue && h->agentIconName() == QStringLiteral("ai-claude");
                },
                20000);
        };
        say("working");
        EXPECT_TRUE(shows(ActivityStatus::running, Hue::blue)) << "working";
        EXPECT_TRUE(header()->spinner() != nullptr && header()->spinner()->isVisible()) << "a spinner while it works";
        // The title is the goal text carried by the working signal.
        EXPECT_EQ(header()->displayedTitle(), QStringLiteral("fix the bug"));
        say("permission");
        EXPECT_TRUE(shows(ActivityStatus::needsAttention, Hue::orange)) << "awaiting permission";
        // Both kinds of waiting look the same in the header. Going back to working in between
        // makes sure the next check sees the reply signal and not what permission left behind.
        say("working");
        EXPECT_TRUE(shows(ActivityStatus::running, Hue::blue)) << "working again";
        say("reply");
        EXPECT_TRUE(shows(ActivityStatus::needsAttention, Hue::orange)) << "awaiting a reply";
        say("done");
        EXPECT_TRUE(shows(ActivityStatus::succeeded, Hue::green)) << "done";
        say("failed");
        EXPECT_TRUE(shows(ActivityStatus::failed, Hue::red)) << "failed";

        say("quit");
        // The script exits without sending a signal, so the header has to notice from the process
        // that the agent is gone.
        EXPECT_TRUE(processEventsUntil(
            [&] {
                const ProcessHeaderView* h = header();
                return h != nullptr && !h->agentIconName() && !h->inputs().dto.isAgent;
            },
            20000))
            << "the agent's icon goes when it ends";
    }

    QString xvfb;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    // Comes from the application and is not deleted here; it must not be used once TearDown has
    // reset the application.
    KavrelloMainWindow* window = nullptr;
    // Negative while the pipe is not open, which is how TearDown knows whether there is anything
    // to close.
    int pipe = -1;
};

TEST_F(AgentHeaderEndToEnd, UnderBashTheHeaderFollowsTheAgentsSignals)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    openWindow(QStringLiteral("/bin/bash"));
    goesThroughEveryState();
}

TEST_F(AgentHeaderEndToEnd, UnderZshTheHeaderFollowsTheAgentsSignals)
{
    if (access("/bin/zsh", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/zsh";
    openWindow(QStringLiteral("/bin/zsh"));
    goesThroughEveryState();
}

TEST_F(AgentHeaderEndToEnd, NodeRunningAnAgentsPackageIsThatAgent)
{
    // Looks in /usr/bin alone because the pane's own search path would not find node installed
    // elsewhere.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"), { QStringLiteral("/usr/bin") });
    if (node.isEmpty() || access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs node and /bin/bash";
    openWindow(QStringLiteral("/bin/bash"));
    const QString package = home() + "/lib/node_modules/@anthropic-ai/claude-code";
    ASSERT_TRUE(QDir().mkpath(package));
    // The script does nothing for ten minutes, which keeps the process alive well beyond the waits
    // below.
    writeFile(package + "/cli.js", "setTimeout(() => {}, 600000);\n");
    // The command line names node, not the agent: only the process can tell.
    typeLine("node " + package + "/cli.js");
    EXPECT_TRUE(processEventsUntil(
        [&] {
            const ProcessHeaderView* h = header();
            return h != nullptr && h->agentIconName() == QStringLiteral("ai-claude") && h->inputs().dto.isAgent;
        },
        20000))
        << "no agent icon for node running Claude Code's package";
    // Sends the Ctrl+C byte, which the terminal turns into an interrupt that ends node.
    view()->send(std::string_view("\x03"));
    EXPECT_TRUE(processEventsUntil([&] { return header() != nullptr && !header()->agentIconName(); }, 20000)) << "the icon goes with it";
}

// Uses real key presses on the display, because the question is whether moving the keyboard focus
// away and back is mistaken for an answer to the agent.
TEST_F(AgentHeaderEndToEnd, AWaitingAgentStaysWaitingThroughFocusRoundTripsUntilTheUserAnswers)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty() || access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs xdotool and /bin/bash";
    openWindow(QStringLiteral("/bin/bash"));
    KavrelloStore& store = window->rootView().context().store();
    // The row looked up below lives in the left panel, and the waiting check needs that row as
    // well as the header.
    store.perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    const auto tool = [&](const QStringList& arguments) { return Kavrello::Testing::runTool(xdotool, arguments, processEventsUntil).has_value(); };
    const auto key = [&](const char* chord) { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); };
    // xdotool sends its keys to whichever window has the input focus, so the window must hold it
    // before the first chord.
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    ASSERT_TRUE(processEventsUntil([&] { return view()->hasFocus(); }));
    const QString pane = store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID->rawValue;
    // Null until the navigator and its tabs panel exist, so callers check it before use.
    const auto row = [&]() -> const KavrelloTerminalRow* {
        const WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
        return navigator && navigator->tabsPanel() ? navigator->tabsPanel()->terminalRow(pane) : nullptr;
    };
    // The header and the left panel's row both show the hand.
    const auto waits = [&] {
        const ProcessHeaderView* h = header();
        return h != nullptr && h->inputs().dto.status == ActivityStatus::needsAttention && hueOf(h->statusColor()) == Hue::orange
            && row() != nullptr && row()->activity().status == ActivityStatus::needsAttention;
    };
    // Being visible is not enough: the field must hold the keyboard, otherwise the terminal never
    // lost it and the round trip proves nothing.
    const auto findBarShown = [&] {
        const auto* bar = window->findChild<Terminal::TerminalFindBar*>();
        return bar != nullptr && bar->isVisible() && bar->field()->hasFocus();
    };
    const auto paletteShown = [&] { return window->rootView().context().commandPaletteStore().state().isPresented; };
    // One way of taking the keyboard from the terminal: the keys that do it and the test that
    // tells it has happened. Escape is expected to undo each of them.
    struct RoundTrip {
        const char* name;
        const char* chord;
        std::function<bool()> away;
    };
    const RoundTrip trips[] = {
        { "the terminal's find bar", "ctrl+shift+f", findBarShown },
        { "the command palette", "ctrl+shift+p", paletteShown },
    };

    // One agent serves both reasons and both round trips, so each round also starts from what the
    // previous one left.
    startFakeAgent();
    for (const char* reason : { "permission", "reply" }) {
        SCOPED_TRACE(reason);
        // Leaves the waiting state of the previous round first, so that the wait after the next
        // word cannot succeed on an old status.
        say("working");
        ASSERT_TRUE(processEventsUntil([&] { return header() && header()->inputs().dto.status == ActivityStatus::running; }, 20000));
        say(reason);
        ASSERT_TRUE(processEventsUntil(waits, 20000)) << "the waiting agent shows the hand";
        for (const RoundTrip& trip : trips) {
            SCOPED_TRACE(trip.name);
            ASSERT_TRUE(key(trip.chord));
            ASSERT_TRUE(processEventsUntil(trip.away)) << "the keyboard went to " << trip.name;
            ASSERT_TRUE(key("Escape"));
            // Waits for both halves, since the next chord must reach the terminal and not an
            // overlay that is still closing.
            ASSERT_TRUE(processEventsUntil([&] { return !trip.away() && view()->hasFocus(); })) << "the keyboard came back";
            // What the foreground poll makes of it, at once rather than on its next tick.
            store.terminalProcesses().pollForeground();
            ::Testing::drainPostedEvents();
            // Checked once without waiting: a repeated check would also accept a status that had
            // dropped and come back.
            EXPECT_TRUE(waits()) << "still waiting: status " << int(header()->inputs().dto.status);
        }
    }

    // What the user types to it is an answer.
    ASSERT_TRUE(key("y"));
    // The agent reads its words from the pipe and sends no signal for the key, so the change of
    // status has to come from the typing itself.
    store.terminalProcesses().pollForeground();
    EXPECT_TRUE(processEventsUntil([&] { return header()->inputs().dto.status != ActivityStatus::needsAttention; }, 20000))
        << "typing answers the agent";
    say("quit");
}

} // namespace
} // namespace Kavrello

// The process-backed view: a real child on a pseudo-terminal, its output, its exit, its window
// size, and the clipboard.
#include "ViewTestSupport.h"

#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Marrowick/View/LocalProcessTerminalViewDelegate.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::processEventsUntil;
using Testing::screenRowText;
using ProcessView = FixedCellView<LocalProcessTerminalView>;

class RecordingProcessDelegate : public LocalProcessTerminalViewDelegate {
public:
    void sizeChanged(LocalProcessTerminalView&, std::int64_t newCols, std::int64_t newRows) override
    {
        sizes.push_back({ newCols, newRows });
    }
    void setTerminalTitle(LocalProcessTerminalView&, const std::string& title) override { titles.push_back(title); }
    void hostCurrentDirectoryUpdate(LocalProcessTerminalView&, const std::optional<std::string>& directory) override
    {
        directories.push_back(directory);
    }
    void processTerminated(LocalProcessTerminalView&, std::optional<std::int32_t> exitCode) override
    {
        exits.push_back(exitCode);
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> directories;
    std::vector<std::optional<std::int32_t>> exits;
};

winsize masterWindowSize(const LocalProcessTerminalView& view)
{
    winsize size {};
    EXPECT_EQ(ioctl(view.process().childfd(), TIOCGWINSZ, &size), 0);
    return size;
}

// 80 x 24 cells of 7 x 14 on a window of scale 2.
class LocalProcessView : public ::testing::Test {
protected:
    void SetUp() override { view.setProcessDelegate(&events); }
    void TearDown() override
    {
        if (view.process().running())
            view.terminate();
    }

    ProcessView view { QSizeF(7, 14), 2.0, QRect(0, 0, 80 * 7 + 15, 24 * 14) };
    RecordingProcessDelegate events;
};

TEST_F(LocalProcessView, WindowSizeIsTheGridInDevicePixelsClampedTo16Bits)
{
    const winsize size = view.getWindowSize();
    EXPECT_EQ(size.ws_row, 24);
    EXPECT_EQ(size.ws_col, 80);
    EXPECT_EQ(size.ws_xpixel, 1120);
    EXPECT_EQ(size.ws_ypixel, 672);

    ProcessView tall(QSizeF(7, 8192), 2.0, QRect(0, 0, 80 * 7 + 15, 8192 * 8));
    const winsize clamped = tall.getWindowSize();
    EXPECT_EQ(clamped.ws_row, 8);
    EXPECT_EQ(clamped.ws_ypixel, 65535); // 8 x 8192 x 2 = 131072
    EXPECT_EQ(clamped.ws_xpixel, 80 * 7 * 2);
}

TEST_F(LocalProcessView, ChildOutputReachesTheTerminalAndItsExitTheDelegate)
{
    view.startProcess("/bin/sh", { "-c", "printf hello; exit 3" });
    ASSERT_TRUE(view.process().running());
    ASSERT_TRUE(processEventsUntil([&] { return !events.exits.empty(); }));
    EXPECT_EQ(screenRowText(view, 0), "hello");
    ASSERT_EQ(events.exits.size(), 1u);
    ASSERT_TRUE(events.exits[0].has_value());
    EXPECT_TRUE(WIFEXITED(*events.exits[0]));
    EXPECT_EQ(WEXITSTATUS(*events.exits[0]), 3);
}

TEST_F(LocalProcessView, ChildStartsAtTheViewsSizeAndFollowsResizes)
{
    view.startProcess("/bin/cat");
    ASSERT_TRUE(view.process().running());
    winsize size = masterWindowSize(view);
    EXPECT_EQ(size.ws_row, 24);
    EXPECT_EQ(size.ws_col, 80);

    // A second start while the first child runs is ignored.
    const pid_t first = view.process().shellPid();
    view.startProcess("/bin/sh", { "-c", "exit 0" });
    EXPECT_EQ(view.process().shellPid(), first);

    view.resize(100 * 7 + 15, 30 * 14);
    view.resizeTerminalToFrame(view.size());
    size = masterWindowSize(view);
    EXPECT_EQ(size.ws_row, 30);
    EXPECT_EQ(size.ws_col, 100);
    EXPECT_EQ(size.ws_xpixel, 1400);
    EXPECT_EQ(size.ws_ypixel, 840);
    ASSERT_EQ(events.sizes.size(), 1u);
    EXPECT_EQ(events.sizes[0], (std::pair<std::int64_t, std::int64_t> { 100, 30 }));

    // Input reaches the child: cat echoes it back through the terminal.
    view.send(std::string_view("ping\r"));
    EXPECT_TRUE(processEventsUntil([&] { return screenRowText(view, 0).starts_with("ping"); }));
}

// A pane the user leaves for another takes short delivery turns, so that its output holds up
// what they type elsewhere only briefly; the window losing the keyboard leaves it as it was.
TEST_F(LocalProcessView, APaneLeftForAnotherTakesShortTurnsUntilItHasTheKeyboardAgain)
{
    const auto focus = [&](QEvent::Type type, Qt::FocusReason reason) {
        QFocusEvent event(type, reason);
        QCoreApplication::sendEvent(&view, &event);
    };
    focus(QEvent::FocusIn, Qt::MouseFocusReason);
    EXPECT_FALSE(view.process().inBackground());
    focus(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(view.process().inBackground()) << "another window took the keyboard";
    focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    focus(QEvent::FocusOut, Qt::MouseFocusReason);
    EXPECT_TRUE(view.process().inBackground()) << "the user clicked another pane";
    focus(QEvent::FocusIn, Qt::TabFocusReason);
    EXPECT_FALSE(view.process().inBackground());
}

// The process may outlive its view (here the test holds it, as an I/O thread can): what the child
// writes after the view is gone must reach no one.
TEST(LocalProcessViewLifetime, OutputAfterTheViewIsGoneReachesNoOne)
{
    std::shared_ptr<LocalProcess> process;
    {
        ProcessView view(QSizeF(7, 14), 1.0, QRect(0, 0, 80 * 7 + 15, 24 * 14));
        view.startProcess("/bin/sh", { "-c", "read line; echo \"$line\"; exit 0" });
        ASSERT_TRUE(view.process().running());
        process = view.process().shared_from_this();
    }
    process->send(std::span(reinterpret_cast<const std::uint8_t*>("late\n"), 5));
    EXPECT_TRUE(processEventsUntil([&] { return process->childfd() < 0; }));
    // Whatever was read has been handed on (or dropped) by now.
    QCoreApplication::processEvents();
}

TEST_F(LocalProcessView, SizeChangesAfterTheChildEndedReachNobody)
{
    view.startProcess("/bin/sh", { "-c", "exit 0" });
    ASSERT_TRUE(processEventsUntil([&] { return !events.exits.empty(); }));
    ASSERT_FALSE(view.process().running());
    view.resizeTerminalToFrame(QSize(50 * 7 + 15, 10 * 14));
    EXPECT_EQ(view.getTerminal().cols(), 50);
    EXPECT_TRUE(events.sizes.empty());
}

TEST_F(LocalProcessView, TitleAndDirectoryReachTheApplication)
{
    Terminal& terminal = view.getTerminal();
    view.setTerminalTitle(terminal, "vim notes.txt");
    terminal.hostCurrentDirectory = "/home/someone";
    view.hostCurrentDirectoryUpdate(terminal);
    EXPECT_EQ(events.titles, std::vector<std::string> { "vim notes.txt" });
    ASSERT_EQ(events.directories.size(), 1u);
    EXPECT_EQ(events.directories[0], std::optional<std::string>("/home/someone"));
}

// The size limit and the read permission are the view's (its own tests); this view decodes and
// reads the desktop's clipboard.
TEST_F(LocalProcessView, ProgramClipboardWritesNeedValidUtf8)
{
    QClipboard& clipboard = *QGuiApplication::clipboard();
    clipboard.setText(QStringLiteral("before"));

    const std::string valid = "gr\xc3\xbc\xc3\x9f" "e";
    view.clipboardCopy(static_cast<TerminalView&>(view), std::span(reinterpret_cast<const std::uint8_t*>(valid.data()), valid.size()));
    EXPECT_EQ(clipboard.text(), QString::fromUtf8(valid.c_str()));

    const std::string invalid = "bad\xc3(";
    view.clipboardCopy(static_cast<TerminalView&>(view), std::span(reinterpret_cast<const std::uint8_t*>(invalid.data()), invalid.size()));
    EXPECT_EQ(clipboard.text(), QString::fromUtf8(valid.c_str()));

    const auto read = view.clipboardRead(static_cast<TerminalView&>(view));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(std::string(read->begin(), read->end()), valid);
    clipboard.clear();
    EXPECT_FALSE(view.clipboardRead(static_cast<TerminalView&>(view)).has_value());
}

} // namespace
} // namespace Marrowick

// What the view answers and forwards for its terminal: window reports, cell pixels, clipboard
// policy, links, progress reports, colours, and the scroller.
#include "ViewTestSupport.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {

// Receives what QDesktopServices would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;

public Q_SLOTS:
    // Looked up by name at run time through setUrlHandler, so it has to stay a slot taking a QUrl,
    // and a rename must also change the string passed there.
    void open(const QUrl& url) { opened.push_back(url); }
};

namespace {

using Testing::LogCapture;
using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingViewDelegate;

std::string bytesText(const std::optional<std::vector<std::uint8_t>>& bytes)
{
    // Keeps a missing answer distinct from an empty one in failure messages and comparisons.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// 80 x 24 cells of 7.5 x 15.2 on a window of scale 2.
class TerminalViewRequests : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    // Declared before the view, which takes its timing on construction and so is also destroyed
    // before it.
    ManualScheduler scheduler;
    // 24 × 15.2 = 364.8 just fits the height of 365; the width beyond 80 × 7.5 = 600 is left for
    // the scroller.
    FixedCellView<> view { QSizeF(7.5, 15.2), 2.0, QRect(0, 0, 615, 365), std::nullopt, nullptr, scheduler.timing() };
    Terminal& terminal = view.getTerminal();
    RecordingViewDelegate client;
};

TEST_F(TerminalViewRequests, WindowSizeReportsInDevicePixels)
{
    ASSERT_EQ(terminal.cols(), 80);
    ASSERT_EQ(terminal.rows(), 24);
    using Kind = WindowManipulationCommand::Kind;
    // 24 x 30.4 = 729.6 -> 730 high, 80 x 15 = 1200 wide; the cell 30.4 -> 30 high, 15 wide.
    EXPECT_EQ(bytesText(view.windowCommand(terminal, { .kind = Kind::reportTextAreaPixelDimension })), "\x1b[4;730;1200t");
    EXPECT_EQ(bytesText(view.windowCommand(terminal, { .kind = Kind::reportCellSizeInPixels })), "\x1b[6;30;15t");
    // With 8-bit controls the reply opens with the single byte 0x9b in place of ESC and a bracket.
    // The expected literal is split because the digit 6 would otherwise be taken into the hex
    // escape.
    terminal.cc.send8bit = true;
    EXPECT_EQ(bytesText(view.windowCommand(terminal, { .kind = Kind::reportCellSizeInPixels })), "\x9b" "6;30;15t");

    LogCapture log;
    // Neither request gets a reply. Only the resize leaves a log line, so the count of one also
    // shows that the position request passes silently.
    EXPECT_FALSE(view.windowCommand(terminal, { .kind = Kind::resizeWindowTo, .width = 500, .height = 300 }));
    EXPECT_FALSE(view.windowCommand(terminal, { .kind = Kind::reportTerminalPosition }));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Request to resize to 500x300");
}

TEST_F(TerminalViewRequests, CellPixelsUseTheWindowScaleOrOne)
{
    // Scaling comes before rounding: 15.2 × 2 = 30.4 gives 30, and 7.5 × 2 is exactly 15.
    EXPECT_EQ(view.cellSizeInPixels(terminal), (TerminalDelegate::CellPixelSize { 15, 30 }));
    FixedCellView<> windowless(QSizeF(7.5, 15.2), std::nullopt, QRect(0, 0, 615, 365));
    // 7.5 rounds away from zero; the main screen is not consulted.
    EXPECT_EQ(windowless.cellSizeInPixels(windowless.getTerminal()), (TerminalDelegate::CellPixelSize { 8, 15 }));
}

TEST_F(TerminalViewRequests, ClipboardWritesAreCappedAndReadsNeedPermission)
{
    // The limit is inclusive: this size still goes through, one byte more does not.
    const std::vector<std::uint8_t> atLimit(TerminalView::clipboardWriteLimit, 'a');
    const std::vector<std::uint8_t> overLimit(TerminalView::clipboardWriteLimit + 1, 'b');
    view.clipboardCopy(terminal, atLimit);
    {
        LogCapture log;
        view.clipboardCopy(terminal, overLimit);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // The oversized write is dropped whole, not cut to the limit, so the client holds just the
    // first copy.
    ASSERT_EQ(client.copies.size(), 1u);
    EXPECT_EQ(client.copies[0].size(), TerminalView::clipboardWriteLimit);

    client.clipboard = std::vector<std::uint8_t> { 's', 'e', 'c', 'r', 'e', 't' };
    // Trust in the program (for its directory reports) does not extend to the clipboard.
    EXPECT_TRUE(view.isProcessTrusted(terminal));
    EXPECT_FALSE(view.clipboardRead(terminal).has_value());
    EXPECT_EQ(client.clipboardReads, 0) << "the client is not even asked";
    view.setAllowClipboardRead(true);
    EXPECT_EQ(bytesText(view.clipboardRead(terminal)), "secret");
    // Permission is still on here; without a client there is simply nobody to ask, and the answer
    // is empty rather than a crash.
    view.setTerminalDelegate(nullptr);
    EXPECT_FALSE(view.clipboardRead(terminal).has_value());
}

TEST_F(TerminalViewRequests, ReportsReachTheClient)
{
    view.setTerminalTitle(terminal, "build");
    // The update call carries no path; the view takes it from this field, so it has to be set
    // first.
    terminal.hostCurrentDirectory = "/srv/app";
    view.hostCurrentDirectoryUpdate(terminal);
    view.sizeChanged(terminal);
    view.send(terminal, std::vector<std::uint8_t> { 0x1b, '[', '0', 'n' });
    EXPECT_EQ(client.titles, std::vector<std::string> { "build" });
    ASSERT_EQ(client.directories.size(), 1u);
    EXPECT_EQ(client.directories[0], std::optional<std::string>("/srv/app"));
    ASSERT_EQ(client.sizes.size(), 1u);
    EXPECT_EQ(client.sizes[0], (std::pair<std::int64_t, std::int64_t> { 80, 24 }));
    EXPECT_EQ(client.sent, "\x1b[0n");

    std::vector<std::pair<std::string, std::string>> notes;
    // Notifications arrive through this callback instead of the client. It captures a local by
    // reference, so it must not be invoked after the test body ends.
    view.setOnTerminalNotification([&](const std::string& title, const std::string& body) { notes.push_back({ title, body }); });
    view.notify(terminal, "done", "make finished");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].second, "make finished");
}

TEST_F(TerminalViewRequests, NativeColoursAndTheTerminalsDefaultsFollowEachOther)
{
    // Dark by default: the terminal's black background and grey foreground.
    EXPECT_EQ(TerminalView::asTerminalColor(view.nativeBackgroundColor()), Color::defaultBackground);
    EXPECT_EQ(TerminalView::asTerminalColor(view.nativeForegroundColor()), Color::defaultForeground);

    // Flushes what is already dirty, so that the range checked below can only come from the colour
    // change.
    view.updateDisplay();
    view.setNativeForegroundColor(QColor(255, 0, 0));
    // Eight-bit 255 widens to the full 65535, not to 255 × 256 = 65280.
    EXPECT_EQ(terminal.foregroundColor(), Color(65535, 0, 0));
    ASSERT_TRUE(terminal.dirtyRange().has_value());
    EXPECT_EQ(terminal.dirtyRange()->start, 0);
    // The default colour can appear in any cell, so every visible row has to be redrawn, 0 through
    // at least 23.
    EXPECT_GE(terminal.dirtyRange()->end, terminal.rows() - 1);
    EXPECT_TRUE(view.pendingDisplay());

    // A colour the program sets arrives as the view's native colour.
    terminal.setBackgroundColor(Color(0x1111, 0x2222, 0x3333));
    EXPECT_EQ(view.nativeBackgroundColor(), QColor::fromRgba64(0x1111, 0x2222, 0x3333));
    // These values fail if the conversion passes through 8 bits a channel: 1 would come back as 0.
    EXPECT_EQ(TerminalView::asTerminalColor(TerminalView::terminalColor(Color(1, 65534, 32768))), Color(1, 65534, 32768));
}

TEST(TerminalViewLinks, OnlyWebMailAndExistingLocalFilesAreOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile out(file);
        // An empty file is enough, since existence is what counts; the scope closes it before its
        // link is tried.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    UrlRecorder recorder;
    // The refused schemes are registered as well: a link wrongly let through is then recorded and
    // fails the test instead of launching a program on the desktop.
    const char* schemes[] = { "http", "https", "mailto", "file", "ftp", "javascript", "ssh" };
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");

    struct Case {
        std::string link;
        bool opens;
    };
    const std::string fileUrl = QUrl::fromLocalFile(file).toString().toStdString();
    const Case cases[] = {
        { "https://example.org/a?b=c", true },
        { "HTTPS://EXAMPLE.ORG/", true },
        { "http://localhost:8080/", true },
        { "mailto:someone@example.org", true },
        { fileUrl, true },
        { QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt"))).toString().toStdString(), false },
        { QUrl::fromLocalFile(dir.path()).toString().toStdString(), false }, // a folder, not a file
        { "file://otherhost" + QUrl::fromLocalFile(file).path().toStdString(), false },
        { "ftp://example.org/file", false },
        { "javascript:alert(1)", false },
        { "ssh://host", false },
        { "not a url at all", false },
        { "", false },
    };
    RecordingViewDelegate client;
    TerminalView view;
    for (const auto& c : cases) {
        // Emptied for each link, so the count below belongs to this case alone.
        recorder.opened.clear();
        client.requestOpenLink(view, c.link, {});
        EXPECT_EQ(recorder.opened.size(), c.opens ? 1u : 0u) << c.link;
    }
    // Handlers are global to the process and point at a local recorder, so they must go before it
    // does. The fatal assertions all stand before the registration, so this loop is always
    // reached.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(TerminalViewRequests, ProgressValuesFollowTheReportRules)
{
    using State = ProgressReport::State;
    // What the bar shows and what is remembered are kept apart, because a report without a value
    // may fall back on the remembered one.
    struct Step {
        ProgressReport report;
        std::optional<std::uint8_t> shown;
        std::optional<std::uint8_t> last;
    };
    // A missing value means 0 for set; pause and error reuse the last value, and with none to
    // reuse pause shows 100 and error shows nothing. In the long scenario, indeterminate ignores
    // its own 90 and shows no value but keeps 40 remembered, so the pause after it shows 40 again.
    const std::vector<std::vector<Step>> scenarios = {
        { { { State::set, std::nullopt }, 0, 0 } },
        { { { State::pause, std::nullopt }, 100, 100 } },
        { { { State::error, std::nullopt }, std::nullopt, std::nullopt } },
        {
            { { State::set, 40 }, 40, 40 },
            { { State::error, std::nullopt }, 40, 40 },
            { { State::indeterminate, 90 }, std::nullopt, 40 },
            { { State::pause, std::nullopt }, 40, 40 },
            { { State::error, 70 }, 70, 70 },
            { { State::pause, 10 }, 10, 10 },
        },
    };
    for (const auto& scenario : scenarios) {
        // Drops the remembered value; otherwise the 100 left by the pause scenario would show up
        // in the error scenario after it.
        view.clearProgressReport();
        for (const auto& step : scenario) {
            view.showProgressReport(step.report);
            EXPECT_EQ(view.progressBarState().state, step.report.state);
            EXPECT_EQ(view.progressBarState().progress, step.shown) << static_cast<int>(step.report.state);
            EXPECT_EQ(view.lastProgressValue(), step.last) << static_cast<int>(step.report.state);
        }
    }
}

TEST_F(TerminalViewRequests, ProgressClearsFifteenSecondsAfterTheLastReport)
{
    int changes = 0;
    QObject::connect(&view, &TerminalView::progressBarStateChanged, [&] { ++changes; });
    view.progressReport(terminal, { ProgressReport::State::set, 30 });
    scheduler.advanceMs(10'000);
    view.progressReport(terminal, { ProgressReport::State::set, 60 });
    // Now 24.9 s after the first report but 14.9 s after the second: the bar still stands only
    // because the second report restarted the 15 seconds.
    scheduler.advanceMs(14'900);
    EXPECT_EQ(view.progressBarState().progress, std::optional<std::uint8_t>(60));
    // Passes the limit, at 15.1 s after the last report.
    scheduler.advanceMs(200);
    EXPECT_EQ(view.progressBarState(), TerminalView::ProgressBarState {});
    EXPECT_FALSE(view.lastProgressValue().has_value());
    EXPECT_FALSE(view.progressReportTimerActive());
    // One change for each of the two reports and one for the timed clearing.
    EXPECT_EQ(changes, 3);

    // Remove clears at once and leaves no timer.
    view.showProgressReport({ ProgressReport::State::indeterminate, std::nullopt });
    view.showProgressReport({ ProgressReport::State::remove, std::nullopt });
    EXPECT_EQ(view.progressBarState().state, ProgressReport::State::remove);
    EXPECT_FALSE(view.progressReportTimerActive());
}

TEST_F(TerminalViewRequests, ScrollerFollowsTheScrollStateAndPagesOnClicks)
{
    TolvaMinimalScroller& scroller = *view.scroller();
    // Qt calls a child visible only when its parents are shown, so without this the visibility
    // checks below would fail for the wrong reason.
    view.show();
    view.refreshScroller();
    EXPECT_FALSE(scroller.isVisible()) << "nothing to scroll yet";

    std::string text;
    for (int i = 0; i < 96; ++i)
        text += "row\r\n";
    view.feed(text);
    view.refreshScroller();
    const Buffer& buffer = terminal.buffer();
    const auto lastPage = buffer.lines().count() - buffer.rows();
    EXPECT_TRUE(scroller.isVisible());
    EXPECT_TRUE(scroller.isEnabled());
    EXPECT_DOUBLE_EQ(scroller.doubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(scroller.knobProportion(), view.scrollThumbSize());

    // Sends the event straight to the scroller, so its effect is complete when the call returns.
    // No release follows, which leaves a press on the knob ready to be dragged.
    auto press = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, scroller.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&scroller, &event);
    };
    press(QPointF(5, 2)); // above the knob, which sits at the bottom
    // One page up: 73 - 24 = 49. The next line checks that the knob follows, at 49 / 73 of the
    // way.
    EXPECT_EQ(buffer.yDisp(), lastPage - 24);
    EXPECT_DOUBLE_EQ(scroller.doubleValue(), view.scrollPosition());
    press(QPointF(5, scroller.height() - 1));
    EXPECT_EQ(buffer.yDisp(), lastPage);

    // Dragging the knob to the top shows the first line.
    const QRectF knob = scroller.knobPartRect();
    press(knob.center());
    // Far above the track on purpose: the drag has to stop at the first line, not run past it.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, -1000), scroller.mapToGlobal(QPointF(5, -1000)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&scroller, &move);
    EXPECT_EQ(buffer.yDisp(), 0);

    // A press that hits no part only says so.
    LogCapture log;
    // Outside the widget, so neither knob nor track is hit; the position stays at the 0 the drag
    // left.
    press(QPointF(-5, -5));
    EXPECT_EQ(buffer.yDisp(), 0);
    EXPECT_EQ(log.lines, std::vector<std::string> { "Scroller .noPart clicked" });

    // The alternate screen has no scrollback, so the scroller is both hidden and disabled once the
    // view is told of the switch.
    terminal.activateAlternateBuffer(std::nullopt);
    view.bufferActivated(terminal);
    EXPECT_FALSE(scroller.isVisible());
    EXPECT_FALSE(scroller.isEnabled());
}

} // namespace
} // namespace Marrowick

#include "TerminalViewDelegateTests.moc"

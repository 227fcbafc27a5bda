// Every visible pane drawn with its current text after each layout change (split, close, move,
// workspace switch, a pane moved to another window), and after a binary file and letters no
// installed font covers, read back from the X server's pixels of the real window, on the OpenGL
// path and on the QPainter path.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/TerminalGpuView.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Notifications/KavrelloToastCenter.h"
#include "../Window/WindowTestSupport.h"
#include "../VirtualDisplay.h"
#include "../../EventLoopTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using TerminalDomain::TerminalPaneID;

// SetUp turns Qt's GL integration off for painter and leaves the platform's default for openGL;
// the tests then check which path the view really took.
enum class DrawingPath { openGL, painter };

// What one pane shows against what its terminal holds: a message naming the first cell that
// differs, empty when every cell agrees.
QString paneMismatch(const QImage& shot, const QPoint& origin, const Marrowick::TerminalView& view)
{
    // The comparison reads the buffer that is on display now, so shot and buffer agree only once
    // drawing has caught up with the last output; callers repeat it until they do.
    const Marrowick::Terminal& terminal = view.getTerminal();
    const Marrowick::Buffer& buffer = terminal.displayBuffer();
    // The view must have its cell size by now. The size is fractional, which is why cell edges are
    // rounded below instead of being multiplied as whole pixels.
    const QSizeF cell = *view.cellDimension();
    const QColor background = view.nativeBackgroundColor();
    // A pixel is ink when at least one colour channel differs from the background by more than 48.
    // On a background of 30,30,30 a pixel of 78,30,30 is still background and 79,30,30 is ink, so
    // faint antialiasing does not count.
    const auto ink = [&](int x, int y) {
        const QColor pixel = shot.pixelColor(x, y);
        return std::abs(pixel.red() - background.red()) > 48 || std::abs(pixel.green() - background.green()) > 48
            || std::abs(pixel.blue() - background.blue()) > 48;
    };
    // Ink in a cell, as a count of pixels; a cell past the window's edge has none.
    const auto cellInk = [&](std::int64_t row, std::int64_t column) {
        // Edges are rounded inward, so a pixel shared by two cells belongs to neither. With a cell
        // width of 8.4, column 1 covers x from 9 to 15 and column 2 starts at 17; pixels 8 and 16
        // are left out.
        const int left = origin.x() + int(std::ceil(column * cell.width()));
        const int right = origin.x() + int(std::floor((column + 1) * cell.width()));
        const int top = origin.y() + int(std::ceil(row * cell.height()));
        const int bottom = origin.y() + int(std::floor((row + 1) * cell.height()));
        int count = 0;
        // Clamping to the image keeps pixelColor inside its valid range. For a cell wholly
        // outside, the loop bounds cross and the count stays 0.
        for (int y = std::max(top, 0); y < std::min(bottom, shot.height()); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, shot.width()); ++x)
                count += ink(x, y) ? 1 : 0;
        }
        return count;
    };
    // The loop counts rows from the first line on display, so the scroll position has to come off.
    // With yBase 100, a yDisp of 90 puts the cursor ten rows lower than a yDisp of 100, possibly
    // past the last row, and then no row matches it.
    const std::int64_t cursorRow = buffer.y() + buffer.yBase() - buffer.yDisp();
    for (std::int64_t row = 0; row < buffer.rows(); ++row) {
        // Indexing from yDisp picks the lines now scrolled into view, not the oldest lines of the
        // scrollback.
        const Marrowick::BufferLine& line = buffer.lines()[buffer.yDisp() + row];
        bool rowHasText = false;
        for (std::int64_t column = 0; column < buffer.cols(); ++column) {
            // The cursor's own cell is judged neither as text nor as blank, because the cursor
            // adds ink of its own or covers the glyph.
            if (row == cursorRow && column == buffer.x())
                continue;
            // Code 0 (an empty cell) and 32 (a space) both count as blank; every higher code has
            // to leave ink.
            const bool text = line[column].code > 32;
            rowHasText = rowHasText || text;
            // One pixel is not enough: it could be a neighbour's overhang. Two or more count as a
            // drawn glyph, whatever its shape, so this proves that something was drawn but not
            // that it is the right letter.
            if (text && cellInk(row, column) < 2)
                return QStringLiteral("row %1 column %2 holds U+%3 but shows no ink").arg(row).arg(column).arg(line[column].code, 4, 16, QChar(u'0'));
        }
        // Stray ink is looked for only in rows without text, since glyphs may reach over into
        // blank cells beside them. The cursor's row is left out because the cursor itself is ink
        // there.
        if (rowHasText || row == cursorRow)
            continue;
        for (std::int64_t column = 0; column < buffer.cols(); ++column) {
            // In a blank row a single pixel already fails. This is what catches text left over
            // from an earlier layout.
            if (const int count = cellInk(row, column); count > 0)
                return QStringLiteral("blank row %1 shows %2 pixels of ink at column %3").arg(row).arg(count).arg(column);
        }
    }
    // A null QString is also empty, so the callers' isEmpty test reads this as agreement.
    return {};
}

// Each test gets a display, a QApplication and an application object of its own, so nothing drawn
// for one drawing path can be seen by the other. The test parameter has to be read before the
// QApplication is made, because it decides the environment.
class PaneDrawingEndToEnd : public ::testing::TestWithParam<DrawingPath> {
protected:
    void SetUp() override
    {
        // A skip or a failed assertion leaves SetUp early with some members still null. GoogleTest
        // calls TearDown all the same, where resetting a null pointer does nothing.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        display = std::make_unique<Testing::VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        // Qt picks its platform plugin and display while QApplication is constructed, so these
        // variables must be set before it.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("TOLVA_TEST_HOST", "1", 1);
        // With no GL integration in the xcb plugin there is no OpenGL context to be had, which
        // forces the panes onto QPainter.
        if (GetParam() == DrawingPath::painter)
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        // QApplication keeps references to argc and argv for as long as it lives, so they must
        // outlive SetUp; static storage does that.
        static int argc = 1;
        static char name[] = "KavrelloPaneDrawingTests";
        static char* argv[] = { name, nullptr };
        qtApplication = std::make_unique<QApplication>(argc, argv);
        // Otherwise closing the last window would ask the event loop to quit while a test is still
        // processing events.
        QApplication::setQuitOnLastWindowClosed(false);
        folders = std::make_unique<WindowTesting::WindowFolders>();
        KavrelloApplication::Options options = folders->applicationOptions();
        // With the start-up files tolva writes: the shell reports its folder, and panes show
        // their header and status bar.
        options.shell.arguments.clear();
        application = std::make_unique<KavrelloApplication>(std::move(options));
        window = application->openWindow();
        window->move(0, 0);
        window->resize(1200, 760);
        // windowHandle is null until the native window exists, and before the window is exposed
        // there is nothing on the X server to read back.
        ASSERT_TRUE(::Testing::processEventsUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        // The order matters: the windows are widgets and must go before the QApplication. The X
        // display is not reset here; it ends with the fixture, after Qt has closed its connection.
        application.reset();
        folders.reset();
        qtApplication.reset();
        // The environment belongs to the whole process, so without this an OpenGL test that runs
        // after a painter test would start without GL.
        unsetenv("QT_XCB_GL_INTEGRATION");
    }

    // Each window has its own store, so helpers take the window they work on; store() is a
    // shorthand for the first window only.
    static KavrelloStore& storeOf(KavrelloMainWindow* main) { return main->rootView().context().store(); }
    KavrelloStore& store() const { return storeOf(window); }

    static QList<Marrowick::LocalProcessTerminalView*> visibleTerminals(KavrelloMainWindow* main)
    {
        // Built anew for each call, because a layout change can add, remove or hide leaves. Panes
        // of a workspace that is not shown fail the isVisible test and are left out.
        QList<Marrowick::LocalProcessTerminalView*> views;
        for (KavrelloPaneLeaf* leaf : main->findChildren<KavrelloPaneLeaf*>()) {
            if (leaf->isVisible() && leaf->terminalView() != nullptr && leaf->terminalView()->isVisible())
                views.append(leaf->terminalView());
        }
        return views;
    }

    // Prints a fresh line in every visible pane of the window and waits for it in each buffer.
    void markEveryPane(KavrelloMainWindow* main, const QString& step)
    {
        const QList<Marrowick::LocalProcessTerminalView*> views = visibleTerminals(main);
        // A failed assertion in a helper leaves only that helper; the test itself goes on with its
        // next step.
        ASSERT_FALSE(views.isEmpty());
        int index = 0;
        for (Marrowick::LocalProcessTerminalView* view : views) {
            // The step name and a number make each mark unique, for example split-right-pane-2, so
            // a line printed in an earlier step cannot satisfy this one.
            const QString mark = QStringLiteral("%1-pane-%2").arg(step).arg(++index);
            // The carriage return is what the Enter key sends; the shell runs the line only when
            // it arrives.
            view->send(QStringLiteral("echo %1-done\r").arg(mark).toStdString());
            const std::string expected = (mark + QStringLiteral("-done")).toStdString();
            std::string all;
            ASSERT_TRUE(::Testing::processEventsUntil([&] {
                const auto text = view->getTerminal().textOfBuffer(Marrowick::Terminal::BufferKind::normal);
                // textOfBuffer may return nothing, in which case the string becomes empty and the
                // wait goes on. The variable lives outside the loop so that a failure can print
                // the last 400 bytes seen.
                all.assign(text ? reinterpret_cast<const char*>(text->data.data()) : "", text ? text->data.size() : 0);
                // The echoed line, not only the typed command.
                return all.find("\n" + expected) != std::string::npos;
            })) << step.toStdString() << ": " << view->objectName().toStdString() << " shows \"" << all.substr(all.size() > 400 ? all.size() - 400 : 0)
                << "\"";
        }
    }

    // Waits until the X server's pixels of every visible pane of the window show that pane's text.
    void expectEveryPaneDrawn(KavrelloMainWindow* main, const QString& step)
    {
        // A toast is a window of its own over the pane (a bell in the noise raises one, and in a
        // window without the focus it waits for the user): its pixels are not the pane's.
        Notifications::KavrelloToastCenter::shared().dismissNotify();
        // Kept outside the loop so that, after a timeout, the message names the difference found
        // in the last attempt.
        QString mismatch;
        // Painting follows the buffer with a delay, so each attempt looks up the panes again and
        // takes a new picture until all agree or 15 seconds have passed.
        const bool drawn = ::Testing::processEventsUntil([&] {
            const QList<Marrowick::LocalProcessTerminalView*> views = visibleTerminals(main);
            if (views.isEmpty()) {
                mismatch = QStringLiteral("no visible pane");
                return false;
            }
            // One grab of the whole window serves all panes, so they are compared at the same
            // moment. Widget coordinates index this image directly, which needs one image pixel
            // per widget unit.
            const QImage shot = main->screen()->grabWindow(main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            for (Marrowick::LocalProcessTerminalView* view : views) {
                mismatch = paneMismatch(shot, view->mapTo(main, QPoint(0, 0)), *view);
                if (!mismatch.isEmpty())
                    return false;
            }
            return true;
        }, 15000);
        EXPECT_TRUE(drawn) << step.toStdString() << ": " << mismatch.toStdString();
        if (!drawn) {
            // The picture is taken anew after the wait, so it may show a later state than the
            // mismatch in the message. A file is named like pane-drawing-gl-split-down.png.
            const QString file = QStringLiteral(TOLVA_TEST_OUTPUT_DIR "/pane-drawing-%1-%2.png")
                .arg(GetParam() == DrawingPath::openGL ? QStringLiteral("gl") : QStringLiteral("painter"), step);
            main->screen()->grabWindow(main->winId()).save(file);
        }
    }

    void markAndCheck(KavrelloMainWindow* main, const QString& step)
    {
        // Fresh text comes first: a pane that merely kept its old pixels would otherwise pass,
        // because its buffer would not have changed either.
        markEveryPane(main, step);
        expectEveryPaneDrawn(main, step);
    }

    void focusPane(const TerminalPaneID& pane) { store().workspaceStore().applyTerminalLayoutCommand(TerminalDomain::TerminalLayoutCommand::FocusPane { pane }); }
    // Counts the panes of the active workspace only, hidden ones in other workspaces excluded.
    QList<TerminalPaneID> panes() const { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.keys(); }
    // The active workspace must have a focused pane; the value is read without a check.
    TerminalPaneID focused() const { return *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID; }

    // Members are destroyed in reverse order, so the display declared first is the last to go,
    // after everything that draws on it.
    std::unique_ptr<Testing::VirtualDisplay> display;
    std::unique_ptr<QApplication> qtApplication;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;
};

TEST_P(PaneDrawingEndToEnd, EveryVisiblePaneShowsItsTextAfterEachLayoutChange)
{
    const TerminalPaneID first = focused();
    // Input can be typed only once the shell runs, and the process starts some time after the
    // window opens.
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return store().terminalProcesses().processID(first).has_value(); }));
    // The view may turn to OpenGL only after the window is up, hence the wait; on the painter path
    // there is no change to wait for.
    if (GetParam() == DrawingPath::openGL)
        ASSERT_TRUE(::Testing::processEventsUntil([&] { return store().terminalProcesses().view(first)->useMetalRenderer(); }))
            << "the window draws its panes with OpenGL";
    else
        ASSERT_FALSE(store().terminalProcesses().view(first)->useMetalRenderer());
    markAndCheck(window, QStringLiteral("start"));

    store().workspaceStore().splitTerminal(TerminalDomain::TerminalSplitAxis::vertical);
    markAndCheck(window, QStringLiteral("split-right"));
    // Split down in the right pane: the left one is moved into a new split.
    store().workspaceStore().splitTerminal(TerminalDomain::TerminalSplitAxis::horizontal);
    // One pane and two splits make three. The count is checked so that a split that did nothing
    // cannot pass as a drawn layout.
    ASSERT_EQ(panes().size(), 3);
    markAndCheck(window, QStringLiteral("split-down"));

    // Split right from a stacked pane.
    const TerminalPaneID stacked = focused();
    store().workspaceStore().splitTerminal(TerminalDomain::TerminalSplitAxis::vertical);
    markAndCheck(window, QStringLiteral("split-stacked"));

    // The split before this made four panes, so closing the focused one must leave three, and the
    // remaining ones have to redraw at their new sizes.
    store().workspaceStore().closeTerminalPane(focused());
    ASSERT_EQ(panes().size(), 3);
    markAndCheck(window, QStringLiteral("close"));

    // The move command takes a direction but no pane, so the focus has to be put on the pane that
    // is to move.
    focusPane(stacked);
    store().workspaceStore().moveTerminal(TerminalDomain::TerminalMoveDirection::left);
    markAndCheck(window, QStringLiteral("move"));

    // The id is taken before the new workspace exists, because afterwards activeWorkspaceArea
    // answers with the new one.
    const QUuid home = store().workspaceStore().activeWorkspaceArea()->id;
    store().workspaceStore().createWorkspaceArea();
    markAndCheck(window, QStringLiteral("new-workspace"));
    // The first workspace's panes were hidden meanwhile and have to show both their earlier text
    // and the new mark.
    store().workspaceStore().activateWorkspaceArea(home);
    markAndCheck(window, QStringLiteral("workspace-back"));

    store().perform(KavrelloCommand::MoveTerminalToNewWindow { stacked });
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return application->windows().size() == 2; }));
    KavrelloMainWindow* moved = application->windows().back();
    moved->move(0, 0);
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return moved->windowHandle() && moved->windowHandle()->isExposed(); }));
    markAndCheck(moved, QStringLiteral("new-window"));
    // The first window spans x from 0 to 1199, so a window at 600 still covers part of it. It is
    // therefore raised as well, since covered pixels could not be read back as its own.
    moved->move(600, 0);
    window->raise();
    markAndCheck(window, QStringLiteral("left-behind"));
}

// The application in a process of its own whose font set is one monospace font: Devanagari,
// Tamil, Khmer and Thaana, and most of what a binary file decodes to, are covered by none.
class PaneUncoveredTextEndToEnd : public PaneDrawingEndToEnd {
protected:
    // The variable is set only for the child, and it also keeps the child from starting a further
    // child.
    static bool isChild() { return qEnvironmentVariableIsSet("TOLVA_ONE_FONT_CHILD"); }
    void SetUp() override
    {
        // In the parent no display, QApplication or window is made, so the test body must return
        // before it touches the store.
        if (isChild())
            PaneDrawingEndToEnd::SetUp();
    }
    void TearDown() override
    {
        if (isChild())
            PaneDrawingEndToEnd::TearDown();
    }

    // Runs this test again in a child process whose fontconfig knows only the terminal's font.
    void expectPassesWithOneFont()
    {
        QProcess match;
        match.start(QStringLiteral("fc-match"), { QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("JetBrains Mono") });
        // waitForFinished is also false when fc-match could not be started. A skip leaves this
        // helper only, and the test body returns right after it.
        if (!match.waitForFinished(10000) || match.exitCode() != 0)
            GTEST_SKIP() << "needs fontconfig's fc-match";
        const QString fontFile = QString::fromUtf8(match.readAllStandardOutput()).trimmed();
        ASSERT_TRUE(QFile::exists(fontFile)) << fontFile.toStdString();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fonts")));
        // A link in a folder of its own gives fontconfig a directory with exactly one font in it,
        // whatever else lies beside the real file.
        ASSERT_TRUE(QFile::link(fontFile, folder.filePath(QStringLiteral("fonts/only.ttf"))));
        QFile config(folder.filePath(QStringLiteral("fonts.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The configuration includes no other one, so the system's font folders stay unknown to
        // the child. The cache goes into the temporary folder too.
        config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                    "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                .arg(folder.filePath(QStringLiteral("fonts")), folder.filePath(QStringLiteral("cache")))
                .toUtf8());
        // Closing flushes the text to disk; the child reads the file while this object still
        // exists.
        config.close();

        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // FONTCONFIG_FILE replaces the default configuration. It works only for a process that
        // starts with it, which is one reason for the child.
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config.fileName());
        environment.insert(QStringLiteral("TOLVA_ONE_FONT_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same executable. The filter holds the full name including the
        // parameter, so only the one drawing path under test runs in it.
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
            { QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1StringView(test->test_suite_name()), QLatin1StringView(test->name())) });
        ASSERT_TRUE(child.waitForFinished(240000));
        const QString output = QString::fromUtf8(child.readAll());
        // A crash ends the child by a signal and shows up here, apart from an ordinary test
        // failure, which gives a nonzero exit code.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the application ended: " << output.right(4000).toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.right(4000).toStdString();
        // A child that skipped its test, or whose filter matched none, also exits with 0; only
        // this line proves that the test ran and passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.right(4000).toStdString();
    }

    // A frame drawn on the GL path after the given count; on the QPainter path, no paint pending.
    static bool drawnAfter(Marrowick::LocalProcessTerminalView& view, std::int64_t frames)
    {
        if (view.metalView() == nullptr)
            return !view.pendingDisplay();
        // Strictly greater: with 7 frames counted before, the eighth must have been drawn.
        return view.metalView()->framesDrawn() > frames;
    }
};

TEST_P(PaneUncoveredTextEndToEnd, ABinaryFileAndLettersNoFontCoversDrawWithoutEndingTheApplication)
{
    if (!isChild()) {
        expectPassesWithOneFont();
        return;
    }
    const TerminalPaneID pane = focused();
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return store().terminalProcesses().processID(pane).has_value(); }));
    Marrowick::LocalProcessTerminalView* view = store().terminalProcesses().view(pane);
    if (GetParam() == DrawingPath::openGL)
        ASSERT_TRUE(::Testing::processEventsUntil([&] { return view->useMetalRenderer() && view->metalView()->framesDrawn() > 0; }));
    else
        ASSERT_FALSE(view->useMetalRenderer());
    const auto bufferHas = [&](const std::string& text) {
        const auto all = view->getTerminal().textOfBuffer(Marrowick::Terminal::BufferKind::normal);
        return all && std::string(reinterpret_cast<const char*>(all->data.data()), all->data.size()).find(text) != std::string::npos;
    };

    // Four kilobytes of noise, the same every run.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QByteArray noise;
    // A fixed seed and 32-bit wraparound give the same bytes on each run. The first state is
    // 87935527 and its top byte, 5, is the first byte of noise. The top byte is used because the
    // low bits of such a generator repeat soon.
    std::uint32_t state = 2024;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.append(char(state >> 24));
    }
    QFile binary(folder.filePath(QStringLiteral("noise.bin")));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly) && binary.write(noise) == noise.size());
    binary.close();
    // After it: any string it opened ended, the normal screen and plain text back.
    view->send(QStringLiteral("cat %1; printf '\\030\\033\\\\\\033[?2026l\\033[?1049l\\033(B\\017\\033[0m\\r\\nnoise-%d\\r\\n' 42\r")
                   .arg(binary.fileName())
                   .toStdString());
    // The typed command contains noise-%d, so noise-42 can come only from printf's output, after
    // cat has written the whole file.
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return bufferHas("\nnoise-42"); }, 30000));
    // The count is taken when the noise is already in the buffer, so one more frame is sure to be
    // drawn from a buffer that holds it. On the painter path the 0 is not used.
    const std::int64_t frames = view->metalView() != nullptr ? view->metalView()->framesDrawn() : 0;
    view->redrawAll();
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return drawnAfter(*view, frames); }));

    // Replies to whatever the noise asked wait as typed text: Ctrl+C drops them. Then a clean
    // screen with the letters between Latin ones.
    view->send(std::string_view("\x03"));
    // The letters are sent as octal escapes, so the typed line is plain ASCII and only printf's
    // output holds them. The 42 again tells output from command.
    view->send(std::string_view("printf '\\033c'; printf 'a\\340\\244\\205b \\340\\244\\225 \\340\\256\\205 \\341\\236\\200 \\336\\205 letters-%d\\n' 42\r"));
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return bufferHas("letters-42"); }, 30000));
    // Each letter without a glyph still has a code above 32, so its cell must show some ink:
    // leaving it blank fails, as does ending the application.
    expectEveryPaneDrawn(window, QStringLiteral("uncovered-letters"));
    EXPECT_TRUE(application->windows().contains(window));
}

// The generator's name becomes the end of the test name, and expectPassesWithOneFont passes that
// name to the child as its filter.
INSTANTIATE_TEST_SUITE_P(BothPaths, PaneUncoveredTextEndToEnd, ::testing::Values(DrawingPath::openGL, DrawingPath::painter),
    [](const ::testing::TestParamInfo<DrawingPath>& info) { return info.param == DrawingPath::openGL ? "OpenGL" : "QPainter"; });

// A test belongs to the fixture named in its TEST_P, so this suite needs its own instantiation and
// its test is not run again for the derived fixture.
INSTANTIATE_TEST_SUITE_P(BothPaths, PaneDrawingEndToEnd, ::testing::Values(DrawingPath::openGL, DrawingPath::painter),
    [](const ::testing::TestParamInfo<DrawingPath>& info) { return info.param == DrawingPath::openGL ? "OpenGL" : "QPainter"; });

} // namespace
} // namespace Kavrello

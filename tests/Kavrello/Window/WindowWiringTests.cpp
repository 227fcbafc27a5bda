// What the pane terminals ask of the window and what the window's commands and settings do to
// them, in main windows with real shells on the offscreen platform: multi-line pastes asked
// through the toast, pictures pasted as saved files, the close question bound to its pane, split
// shares kept across a restart, the prompt keys, settings that reach every open pane, the status
// bar's branch link, the focused pane's caret and agent goals from titles.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Areas/KavrelloPaneLeaf.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Areas/KavrelloWorkspaceAreaView.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Kavrello/Panes/Views/StatusSegment.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/Terminal.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalProcessesRegistry.h"
#include "Terminal/TerminalThemeStore.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace Kavrello {
namespace {

using C = KavrelloCommand;
using Testing::processEventsUntil;
using TerminalDomain::TerminalPaneID;

// Receives what the window hands the desktop to open.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, given as text, so open must stay a slot of that
    // name and the class needs Q_OBJECT and the moc include at the end of the file. The handler
    // holds for the whole process and for this one scheme.
    explicit OpenedURLs(const QString& scheme)
        : scheme_(scheme)
    {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Without this, a later link of the scheme would be handed to a destroyed object.
    ~OpenedURLs() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }

private:
    // Kept because the destructor must unset the handler for the same scheme it was set for.
    QString scheme_;
};

// Adds to the base fixture a cache folder of the test's own and an active window. cache is
// destroyed before the base's members, which does no harm, as TearDown has already ended the
// application by then.
class WindowWiringTest : public WindowTesting::MainWindowFixture {
protected:
    void SetUp() override
    {
        // Pasted pictures are saved under the cache folder.
        setenv("XDG_CACHE_HOME", cache.path().toLocal8Bit().constData(), 1);
        // Called last: the variable must be set before the application is built. When bash is
        // missing, the skip returns from the base SetUp only, so code added after this call would
        // still run, with no application.
        MainWindowFixture::SetUp();
    }

    // Hides the base's open(), which is not virtual, so tests calling it here get an active
    // window. Keyboard focus, and the keys sent through the window, depend on that.
    KavrelloMainWindow* open()
    {
        KavrelloMainWindow* window = MainWindowFixture::open();
        QApplication::setActiveWindow(window);
        return window;
    }
    static Terminal::TerminalProcesses& processes(KavrelloMainWindow* window) { return store(window).terminalProcesses(); }
    // Read from the stored layout, not from the views, so a pane counts from the moment the layout
    // has it, even before its shell runs.
    static QList<TerminalPaneID> panes(KavrelloMainWindow* window)
    {
        return store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes.keys();
    }
    static KavrelloWorkspaceAreaView* activeArea(KavrelloMainWindow* window)
    {
        return content(window).areaView(*store(window).workspaceStore().activeWorkspaceAreaID());
    }
    // The pane's view once its shell runs and its window shows it.
    static Terminal::PasteTerminalView* liveView(KavrelloMainWindow* window, const TerminalPaneID& pane)
    {
        // The view may be missing, its shell not yet started or its window not yet showing it; in
        // each case the caller gets null and can ask again.
        Terminal::PasteTerminalView* view = processes(window).view(pane);
        if (view == nullptr || view->process().shellPid() <= 0 || !view->isVisible())
            return nullptr;
        return view;
    }
    static Terminal::PasteTerminalView* waitForView(KavrelloMainWindow* window, const TerminalPaneID& pane)
    {
        // The result of the wait is dropped because the state is read again just after: on a
        // timeout the caller gets null, which the tests assert against.
        processEventsUntil([&] { return liveView(window, pane) != nullptr; });
        return liveView(window, pane);
    }
    // Returns as soon as the text shows. To check that a text stays away, pass a short wait, as
    // the whole of it is spent whenever the text does not come.
    static bool screenShows(Terminal::PasteTerminalView* view, const QString& text, int waitMs = 10000)
    {
        return processEventsUntil([&] { return view->scrollbackSnapshotText(400).contains(text); }, waitMs);
    }
    // Two panes side by side: the first and the focused second.
    std::pair<TerminalPaneID, TerminalPaneID> splitPanes(KavrelloMainWindow* window)
    {
        const TerminalPaneID first = focusedPane(window);
        // Splitting moves the focus to the new pane, so the focused pane read before this line is
        // the first and the one read after it the second.
        store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
        const TerminalPaneID second = focusedPane(window);
        EXPECT_NE(waitForView(window, first), nullptr);
        EXPECT_NE(waitForView(window, second), nullptr);
        return { first, second };
    }

    QTemporaryDir cache;
};

// ---- Paste ----------------------------------------------------------------------------------------

TEST_F(WindowWiringTest, AMultiLinePasteWaitsForTheToastAndSendsOnlyTheTextAskedAbout)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    Terminal::PasteTerminalView* view = waitForView(window, pane);
    ASSERT_NE(view, nullptr);
    // cat never asks for bracketed paste: every pasted line would run at once in a shell.
    processes(window).sendInput(pane, QStringLiteral("stty -echo; cat\r"));
    // Waiting for the job alone is not enough: the shell's line editor may have switched bracketed
    // paste on, and the paste must find it off to raise the question.
    ASSERT_TRUE(processEventsUntil([&] { return processes(window).hasForegroundJob(pane) && !view->getTerminal().bracketedPasteMode; }));
    // The toast centre is shared by the whole process, so a panel left over from one row would be
    // seen by the next.
    Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
    QClipboard* clipboard = QGuiApplication::clipboard();

    // What is done with the question. With notAsked, the row checks that no question appears at
    // all.
    enum class Answer { confirm, cancel, notAsked };
    struct Row {
        const char* name;
        bool confirmSwitchedOff;
        Answer answer;
        bool arrives;
    };
    // Each row sets the switch itself, so none relies on the state an earlier row left.
    const Row rows[] = {
        { "confirmed", false, Answer::confirm, true },
        { "cancelled", false, Answer::cancel, false },
        { "question switched off", true, Answer::notAsked, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Output of earlier rows stays in the scrollback, so each row's text carries its own name:
        // "question switched off" becomes question-switched-off.
        const QString marker = QString::fromLatin1(row.name).replace(u' ', u'-');
        (void)Settings::SettingsStore::standard().setBool(Settings::SettingsKeys::terminalConfirmMultilinePaste.key(), !row.confirmSwitchedOff);
        // Two line breaks, one CRLF and one LF, make three lines, which is the 3 in the toast's
        // name below; counting CR and LF apart would give 4. The third line has no break after it,
        // so the terminal's line mode holds it back from cat. That is why the check further down
        // looks for the second line.
        clipboard->setText(QStringLiteral("%1-one\r\n%1-two\n%1-three").arg(marker));
        view->paste();
        if (row.answer == Answer::notAsked) {
            EXPECT_EQ(toasts.confirmationPanel(), nullptr);
        } else {
            // Read straight after paste(), with no wait: the question has to be up when paste()
            // returns.
            QWidget* panel = toasts.confirmationPanel();
            ASSERT_NE(panel, nullptr) << "asked before anything reaches the program";
            EXPECT_EQ(toasts.lastToast(), QStringLiteral("confirmPaste:3"));
            // Replaces the clipboard while the question is up. Confirming must send the text that
            // was asked about, so it cannot be read from the clipboard again.
            clipboard->setText(QStringLiteral("changed-meanwhile"));
            // The condition is never met, so this just runs the event loop for 150 ms, time for
            // text sent too early to reach the screen.
            processEventsUntil([] { return false; }, 150);
            EXPECT_FALSE(view->scrollbackSnapshotText(400).contains(marker + QStringLiteral("-one")));
            const char* button = row.answer == Answer::confirm ? "kavrello.toast.confirmation.confirm" : "kavrello.toast.confirmation.cancel";
            panel->findChild<QPushButton*>(QLatin1StringView(button))->click();
        }
        // cat writes back each line it reads: only sent lines show.
        EXPECT_EQ(screenShows(view, marker + QStringLiteral("-two"), row.arrives ? 10000 : 300), row.arrives);
        EXPECT_FALSE(view->scrollbackSnapshotText(400).contains(QStringLiteral("changed-meanwhile")));
        // The panel may close a little after the click. The next row must not find it, as it would
        // then press a button of the old question or see one where none is expected.
        processEventsUntil([&] { return toasts.confirmationPanel() == nullptr; });
    }
}

TEST_F(WindowWiringTest, APastedPictureIsSavedInTheCacheAndTypedAsItsQuotedPath)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    Terminal::PasteTerminalView* view = waitForView(window, pane);
    ASSERT_NE(view, nullptr);
    // The size of 4 by 3 is not square, so the comparison with the saved file would also notice
    // swapped sides.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);

    view->paste();
    const QDir folder(cache.filePath(QStringLiteral("tolva/ClipboardImages")));
    // Listed right after paste(), with no wait: the file must be written before paste() returns,
    // which also means it exists by the time its path is typed.
    const QStringList saved = folder.entryList({ QStringLiteral("clipboard-image-*.png") }, QDir::Files);
    // The cache folder is new for each test, so one file means exactly one save.
    ASSERT_EQ(saved.size(), 1) << "the picture became a file";
    EXPECT_EQ(QImage(folder.filePath(saved.front())).size(), picture.size());
    // The quotes make the shell take the path as one word, even with spaces in the folder's name.
    EXPECT_TRUE(screenShows(view, QLatin1Char('\'') + folder.filePath(saved.front()) + QLatin1Char('\''))) << "its path is on the command line";
}

// ---- Closing a busy pane ------------------------------------------------------------------------

TEST_F(WindowWiringTest, ConfirmingTheCloseQuestionEndsOnlyThePaneItAskedAbout)
{
    struct Row {
        const char* name;
        // What happens while the question is up.
        std::function<void(KavrelloMainWindow*, const TerminalPaneID& asked, const TerminalPaneID& other)> meanwhile;
    };
    // Both rows change something between the question and its answer that would mislead code which
    // looks up the focused pane only when the answer comes.
    const Row rows[] = {
        { "focus moved to the other pane",
            [](KavrelloMainWindow* window, const TerminalPaneID&, const TerminalPaneID& other) {
                QTest::mouseClick(processes(window).view(other), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                // An ASSERT inside the lambda ends the lambda alone; the row goes on after it,
                // with the test already marked as failed.
                ASSERT_EQ(focusedPane(window), other);
            } },
        { "the asked pane's shell ended",
            [](KavrelloMainWindow* window, const TerminalPaneID& asked, const TerminalPaneID&) {
                // An interactive bash ignores SIGTERM, so the shell is killed with SIGKILL. The
                // pane must then leave the layout by itself, while the question about it may still
                // be up.
                kill(*processes(window).processID(asked), SIGKILL);
                ASSERT_TRUE(processEventsUntil([&] { return !panes(window).contains(asked); }));
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KavrelloMainWindow* window = open();
        const auto split = splitPanes(window);
        // splitPanes leaves the second pane focused, so that is the one closeFocusedTerminal()
        // asks about.
        const TerminalPaneID other = split.first;
        const TerminalPaneID asked = split.second;
        processes(window).sendInput(other, QStringLiteral("sleep 60\r"));
        processes(window).sendInput(asked, QStringLiteral("sleep 60\r"));
        // Both panes must be busy: the asked one so that closing it raises a question, the other
        // so that ending the wrong one would show as a lost job.
        ASSERT_TRUE(processEventsUntil([&] { return processes(window).hasForegroundJob(asked) && processes(window).hasForegroundJob(other); }));

        store(window).closeFocusedTerminal();
        ASSERT_NE(content(window).closeConfirmation(), nullptr);
        row.meanwhile(window, asked, other);
        // When the asked pane's shell has ended, the question may already have gone with it. Then
        // there is nothing to click, and the checks below hold all the same.
        if (QMessageBox* question = content(window).closeConfirmation())
            question->findChild<QPushButton*>(QStringLiteral("terminal.closeConfirm.confirm"))->click();
        processEventsUntil([&] { return content(window).closeConfirmation() == nullptr; });
        EXPECT_FALSE(panes(window).contains(asked));
        EXPECT_TRUE(panes(window).contains(other)) << "the busy pane nobody asked about keeps running";
        EXPECT_TRUE(processes(window).hasForegroundJob(other));
        // Each row starts with a window of its own, so the last row's goes first, along with the
        // pane that is still running sleep.
        delete window;
    }
}

// ---- Split shares ---------------------------------------------------------------------------------

TEST_F(WindowWiringTest, DraggedAndKeyboardSharesOfPaneSplitsAreStoredShownAndRestored)
{
    KavrelloMainWindow* window = open();
    // A | (B over C): a side-by-side root and a stacked inner split.
    const auto split = splitPanes(window);
    const TerminalPaneID a = split.first;
    const TerminalPaneID b = split.second;
    // The focused pane is b, so this splits b alone and the new pane c goes below it.
    store(window).perform(C::SplitTerminal { TerminalDomain::TerminalSplitAxis::horizontal });
    const TerminalPaneID c = focusedPane(window);
    ASSERT_NE(waitForView(window, c), nullptr);
    // A share is stored under the split's axis and the panes on its two sides, the sides parted by
    // a bar and the panes of a side by commas. Here a stands alone on the first side and b and c
    // share the second.
    const QString rootKey = QStringLiteral("vertical:%1|%2,%3").arg(a.rawValue, b.rawValue, c.rawValue);
    const QString innerKey = QStringLiteral("horizontal:%1|%2").arg(b.rawValue, c.rawValue);
    SplitNodeView* root = activeArea(window)->splitView()->rootNode();
    ASSERT_NE(root, nullptr);
    // The cast gives null if the second side were a single pane, so the assert also checks that
    // the splits are nested as meant.
    auto* inner = qobject_cast<SplitNodeView*>(root->second());
    ASSERT_NE(inner, nullptr);

    // Dragging the inner divider 60 points down.
    QWidget* divider = inner->divider();
    const QPoint grab = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, grab);
    // Press, move and release keep the same grab point and add the same 60 pixels, so the divider
    // travels exactly that far, wherever it was grabbed.
    QTest::mouseMove(divider, grab + QPoint(0, 60));
    QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier, grab + QPoint(0, 60));
    // The keyboard step below is checked through this same reference, with no second call. The
    // reference belongs to the store and ends with the application, which is why dragged is copied
    // out for the checks after the restart.
    const auto& ratios = store(window).workspaceStore().terminalSplitRatios();
    ASSERT_TRUE(ratios.contains(innerKey)) << "a drag is stored";
    const double dragged = ratios.value(innerKey);
    // The split starts even, so in a view 600 pixels high the share would become 0.5 + 60/600 =
    // 0.6. The tolerance leaves room for the divider's own thickness and for rounding to whole
    // pixels.
    EXPECT_NEAR(dragged, 0.5 + 60.0 / inner->height(), 0.01);

    // The keyboard makes the focused pane's column narrower: the root split's share shrinks.
    store(window).perform(C::ResizeFocusedSurface { KavrelloResizeDirection::left });
    ASSERT_TRUE(ratios.contains(rootKey));
    // The command works sideways, so it changes the side-by-side root and not the stacked inner
    // split that holds the focused pane. The stored number is the share of the first side, pane a:
    // 440 of 1000 pixels.
    EXPECT_DOUBLE_EQ(ratios.value(rootKey), 0.44);
    EXPECT_NEAR(double(root->first()->width()) / root->width(), 0.44, 0.01) << "the view shows the stored share";

    application->terminate();
    // The application must be gone before the coordinator is replaced, since it was given a bare
    // pointer to it.
    application.reset();
    // The list of open windows is read again, as at a launch.
    folders.sessions.reset();
    folders.sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders.sessionFolder.path(), false });
    // Taken after the new coordinator is made, because the options copy its address; options from
    // before would point at the destroyed one.
    KavrelloApplication::Options options = folders.applicationOptions();
    options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
    application = std::make_unique<KavrelloApplication>(std::move(options));
    // The old window, root and inner died with the first application, so all three are fetched
    // again before use.
    window = open();
    ASSERT_EQ(panes(window).size(), 3);
    root = activeArea(window)->splitView()->rootNode();
    ASSERT_NE(root, nullptr);
    inner = qobject_cast<SplitNodeView*>(root->second());
    ASSERT_NE(inner, nullptr);
    EXPECT_DOUBLE_EQ(root->fraction(), 0.44) << "a restart restores the shares";
    EXPECT_NEAR(inner->fraction(), dragged, 0.001);
    // Checks the laid-out heights as well as the stored number: a share could be restored and
    // still not be applied to the view.
    EXPECT_NEAR(double(inner->first()->height()) / inner->height(), dragged, 0.01);
}

// ---- Prompt keys ----------------------------------------------------------------------------------

TEST_F(WindowWiringTest, ThePromptKeysJumpBetweenPromptsAndCopyTheLastCommandsOutput)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    Terminal::PasteTerminalView* view = waitForView(window, pane);
    ASSERT_NE(view, nullptr);
    // The keys below go to the window and from there to the focused widget, so the terminal must
    // have the keyboard first.
    ASSERT_TRUE(processEventsUntil([&] { return view->hasFocus(); }));
    // A prompt that marks itself, as the shell integration's does.
    processes(window).sendInput(pane, QStringLiteral("PS1='\\[\\e]133;A\\a\\]$ '\r"));
    // 200 lines are more than the window shows, which pushes this command's prompt above the view
    // and gives the jump somewhere to go.
    processes(window).sendInput(pane, QStringLiteral("seq 1 200\r"));
    // The shell works out 42, so the text copied-42 can come only from the output, not from the
    // command line as typed.
    processes(window).sendInput(pane, QStringLiteral("echo copied-$((6*7))\r"));
    const Marrowick::Terminal& terminal = view->getTerminal();
    // The prompts of seq, of echo and the current one.
    const auto screenText = [&] { return QString::fromStdString(terminal.bufferText({ 0, 0 }, { terminal.cols(), 1'000'000 })); };
    // Three marks, though four prompts were shown: the line that sets PS1 was typed at the old
    // prompt, which has no mark. The text check waits for the last prompt to be drawn below the
    // output.
    ASSERT_TRUE(processEventsUntil([&] { return terminal.promptMarkRows().size() == 3 && screenText().contains(QStringLiteral("copied-42\n$")); }));
    const std::vector<std::int64_t> marks = terminal.promptMarkRows();
    // The view's position while it shows the newest output. It is compared with prompt rows below,
    // so both count rows from the same start.
    const std::int64_t bottom = terminal.displayOffset();

    QTest::keyClick(window->windowHandle(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    // With three marks this is the first one. The two later prompts are already on the last
    // screen, so the jump passes them by.
    EXPECT_EQ(terminal.displayOffset(), marks[marks.size() - 3]) << "back to the prompt of seq, above the view";
    QTest::keyClick(window->windowHandle(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(terminal.displayOffset(), bottom) << "the next prompt is on the last screen, which the view shows again";

    // A known text to start from: if the key copied nothing, the check would find this and fail.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The output alone, without the command line, the next prompt or a line break at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copied-42"));
    // None of the key presses split or closed a pane.
    EXPECT_EQ(panes(window).size(), 1);
}

// ---- Settings -----------------------------------------------------------------------------------

TEST_F(WindowWiringTest, EveryTerminalSettingReachesEveryOpenPaneOfEveryWindowAtOnce)
{
    KavrelloMainWindow* first = open();
    KavrelloMainWindow* second = open();
    QList<Terminal::PasteTerminalView*> views;
    for (KavrelloMainWindow* window : { first, second })
        views.append(waitForView(window, focusedPane(window)));
    // waitForView gives null on a timeout. This check keeps the lambdas below, which use the views
    // unchecked, from meeting one.
    ASSERT_FALSE(views.contains(nullptr));
    Settings::SettingsStore& settings = Settings::SettingsStore::standard();
    // The process's store follows the folder of the test that made it; that folder is gone when
    // an earlier test of this process made it (ctest runs each test in a process of its own).
    if (!settings.filePath().startsWith(folders.config.path()))
        GTEST_SKIP() << "the settings store watches an earlier test's folder: run this test in a process of its own";
    // Every view has to pass in the same poll, so a setting that reached one window and was then
    // lost again would not count. A change gets five seconds to arrive.
    const auto everyView = [&](const std::function<bool(Terminal::PasteTerminalView*)>& holds) {
        return processEventsUntil([&] { return std::all_of(views.begin(), views.end(), holds); }, 5000);
    };

    // The font commands change the size and the panes with it.
    store(first).perform(C::AdjustTerminalFontSize { 3 });
    // The size starts at 12, so three steps up give 15; the reset brings it back to 12. The two
    // commands come from different windows to show that either one reaches both.
    EXPECT_TRUE(everyView([](auto* view) { return view->font().pixelSize() == 15; }));
    store(second).perform(C::ResetTerminalFontSize {});
    EXPECT_TRUE(everyView([](auto* view) { return view->font().pixelSize() == 12; }));

    // A theme of the user's own, for the colour row.
    Terminal::TerminalThemeStore::StoredTheme theme { QStringLiteral("Ocean"), { 200, 210, 220 }, { 1, 2, 40 }, { 250, 0, 0 }, { 0, 0, 0 },
        std::vector<Terminal::TerminalThemeStore::StoredColor>(16, { 9, 9, 9 }) };
    const auto themes = Terminal::TerminalThemeStore::standard().themesDirectory();
    ASSERT_TRUE(themes.has_value());
    // The file carries the theme's own name, Ocean, which is the value the last row writes to the
    // settings.
    QFile themeFile(*themes + QStringLiteral("/Ocean.json"));
    ASSERT_TRUE(themeFile.open(QIODevice::WriteOnly) && themeFile.write(theme.toJson()) > 0);
    // Closing writes out what is still buffered, so the theme is complete on disk before a setting
    // names it.
    themeFile.close();

    // settings.json edited by hand, one key at a time.
    struct Row {
        const char* key;
        QJsonValue value;
        std::function<bool(Terminal::PasteTerminalView*)> shows;
    };
    // The order matters, because the file keeps the keys of earlier rows. caretShape alone gives a
    // steady bar, and caretBlink then turns that same bar into a blinking one. A sensitivity of
    // 2.0 doubles the usual multiplier of 3 to 6.0, and the colour is the second one in the theme
    // above.
    const Row rows[] = {
        { "tolva.terminal.fontSize", 20, [](auto* view) { return view->font().pixelSize() == 20; } },
        { "tolva.terminal.caretShape", "bar",
            [](auto* view) { return view->getTerminal().options().cursorStyle == Marrowick::CursorStyle::steadyBar; } },
        { "tolva.terminal.caretBlink", true,
            [](auto* view) { return view->getTerminal().options().cursorStyle == Marrowick::CursorStyle::blinkBar; } },
        { "tolva.terminal.scrollSensitivity", 2.0, [](auto* view) { return view->mouseScrollMultiplier() == 6.0; } },
        { "tolva.terminal.colorTheme", "Ocean", [](auto* view) { return view->nativeBackgroundColor() == QColor(1, 2, 40); } },
    };
    QJsonObject file;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        file.insert(QLatin1StringView(row.key), row.value);
        // QSaveFile writes beside the old file and renames over it on commit, as many editors do.
        // The settings store must therefore notice a replaced file, not just one written in place.
        QSaveFile edit(settings.filePath());
        ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
        edit.write(QJsonDocument(file).toJson());
        ASSERT_TRUE(edit.commit());
        EXPECT_TRUE(everyView(row.shows));
    }
}

// ---- Status bar ---------------------------------------------------------------------------------

TEST_F(WindowWiringTest, TheStatusBarsBranchOpensTheBranchPageOfTheRepositorysHost)
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty())
        GTEST_SKIP() << "needs git";
    const QString repository = folders.home.filePath(QStringLiteral("project"));
    QDir().mkpath(repository);
    // Gives git's exit code, 0 on success. With -C git works in the repository without changing
    // the test's own folder.
    const auto run = [&](const QStringList& arguments) { return QProcess::execute(git, QStringList { QStringLiteral("-C"), repository } + arguments); };
    ASSERT_EQ(run({ QStringLiteral("init"), QStringLiteral("-q") }), 0);
    ASSERT_EQ(run({ QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("git@gitlab.com:team/tool.git") }), 0);
    // In place before the first click, so the address is recorded here instead of being opened in
    // a browser. It stays until the end of the test.
    OpenedURLs opened(QStringLiteral("https"));

    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_NE(waitForView(window, pane), nullptr);
    KavrelloPaneLeaf* leaf = activeArea(window)->paneLeaf(pane);
    // The pane's record as the git cache would describe it.
    TerminalProcessStore& records = store(window).terminalProcessStore();
    const auto showBranch = [&](const std::optional<QString>& branch) -> StatusSegment* {
        // detach() is dereferenced unchecked below, so the pane must have a record before it is
        // taken out.
        records.ensureTracked(pane);
        auto detached = records.detach(pane);
        // The record is changed as a detached copy and attached again to the same pane and area,
        // which is how the new branch and folder reach the status bar.
        detached->process.cwd = QUrl::fromLocalFile(repository);
        detached->process.gitBranch = branch;
        records.attach(*detached, pane, *store(window).workspaceStore().activeWorkspaceAreaID());
        processEventsUntil([&] { return leaf->statusBar() != nullptr; });
        // Null when no status bar appeared in time, or when the bar shows no branch; the callers
        // assert on it.
        return leaf->statusBar() ? leaf->statusBar()->branchSegment() : nullptr;
    };

    StatusSegment* segment = showBranch(QStringLiteral("feature/x y"));
    ASSERT_NE(segment, nullptr);
    segment->click();
    ASSERT_TRUE(processEventsUntil([&] { return !opened.urls.isEmpty(); }));
    // The remote's user and .git ending are dropped and its colon becomes a slash. In the branch
    // the slash stays a path separator, while the space is written as %20.
    EXPECT_EQ(opened.urls, QList<QUrl> { QUrl(QStringLiteral("https://gitlab.com/team/tool/-/tree/feature/x%20y")) });

    ASSERT_EQ(run({ QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin") }), 0);
    // Fetched again, since attaching the record anew may have rebuilt the status bar and its
    // segments.
    segment = showBranch(QStringLiteral("main"));
    ASSERT_NE(segment, nullptr);
    segment->click();
    // Nothing signals that no page was opened, so the test gives a wrong one half a second to turn
    // up before it counts.
    processEventsUntil([] { return false; }, 500);
    EXPECT_EQ(opened.urls.size(), 1) << "a repository without a remote opens nothing";
}

// ---- Focus --------------------------------------------------------------------------------------

TEST_F(WindowWiringTest, TheFocusedPanesCaretIsDrawnFocusedAndAClickLeavesItsAgentWaiting)
{
    KavrelloMainWindow* window = open();
    const auto split = splitPanes(window);
    const TerminalPaneID first = split.first;
    const TerminalPaneID second = split.second;
    Terminal::TerminalProcesses& registry = processes(window);
    // Asks for both the view's flag and a nearly opaque colour, so a caret that is marked as
    // focused but still drawn faded does not pass.
    const auto caretFocused = [&](const TerminalPaneID& pane) {
        Terminal::PasteTerminalView* view = registry.view(pane);
        return view->caretFocused && view->caretColor().alphaF() > 0.9;
    };
    ASSERT_TRUE(processEventsUntil([&] { return caretFocused(second); }));
    EXPECT_FALSE(caretFocused(first));
    // The unfocused caret is drawn at 0.4 of full opacity, well below the 0.9 that caretFocused
    // asks for.
    EXPECT_NEAR(registry.view(first)->caretColor().alphaF(), 0.4, 0.01);

    // The first pane's agent waits for a reply; clicking into the pane gives it the keyboard and
    // answers nothing.
    registry.agents.deliverLifecycleEvent(AgentLifecycleDomain::AgentLifecycleEvent::promptSubmitted, first);
    // The agent gets a prompt first and then goes idle, and it is this second event that leaves it
    // waiting for a reply.
    registry.agents.deliverLifecycleEvent(AgentLifecycleDomain::AgentLifecycleEvent::idlePrompt, first);
    ASSERT_EQ(registry.lifecycleState(first)->needReason(), AgentLifecycleDomain::AgentNeedReason::reply);
    QTest::mouseClick(registry.view(first), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // Checked with no wait: the click must move the focus, and the drawing of both carets with it,
    // before it returns.
    EXPECT_TRUE(caretFocused(first));
    EXPECT_FALSE(caretFocused(second));
    EXPECT_EQ(registry.lifecycleState(first)->needReason(), AgentLifecycleDomain::AgentNeedReason::reply);

    // A static call, not one on this window's registry. It comes after the click, because which
    // pane has the focus decides whose history is cut: the second falls to 2000 lines and the
    // first keeps 10000.
    Terminal::TerminalProcessesRegistry::respondToMemoryWarning();
    EXPECT_EQ(registry.view(second)->getTerminal().options().scrollback, 2000);
    EXPECT_EQ(registry.view(first)->getTerminal().options().scrollback, 10000) << "the focused pane keeps its history";
}

// ---- Titles ---------------------------------------------------------------------------------------

TEST_F(WindowWiringTest, OnlyAnAgentsTitleBecomesThePanesGoal)
{
    KavrelloMainWindow* window = open();
    const TerminalPaneID pane = focusedPane(window);
    ASSERT_NE(waitForView(window, pane), nullptr);
    // Empty when the pane has no record, when the record has no agent, or when the agent has no
    // goal. The end it compares with comes from a second call to processes(), so both calls must
    // give the same container.
    const auto goal = [&]() -> std::optional<QString> {
        const auto record = store(window).terminalProcessStore().processes().constFind(pane);
        if (record == store(window).terminalProcessStore().processes().constEnd() || !record->agent)
            return std::nullopt;
        return record->agent->goal;
    };
    const auto title = [&](const QString& text) {
        // The shell prints the escape sequence that sets a terminal's title. arg() fills in %1 and
        // leaves the %s for printf. The text stands in single quotes, so it must not contain one
        // itself.
        processes(window).sendInput(pane, QStringLiteral("printf '\\033]2;%s\\007' '%1'\r").arg(text));
        return processEventsUntil([&] { return store(window).workspaceStore().activeWorkspaceArea()->terminalLayout.panes.value(pane).title == text; });
    };

    // Goes first, while no agent has been seen in the pane, so a goal found here could come only
    // from the shell's title.
    ASSERT_TRUE(title(QStringLiteral("vim notes.txt")));
    EXPECT_EQ(goal(), std::nullopt) << "a shell's title is no goal";
    ASSERT_TRUE(title(QStringLiteral("\u2733 Fix the parser")));
    // The pane keeps the whole title, while the goal drops the leading mark and the space after
    // it. It is read as soon as the title has arrived, so the goal must be stored no later than
    // the title.
    EXPECT_EQ(goal(), QStringLiteral("Fix the parser"));
}

} // namespace
} // namespace Kavrello

#include "WindowWiringTests.moc"

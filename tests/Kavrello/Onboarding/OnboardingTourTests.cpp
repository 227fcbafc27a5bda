// The first-run tour on the offscreen platform: its typing demos as a function of the clock, its
// steps and keys, the stored step, the window sizing, a main window that opens on the tour and
// gives the window back at its own size when it is finished, naming the chords and commands of
// the window it leaves, and a quit half-way through the tour that leaves the next start no
// earlier session to show.
#include "Kavrello/Onboarding/KavrelloFirstRunWindowSizer.h"
#include "Kavrello/Onboarding/KavrelloOnboardingDemoViews.h"
#include "Kavrello/Onboarding/KavrelloOnboardingView.h"
#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Keys/ChordContext.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "Terminal/PasteTerminalView.h"
#include "Terminal/TerminalProcesses.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;
using Settings::SettingsKeys::onboardingCompleted;
using Settings::SettingsKeys::onboardingStep;
using DrawnLine = KavrelloTypedLines::DrawnLine;

TEST(OnboardingTypedLines, LinesAppearOneCharacterAtATimeAndTheCaretFollowsTheLineBeingTyped)
{
    // Lengths with their pause: 5, 1 (the empty line), 3; 9 character times of 1 s, 2 s held.
    const QStringList lines { QStringLiteral("$ ab"), QString(), QStringLiteral("cd") };
    const struct {
        double seconds;
        QList<DrawnLine> drawn;
    } cases[] = {
        // Right after the cycle starts nothing is drawn.
        { 0.5, {} },
        { 1.1, { { 0, QStringLiteral("$"), true } } },
        // The pause after a line's last character keeps the caret on that line.
        { 4.02, { { 0, QStringLiteral("$ ab"), true } } },
        // The empty line takes its character time but is never drawn, caret included.
        { 5.5, { { 0, QStringLiteral("$ ab"), false } } },
        { 7.3, { { 0, QStringLiteral("$ ab"), false }, { 2, QStringLiteral("c"), true } } },
        // The hold: the caret blinks at the end of the last line.
        { 9.2, { { 0, QStringLiteral("$ ab"), false }, { 2, QStringLiteral("cd"), true } } },
        { 9.5, { { 0, QStringLiteral("$ ab"), false }, { 2, QStringLiteral("cd"), false } } },
        // After 11 s everything vanishes and typing starts again.
        { 11.2, {} },
    };
    for (const auto& each : cases)
        EXPECT_EQ(KavrelloTypedLines::frame(lines, 1.0, 2.0, 0, each.seconds), each.drawn) << "at " << each.seconds;
    EXPECT_EQ(KavrelloTypedLines::frame(lines, 1.0, 2.0, 7.3, 0), KavrelloTypedLines::frame(lines, 1.0, 2.0, 0, 7.3)) << "the phase shifts the clock";

    // Characters are what the user sees: a decomposed "é" is one.
    EXPECT_EQ(KavrelloTypedLines::frame({ QStringLiteral("e\u0301x") }, 1.0, 1.0, 0, 1.1), (QList<DrawnLine> { { 0, QStringLiteral("e\u0301"), true } }));
    // A zero interval or cycle cannot type: every line is shown whole, without a caret.
    EXPECT_EQ(KavrelloTypedLines::frame(lines, 0, 0, 0, 3), (QList<DrawnLine> { { 0, QStringLiteral("$ ab"), false }, { 2, QStringLiteral("cd"), false } }));
}

TEST(OnboardingTypedLines, TheDemosTypeTheirPanesInCyclesOfTheirOwn)
{
    const auto totals = [](const QWidget& demo) {
        QList<int> result;
        for (const KavrelloTypedLines* pane : demo.findChildren<KavrelloTypedLines*>()) {
            int total = 0;
            for (const QString& line : pane->lines())
                total += KavrelloTypedLines::characterCount(line) + 1;
            result.append(total);
        }
        std::sort(result.begin(), result.end());
        return result;
    };
    // 5.85 s and 6.7 s at 0.05 s a character and 2.6 s held; the palette's terminal 4.5 s, its query 4.32 s.
    EXPECT_EQ(totals(KavrelloPanesDemo()), (QList<int> { 65, 82 }));
    EXPECT_EQ(totals(KavrelloPaletteDemo()), (QList<int> { 7, 38 }));
}

// A tour in a window of its own over a settings file of its own, with its telemetry recorded.
class OnboardingTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = std::make_unique<Settings::SettingsStore>(folder.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(settings->setBool(Settings::SettingsKeys::telemetryOptOut.key(), false));
        previousSink = Settings::setTelemetrySink([this](const QString& event, const QVariantMap& properties) {
            if (event == QLatin1StringView("onboarding_step_viewed"))
                viewed.append({ properties.value(QStringLiteral("step")).toInt(), properties.value(QStringLiteral("step_name")).toString() });
        });
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        Settings::setTelemetrySink(previousSink);
    }

    KavrelloOnboardingView& show()
    {
        view.reset();
        window = std::make_unique<QWidget>();
        view = std::make_unique<KavrelloOnboardingView>([this] { ++finished; }, *settings, window.get());
        window->resize(980, 620);
        window->show();
        window->activateWindow();
        view->setGeometry(window->rect());
        processEventsUntil([&] { return view->isVisible(); });
        return *view;
    }
    int stored() const { return int(settings->read(onboardingStep)); }

    QTemporaryDir folder;
    std::unique_ptr<Settings::SettingsStore> settings;
    Settings::TelemetrySink previousSink;
    QList<std::pair<int, QString>> viewed;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<KavrelloOnboardingView> view;
    int finished = 0;
};

// Remembers the last key it was given, so a test can tell a key that reached it from one the
// tour took.
class KeyRecorder : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append(event->key());
        QLineEdit::keyPressEvent(event);
    }
};

TEST_F(OnboardingTour, AFreshTourShowsTheFirstOfThreeStepsAndReportsIt)
{
    KavrelloOnboardingView& tour = show();
    EXPECT_EQ(tour.counterText(), QStringLiteral("1 / 3"));
    EXPECT_EQ(tour.findChild<QLabel*>(QStringLiteral("kavrello.onboarding.counter"))->text(), QStringLiteral("1 / 3"));
    ASSERT_EQ(tour.stepDots().size(), 3);
    EXPECT_EQ(tour.stepDots()[0]->width(), 22);
    EXPECT_EQ(tour.stepDots()[1]->width(), 7);
    ASSERT_NE(tour.continueButton(), nullptr);
    EXPECT_EQ(tour.continueButton()->text(), QStringLiteral("Continue"));
    EXPECT_EQ(tour.finishButton(), nullptr);
    EXPECT_NE(tour.stepContent()->findChild<KavrelloPanesDemo*>(), nullptr);
    EXPECT_TRUE(tour.hasTourKeyMonitor());
    EXPECT_EQ(viewed, (QList<std::pair<int, QString>> { { 0, QStringLiteral("panes") } }));

    tour.continueButton()->click();
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(tour.counterText(), QStringLiteral("2 / 3"));
    EXPECT_EQ(tour.continueButton()->text(), QStringLiteral("Continue"));
    EXPECT_NE(tour.stepContent()->findChild<KavrelloPaletteDemo*>(), nullptr);
    // The third dot goes straight to the closing step, which has no Continue.
    tour.stepDots()[2]->click();
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(tour.continueButton(), nullptr);
    ASSERT_NE(tour.finishButton(), nullptr);
    EXPECT_EQ(tour.finishButton()->text(), QStringLiteral("Start using Tolva"));
    EXPECT_NE(tour.stepContent()->findChild<KavrelloReadyHero*>(), nullptr);
    EXPECT_EQ(finished, 0) << "reaching the last step does not finish the tour";
    tour.finishButton()->click();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(viewed, (QList<std::pair<int, QString>> { { 0, QStringLiteral("panes") }, { 1, QStringLiteral("palette") }, { 2, QStringLiteral("ready") } }));
    EXPECT_FALSE(settings->read(onboardingCompleted)) << "the tour never marks itself finished";
}

TEST_F(OnboardingTour, AStoredStepOutsideTheTourIsPutBackInRangeWhenShown)
{
    const struct {
        qint64 stored;
        int shown;
    } cases[] = { { -5, 0 }, { 9, 2 }, { 1, 1 } };
    for (const auto& each : cases) {
        ASSERT_TRUE(settings->setInt(onboardingStep.key(), each.stored));
        viewed.clear();
        KavrelloOnboardingView& tour = show();
        EXPECT_EQ(tour.currentIndex(), each.shown) << each.stored;
        EXPECT_EQ(stored(), each.shown) << "written back";
        EXPECT_EQ(tour.counterText(), QStringLiteral("%1 / 3").arg(each.shown + 1));
        EXPECT_EQ(viewed.size(), 1);
    }
}

TEST_F(OnboardingTour, ArrowsAndReturnMoveThroughTheStepsAndFinishOnTheLast)
{
    KavrelloOnboardingView& tour = show();
    QWidget* target = tour.continueButton()->window();
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers);
        return tour.handleTourKeyDown(target, event);
    };
    const struct {
        int key;
        bool taken;
        int after;
    } steps[] = {
        // Left on the first step and Right on the last are not the tour's.
        { Qt::Key_Left, false, 0 },
        { Qt::Key_Right, true, 1 },
        { Qt::Key_Escape, false, 1 },
        { Qt::Key_Left, true, 0 },
        { Qt::Key_Return, true, 1 },
        { Qt::Key_Enter, true, 2 },
        { Qt::Key_Right, false, 2 },
    };
    for (const auto& step : steps) {
        EXPECT_EQ(key(step.key), step.taken) << step.key;
        EXPECT_EQ(stored(), step.after) << step.key;
    }
    // A chord is not the tour's.
    EXPECT_FALSE(key(Qt::Key_Left, Qt::ControlModifier));
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(finished, 1) << "Return on the closing step finishes once per press";
    EXPECT_EQ(stored(), 2);
}

TEST_F(OnboardingTour, TheKeyMonitorLeavesPressesInOtherWindowsAndDialogsAlone)
{
    KavrelloOnboardingView& tour = show();
    // A press in the tour's window, through the application, moves the tour.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&tour, &right);
    EXPECT_EQ(stored(), 1);

    // Another window (Settings, say): its text field gets the arrows and Return.
    KeyRecorder other;
    other.show();
    for (int key : { Qt::Key_Right, Qt::Key_Left, Qt::Key_Return }) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&other, &event);
    }
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(other.keys, (QList<int> { Qt::Key_Right, Qt::Key_Left, Qt::Key_Return }));
    EXPECT_EQ(finished, 0);

    // A dialog open over the tour keeps its keys too.
    QDialog dialog(window.get());
    dialog.setModal(true);
    dialog.show();
    processEventsUntil([&] { return QApplication::activeModalWidget() == &dialog; }, 2000);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    EXPECT_FALSE(tour.handleTourKeyDown(&tour, left));
    EXPECT_EQ(stored(), 1);
    dialog.hide();

    // Off screen the tour has no monitor.
    window->hide();
    EXPECT_FALSE(tour.hasTourKeyMonitor());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&tour, &again);
    EXPECT_EQ(stored(), 1);
}

TEST(FirstRunWindowSizer, HoldsItsWindowToTheTourSizeAndCentresIt)
{
    QWidget window;
    window.resize(800, 500);
    auto* sizer = new KavrelloFirstRunWindowSizer(&window);
    EXPECT_EQ(window.size(), QSize(980, 620));
    EXPECT_EQ(window.minimumSize(), QSize(920, 560));
    EXPECT_EQ(window.maximumSize(), QSize(980, 620));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);

    // A window already at the size (within a point) is neither resized nor moved.
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.setGeometry(10, 20, 979, 619);
    sizer->applyWindowSize();
    EXPECT_EQ(window.geometry(), QRect(10, 20, 979, 619));
    EXPECT_EQ(window.maximumSize(), QSize(980, 620));

    // The window's own set-up changed its limits and size before it showed: it is sized again then.
    window.setMinimumSize(720, 480);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.resize(1180, 760);
    window.show();
    EXPECT_EQ(window.size(), QSize(980, 620));
    EXPECT_EQ(window.maximumSize(), QSize(980, 620));
}

TEST(FirstRunWindowSizer, ASizerWithoutAWindowWaitsForOneAndStopsWhenItGoes)
{
    QWidget window;
    window.resize(800, 500);
    auto* sizer = new KavrelloFirstRunWindowSizer;
    processEventsUntil([] { return false; }, 30);
    sizer->setParent(&window);
    EXPECT_EQ(window.size(), QSize(980, 620));

    // Released before it reached a window: its retries end with it.
    delete new KavrelloFirstRunWindowSizer;
    processEventsUntil([] { return false; }, 30);
}

// A real main window that offers the tour over the application's settings.
class FirstRunWindow : public WindowTesting::MainWindowFixture {
protected:
    void SetUp() override
    {
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        Settings::SettingsStore& settings = Settings::SettingsStore::standard();
        ASSERT_TRUE(settings.setBool(onboardingCompleted.key(), false));
        ASSERT_TRUE(settings.setInt(onboardingStep.key(), 0));
        KavrelloApplication::Options options = folders.applicationOptions();
        options.firstRunTour = true;
        application = std::make_unique<KavrelloApplication>(std::move(options));
    }
    void TearDown() override
    {
        application.reset();
        (void)Settings::SettingsStore::standard().setBool(onboardingCompleted.key(), true);
    }
};

TEST_F(FirstRunWindow, OpensOnTheTourAndRightRightReturnGivesTheWindowBack)
{
    KavrelloMainWindow* window = application->openWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
    KavrelloOnboardingView* tour = window->rootView().onboarding();
    ASSERT_NE(tour, nullptr);
    EXPECT_TRUE(tour->isVisible());
    EXPECT_FALSE(window->rootView().shellView().isVisible());
    EXPECT_EQ(window->size(), QSize(980, 620));
    EXPECT_EQ(window->maximumSize(), QSize(980, 620));
    EXPECT_NE(window->rootView().context().keyboardRegistration()->window(), window) << "the hidden shell takes no keys";

    // A second window of the same process shows the tour too, on the same step.
    KavrelloMainWindow* second = application->openWindow();
    ASSERT_NE(second->rootView().onboarding(), nullptr);

    window->activateWindow();
    for (int key : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Return }) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window->rootView().onboarding(), &event);
    }
    EXPECT_TRUE(Settings::SettingsStore::standard().read(onboardingCompleted));
    ASSERT_TRUE(processEventsUntil([&] { return window->rootView().shellView().isVisible(); }));
    EXPECT_EQ(window->rootView().onboarding(), nullptr);
    EXPECT_EQ(window->minimumSize(), QSize(720, 480));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(window->size(), KavrelloRootView::defaultWindowSize) << "the tour's size was the tour's";
    EXPECT_EQ(window->rootView().context().keyboardRegistration()->window(), window) << "the window's own keys work again";
    // Finishing in one window finishes it in every window.
    EXPECT_EQ(second->rootView().onboarding(), nullptr);
    EXPECT_TRUE(second->rootView().shellView().isVisible());
}

// The tour names the chords and commands of the window it leaves the keyboard in: a terminal,
// where the palette is the menu's Ctrl+Shift+P and a new workspace the menu's New Workspace Area.
TEST_F(FirstRunWindow, TheTourNamesTheChordsAndCommandsOfWhereItLeavesTheKeyboard)
{
    KavrelloMainWindow* window = application->openWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isVisible(); }));
    window->activateWindow();
    QStringList shown;
    for (int key : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Return }) {
        KavrelloOnboardingView* tour = window->rootView().onboarding();
        ASSERT_NE(tour, nullptr);
        QStringList texts;
        for (const QWidget* widget : tour->stepContent()->findChildren<QWidget*>()) {
            if (!widget->accessibleName().isEmpty())
                texts.append(widget->accessibleName());
        }
        shown.append(texts.join(u'|') + u'|' + tour->stepContent()->findChild<QLabel*>(QStringLiteral("kavrello.onboarding.subtitle"))->text());
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tour, &event);
    }
    ASSERT_TRUE(processEventsUntil([&] { return window->rootView().shellView().isVisible() && chordContextOfKeyboard() == KavrelloKeyContext::terminal; }));
    const QString palette = window->menus().action(QStringLiteral("Open Command Palette"))->shortcut().toString();
    const QString newWorkspace = window->menus().action(QStringLiteral("New Workspace Area"))->shortcut().toString();
    ASSERT_EQ(palette, QStringLiteral("Ctrl+Shift+P"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Everything is one %1 away.").arg(palette))) << shown[1].toStdString();
    EXPECT_EQ(KavrelloPaletteDemo::chord(), palette) << "the palette's picture shows its chord";
    EXPECT_TRUE(shown[2].contains(QStringLiteral("New Workspace Area (%1)").arg(newWorkspace))) << shown[2].toStdString();
    EXPECT_FALSE(shown.join(u' ').contains(QStringLiteral("New Tab"))) << "no menu has a New Tab";
}

TEST_F(FirstRunWindow, AQuitHalfWayThroughTheTourLeavesNoPreviousSessionToShow)
{
    const auto prompted = [](KavrelloMainWindow* window) -> Terminal::PasteTerminalView* {
        KavrelloStore& store = window->rootView().context().store();
        const auto pane = store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        Terminal::PasteTerminalView* view = pane ? store.terminalProcesses().view(*pane) : nullptr;
        return view && !view->scrollbackSnapshotText(200).isEmpty() ? view : nullptr;
    };
    KavrelloMainWindow* window = application->openWindow();
    ASSERT_NE(window->rootView().onboarding(), nullptr);
    // Behind the tour the window's shell has drawn its prompt; the user quits on the first step.
    ASSERT_TRUE(processEventsUntil([&] { return prompted(window) != nullptr; }, 20000));
    application->terminate();
    application.reset();

    // The next launch, the tour done meanwhile: its window shows a first start's prompt alone.
    folders.sessions.reset();
    folders.sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders.sessionFolder.path(), false });
    ASSERT_TRUE(Settings::SettingsStore::standard().setBool(onboardingCompleted.key(), true));
    KavrelloApplication::Options options = folders.applicationOptions();
    options.firstRunTour = true;
    // A test host that restores what was saved, as a user's launch does.
    options.arguments = { QStringLiteral("tolva"), QStringLiteral("--uitest-session-restoration") };
    application = std::make_unique<KavrelloApplication>(std::move(options));
    window = application->openWindow();
    ASSERT_EQ(window->rootView().onboarding(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return prompted(window) != nullptr; }, 20000));
    const Marrowick::Terminal& terminal = prompted(window)->getTerminal();
    EXPECT_FALSE(terminal.bufferText({ 0, 0 }, { terminal.cols(), 1'000'000 }).contains(Terminal::PasteTerminalView::restoredBannerText))
        << "no \"previous session\" over the first prompt";
}

TEST(FirstRunTourOffer, OnlyOrdinaryWindowsOfAUsersLaunchOfferTheTour)
{
    const auto offers = [](auto change) {
        KavrelloRootContext::Options options;
        options.environment = QProcessEnvironment();
        change(options);
        return KavrelloRootView::offersFirstRunTour(options);
    };
    EXPECT_TRUE(offers([](auto&) { }));
    EXPECT_FALSE(offers([](auto& options) { options.configuration.isGitDiffUITest = true; }));
    EXPECT_FALSE(offers([](auto& options) { options.runsOneProgram = true; }));
    EXPECT_FALSE(offers([](auto& options) { options.environment.insert(QStringLiteral("TOLVA_TEST_HOST"), QStringLiteral("1")); }));
    EXPECT_TRUE(offers([](auto& options) {
        options.environment.insert(QStringLiteral("TOLVA_TEST_HOST"), QStringLiteral("1"));
        options.firstRunTour = true;
    })) << "a test that asks for it";
    EXPECT_FALSE(offers([](auto& options) { options.firstRunTour = false; }));
}

TEST_F(FirstRunWindow, ATestHostsWindowOpensOnItsContent)
{
    application.reset();
    KavrelloApplication::Options options = folders.applicationOptions();
    application = std::make_unique<KavrelloApplication>(std::move(options));
    KavrelloMainWindow* window = application->openWindow();
    EXPECT_EQ(window->rootView().onboarding(), nullptr) << "this process is a test host";
    EXPECT_TRUE(window->rootView().shellView().isVisibleTo(window));
}

} // namespace
} // namespace Kavrello

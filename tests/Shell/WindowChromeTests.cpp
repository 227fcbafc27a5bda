// Content windows: the frame text, the restore threshold and the screen check, title band button
// placement, configuring (once or again), frame memory, and bringing a window to the front.
#include "Settings/SettingsStore.h"
#include "Shell/RectString.h"
#include "Shell/ShellWindowChrome.h"
#include "Shell/ShellWindowConfigurator.h"
#include "Shell/ShellWindowFrameObserver.h"
#include "Shell/ShellWindowRoot.h"
#include "ShellTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;
namespace Chrome = ShellWindowChrome;

// Whole numbers are written without a decimal part, and large ones in full: 1e6 becomes 1000000,
// not an exponent.
TEST(WindowChromeValues, FrameTextReadsAndWritesTheRectangleForm)
{
    EXPECT_EQ(RectString::format(QRectF(10, 20.5, 800, 600)), "{{10, 20.5}, {800, 600}}");
    EXPECT_EQ(RectString::format(QRectF(-1280, 0, 1e6, 3)), "{{-1280, 0}, {1000000, 3}}");
    // Reading is more lenient than writing. Spaces are optional, exponents, a leading point and a
    // plus sign are accepted, a missing fourth number counts as 0, and text after the fourth
    // number is ignored. Text without numbers gives an empty rectangle instead of an error.
    const std::vector<std::pair<const char*, QRectF>> cases = {
        { "{{10, 20.5}, {800, 600}}", { 10, 20.5, 800, 600 } },
        { "{{-1280,0},{1024,768}}", { -1280, 0, 1024, 768 } },
        { "{{1, 2}, {3}}", { 1, 2, 3, 0 } },
        { "garbage", {} },
        { "", {} },
        { "{{1e2, .5}, {+7, 8}} 9", { 100, 0.5, 7, 8 } },
    };
    for (const auto& [text, rect] : cases)
        EXPECT_EQ(RectString::parse(QString::fromLatin1(text)), rect) << text;
}

TEST(WindowChromeValues, OnlyFramesWiderThan300AndTallerThan200AreRestored)
{
    // Both limits are exclusive: 300 fails on width, 200 fails on height, and 301 x 201 passes.
    // The empty rectangle, which unreadable text parses to, is refused by the same rule.
    const std::vector<std::pair<QRectF, bool>> cases = {
        { { 0, 0, 300, 500 }, false },
        { { 0, 0, 301, 201 }, true },
        { { 0, 0, 301, 200 }, false },
        { {}, false },
    };
    for (const auto& [frame, restorable] : cases)
        EXPECT_EQ(Chrome::frameIsRestorable(frame), restorable) << frame.width() << "x" << frame.height();
}

TEST(WindowChromeValues, AFrameOffEveryScreenMovesOntoOneItsTitleBandCanBeReachedOn)
{
    const QRect primary(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1000);
    struct Case {
        const char* what;
        QRect frame;
        QRect fitted;
    };
    // A frame that fits one screen stays put. The removed screen's frame at x 3400 goes to the
    // primary, not to the nearer right screen: 1920 - 800 = 1120, with y kept. The frame at x 1800
    // has 680 of its 800 columns on the right screen, so it moves wholly there. One larger than
    // its screen is cut to that screen's size.
    const std::vector<Case> cases = {
        { "inside a screen", { 100, 100, 800, 600 }, { 100, 100, 800, 600 } },
        { "on the right screen", { 2000, 50, 800, 600 }, { 2000, 50, 800, 600 } },
        { "on a screen since removed", { 3400, 200, 800, 600 }, { 1120, 200, 800, 600 } },
        { "above every screen", { 200, -900, 800, 600 }, { 200, 0, 800, 600 } },
        { "mostly on the right screen", { 1800, 100, 800, 600 }, { 1920, 100, 800, 600 } },
        { "larger than the screen it is on", { 1900, -50, 1600, 1200 }, { 1920, 0, 1280, 1000 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chrome::fittedToScreens(c.frame, { primary, right }, 0), c.fitted) << c.what;
    // The last argument is the primary's index in the list. Both coordinates are pulled back to
    // the far edges: 1920 - 800 = 1120 and 1050 - 600 = 450.
    EXPECT_EQ(Chrome::fittedToScreens({ 5000, 5000, 800, 600 }, { right, primary }, 1), QRect(1120, 450, 800, 600))
        << "off every screen: the primary, whatever its place in the list";
    // With no screens there is nothing to fit to, so the frame comes back unchanged.
    EXPECT_EQ(Chrome::fittedToScreens({ 5000, 5000, 800, 600 }, {}, 0), QRect(5000, 5000, 800, 600));
}

TEST(WindowChromeValues, ANewWindowCascadesFromTheOneItOpensOverAndStaysOnScreen)
{
    const QRect screen(0, 0, 1920, 1050);
    struct Case {
        const char* what;
        QRect from;
        QRect cascaded;
    };
    // The step is 32 both ways. From (1100, 430) it would end at 1932 x 1062, past the 1920 x 1050
    // screen, so the window starts again at the top-left. The full-height window would reach 1082
    // down but only 1032 across, so it moves across and stays at y 0.
    const std::vector<Case> cases = {
        { "room below and right", { 100, 100, 800, 600 }, { 132, 132, 800, 600 } },
        { "at the bottom-right edge: back to the top-left", { 1100, 430, 800, 600 }, { 0, 0, 800, 600 } },
        { "at the top-left, full height: offset across, kept on the screen", { 0, 0, 1000, 1050 }, { 32, 0, 1000, 1050 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chrome::cascadedFrame(c.from, screen), c.cascaded) << c.what;
    EXPECT_EQ(Chrome::cascadedFrame({ 100, 100, 800, 600 }, {}), QRect(132, 132, 800, 600)) << "no screen known";
}

TEST(WindowChromeValues, WindowButtonsCentreInTheBandOnHalfPoints)
{
    struct Case {
        int index;
        double buttonHeight;
        QRectF bounds;
        bool flipped;
        double band;
        QPointF origin;
    };
    // Across, buttons start at 14 and step by 20. Down, the gap is half of band minus button,
    // rounded to half points: (44 - 13.3) / 2 = 15.35 becomes 15.5. Flipped bounds count from the
    // top, giving 9 for a 16 high button in a 34 band; unflipped ones count from the bottom,
    // giving 300 - 34 + 9 = 275.
    const std::vector<Case> cases = {
        { 0, 14, { 0, 0, 400, 44 }, false, 44, { 14, 15 } },
        { 1, 13, { 0, 0, 400, 44 }, false, 44, { 34, 15.5 } },
        { 2, 16, { 0, 0, 400, 300 }, false, 34, { 54, 275 } },
        { 0, 16, { 0, 0, 400, 300 }, true, 34, { 14, 9 } },
        { 0, 13.3, { 0, 0, 400, 44 }, true, 44, { 14, 15.5 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chrome::windowButtonOrigin(c.index, c.buttonHeight, c.bounds, c.flipped, c.band), c.origin) << c.index;
}

// Points the chrome functions, which share one settings store, at a fresh store in a temporary
// directory for the length of a test. Windows made in a test body are destroyed before TearDown
// runs, so a frame written while they close still finds its store.
class WindowChromeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<Settings::SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        Chrome::setSettingsStore(store.get());
    }
    // The chrome code was given a bare pointer, so it is cleared before the fixture's members, and
    // the store with them, are destroyed.
    void TearDown() override { Chrome::setSettingsStore(nullptr); }

    QString storedFrame() const { return store->read(Settings::SettingsKeys::contentWindowFrame); }
    void storeFrame(const QRect& frame) const
    {
        // ASSERT_TRUE returns only from this helper. A failed write marks the test as failed, but
        // its body runs on.
        ASSERT_TRUE(store->setString(Settings::SettingsKeys::contentWindowFrame.key(), RectString::format(frame)));
    }

    // Declared before the store so that it is destroyed after it; the directory is removed once
    // nothing uses the file any more.
    QTemporaryDir dir;
    std::unique_ptr<Settings::SettingsStore> store;
};

TEST_F(WindowChromeTest, AConfiguredWindowReopensAtItsFrameOnceAndRemembersWhereItWent)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // At 720 x 500 the frame passes the restore threshold and is no smaller than the configured
    // minimum of 720 x 480, so neither rule alters it.
    const QRect saved(screen.x() + 40, screen.y() + 30, 720, 500);
    storeFrame(saved);

    QWidget window;
    // Created with a window as parent, the configurator does its work in the constructor: the
    // checks below run before any event is processed. The window owns it.
    auto* configurator = new ShellWindowConfigurator(QSize(720, 480), 34, &window);
    EXPECT_EQ(ShellWindowFrameObserver::frameOf(&window), saved);
    EXPECT_EQ(window.minimumSize(), QSize(720, 480));
    EXPECT_EQ(window.windowTitle(), "Tolva");
    EXPECT_EQ(Chrome::contentWindows(), QList<QWidget*> { &window });

    // Configured again: one observer, the latest band height, and no second restore.
    storeFrame(saved.translated(10, 10));
    // The store now holds a frame 10 points away, so reading it a second time would show as a
    // moved window.
    configurator->setValues(QSize(720, 480), 44);
    EXPECT_EQ(window.findChildren<ShellWindowFrameObserver*>().size(), 1);
    EXPECT_EQ(Chrome::titlebarHeight(&window), 44);
    EXPECT_EQ(ShellWindowFrameObserver::frameOf(&window), saved);

    window.show();
    // One turn after showing, the restored frame is applied again.
    QCoreApplication::processEvents();
    // What is applied again is the frame restored at first, not the shifted one that the store
    // holds by now.
    EXPECT_EQ(ShellWindowFrameObserver::frameOf(&window), saved);
    window.move(saved.topLeft() + QPoint(25, 15));
    const QString moved = RectString::format(QRect(saved.topLeft() + QPoint(25, 15), saved.size()));
    // A move is not stored at once, so the test runs the event loop until the text turns up.
    EXPECT_TRUE(processEventsUntil([&] { return storedFrame() == moved; })) << storedFrame().toStdString();

    window.resize(800, 520);
    // No events are processed between the resize and the close, so closing itself has to write the
    // pending frame, with the moved position and the new size together.
    window.close();
    EXPECT_EQ(storedFrame(), RectString::format(QRect(saved.topLeft() + QPoint(25, 15), QSize(800, 520))))
        << "written at close without waiting";
}

TEST_F(WindowChromeTest, SmallUnreadableOrOffScreenFramesAreNotReopenedAsStored)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QString& stored : { QStringLiteral("{{10, 10}, {300, 500}}"), QStringLiteral("nonsense") }) {
        ASSERT_TRUE(store->setString(Settings::SettingsKeys::contentWindowFrame.key(), stored));
        QWidget window;
        // Set before configuring, and larger than the minimum size, so that any change would come
        // from a restore. A width of exactly 300 and text that parses to an empty rectangle both
        // leave it alone.
        window.setGeometry(screen.x() + 5, screen.y() + 5, 730, 490);
        new ShellWindowConfigurator(QSize(720, 480), 34, &window);
        EXPECT_EQ(window.geometry(), QRect(screen.x() + 5, screen.y() + 5, 730, 490)) << stored.toStdString();
    }

    // At 740 x 500 this frame is large enough to restore, so only its position has to be
    // corrected.
    storeFrame(QRect(screen.right() + 4000, screen.y() + 10, 740, 500));
    QWidget window;
    new ShellWindowConfigurator(QSize(720, 480), 34, &window);
    EXPECT_TRUE(screen.contains(ShellWindowFrameObserver::frameOf(&window))) << "moved back onto a screen";
}

TEST_F(WindowChromeTest, AConfiguratorMadeOutsideAWindowConfiguresTheOneItIsPlacedIn)
{
    auto* configurator = new ShellWindowConfigurator(QSize(720, 480), 34);
    EXPECT_FALSE(configurator->isVisible());
    EXPECT_TRUE(Chrome::contentWindows().isEmpty()) << "a configurator alone is no content window";
    QWidget window;
    EXPECT_TRUE(Chrome::contentWindows().isEmpty());
    // Being given a parent is what triggers the work here, at once and without the event loop.
    // From this point the window owns the configurator, which nobody owned before.
    configurator->setParent(&window);
    EXPECT_EQ(Chrome::contentWindows(), QList<QWidget*> { &window });
    EXPECT_EQ(window.minimumSize(), QSize(720, 480));
}

TEST_F(WindowChromeTest, AWindowRootFillsItsWindowAndMakesItAContentWindowWithATallBand)
{
    auto* content = new QWidget;
    ShellWindowRoot root(QSize(500, 360), content);
    EXPECT_EQ(Chrome::contentWindows(), QList<QWidget*> { &root });
    EXPECT_EQ(Chrome::titlebarHeight(&root), 44);
    EXPECT_EQ(root.minimumSize(), QSize(500, 360));
    root.resize(800, 600);
    root.show();
    // The content gets its size from layout events, so the test waits for it to match the root.
    ASSERT_TRUE(processEventsUntil([&] { return content->geometry() == root.rect(); }));
}

TEST_F(WindowChromeTest, BringingToFrontPrefersAShownWindowThenOneNotMinimised)
{
    EXPECT_FALSE(Chrome::bringContentWindowToFront());

    QWidget minimised;
    QWidget hidden;
    new ShellWindowConfigurator(QSize(400, 300), 34, &minimised);
    new ShellWindowConfigurator(QSize(400, 300), 34, &hidden);
    // Qt counts a minimised window as visible, so isVisible() alone cannot tell it from one the
    // user can see.
    minimised.showMinimized();
    ASSERT_TRUE(processEventsUntil([&] { return minimised.isMinimized(); }));

    EXPECT_TRUE(Chrome::bringContentWindowToFront());
    EXPECT_TRUE(hidden.isVisible());
    EXPECT_TRUE(minimised.isMinimized()) << "the hidden but not minimised window was chosen";

    hidden.close();
    // Closing only hides this stack window. Setting the state marks it minimised without showing
    // it, so both windows are now minimised and neither earlier preference applies.
    hidden.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(Chrome::bringContentWindowToFront());
    // With only minimised windows, the first of the application's list comes back.
    QWidget* first = Chrome::contentWindows().first();
    QWidget* other = first == &hidden ? &minimised : &hidden;
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(other->isMinimized());
}

} // namespace
} // namespace Shell

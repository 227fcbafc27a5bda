// tolva's main window as a content window on a real X display (Xvfb, no window manager): it reopens
// at the frame it was left at, its title band moves it when dragged and maximises it on a double
// click, and it draws its band in the light and the dark scheme (screenshots are kept in the
// build's Testing/screenshots folder).
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "Shell/ShellToolbarView.h"
#include "Shell/WindowDragSurface.h"
#include "Shell/ApplicationAppearance.h"
#include "Shell/ShellHeaderSegment.h"
#include "Shell/ShellHeaderStyle.h"
#include "Shell/ShellTheme.h"
#include "Shell/ShellVisualEffectBackground.h"
#include "Settings/SettingsStore.h"
#include "Shell/ShellWindowChrome.h"
#include "../../Marrowick/View/ViewTestSupport.h"
#include "../VirtualDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kavrello {
namespace {

using Marrowick::Testing::processEventsUntil;
using Testing::VirtualDisplay;

const QString frameKey = QStringLiteral("tolva.contentWindow.frame");

// Gives each test an X server, a settings folder and a QApplication of its own. Some tests open
// the window in this process through openWindow(), another starts the built program; both find
// display and settings through the environment that SetUp changes. Checks poll through
// processEventsUntil, because moves, saves and repaints arrive some time after the action that
// causes them.
class ContentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(config.isValid());
        // These have to be set before the QApplication is built, since Qt picks its platform
        // plugin and connects to the display in that constructor.
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "KavrelloTests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QApplication>(argc, argv);
    }
    // Runs after a skipped SetUp too, where the pointers are still empty. The order matters: the
    // windows have to go before the QApplication, and the X server outlives both because `display`
    // is not released until the fixture itself is.
    void TearDown() override
    {
        tolva.reset();
        folders.reset();
        application.reset();
    }

    // A main window of this process's own, with its sessions in a folder of the test's.
    KavrelloMainWindow& openWindow()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        folders = std::make_unique<WindowTesting::WindowFolders>();
        // The frame goes to this test's settings file.
        setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
        tolva = std::make_unique<KavrelloApplication>(folders->applicationOptions());
        return *tolva->openWindow();
    }
    static QWidget& titleBand(KavrelloMainWindow& window) { return *window.rootView().shellView().toolbar()->band()->dragSurface(); }
    static QWidget& toolbar(KavrelloMainWindow& window) { return *window.rootView().shellView().toolbar(); }

    QString settingsPath() const { return config.filePath(QStringLiteral("tolva/settings.json")); }
    // Reads the file afresh on each call, so it can be polled while a window is saving. A file
    // that is missing or does not parse gives an empty object, which a waiting check takes as "not
    // yet".
    QJsonObject settings() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    std::optional<QString> tool(const QStringList& arguments) const
    {
        // Events go on being processed while xdotool runs; a window of this same process could not
        // react to the tool's input otherwise.
        return Testing::runTool(xdotool, arguments, processEventsUntil);
    }

    // The window's place and size as the X server has them.
    std::optional<QRect> geometry(const QString& windowId) const
    {
        const auto text = tool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId });
        if (!text)
            return std::nullopt;
        // Picks one number out of lines such as "X=123", with a minus sign allowed for a window
        // partly off the screen. A key that is not in the text gives 0, not an error.
        const auto value = [&](const char* key) {
            return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1StringView(key))).match(*text).captured(1).toInt();
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    QTemporaryDir config;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<WindowTesting::WindowFolders> folders;
    std::unique_ptr<KavrelloApplication> tolva;
};

TEST_F(ContentWindowTest, TolvaReopensAtTheFrameItWasLeftAt)
{
    QDir().mkpath(config.filePath(QStringLiteral("tolva")));
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Past the first-run tour, which holds a window to a size of its own.
        file.write(QJsonDocument(QJsonObject { { frameKey, "{{123, 87}, {800, 560}}" }, { "tolva.terminal.caretBlink", true },
                                     { "tolva.onboarding.completed.v1", true } })
                       .toJson());
    }

    // An ordinary start with folders of its own: the window that keeps the saved frame.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The started program gets data, state and runtime folders of its own, while display and
    // settings folder come with the copied environment. The permissions are the owner's alone
    // because the XDG rules demand that of a runtime folder.
    for (const char* variable : { "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR" }) {
        const QString folder = config.filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
    // Starts the program and returns the id of the first visible window titled exactly "Tolva", or
    // an empty string if none turns up in 20 s. The search covers the whole display, so the first
    // run has to be stopped before the second is launched.
    const auto launch = [&](QProcess& tolva) -> QString {
        tolva.setProcessEnvironment(environment);
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), QStringList());
        QString id;
        processEventsUntil(
            [&] {
                const auto found = tool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Tolva$") });
                id = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0) : QString();
                return !id.isEmpty();
            },
            20000);
        return id;
    };
    const auto stop = [](QProcess& tolva) {
        tolva.terminate();
        processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, 10000);
    };

    QProcess first;
    const QString id = launch(first);
    ASSERT_FALSE(id.isEmpty()) << "no tolva window appeared";
    EXPECT_EQ(geometry(id), QRect(123, 87, 800, 560));

    ASSERT_TRUE(tool({ QStringLiteral("windowmove"), id, QStringLiteral("300"), QStringLiteral("200") }));
    // The new frame has to reach the file while the program still runs. Waiting for it before
    // stop() shows that the move itself is saved, not just the exit, and that the size is kept
    // with the new place.
    EXPECT_TRUE(processEventsUntil([&] { return settings().value(frameKey).toString() == "{{300, 200}, {800, 560}}"; }))
        << settings().value(frameKey).toString().toStdString();
    stop(first);
    EXPECT_EQ(settings().value("tolva.terminal.caretBlink"), QJsonValue(true)) << "other keys are kept";

    QProcess second;
    const QString reopened = launch(second);
    ASSERT_FALSE(reopened.isEmpty());
    EXPECT_EQ(geometry(reopened), QRect(300, 200, 800, 560));
    stop(second);
}

// A window opened for one program reads the saved frame but must not write it. The test moves and
// resizes it, so that any save would leave {{300, 200}, {1000, 700}} in place of the old text.
TEST_F(ContentWindowTest, AWindowRunningOneProgramOpensAtTheSavedFrameAndLeavesItAlone)
{
    const QString saved = QStringLiteral("{{123, 87}, {800, 560}}");
    QDir().mkpath(config.filePath(QStringLiteral("tolva")));
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject { { frameKey, saved } }).toJson());
    }
    QApplication::setQuitOnLastWindowClosed(false);
    folders = std::make_unique<WindowTesting::WindowFolders>();
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    KavrelloApplication::Options options = folders->applicationOptions();
    // The program has to outlast the test: quitsWhenProgramEnds is set, so an early end would
    // close things before the window is moved.
    options.shell = options.shell.runningCommand("sleep", "/bin/sleep", { "300" });
    options.quitsWhenProgramEnds = true;
    tolva = std::make_unique<KavrelloApplication>(std::move(options));
    KavrelloMainWindow& window = *tolva->openWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    EXPECT_TRUE(processEventsUntil([&] { return window.pos() == QPoint(123, 87); })) << "it opens where the main window does";

    window.resize(1000, 700);
    window.move(300, 200);
    ASSERT_TRUE(processEventsUntil([&] { return window.pos() == QPoint(300, 200) && window.size() == QSize(1000, 700); }));
    // Closing writes a content window's frame at once (closing the last window quits).
    window.close();
    ASSERT_TRUE(tolva->isQuitting());
    // Checked in both places: the settings store in memory could hold a changed frame that has not
    // been written yet, and the file alone would not show it.
    EXPECT_EQ(Shell::ShellWindowChrome::settingsStore().stringValue(frameKey), saved);
    EXPECT_EQ(settings().value(frameKey).toString(), saved);
}

TEST_F(ContentWindowTest, DraggingTheTitleBandMovesTheWindowAndADoubleClickMaximisesIt)
{
    KavrelloMainWindow& window = openWindow();
    window.move(100, 80);
    ASSERT_TRUE(processEventsUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    const QPoint start = window.pos();
    const QString id = QString::number(window.winId());

    // The point is taken on the drag surface and turned into screen coordinates, as xdotool moves
    // the pointer on the whole screen. 17 is counted down from the top of the band, not of the
    // window, which has its menu bar above.
    const QPoint grab = titleBand(window).mapToGlobal(QPoint(100, 17));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("mousedown"), QStringLiteral("1") }));
    // The pointer goes 30 right and 20 down, then as much again. The window has to end up exactly
    // 60 and 40 from its start, so nothing of the first step may be lost when the drag begins.
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(grab.x() + 30), QString::number(grab.y() + 20) }));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(grab.x() + 60), QString::number(grab.y() + 40) }));
    ASSERT_TRUE(tool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return window.pos() == start + QPoint(60, 40); }))
        << window.pos().x() << "," << window.pos().y();
    // Built from the position the window really had: a start at 100, 80 gives "{{160, 120}, ...".
    // The size is the window's own, since a drag must not change it.
    const QString moved = QStringLiteral("{{%1, %2}, {%3, %4}}")
                              .arg(start.x() + 60)
                              .arg(start.y() + 40)
                              .arg(window.width())
                              .arg(window.height());
    EXPECT_TRUE(processEventsUntil([&] { return settings().value(frameKey).toString() == moved; }))
        << settings().value(frameKey).toString().toStdString();

    // A double click on the band maximises; another restores.
    const QPoint band = titleBand(window).mapToGlobal(QPoint(100, 17));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(band.x()), QString::number(band.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return window.isMaximized(); }));
    // The pointer has not moved since the first double click, so this one relies on the band still
    // being under it. The two clicks come 80 ms apart, close enough to count as one double click.
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return !window.isMaximized(); }));
    EXPECT_EQ(window.pos(), start + QPoint(60, 40)) << "a double click is no drag";
}

// The expected colours are worked out from the toolbar's style for each scheme, so a changed theme
// needs no new numbers here. What is compared is the picture grabbed from the screen, not what the
// widgets say of themselves.
TEST_F(ContentWindowTest, TheTitleBandIsDrawnInTheLightAndTheDarkScheme)
{
    KavrelloMainWindow& window = openWindow();
    window.move(40, 40);
    ASSERT_TRUE(processEventsUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));
    const QString folder = QStringLiteral(TOLVA_TEST_OUTPUT_DIR "/screenshots");
    QDir().mkpath(folder);

    for (const Shell::ColorScheme scheme : { Shell::ColorScheme::light, Shell::ColorScheme::dark }) {
        Shell::ApplicationAppearance::instance().setPreferredColorScheme(scheme);
        const Shell::ShellHeaderStyle style = Shell::ShellHeaderStyle::toolbar();
        QColor band = Shell::ShellVisualEffectBackground::materialColor(*style.material, scheme);
        const QColor tint = style.tint.resolved(scheme);
        // The tint lies over the material at 18 %, channel by channel. With a tint of 0.5 on a
        // material of 1.0 the result is 0.5 * 0.18 + 1.0 * 0.82 = 0.91.
        band = QColor::fromRgbF(tint.redF() * 0.18f + band.redF() * 0.82f, tint.greenF() * 0.18f + band.greenF() * 0.82f,
            tint.blueF() * 0.18f + band.blueF() * 0.82f);
        const QColor hairline = style.divider.resolved(scheme);
        // Allows a difference of 2 in each 8-bit channel for rounding in the blend: 100 against
        // 102 passes, 100 against 103 does not.
        const auto close = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
        };
        // The band sits under the window's menu bar.
        const QPoint bandPoint = toolbar(window).mapTo(&window, QPoint(400, 10));
        // The hairline is the last pixel row inside the toolbar, hence height - 1. Window
        // coordinates are used as image pixels below, which holds at a scale factor of 1.
        const QPoint hairlinePoint = toolbar(window).mapTo(&window, QPoint(400, KavrelloToolbar::height - 1));
        QImage shot;
        // Switching the scheme repaints later, so the window is grabbed again until both colours
        // fit or the time runs out. `shot` is declared outside to keep the last grab for the saved
        // picture and the message.
        const bool drawn = processEventsUntil([&] {
            shot = window.screen()->grabWindow(window.winId()).toImage();
            return close(shot.pixelColor(bandPoint), band) && close(shot.pixelColor(hairlinePoint), hairline);
        });
        const char* name = scheme == Shell::ColorScheme::dark ? "dark" : "light";
        shot.save(QStringLiteral("%1/tolva-%2.png").arg(folder, QLatin1StringView(name)));
        EXPECT_TRUE(drawn) << name << ": band " << shot.pixelColor(bandPoint).name().toStdString() << " (expected "
                           << band.name().toStdString() << "), hairline " << shot.pixelColor(hairlinePoint).name().toStdString();
    }
    // The appearance object is shared by the process, so the dark preference would otherwise carry
    // over into tests that run later.
    Shell::ApplicationAppearance::instance().setPreferredColorScheme(std::nullopt);
}

} // namespace
} // namespace Kavrello

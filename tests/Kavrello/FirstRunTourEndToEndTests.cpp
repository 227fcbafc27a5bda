// A new user's first start: `tolva` in a fresh home on an X display opens on the tour at its size;
// Right, Right, Return finish it and give the window back, its shell taking what is typed next.
#include "../EventLoopTestSupport.h"
#include "DisplayApplication.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;

// Runs tolva as a child process on a virtual display and works it from outside: xdotool sends the
// keys and reads the window, and the settings file on disk tells how far the tour has come.
class FirstRunTourEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        display = std::make_unique<Testing::VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        application = Testing::widgetsApplicationOn(*display);
    }
    // Runs after a skipped SetUp too, when no process was started and the application is null, so
    // both steps must cope with that. The child is gone before the application is; the display,
    // declared earlier than either, is destroyed after them.
    void TearDown() override
    {
        if (tolva.state() != QProcess::NotRunning) {
            tolva.kill();
            tolva.waitForFinished(5000);
        }
        application.reset();
    }

    std::optional<QString> tool(const QStringList& arguments) const { return Testing::runTool(xdotool, arguments, processEventsUntil); }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }).has_value(); }
    // With --shell, xdotool prints lines such as WIDTH=980 and HEIGHT=620, and the digits are
    // taken from them. If the call fails the text is empty, nothing matches and the size is 0 × 0,
    // so a caller that polls just tries again.
    QSize size(const QString& window) const
    {
        const QString text = tool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window }).value_or(QString());
        const auto value = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1StringView(name))).match(text).captured(1).toInt();
        };
        return QSize(value("WIDTH"), value("HEIGHT"));
    }
    // Reads the file afresh on each call. A file that is absent or not yet whole JSON gives an
    // empty object, which the polls take as "not there yet".
    QJsonObject settings() const
    {
        QFile file(QDir(root.path()).filePath(QStringLiteral("config/tolva/settings.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<Testing::VirtualDisplay> display;
    std::unique_ptr<QApplication> application;
    QTemporaryDir root;
    QProcess tolva;
};

TEST_F(FirstRunTourEndToEnd, AFreshStartShowsTheTourAndRightRightReturnOpensTheWindow)
{
    // A user's own launch: no test-host mark, folders of its own, nothing stored yet.
    QProcessEnvironment environment;
    // The child gets this environment in place of the test's own, so whatever it needs must be
    // named here.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display->name()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    Testing::usePrivateFolders(environment, root.path());
    tolva.setProcessEnvironment(environment);
    tolva.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before tolva starts: the kernel then kills tolva if the test process dies
    // and TearDown never gets to.
    tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    tolva.start(QStringLiteral(TOLVA_EXECUTABLE), QStringList());

    QString window;
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto found = tool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Tolva$") });
            // The search prints one id per line; the first is taken, and value(0) gives an empty
            // string when there is none.
            window = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0) : QString();
            return !window.isEmpty();
        },
        30000))
        << "no tolva window appeared";
    EXPECT_TRUE(processEventsUntil([&] { return size(window) == QSize(980, 620); }, 10000)) << "the tour holds the window at 980 × 620";
    // A missing key also reads as step 0, so only contains can tell that the step was stored.
    ASSERT_TRUE(processEventsUntil([&] { return settings().contains(QStringLiteral("tolva.onboarding.step")); }, 10000))
        << "the tour stores its step when it shows";
    EXPECT_FALSE(settings().value(QStringLiteral("tolva.onboarding.completed.v1")).toBool());

    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), window }));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    // Waiting for each stored step keeps the next key from being sent before the tour has moved
    // on.
    ASSERT_TRUE(processEventsUntil([&] { return settings().value(QStringLiteral("tolva.onboarding.step")).toInt() == 1; }, 10000));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(processEventsUntil([&] { return settings().value(QStringLiteral("tolva.onboarding.step")).toInt() == 2; }, 10000));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(processEventsUntil([&] { return settings().value(QStringLiteral("tolva.onboarding.completed.v1")).toBool(); }, 10000))
        << "Return on the last step finishes the tour";

    // The window's own content has the keyboard: a command typed now runs in its shell.
    const QString marker = QDir(root.path()).filePath(QStringLiteral("typed-after-the-tour"));
    ASSERT_TRUE(processEventsUntil(
        [&] {
            if (QFile::exists(marker))
                return true;
            // The shell may not be reading yet, so the command is typed again every 3 seconds for
            // up to 30. Running touch twice does no harm, and the check above catches a file that
            // came late.
            tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("touch '%1'").arg(marker) });
            key(QStringLiteral("Return"));
            return processEventsUntil([&] { return QFile::exists(marker); }, 3000);
        },
        30000))
        << "no shell took the typed command";
}

} // namespace
} // namespace Kavrello

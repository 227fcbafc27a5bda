// A new user's first start: `tolva` in a fresh home on an X display opens on the tour at its size;
// Right, Right, Return finish it and give the window back at its own size, its shell, in the
// folder tolva was started from, taking what is typed next. A tour quit half-way keeps nothing of
// the window, so the next start is a first start again.
#include "../../EventLoopTestSupport.h"
#include "../DisplayApplication.h"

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
    void TearDown() override
    {
        if (tolva.state() != QProcess::NotRunning) {
            tolva.kill();
            tolva.waitForFinished(5000);
        }
        application.reset();
    }

    // A user's own launch from `folder`: no test-host mark, folders of its own.
    void start(const QString& folder)
    {
        QProcessEnvironment environment = Testing::userLaunchEnvironment(display->name(), root.path());
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        QDir().mkpath(folder);
        tolva.setProcessEnvironment(environment);
        tolva.setWorkingDirectory(folder);
        tolva.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), QStringList());
    }
    // The id of tolva's visible window once it is up.
    QString waitForWindow() const
    {
        QString window;
        processEventsUntil(
            [&] {
                const auto found = tool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Tolva$") });
                window = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0) : QString();
                return !window.isEmpty();
            },
            30000);
        return window;
    }
    int step() const { return settings().value(QStringLiteral("tolva.onboarding.step")).toInt(); }
    // Types a command into the focused shell until it has run: the first keys may come before the
    // shell reads them.
    bool runInShell(const QString& command, const QString& marker) const
    {
        return processEventsUntil(
            [&] {
                if (QFile::exists(marker))
                    return true;
                tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), command });
                key(QStringLiteral("Return"));
                return processEventsUntil([&] { return QFile::exists(marker); }, 3000);
            },
            30000);
    }
    static QString contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    QString path(const char* relative) const { return QDir(root.path()).filePath(QString::fromLatin1(relative)); }

    std::optional<QString> tool(const QStringList& arguments) const { return Testing::runTool(xdotool, arguments, processEventsUntil); }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }).has_value(); }
    QSize size(const QString& window) const
    {
        const QString text = tool({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window }).value_or(QString());
        const auto value = [&](const char* name) {
            return QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1StringView(name))).match(text).captured(1).toInt();
        };
        return QSize(value("WIDTH"), value("HEIGHT"));
    }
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
    const QString project = path("projects/calc");
    start(project);
    const QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no tolva window appeared";
    EXPECT_TRUE(processEventsUntil([&] { return size(window) == QSize(980, 620); }, 10000)) << "the tour holds the window at 980 × 620";
    ASSERT_TRUE(processEventsUntil([&] { return settings().contains(QStringLiteral("tolva.onboarding.step")); }, 10000))
        << "the tour stores its step when it shows";
    EXPECT_FALSE(settings().value(QStringLiteral("tolva.onboarding.completed.v1")).toBool());

    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), window }));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(processEventsUntil([&] { return step() == 1; }, 10000));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(processEventsUntil([&] { return step() == 2; }, 10000));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(processEventsUntil([&] { return settings().value(QStringLiteral("tolva.onboarding.completed.v1")).toBool(); }, 10000))
        << "Return on the last step finishes the tour";
    EXPECT_TRUE(processEventsUntil([&] { return size(window) == QSize(1180, 760); }, 10000))
        << "the window opens out to its own size, not the tour's: " << size(window).width() << "×" << size(window).height();

    // The window's own content has the keyboard: a command typed now runs in its shell, which
    // works in the folder tolva was started from.
    const QString marker = path("typed-after-the-tour");
    ASSERT_TRUE(runInShell(QStringLiteral("pwd > '%1'").arg(marker), marker)) << "no shell took the typed command";
    EXPECT_TRUE(processEventsUntil([&] { return !contents(marker).isEmpty(); }));
    EXPECT_EQ(contents(marker).toStdString(), project.toStdString());
}

TEST_F(FirstRunTourEndToEnd, ATourQuitHalfWayLeavesTheNextStartAFirstStart)
{
    start(path("first"));
    QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no tolva window appeared";
    ASSERT_TRUE(processEventsUntil([&] { return settings().contains(QStringLiteral("tolva.onboarding.step")); }, 10000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), window }));
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(processEventsUntil([&] { return step() == 1; }, 10000));
    // The shell behind the tour has drawn its prompt by now; Ctrl+Q quits half-way.
    ASSERT_TRUE(key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, 20000)) << "Ctrl+Q quits during the tour";
    const QDir sessions(path("data/tolva/SessionSnapshots"));
    EXPECT_TRUE(sessions.entryList({ QStringLiteral("window-*.json") }, QDir::Files).isEmpty()) << "no window was kept";
    EXPECT_TRUE(QDir(sessions.filePath(QStringLiteral("Scrollback"))).entryList(QDir::Files).isEmpty()) << "no scrollback was kept";

    // The next start, from elsewhere: the tour where it was left, then a first window there.
    const QString second = path("second");
    start(second);
    window = waitForWindow();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), window }));
    EXPECT_EQ(step(), 1) << "the tour resumes on its step";
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(processEventsUntil([&] { return step() == 2; }, 10000));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(processEventsUntil([&] { return settings().value(QStringLiteral("tolva.onboarding.completed.v1")).toBool(); }, 10000));
    const QString marker = path("where-the-second-start-works");
    ASSERT_TRUE(runInShell(QStringLiteral("pwd > '%1'").arg(marker), marker));
    EXPECT_TRUE(processEventsUntil([&] { return !contents(marker).isEmpty(); }));
    EXPECT_EQ(contents(marker).toStdString(), second.toStdString());
}

} // namespace
} // namespace Kavrello

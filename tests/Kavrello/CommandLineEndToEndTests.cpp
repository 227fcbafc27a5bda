// The `tolva` executable as a user starts it from a Linux shell: --help, --version and mistyped
// options answer on the terminal without opening a window, and `tolva -- PROGRAM` runs its
// program exactly once, on a real X display (Xvfb).
// Before the display's helpers: both name a Testing namespace.
#include "Window/WindowTestSupport.h"
#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Testing::VirtualDisplay;

class CommandLineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "KavrelloTests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
        ASSERT_TRUE(root.isValid());
    }

    QString path(const char* name) const { return root.filePath(QString::fromLatin1(name)); }

    // A private HOME and XDG folders; a display only when given.
    QProcessEnvironment environment(const std::string& display = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.empty()) {
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        Testing::usePrivateFolders(environment, root.path());
        return environment;
    }

    struct Run {
        bool finished = false;
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs = 30000) const
    {
        QProcess tolva;
        tolva.setProcessEnvironment(environment);
        tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), arguments);
        Run result;
        result.finished = processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, timeoutMs);
        if (!result.finished) {
            tolva.kill();
            tolva.waitForFinished();
        }
        result.exitCode = tolva.exitStatus() == QProcess::NormalExit ? tolva.exitCode() : -1;
        result.out = QString::fromLocal8Bit(tolva.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(tolva.readAllStandardError());
        return result;
    }

    QTemporaryDir root;
    std::unique_ptr<QCoreApplication> application;
};

TEST_F(CommandLineEndToEnd, HelpVersionAndMistypedOptionsAnswerWithoutAWindow)
{
    // No display at all: anything that tried to open a window would fail instead.
    const Run help = run({ QStringLiteral("--help") }, environment());
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tolva [OPTION]..."))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("-- PROGRAM"))) << help.out.toStdString();

    const Run version = run({ QStringLiteral("--version") }, environment());
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tolva "))) << version.out.toStdString();
    EXPECT_EQ(version.out.count(u'\n'), 1);

    const Run mistyped = run({ QStringLiteral("--hlep") }, environment());
    ASSERT_TRUE(mistyped.finished);
    EXPECT_EQ(mistyped.exitCode, 2);
    EXPECT_TRUE(mistyped.out.isEmpty());
    EXPECT_TRUE(mistyped.err.startsWith(QStringLiteral("tolva: unrecognized option '--hlep'\nUsage: tolva"))) << mistyped.err.toStdString();
}

class ProgramWindow : public CommandLineEndToEnd {
protected:
    void SetUp() override
    {
        CommandLineEndToEnd::SetUp();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    }

    std::unique_ptr<VirtualDisplay> display;
};

TEST_F(ProgramWindow, AProgramThatEndsAtOnceRunsOnceAndTheApplicationEndsWithIt)
{
    // The program ignores the hang-up and termination signals, so a second start could not be
    // cut short before it wrote its line.
    const QString log = path("runs.log");
    const QString script = QStringLiteral("trap '' HUP TERM; echo run >> '%1'").arg(log);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Run once = run({ QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script }, environment(display->name()));
        ASSERT_TRUE(once.finished) << "tolva did not end with its program";
        EXPECT_EQ(once.exitCode, 0) << once.err.toStdString();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("run\n").repeated(attempt)) << "after run " << attempt;
    }
}

} // namespace
} // namespace Kavrello

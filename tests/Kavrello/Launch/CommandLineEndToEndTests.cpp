// The `tolva` executable as a user starts it from a Linux shell: --help, --version and mistyped
// options answer on the terminal without opening a window, `tolva -- PROGRAM` runs its program
// exactly once, on a real X display (Xvfb), and its own info lines stay off standard error unless
// the logging rules ask for them.
// Before the display's helpers: both name a Testing namespace.
#include "../Window/WindowTestSupport.h"
#include "../VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <memory>
#include <optional>
#include <sys/prctl.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Testing::VirtualDisplay;

// QCoreApplication is enough here, because the windows belong to the child process; this side just
// needs an event loop to follow QProcess.
class CommandLineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static, since QCoreApplication holds on to argc and argv after SetUp has returned.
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
        // The test's own desktop variables go first, so a run without a display really has none
        // and cannot open a window in the session that started the tests.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (!display.empty()) {
            environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }
        // Every run of one test shares this root, so whatever an earlier run or the test itself
        // stored there is found by the next.
        Testing::usePrivateFolders(environment, root.path());
        return environment;
    }

    struct Run {
        bool finished = false;
        // -1 stands for a run that crashed or had to be killed, which keeps it apart from any
        // status the executable returns itself.
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList& arguments, const QProcessEnvironment& environment, int timeoutMs = 30000) const
    {
        QProcess tolva;
        tolva.setProcessEnvironment(environment);
        // The modifier runs in the child before the executable starts, and the setting survives
        // that start. The kernel then kills the child when the thread that launched it ends, so an
        // aborted test leaves no process behind.
        tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), arguments);
        Run result;
        // Waiting by way of the event loop lets QProcess collect both outputs meanwhile, so the
        // child cannot stall on a full pipe.
        result.finished = processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, timeoutMs);
        if (!result.finished) {
            tolva.kill();
            // The killed process has to be gone before its outputs are read, or the last of them
            // could be missed.
            tolva.waitForFinished();
        }
        // exitCode() has a meaning for a normal exit alone, so the status is looked at first.
        result.exitCode = tolva.exitStatus() == QProcess::NormalExit ? tolva.exitCode() : -1;
        result.out = QString::fromLocal8Bit(tolva.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(tolva.readAllStandardError());
        return result;
    }

    QTemporaryDir root;
    // Made afresh for each test. Qt allows one application object at a time, and the fixture's
    // destruction removes this one before the next SetUp.
    std::unique_ptr<QCoreApplication> application;
};

TEST_F(CommandLineEndToEnd, HelpVersionAndMistypedOptionsAnswerWithoutAWindow)
{
    // No display at all: anything that tried to open a window would fail instead.
    const Run help = run({ QStringLiteral("--help") }, environment());
    // Stops here after a timeout, because the exit code and the text would then come from a killed
    // process.
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: tolva [OPTION]..."))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("-- PROGRAM"))) << help.out.toStdString();

    const Run version = run({ QStringLiteral("--version") }, environment());
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("tolva "))) << version.out.toStdString();
    // One line feed means that the version is a single line, which a script can read whole.
    EXPECT_EQ(version.out.count(u'\n'), 1);

    const Run mistyped = run({ QStringLiteral("--hlep") }, environment());
    ASSERT_TRUE(mistyped.finished);
    EXPECT_EQ(mistyped.exitCode, 2);
    // The complaint and the usage text belong on standard error, so a script that captures the
    // output gets nothing it could mistake for an answer.
    EXPECT_TRUE(mistyped.out.isEmpty());
    EXPECT_TRUE(mistyped.err.startsWith(QStringLiteral("tolva: unrecognized option '--hlep'\nUsage: tolva"))) << mistyped.err.toStdString();
}

class ProgramWindow : public CommandLineEndToEnd {
protected:
    void SetUp() override
    {
        // The base has to come first: it makes the application object and checks the private
        // folder. A skip further down leaves display null, which does no harm because the test
        // body is not run then.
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
    // The script appends, so a second start within one run would leave a second line instead of
    // overwriting the first.
    const QString script = QStringLiteral("trap '' HUP TERM; echo run >> '%1'").arg(log);
    // Three rounds give an unwanted second start, which depends on timing, more chances to show.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const Run once = run({ QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script }, environment(display->name()));
        ASSERT_TRUE(once.finished) << "tolva did not end with its program";
        EXPECT_EQ(once.exitCode, 0) << once.err.toStdString();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The log is kept between rounds, so the lines add up: after the second round it has to
        // hold exactly two.
        EXPECT_EQ(file.readAll(), QByteArray("run\n").repeated(attempt)) << "after run " << attempt;
    }
}

// The names of the process's children.
QStringList childNames(qint64 pid)
{
    QStringList names;
    // The kernel lists children by the thread that started them, and the task with the process's
    // own number is the main thread. arg() fills both places with the same pid.
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    // A process that is gone, or whose list cannot be read, gives no names, so a caller that polls
    // simply tries again.
    if (!children.open(QIODevice::ReadOnly))
        return names;
    for (const QString& child : QString::fromLatin1(children.readAll()).split(u' ', Qt::SkipEmptyParts)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        // A child may end between the listing and this open; it is then left out. The file ends in
        // a line feed, which trimmed() removes so that names compare equal.
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromLocal8Bit(comm.readAll()).trimmed());
    }
    return names;
}

TEST_F(ProgramWindow, ItsOwnInfoLinesReachStandardErrorOnlyWhenTheLoggingRulesAskForThem)
{
    // Written into the same root that environment() hands to the executable, and therefore done
    // before the first start.
    ASSERT_TRUE(Testing::finishFirstRunTour(root.path()));
    struct Case {
        std::optional<QString> rules;
        bool shown;
    };
    for (const Case& test : { Case { std::nullopt, false }, Case { QStringLiteral("tolva.*.info=true"), true } }) {
        SCOPED_TRACE(test.rules.value_or(QStringLiteral("no rules")).toStdString());
        // this-> is needed because the new local hides the fixture's method of the same name.
        QProcessEnvironment environment = this->environment(display->name());
        // Rules inherited from whoever runs the tests would spoil the case that expects none.
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (test.rules)
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), *test.rules);
        // Fixes the name of the pane's shell. With the user's own shell, say bash, the wait below
        // for a child called sh would run out.
        environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/sh"));
        QProcess tolva;
        tolva.setProcessEnvironment(environment);
        tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), QStringList());
        ASSERT_TRUE(tolva.waitForStarted());
        // The window is up once its pane's shell runs; a termination then saves the session.
        EXPECT_TRUE(processEventsUntil([&] { return childNames(tolva.processId()).contains(QStringLiteral("sh")); }, 30000))
            << "no shell started";
        tolva.terminate();
        EXPECT_TRUE(processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, 30000));
        // Reached when the termination was not obeyed in time. The process is ended by force so
        // that its output can be read and the next case starts without it.
        if (tolva.state() != QProcess::NotRunning) {
            tolva.kill();
            tolva.waitForFinished();
        }
        const QString err = QString::fromLocal8Bit(tolva.readAllStandardError());
        // The line serves as a sample info message. It is tied to saving the session, so the same
        // clean end is needed in both cases and the rules are the one difference.
        EXPECT_EQ(err.contains(QStringLiteral("Session snapshot written")), test.shown) << err.toStdString();
    }
}

// The names of the process's threads.
QStringList threadNames(qint64 pid)
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    // Each thread of a process has a folder here, the main thread included, named by its number.
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // Threads come and go while the list is read, so one that has ended since is passed over.
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromLocal8Bit(comm.readAll()).trimmed());
    }
    return names;
}

// Whether the process has mapped a Mesa driver.
bool glDriverLoaded(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    // The search goes over the paths of the mapped files for the ending of Mesa's driver
    // libraries. Maps that cannot be read count as no driver loaded.
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("_dri.so");
}

TEST_F(ProgramWindow, MesasSoftwareRasterizerDrawsOnOneThreadOfItsOwnUnlessTheUserChoseAndTheProgramSeesOnlyTheUsersChoice)
{
    struct Case {
        std::optional<QString> chosen;
        // How many rasterizer threads should exist: one when the user has set nothing, otherwise
        // the number the user chose.
        int threads;
    };
    for (const Case& test : { Case { std::nullopt, 1 }, Case { QStringLiteral("3"), 3 } }) {
        SCOPED_TRACE(test.chosen.value_or(QStringLiteral("not set")).toStdString());
        // The script writes this under a .part name and renames it when complete, so once the file
        // exists it holds the whole environment.
        const QString seen = path("environment.txt");
        const QString done = path("done");
        // Both cases use the same two paths. An old environment file would satisfy the wait too
        // early, and an old done file would end the second script before its threads could be
        // counted.
        QFile::remove(seen);
        QFile::remove(done);
        QProcessEnvironment environment = this->environment(display->name());
        // Without this, a value set by whoever runs the tests would count as a choice in the case
        // that needs none.
        environment.remove(QStringLiteral("LP_NUM_THREADS"));
        if (test.chosen)
            environment.insert(QStringLiteral("LP_NUM_THREADS"), *test.chosen);
        // Output on screen makes the terminal load its GL driver.
        const QString script = QStringLiteral("env > '%1.part' && mv '%1.part' '%1'; echo shown; while [ ! -e '%2' ]; do sleep 0.05; done")
                                   .arg(seen, done);
        QProcess tolva;
        tolva.setProcessEnvironment(environment);
        tolva.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        tolva.start(QStringLiteral(TOLVA_EXECUTABLE), { QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script });
        ASSERT_TRUE(tolva.waitForStarted());
        // Mesa's software rasterizer names its workers llvmpipe-0, llvmpipe-1 and so on, which
        // tells them apart from the application's other threads.
        const auto rasterThreads = [&] {
            const QStringList names = threadNames(tolva.processId());
            return std::ranges::count_if(names, [](const QString& name) { return name.startsWith(QStringLiteral("llvmpipe-")); });
        };
        // The driver makes its threads as it loads, one after another.
        EXPECT_TRUE(processEventsUntil(
            [&] { return QFile::exists(seen) && glDriverLoaded(tolva.processId()) && rasterThreads() >= test.threads; }, 30000))
            << "no GL driver loaded: " << threadNames(tolva.processId()).join(u' ').toStdString();
        // The wait above ends as soon as enough threads exist. This one gives surplus threads up
        // to a second to appear, and its result is ignored because the exact count is checked
        // next.
        processEventsUntil([&] { return rasterThreads() > test.threads; }, 1000);
        EXPECT_EQ(rasterThreads(), test.threads);
        QFile file(seen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        // The program in the terminal gets the user's own value unchanged. With none set it must
        // not find the variable at all, even though the application itself draws with one thread.
        if (test.chosen)
            EXPECT_TRUE(lines.contains(QStringLiteral("LP_NUM_THREADS=") + *test.chosen));
        else
            EXPECT_FALSE(std::ranges::any_of(lines, [](const QString& line) { return line.startsWith(QStringLiteral("LP_NUM_THREADS=")); }));

        // Creating the file ends the script's loop. The program then finishes, and the application
        // is expected to end along with it.
        QFile(done).open(QIODevice::WriteOnly);
        EXPECT_TRUE(processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, 30000));
        if (tolva.state() != QProcess::NotRunning) {
            tolva.kill();
            tolva.waitForFinished();
        }
    }
}

} // namespace
} // namespace Kavrello

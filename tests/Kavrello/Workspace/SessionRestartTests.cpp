// tolva itself on a real X display (Xvfb, started here), driven by keys through the X server, in a
// home and XDG folders of the test's own: a session with two windows, several workspaces, splits
// with a ratio set from the keyboard and both side panels comes back after File › Quit and a new
// start, every pane with a fresh shell in its folder, and a quit right after writes the same files
// again (timestamps and navigation histories aside).
#include "../../EventLoopTestSupport.h"
#include "../VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;

// The processes whose parent is `parent`, by their /proc entries.
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …": the name may hold spaces, so read after its closing bracket.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.append(pid);
    }
    return children;
}

QString cwdOf(pid_t pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
}

// A session file as JSON with every time of day taken out, and the navigation histories, which
// are written for other readers but never read back (a restored workspace starts a new history).
QJsonValue withoutTimes(const QJsonValue& value)
{
    static const QRegularExpression isoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d"));
    if (value.isObject()) {
        QJsonObject object;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (it.key() != u"timestamp" && it.key() != u"navigationSnapshot")
                object.insert(it.key(), withoutTimes(it.value()));
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& each : value.toArray())
            array.append(withoutTimes(each));
        return array;
    }
    if (value.isString() && isoTime.match(value.toString()).hasMatch())
        return QStringLiteral("<time>");
    return value;
}

std::string printed(const QJsonValue& value)
{
    const QJsonValue shown = withoutTimes(value);
    const QJsonDocument document = shown.isArray() ? QJsonDocument(shown.toArray()) : QJsonDocument(shown.toObject());
    return document.toJson(QJsonDocument::Indented).toStdString();
}

class SessionRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs both)";
        if (access("/bin/bash", X_OK) != 0)
            GTEST_SKIP() << "needs /bin/bash";
        display = std::make_unique<VirtualDisplay>(xvfb);
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
        // For xdotool; tolva gets its own environment.
        setenv("DISPLAY", display->name().c_str(), 1);
        static int argc = 1;
        static char name[] = "KavrelloTests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QCoreApplication>(argc, argv);
        for (const char* folder : { "home", "config", "data", "cache", "state", "runtime", "project" })
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        for (auto& process : runs) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        runs.clear();
        application.reset();
    }

    QString path(const char* folder) const { return root.filePath(QString::fromLatin1(folder)); }
    QString sessionFolder() const { return path("data") + QStringLiteral("/tolva/SessionSnapshots"); }

    QProcess& start(const QStringList& arguments)
    {
        const QProcessEnvironment environment = Testing::userLaunchEnvironment(display->name(), root.path());
        Testing::finishFirstRunTour(root.path());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Ends with this test's process, should that die: left running it would hold the test's
        // output open and keep the test runner waiting for it.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(QStringLiteral(TOLVA_EXECUTABLE), arguments);
        runs.push_back(std::move(process));
        return *runs.back();
    }

    std::optional<QString> tool(const QStringList& arguments) const { return Testing::runTool(xdotool, arguments, processEventsUntil); }

    QStringList windows(const QString& title = QStringLiteral("^Tolva$")) const
    {
        const auto found = tool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title });
        QStringList ids = found ? found->split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Keys to a window, once it has the X focus.
    bool keys(const QString& window, const QString& chord) const
    {
        return tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }) && tool({ QStringLiteral("key"), chord });
    }

    // The running shells of a tolva: its child processes that have left tolva's program. A
    // child still between fork and exec is not one yet, and its working folder is still tolva's.
    QList<pid_t> shells(const QProcess& tolva) const
    {
        // Only the panes' shells: the window also runs git and other tools for a moment.
        const pid_t parent = pid_t(tolva.processId());
        const QString shell = QFileInfo(QStringLiteral("/bin/bash")).canonicalFilePath();
        QList<pid_t> started;
        for (const pid_t child : childrenOf(parent)) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget() == shell)
                started.append(child);
        }
        return started;
    }

    // Every shell of a tolva, and only those, has drawn a prompt, as the .bashrc that
    // `recordPrompts` writes tells: what a shell reports before its prompt (its folder, its
    // title) went to its terminal before it.
    bool prompted(const QProcess& tolva, qsizetype count) const
    {
        const QList<pid_t> running = shells(tolva);
        QFile file(path("home") + QStringLiteral("/prompts"));
        const QList<QByteArray> seen = file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
        return running.size() == count
            && std::all_of(running.begin(), running.end(), [&](pid_t shell) { return seen.contains(QByteArray::number(shell)); });
    }
    void recordPrompts() const
    {
        QFile bashrc(path("home") + QStringLiteral("/.bashrc"));
        ASSERT_TRUE(bashrc.open(QIODevice::WriteOnly));
        bashrc.write("PS1='$(echo $$ >> \"$HOME/prompts\")$ '\n");
    }

    // File › Quit through its chord (a terminal has the keyboard: Ctrl+Shift+Q), then the quit
    // question's default answer.
    void quit(QProcess& tolva, const QString& window)
    {
        ASSERT_TRUE(keys(window, QStringLiteral("ctrl+shift+q")));
        QString question;
        ASSERT_TRUE(processEventsUntil(
            [&] {
                question = windows(QStringLiteral("^Quit Tolva")).value(0);
                return !question.isEmpty() || tolva.state() == QProcess::NotRunning;
            },
            20000))
            << "neither a quit question nor an end";
        if (!question.isEmpty()) {
            ASSERT_TRUE(keys(question, QStringLiteral("Return")));
        }
        ASSERT_TRUE(processEventsUntil([&] { return tolva.state() == QProcess::NotRunning; }, 30000)) << "tolva did not end";
        EXPECT_EQ(tolva.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tolva.exitCode(), 0);
    }

    QJsonValue file(const QString& name) const
    {
        QFile in(QDir(sessionFolder()).filePath(name));
        if (!in.open(QIODevice::ReadOnly))
            return QJsonValue::Undefined;
        const QJsonDocument document = QJsonDocument::fromJson(in.readAll());
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    QStringList manifest() const
    {
        QStringList ids;
        for (const QJsonValue& id : file(QStringLiteral("windows.json")).toArray())
            ids.append(id.toString());
        return ids;
    }
    // Every prompt the shell draws leaves a line in a file, so a test knows it is on the screen.
    void countPrompts() const
    {
        QFile bashrc(path("home") + QStringLiteral("/.bashrc"));
        ASSERT_TRUE(bashrc.open(QIODevice::WriteOnly));
        bashrc.write("PS1='$(echo >> \"$HOME/prompts\")prompt> '\n");
    }
    int prompts() const
    {
        QFile file(path("home") + QStringLiteral("/prompts"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    // The one pane's saved scrollback; how many snapshots there are when not one.
    QString snapshot() const
    {
        const QDir folder(path("data") + QStringLiteral("/tolva/SessionSnapshots/Scrollback"));
        const QStringList files = folder.entryList(QDir::Files);
        QFile file(files.size() == 1 ? folder.filePath(files.front()) : QString());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<%1 snapshots>").arg(files.size());
    }
    // Types a command line into the window's pane and runs it.
    bool run(const QString& window, const QString& command) const
    {
        return tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }) && tool({ QStringLiteral("type"), command })
            && keys(window, QStringLiteral("Return"));
    }

    QJsonObject windowFile(const QString& id) const { return file(QStringLiteral("window-%1.json").arg(id)).toObject(); }
    // A window other than `except` has written its one split with a ratio other than the even one
    // it was made with.
    bool wroteMovedSplit(const QString& except) const
    {
        const QString skipped = QStringLiteral("window-%1.json").arg(except);
        for (const QString& name : QDir(sessionFolder()).entryList({ QStringLiteral("window-*.json") }, QDir::Files)) {
            const QJsonObject ratios = file(name).toObject().value(u"terminalSplitRatios").toObject();
            if (name != skipped && ratios.size() == 1 && ratios.begin().value().toDouble() != 0.5)
                return true;
        }
        return false;
    }
    // Every session file with its times taken out.
    QMap<QString, QJsonValue> sessionFiles() const
    {
        QMap<QString, QJsonValue> files;
        for (const QString& name : QDir(sessionFolder()).entryList({ QStringLiteral("*.json") }, QDir::Files))
            files.insert(name, withoutTimes(file(name)));
        return files;
    }

    QString xvfb;
    QString xdotool;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<QCoreApplication> application;
    QTemporaryDir root;
    std::vector<std::unique_ptr<QProcess>> runs;
};

int paneCount(const QJsonObject& window)
{
    int count = 0;
    for (const QJsonValue& area : window.value(u"workspaceAreas").toArray()) {
        // Panes are written as an alternating id/record array.
        count += int(area.toObject().value(u"terminalLayout").toObject().value(u"panes").toArray().size() / 2);
    }
    return count;
}

TEST_F(SessionRestart, TwoWindowsWithTheirWorkspacesSplitsRatiosAndPanelsComeBackWithFreshShells)
{
    const QString project = path("project");

    // First run: the keyboard-navigation fixture (three workspaces, one of them split, both side
    // panels shown), then File › Quit.
    // A quit waits for every shell's prompt: a pane whose shell has not reported yet is saved
    // with the title it was made with, and comes back with the one its new shell reports.
    ASSERT_NO_FATAL_FAILURE(recordPrompts());
    QProcess& first = start({ QStringLiteral("--uitest-keyboard-navigation"), QStringLiteral("--uitest-session-restoration"),
        QStringLiteral("--uitest-workspace-root"), project });
    // Each wait keeps the window list it saw: a second search can come back empty while the X
    // server is busy.
    QStringList seen;
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1; }, 30000)) << "no tolva window appeared";
    ASSERT_TRUE(processEventsUntil([&] { return prompted(first, 4); }, 30000)) << "every pane of every workspace runs a shell";
    ASSERT_NO_FATAL_FAILURE(quit(first, seen.front()));
    ASSERT_EQ(manifest().size(), 1);
    const QString firstID = manifest().front();
    const QJsonObject fixture = windowFile(firstID);
    ASSERT_EQ(fixture.value(u"workspaceAreas").toArray().size(), 3);
    EXPECT_EQ(paneCount(fixture), 4);

    // Second run: the session returns; a second window opens, splits and moves its split from the
    // keyboard; File › Quit.
    QProcess& second = start({ QStringLiteral("--uitest-session-restoration") });
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompted(second, 4); }, 30000));
    const QString window = seen.front();
    ASSERT_TRUE(keys(window, QStringLiteral("ctrl+shift+n")));
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 2 && prompted(second, 5); }, 30000)) << "File › New Window";
    QStringList both = seen;
    both.removeAll(window);
    const QString newWindow = both.front();
    ASSERT_TRUE(keys(newWindow, QStringLiteral("ctrl+shift+d")));
    ASSERT_TRUE(processEventsUntil([&] { return prompted(second, 6); }, 30000)) << "the new window split";
    // The window handles the key in its own time: quit only once the live window holds the moved
    // ratio, which its session file shows a moment after the change. A key that reaches the new
    // window before its new pane holds the focus moves nothing: the key goes again until the
    // split moves.
    bool moved = false;
    for (int attempt = 0; attempt < 4 && !moved; ++attempt) {
        ASSERT_TRUE(keys(newWindow, QStringLiteral("ctrl+super+shift+Left")));
        moved = processEventsUntil([&] { return wroteMovedSplit(firstID); }, 8000);
    }
    ASSERT_TRUE(moved) << "the keyboard did not move the new window's split";
    ASSERT_NO_FATAL_FAILURE(quit(second, newWindow));
    const QStringList ids = manifest();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids.front(), firstID) << "the restored window keeps its place in the list";
    EXPECT_EQ(withoutTimes(windowFile(firstID)), withoutTimes(fixture))
        << "the restored window wrote back what it read:\n" << printed(windowFile(firstID)) << "\n  read:\n" << printed(fixture);
    const QJsonObject added = windowFile(ids.back());
    EXPECT_EQ(paneCount(added), 2);
    const QJsonObject ratios = added.value(u"terminalSplitRatios").toObject();
    ASSERT_EQ(ratios.size(), 1) << "the keyboard moved the split";
    EXPECT_NE(ratios.begin().value().toDouble(), 0.5);
    const QMap<QString, QJsonValue> saved = sessionFiles();

    // Third run: both windows return, each pane with a new shell in its own folder.
    QProcess& third = start({ QStringLiteral("--uitest-session-restoration") });
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 2 && prompted(third, 6); }, 30000));
    QStringList folders;
    for (const pid_t shell : shells(third))
        folders.append(cwdOf(shell));
    folders.sort();
    QStringList expected;
    for (const char* workspace : { "Workspace-A", "Workspace-A", "Workspace-B", "Workspace-C" })
        expected.append(QDir(project).filePath(QString::fromLatin1(workspace)));
    expected.append({ path("home"), path("home") });
    expected.sort();
    EXPECT_EQ(folders, expected) << folders.join(u'\n').toStdString() << "\n  expected:\n" << expected.join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(quit(third, seen.front()));
    const QMap<QString, QJsonValue> written = sessionFiles();
    EXPECT_EQ(written.keys(), saved.keys());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        EXPECT_EQ(written.value(it.key()), it.value()) << "a quit right after a restore writes what it restored: " << it.key().toStdString()
                                                       << "\n" << QJsonDocument(written.value(it.key()).toObject()).toJson().toStdString()
                                                       << "\nbefore\n" << QJsonDocument(it.value().toObject()).toJson().toStdString();
    }
}

// A restored pane shows what its shell printed, not the prompt the shell was waiting at: quitting
// again right after a start writes the same text, however often it is done.
TEST_F(SessionRestart, ARestartAddsNoPromptLineToARestoredPane)
{
    ASSERT_NO_FATAL_FAILURE(countPrompts());

    QProcess& first = start({});
    QStringList seen;
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 1; }, 30000)) << "no prompt";
    ASSERT_TRUE(run(seen.front(), QStringLiteral("echo out-$((20+22))")));
    ASSERT_TRUE(processEventsUntil([&] { return prompts() == 2; }, 30000)) << "the command did not run";
    ASSERT_NO_FATAL_FAILURE(quit(first, seen.front()));
    const QString saved = snapshot();
    EXPECT_EQ(saved.split(u'\n').last().trimmed(), QStringLiteral("out-42")) << saved.toStdString();

    for (int run = 2; run <= 3; ++run) {
        QProcess& again = start({});
        ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == run + 1; }, 30000)) << "run " << run;
        ASSERT_NO_FATAL_FAILURE(quit(again, seen.front()));
        EXPECT_EQ(snapshot(), saved) << "run " << run;
    }
}

// A crash loses seconds, not the session: output a pane printed a few seconds before tolva was
// killed (SIGKILL, no chance to save anything) is in the pane when tolva starts again.
TEST_F(SessionRestart, APaneShowsWhatItPrintedSecondsBeforeTheApplicationWasKilled)
{
    ASSERT_NO_FATAL_FAILURE(countPrompts());

    // A session to come back to.
    QProcess& first = start({});
    QStringList seen;
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 1; }, 30000)) << "no prompt";
    ASSERT_NO_FATAL_FAILURE(quit(first, seen.front()));

    QProcess& second = start({});
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 2; }, 30000)) << "no prompt";
    ASSERT_TRUE(run(seen.front(), QStringLiteral("echo marker-$((20+22))")));
    ASSERT_TRUE(processEventsUntil([&] { return prompts() == 3; }, 30000)) << "the command did not run";
    EXPECT_TRUE(processEventsUntil([&] { return snapshot().contains(QStringLiteral("\nmarker-42")); }, 20000))
        << "the running pane did not save its output: " << snapshot().toStdString();
    second.kill();
    ASSERT_TRUE(processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 10000));

    QProcess& third = start({});
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 4; }, 30000)) << "no prompt";
    ASSERT_NO_FATAL_FAILURE(quit(third, seen.front()));
    EXPECT_TRUE(snapshot().contains(QStringLiteral("\nmarker-42"))) << "the restored pane did not show it: " << snapshot().toStdString();
}

// Output printed while the shell waits at its prompt (a background job's) is the pane's like any
// other: the running pane saves it within seconds, so a kill -9 keeps it and the next start shows
// it, and a SIGTERM's save, of what is on screen, keeps it too.
TEST_F(SessionRestart, OutputPrintedAtThePromptIsKeptThroughAKillAndASigterm)
{
    ASSERT_NO_FATAL_FAILURE(countPrompts());
    const auto printsInTheBackground = [&](QProcess& tolva, const QString& window, int prompt, const char* marker) {
        if (!run(window, QStringLiteral("(sleep 1; echo %1-$((40+2)); echo %1-$((40+3))) &").arg(QString::fromLatin1(marker))))
            return ::testing::AssertionFailure() << "could not type";
        if (!processEventsUntil([&] { return prompts() == prompt; }, 30000))
            return ::testing::AssertionFailure() << "no prompt after the job started";
        const QString printed = QStringLiteral("%1-42\n%1-43").arg(QString::fromLatin1(marker));
        if (!processEventsUntil([&] { return snapshot().contains(printed); }, 20000))
            return ::testing::AssertionFailure() << "the running pane did not save it: " << snapshot().toStdString();
        return tolva.state() == QProcess::Running ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "tolva ended";
    };

    QProcess& first = start({});
    QStringList seen;
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 1; }, 30000)) << "no prompt";
    ASSERT_TRUE(printsInTheBackground(first, seen.front(), 2, "killed"));
    first.kill();
    ASSERT_TRUE(processEventsUntil([&] { return first.state() == QProcess::NotRunning; }, 10000));

    QProcess& second = start({});
    ASSERT_TRUE(processEventsUntil([&] { return (seen = windows()).size() == 1 && prompts() == 3; }, 30000)) << "no prompt";
    ASSERT_TRUE(printsInTheBackground(second, seen.front(), 4, "termed"));
    ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(processEventsUntil([&] { return second.state() == QProcess::NotRunning; }, 30000)) << "tolva did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    const QString saved = snapshot();
    EXPECT_TRUE(saved.contains(QStringLiteral("killed-42\nkilled-43"))) << "the restored pane lost it: " << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("termed-42\ntermed-43"))) << "the SIGTERM's save lost it: " << saved.toStdString();
}

} // namespace
} // namespace Kavrello

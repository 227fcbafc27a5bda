/*
 * Checks how a shell launch is put together and how real shells then behave with it. The first
 * tests call launchConfiguration() and its helpers directly and compare arguments, environment,
 * file modes and paths. The later ones start bash or zsh, mostly on a pseudo-terminal through
 * ShellOnPty, type into it and pump the event loop until the terminal, the event file or the
 * folder file shows the awaited state. Temporary home folders hold marker scripts, so the order
 * and number of start-up file runs can be read back. The integration folder lies under
 * XDG_RUNTIME_DIR, which has to be set before a launch.
 */
#include "Terminal/TerminalShellIntegration.h"

#include "Marrowick/Core/HeadlessTerminal.h"
#include "Marrowick/View/QtExecutor.h"

#include "../EventLoopTestSupport.h"
#include "TerminalTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace Terminal {
namespace {

using namespace TerminalShellIntegration;
using TerminalTest::TemporarySettings;

// Gives "<unset>" for a key that is not in the environment, so an assertion can tell a variable
// that is missing from one that is set to nothing.
QString value(const QStringList& environment, const QString& key)
{
    return environmentDictionary(environment).value(key, QStringLiteral("<unset>"));
}

// lstat() does not follow a symbolic link, so a link reports its own mode and not its target's.
// The mask drops the file type bits: a regular file's 0100600 becomes 0600. A path that does not
// exist leaves the zeroed struct as it is and yields 0, which fails a comparison with 0600 or
// 0700.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Runs one awkward environment through launchConfiguration() for several shells and both login
// settings. The pane ID holds a slash and a space, so the same launches also show how file names
// are derived from it.
TEST(TerminalShellIntegration, ShellsGetTheirStartupFilesAndEveryShellTheVariables)
{
    TemporarySettings settings;
    struct Case {
        QString shell;
        bool login;
        QStringList args;
        QString execName;
        bool zdotdir;
    };
    // The expected paths are built from the folder the integration itself reports. Dereferencing
    // the result presumes that the folder could be created and passed its privacy check.
    const QString base = *baseDirectory();
    const QStringList bashArgs { "--rcfile", base + "/bashrc", "-i" };
    // Interactive shells that are not login shells unless the setting asks; a login bash still
    // runs the rc file (a login bash would ignore it), which then runs the login files itself.
    const std::vector<Case> cases {
        { "/bin/zsh", false, {}, "zsh", true },
        { "/bin/bash", false, bashArgs, "bash", false },
        { "/usr/bin/fish", false, {}, "fish", false },
        { "/opt/zsh-5.9", false, {}, "zsh-5.9", false },
        { "/bin/zsh", true, {}, "-zsh", true },
        { "/bin/bash", true, bashArgs, "bash", false },
        { "/usr/bin/fish", true, {}, "-fish", false },
    };
    // The settings store is shared by the cases, so the login flag is written in each round, also
    // when it is false; otherwise a value from an earlier case would carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell.toStdString() + (c.login ? " (login)" : ""));
        ASSERT_TRUE(settings.store.setBool("tolva.terminal.loginShell", c.login));
        // TERM appears twice to show which entry wins, ZDOTDIR stands for a value the user already
        // had, and BROKEN has no "=" and so cannot become a variable.
        const TerminalShellLaunch launch = launchConfiguration(c.shell, { "TERM=dumb", "ZDOTDIR=/x", "TERM=xterm-256color", "BROKEN" },
            "/home/u", TerminalDomain::TerminalPaneID("a/b c"), settings.store);
        EXPECT_EQ(launch.executable, c.shell);
        EXPECT_EQ(launch.args, c.args);
        // A leading "-" in the name a program is started under is the Unix convention for a login
        // shell. Login zsh and fish get it; bash keeps its plain name, because as a login shell it
        // would ignore --rcfile.
        EXPECT_EQ(launch.execName, c.execName);
        // Since bash is not told through its name, this variable carries the login request to the
        // rc file. It is absent for the other shells, even when they are login shells.
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_LOGIN_SHELL"), c.login && c.args == bashArgs ? "1" : "<unset>");
        EXPECT_EQ(value(launch.environment, "TERM"), "xterm-256color") << "the later entry wins";
        EXPECT_FALSE(launch.environment.contains("BROKEN"));
        // The environment has to come out ordered by key. The comparison looks at the key alone,
        // because whole entries can sort differently: "A1=x" comes before "A=x" as text, since "1"
        // sorts before "=", while the key "A" comes before "A1".
        QStringList sorted = launch.environment;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.section('=', 0, 0) < b.section('=', 0, 0); });
        EXPECT_EQ(launch.environment, sorted);
        // The slash and the space of "a/b c" each turn into "_", so the pane ID cannot add a
        // folder level to the path.
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_EVENT_FILE"), base + "/events/a_b_c.log");
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_CWD_FILE"), base + "/cwd/a_b_c.pwd");
        EXPECT_EQ(value(launch.environment, "TOLVA_AGENT_GOAL_DIR"), base + "/goals");
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_NOTIFY_SECONDS"), "10");
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_AUTOSUGGEST"), "1");
        // zsh reads its start-up files from ZDOTDIR, so pointing it at the integration folder
        // makes zsh load the files there. The user's value /x moves to ZIRKO_ORIGINAL_ZDOTDIR to
        // be restored later. The file name "zsh-5.9" is not taken for zsh, so that shell keeps /x
        // untouched.
        EXPECT_EQ(value(launch.environment, "ZDOTDIR"), c.zdotdir ? base : "/x");
        EXPECT_EQ(value(launch.environment, "ZIRKO_ORIGINAL_ZDOTDIR"), c.zdotdir ? "/x" : "<unset>");
    }
    // Command lines land in these files: private to the user, like their folders.
    EXPECT_EQ(modeOf(base + "/events/a_b_c.log"), 0600u);
    // The folder needs its own check: with a wider mode other users could list the pane names,
    // even though the files inside are 0600.
    EXPECT_EQ(modeOf(base + "/events"), 0700u);
    EXPECT_EQ(modeOf(base + "/.zshrc"), 0600u);
    // Goal files follow the same name rule as the event and folder files, so one pane ID leads to
    // the same base name in each place.
    EXPECT_EQ(*goalFilePath("a/b c"), base + "/goals/a_b_c.goal");
}

// Covers how two settings fold into one number and how values of the wrong type are treated. The
// seconds variable carries both the alert switch and the threshold, with 0 standing for alerts
// that are off.
TEST(TerminalShellIntegration, NotificationSecondsAndSuggestionsFollowTheSettings)
{
    struct Case {
        QJsonValue alerts;
        QJsonValue threshold;
        QJsonValue suggestions;
        QString seconds;
        QString suggest;
    };
    // Switched-off alerts win over the threshold, so false with 30 gives "0". Null or wrongly
    // typed values count as not set: the text "30" is no number and gives the default 10, "no" is
    // no boolean and leaves suggestions at 1, and "off" leaves alerts on, so the threshold 5
    // passes through.
    const std::vector<Case> cases {
        { false, 30, true, "0", "1" },
        { true, 30, false, "30", "0" },
        { QJsonValue(), "30", "no", "10", "1" },
        { "off", 5, QJsonValue(), "5", "1" },
    };
    for (const Case& c : cases) {
        // Each case gets a new store, so a value written by one case cannot hide a missing default
        // in the next.
        TemporarySettings settings;
        if (!c.alerts.isUndefined()) {
            ASSERT_TRUE(settings.store.setValue("tolva.terminal.commandFinishedAlerts", c.alerts));
        }
        ASSERT_TRUE(settings.store.setValue("tolva.terminal.notifyThresholdSeconds", c.threshold));
        if (!c.suggestions.isUndefined()) {
            ASSERT_TRUE(settings.store.setValue("tolva.terminal.autosuggestions", c.suggestions));
        }
        // Without a pane ID there is no name to derive the per-pane files from, yet the variables
        // that come from the settings are still passed.
        const TerminalShellLaunch launch = launchConfiguration("/bin/sh", {}, "/home/u", std::nullopt, settings.store);
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_NOTIFY_SECONDS"), c.seconds);
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_AUTOSUGGEST"), c.suggest);
        EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_EVENT_FILE"), "<unset>") << "no pane, no pane files";
    }
}

// Goes through the reasons for refusing the folder one at a time, then shows what a refusal means
// for a launch. The steps build on each other: the same folder is created, asked about for another
// owner, opened up and finally linked to.
TEST(TerminalShellIntegration, TheFolderIsUsedOnlyWhenPrivateToTheUser)
{
    QTemporaryDir root;
    const QString folder = root.filePath("tolva");
    ASSERT_TRUE(ensurePrivateFolder(folder, geteuid()));
    EXPECT_EQ(modeOf(folder), 0700u);
    // Asking on behalf of another user ID gives an owner mismatch without needing root to change
    // who owns the folder.
    EXPECT_EQ(ensurePrivateFolder(folder, geteuid() + 1).error(), IntegrationFolderError::foreignOwner);

    // An existing folder with wider permissions is refused and not tightened, since others may
    // already have placed files in it.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(ensurePrivateFolder(folder, geteuid()).error(), IntegrationFolderError::notPrivate);

    const QString link = root.filePath("link");
    ASSERT_TRUE(QFile::link(folder, link));
    // The folder behind the link is still 0755, so a check that followed the link would answer
    // notPrivate. The notAFolder answer shows that the link itself is examined.
    EXPECT_EQ(ensurePrivateFolder(link, geteuid()).error(), IntegrationFolderError::notAFolder);

    // A folder that fails its check leaves the shell without integration.
    QTemporaryDir runtime;
    // The variable belongs to the whole process, and later tests start their shells with it. It is
    // therefore put back directly after the launch, before the results are looked at.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkdir(runtime.filePath("tolva")));
    // The mode given at creation is narrowed by the umask, so the folder is opened up with an
    // explicit chmod().
    ASSERT_EQ(chmod(QFile::encodeName(runtime.filePath("tolva")).constData(), 0777), 0);
    TemporarySettings settings;
    const TerminalShellLaunch launch = launchConfiguration("/bin/bash", {}, "/home/u", TerminalDomain::TerminalPaneID("P"), settings.store);
    qputenv("XDG_RUNTIME_DIR", previous);
    // The refusal does not stop the launch: bash starts with no arguments, and so reads its usual
    // rc file instead of the integration's.
    EXPECT_TRUE(launch.args.isEmpty());
    EXPECT_EQ(value(launch.environment, "ZIRKO_TERMINAL_EVENT_FILE"), "<unset>");
    // Nothing may be written into a refused folder, since another user could replace a script
    // there before the shell runs it.
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath("tolva/bashrc")));
}

// The rule replaces and does not remove: what is not a letter, a digit, "_", "." or "-" becomes
// "_". A UUID therefore passes unchanged.
TEST(TerminalShellIntegration, FileNamesKeepLettersDigitsAndThreeMarks)
{
    EXPECT_EQ(safeFileName("a/b c"), "a_b_c");
    EXPECT_EQ(safeFileName("6F1E2C3A-0000-4000-8000-00000000000A"), "6F1E2C3A-0000-4000-8000-00000000000A");
    // Letters outside ASCII are kept. The three characters at the end each become one "_", which
    // gives the three underscores after "x-1".
    EXPECT_EQ(safeFileName("é_ü.x-1;$`"), "é_ü.x-1___");
    // The emoji takes two UTF-16 units in a QString but gives a single "_", so the replacement
    // works on whole code points and not on units.
    EXPECT_EQ(safeFileName("😀"), "_");
}

// A shell may report its folder as a file URL or as a plain path. Both end up as a local path, and
// what names no absolute local folder gives no value.
TEST(TerminalShellIntegration, DirectoryReportsBecomeFolders)
{
    struct Case {
        std::optional<QString> report;
        std::optional<QString> path;
    };
    // The host is dropped from a file URL; if it stayed, toLocalFile() would return
    // "//host/Users/a b". Percent escapes are decoded as UTF-8, so %C3%A9 becomes é, and ".."
    // parts are resolved. Relative paths, empty reports and other URL schemes are refused.
    const std::vector<Case> cases {
        { "file://host/Users/a%20b", "/Users/a b" },
        { "file:///tmp/%C3%A9t%C3%A9", "/tmp/été" },
        { "/tmp/../tmp", "/tmp" },
        { "relative/dir", std::nullopt },
        { "", std::nullopt },
        { std::nullopt, std::nullopt },
        { "https://example.com/x", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto url = directoryURL(c.report);
        EXPECT_EQ(url ? std::optional(url->toLocalFile()) : std::nullopt, c.path) << c.report.value_or("<none>").toStdString();
    }
}

// ---- Real shells on a pseudo-terminal ---------------------------------------------------------------

// A shell started the way a pane starts it, in a home folder of marker start-up files.
class ShellOnPty {
public:
    // The login flag must be stored before launchConfiguration() reads it, and the terminal must
    // exist before a process can be started in it. The environment is written out in full instead
    // of inherited, so the shell's PATH and locale do not depend on the machine; the UTF-8 locale
    // is there for the folder names with é. The shell runs on its own after this, so tests have to
    // wait for its effects.
    ShellOnPty(const QString& shell, const QString& home, const QString& paneID, bool login = false)
        : paneID_(paneID)
    {
        (void)settings_.store.setBool("tolva.terminal.loginShell", login);
        options_.cols = 120;
        options_.rows = 30;
        terminal_ = std::make_unique<Marrowick::HeadlessTerminal>(std::make_shared<Marrowick::QtExecutor>(), options_,
            [this](std::optional<std::int32_t>) { ended = true; });
        const QStringList environment { "PATH=" + startPath, "HOME=" + home, "TERM=xterm-256color", "LANG=C.UTF-8",
            "XDG_RUNTIME_DIR=" + qEnvironmentVariable("XDG_RUNTIME_DIR") };
        launch = launchConfiguration(shell, environment, home, TerminalDomain::TerminalPaneID(paneID), settings_.store);
        std::vector<std::string> args;
        for (const QString& arg : launch.args)
            args.push_back(arg.toStdString());
        std::vector<std::string> env;
        for (const QString& entry : launch.environment)
            env.push_back(entry.toStdString());
        terminal_->process()->startProcess(launch.executable.toStdString(), args, env, launch.execName.toStdString(), home.toStdString());
    }
    // Several tests finish while their shell still sits at a prompt, so it is ended here and does
    // not outlive its temporary home folder.
    ~ShellOnPty()
    {
        terminal_->process()->terminate();
    }

    // Sends bytes as if they came from the keyboard. Return is therefore "\r" and Ctrl-C is
    // "\x03"; the terminal's line discipline or the shell's line editor gives them their meaning.
    void type(const QByteArray& bytes) { terminal_->send(std::string_view(bytes.constData(), std::size_t(bytes.size()))); }
    Marrowick::HeadlessTerminal& terminal() { return *terminal_; }
    // Reads from the first row to a row far beyond the 30 visible ones, so text that has scrolled
    // off the screen is found as well.
    QString screen() const
    {
        const Marrowick::Terminal& t = terminal_->terminal();
        return QString::fromStdString(t.bufferText({ 0, 0 }, { t.cols(), 1000000 }));
    }
    // With job control a shell hands the terminal to the process group of the command it runs, so
    // a foreground group other than the shell's own means a job is running. A group's ID is the
    // process ID of its leader, which is why it can be looked up under /proc. Only a program named
    // sleep is recognised.
    bool foregroundIsAJob() const
    {
        const auto& process = terminal_->process();
        const pid_t group = tcgetpgrp(process->childfd());
        // Exec'd: the forked shell may still hold its own signal handling before that.
        return group > 0 && group != getpgid(process->shellPid())
            && QFileInfo(QStringLiteral("/proc/%1/exe").arg(group)).symLinkTarget().endsWith("/sleep");
    }
    // The folder as the shell last reported it, which is a file URL with a host and percent
    // escapes, not a path. Before the first report it is empty.
    QString dir() const { return QString::fromStdString(terminal_->dir().value_or("")); }
    // Reads the file anew on each call, so it can be polled while the shell appends. A file that
    // does not exist yet reads as empty.
    QByteArray events() const { return TerminalTest::readFile(value(launch.environment, "ZIRKO_TERMINAL_EVENT_FILE")); }
    QByteArray pwdFile() const { return TerminalTest::readFile(value(launch.environment, "ZIRKO_TERMINAL_CWD_FILE")); }
    // Event lines that start with "F;" describe a finished command as seconds, exit status and
    // command line: "F;1;0;sleep 1" ran for one second and succeeded. Lines that start with "S;"
    // mark a start and are left out, as is the empty piece after the last newline.
    QList<QByteArray> finishedLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray& line : events().split('\n')) {
            if (line.startsWith("F;"))
                lines.append(line);
        }
        return lines;
    }

    // The PATH the shell is started with: an entry of the user's own before the system's.
    static inline const QString startPath = QStringLiteral("/opt/tolva-user-tools/bin:/usr/bin:/bin");
    // Public because the paths of the event and folder files are read from its environment.
    TerminalShellLaunch launch;
    bool ended = false;

private:
    QString paneID_;
    TemporarySettings settings_;
    Marrowick::TerminalOptions options_;
    // Declared last and so destroyed first. The exit callback given to the terminal writes to a
    // member of this object, which still exists at that point.
    std::unique_ptr<Marrowick::HeadlessTerminal> terminal_;
};

// The line is appended, so a start-up file that runs twice leaves its name twice. That lets one
// comparison of the whole file prove both order and count.
QString markerScript(const QString& name)
{
    return QStringLiteral("print -r -- %1 >> \"$HOME/markers\"\n").arg(name);
}

// Encodes the way the shell hooks are expected to: "/" stays, a space becomes %20 and é becomes
// %C3%A9, so "a dir é" gives "a%20dir%20%C3%A9". The scheme and host are missing, so callers
// compare the end of the reported URL.
QByteArray expectedDirURL(const QString& path)
{
    return QUrl::toPercentEncoding(path, "/~");
}

// Follows one login zsh from its start-up files through a folder change to five commands with
// different outcomes. Later steps count event lines from the start of the session, so adding a
// command shifts the expected numbers after it.
TEST(TerminalShellIntegration, ALoginZshReportsFolderTitlePromptAndEveryCommandAndRunsEachUserFileOnce)
{
    if (!QFileInfo::exists("/bin/zsh"))
        GTEST_SKIP() << "zsh is not installed";
    QTemporaryDir home;
    // This is the order in which a login zsh reads the files. Two of them also record ZDOTDIR, to
    // show what the user's own scripts see while the integration is being loaded.
    for (const QString name : { ".zshenv", ".zprofile", ".zshrc", ".zlogin" }) {
        QString script = markerScript(name);
        if (name == ".zshrc")
            script = "PS1='%# '\nprint -r -- \"${ZDOTDIR:-$HOME}\" > \"$HOME/zdotdir-in-zshrc\"\n" + script;
        if (name == ".zlogin")
            script = "print -r -- \"${ZDOTDIR:-unset}\" > \"$HOME/zdotdir-in-zlogin\"\n" + script;
        ASSERT_TRUE(TerminalTest::writeFile(home.filePath(name), script.toUtf8()));
    }
    const QString folder = home.filePath("a dir é");
    ASSERT_TRUE(QDir().mkpath(folder));

    ShellOnPty shell("/bin/zsh", home.path(), "pane-zsh", true);
    // .zlogin is the last file read, so its marker means the others have had their turn. The exact
    // comparison afterwards catches a file that was skipped, repeated or run out of order.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return TerminalTest::readFile(home.filePath("markers")).contains(".zlogin"); }))
        << TerminalTest::readFile(home.filePath("markers")).toStdString();
    EXPECT_EQ(TerminalTest::readFile(home.filePath("markers")), ".zshenv\n.zprofile\n.zshrc\n.zlogin\n");
    EXPECT_EQ(TerminalTest::readFile(home.filePath("zdotdir-in-zshrc")).trimmed(), home.path().toUtf8())
        << "the user's files run under the user's own ZDOTDIR";
    // This environment had no ZDOTDIR to begin with, so by the last start-up file none may be left
    // over from the integration.
    EXPECT_EQ(TerminalTest::readFile(home.filePath("zdotdir-in-zlogin")).trimmed(), "unset");

    shell.type("cd '" + folder.toUtf8() + "'\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.dir().endsWith(QString::fromUtf8(expectedDirURL(folder))); }))
        << shell.dir().toStdString();
    EXPECT_TRUE(shell.dir().startsWith("file://"));
    EXPECT_EQ(directoryURL(shell.dir()), QUrl::fromLocalFile(folder));
    // The hook rewrites the file at every prompt too: wait for the write in flight.
    EXPECT_TRUE(Testing::processEventsUntil([&] { return shell.pwdFile() == folder.toUtf8() + "\n"; })) << shell.pwdFile().toStdString();
    EXPECT_FALSE(shell.terminal().terminal().promptMarkRows().empty());

    shell.type("false\r");
    // The count is 2 because the cd from before is the first finished command. Waiting after each
    // command keeps the next keystrokes from reaching a program that is still running.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 2; })) << shell.events().toStdString();
    shell.type("sleep 1\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 3; })) << shell.events().toStdString();
    shell.type("sleep 30\r");
    // Ctrl-C interrupts only once sleep holds the terminal (zle reads it as a key before that).
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.foregroundIsAJob(); }));
    shell.type("\x03");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 4; })) << shell.events().toStdString();
    shell.type("\r");
    shell.type("true\r");
    // The empty Return comes before true, so a line written for it would already be in the file
    // when true is reported. Waiting for at least five lets the exact count below reveal such an
    // extra line.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() >= 5; })) << shell.events().toStdString();

    const QList<QByteArray> finished = shell.finishedLines();
    ASSERT_EQ(finished.size(), 5) << "the empty Return wrote no line: " << shell.events().toStdString();
    EXPECT_TRUE(finished[0].endsWith(";0;cd '" + folder.toUtf8() + "'"));
    // The middle number is the exit status, so the 1 that false returns reaches the file unchanged
    // by the prompt hooks.
    EXPECT_EQ(finished[1], "F;0;1;false");
    EXPECT_EQ(finished[2], "F;1;0;sleep 1");
    // 130 is 128 plus 2, the number of SIGINT. The seconds are left open, since they depend on how
    // fast the interrupt came.
    EXPECT_TRUE(finished[3].startsWith("F;") && finished[3].endsWith(";130;sleep 30")) << finished[3].toStdString();
    EXPECT_EQ(finished[4], "F;0;0;true");
    EXPECT_TRUE(shell.events().contains("S;false\n"));
    EXPECT_EQ(modeOf(value(shell.launch.environment, "ZIRKO_TERMINAL_CWD_FILE")), 0600u);
}

// bash is started here as a non-login shell with an rc file that takes over the login steps, so
// the test checks that the result matches what a real login bash would run.
TEST(TerminalShellIntegration, ALoginBashRunsTheLoginFilesOnceAndReportsItsFolder)
{
    QTemporaryDir root;
    // A home folder whose name would run a command if the rc file did not quote it.
    const QString home = root.filePath("home 'q$(touch pwned)\"`touch pwned2`");
    ASSERT_TRUE(QDir().mkpath(home));
    // The profile sources .bashrc itself, as is customary. If the integration ran .bashrc once
    // more, its marker would appear twice. .profile exists to be ignored: bash reads it only when
    // .bash_profile and .bash_login are missing.
    ASSERT_TRUE(TerminalTest::writeFile(home + "/.bash_profile", "echo bash_profile >> \"$HOME/markers\"\n. \"$HOME/.bashrc\"\n"));
    ASSERT_TRUE(TerminalTest::writeFile(home + "/.bashrc", "echo bashrc >> \"$HOME/markers\"\nPS1='$ '\n"));
    ASSERT_TRUE(TerminalTest::writeFile(home + "/.profile", "echo profile >> \"$HOME/markers\"\n"));
    const QString folder = root.filePath("a dir é");
    ASSERT_TRUE(QDir().mkpath(folder));

    ShellOnPty shell("/bin/bash", home, "pane-bash", true);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.dir().startsWith("file://"); })) << shell.dir().toStdString();
    EXPECT_EQ(TerminalTest::readFile(home + "/markers"), "bash_profile\nbashrc\n");
    // A command run from the home folder's name would create its file in the shell's current
    // folder, which could be the home folder or the one the test runs in, so both are searched.
    EXPECT_FALSE(QFileInfo::exists(home + "/pwned") || QFileInfo::exists(QDir::currentPath() + "/pwned")
        || QFileInfo::exists(home + "/pwned2") || QFileInfo::exists(QDir::currentPath() + "/pwned2"));

    shell.type("cd '" + folder.toUtf8() + "'\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.dir().endsWith(QString::fromUtf8(expectedDirURL(folder))); }))
        << shell.dir().toStdString();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return shell.pwdFile() == folder.toUtf8() + "\n"; })) << shell.pwdFile().toStdString();
}

// Every Tolva of the user shares the rc file: another one starting a shell for another home folder
// leaves this one's shells running their own user's files.
TEST(TerminalShellIntegration, BashRunsItsOwnHomesFilesWhileAnotherHomesShellStarts)
{
    // Both .bashrc files write to one file outside the two homes, so its content tells whose rc
    // file the shell really ran.
    QTemporaryDir root;
    const QString markers = root.filePath("markers");
    for (const char* name : { "first", "second" }) {
        ASSERT_TRUE(QDir().mkpath(root.filePath(name)));
        ASSERT_TRUE(TerminalTest::writeFile(root.filePath(name) + "/.bashrc", QByteArray("echo ") + name + " >> '" + markers.toUtf8() + "'\n"));
    }
    TemporarySettings settings;
    // Builds the launch without starting a shell. The calls for both homes use the same
    // integration folder, so the second one may rewrite the files the first one relies on.
    const auto launchFor = [&](const QString& home, const char* pane) {
        return launchConfiguration("/bin/bash", { "PATH=/usr/bin:/bin", "HOME=" + home, "LANG=C.UTF-8" }, home, TerminalDomain::TerminalPaneID(pane),
            settings.store);
    };
    const TerminalShellLaunch first = launchFor(root.filePath("first"), "one");
    // Before the first shell reads its rc file.
    launchFor(root.filePath("second"), "two");

    // Runs without a terminal: the "-i" among the arguments makes bash interactive although its
    // input is a pipe, so it still reads the rc file. "exit" and the closed input then let it end
    // by itself.
    QProcess bash;
    bash.setProgram(first.executable);
    bash.setArguments(first.args);
    bash.setEnvironment(first.environment);
    bash.start();
    bash.write("exit\n");
    bash.closeWriteChannel();
    ASSERT_TRUE(bash.waitForFinished(20000)) << bash.readAllStandardError().toStdString();
    // If the shared rc file contained the home folder of the latest launch, "second" would stand
    // here instead.
    EXPECT_EQ(TerminalTest::readFile(markers), "first\n");
}

// As in other Linux terminals, a pane's shell is an interactive shell that is not a login shell:
// it runs the user's rc file only, and keeps the PATH it was started with, which a login shell's
// /etc/profile would replace. The login form follows the setting.
TEST(TerminalShellIntegration, ShellsStartAsInteractiveShellsThatKeepTheirPathUnlessLoginIsAsked)
{
    struct Case {
        QString shell;
        bool login;
        QByteArray markers;
    };
    const std::vector<Case> cases {
        { "/bin/bash", false, "bashrc\n" },
        { "/bin/zsh", false, ".zshenv\n.zshrc\n" },
        { "/bin/bash", true, "bash_profile\nbashrc\n" },
        { "/bin/zsh", true, ".zshenv\n.zprofile\n.zshrc\n.zlogin\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell.toStdString() + (c.login ? " (login)" : ""));
        // A missing shell skips its own cases and leaves the others to run; GTEST_SKIP() would end
        // the whole test.
        if (!QFileInfo::exists(c.shell))
            continue;
        QTemporaryDir home;
        const bool zsh = c.shell.endsWith("zsh");
        const QString echo = zsh ? "print -r --" : "echo";
        const auto marker = [&](const QString& name) { return (echo + " " + name + " >> \"$HOME/markers\"\n").toUtf8(); };
        // The rc file is the last one the shell reads before its first prompt: it records the PATH.
        const QByteArray recordPath = (echo + " \"$PATH\" > \"$HOME/path\"\n").toUtf8();
        if (zsh) {
            for (const QString name : { ".zshenv", ".zprofile", ".zlogin" })
                ASSERT_TRUE(TerminalTest::writeFile(home.filePath(name), marker(name)));
            ASSERT_TRUE(TerminalTest::writeFile(home.filePath(".zshrc"), marker(".zshrc") + recordPath));
        } else {
            // A login bash reads .bash_profile and not .bashrc, so the profile has to source it,
            // which also gives the two markers their order.
            ASSERT_TRUE(TerminalTest::writeFile(home.filePath(".bash_profile"), marker("bash_profile") + ". \"$HOME/.bashrc\"\n"));
            ASSERT_TRUE(TerminalTest::writeFile(home.filePath(".bashrc"), marker("bashrc") + recordPath));
        }

        ShellOnPty shell(c.shell, home.path(), c.login ? "pane-login" : "pane-plain", c.login);
        // A command runs once every start-up file has.
        shell.type("echo started-$((6*7))\r");
        // The terminal also shows the typed line, but there the sum is still written as $((6*7)).
        // "started-42" at the start of a row can only be the output, so the command has run.
        ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.screen().contains("\nstarted-42"); })) << shell.screen().toStdString();
        EXPECT_EQ(TerminalTest::readFile(home.filePath("markers")), c.markers);
        // For a login shell the PATH is not compared, because the system's profile may set its
        // own.
        if (!c.login) {
            EXPECT_EQ(TerminalTest::readFile(home.filePath("path")).trimmed(), ShellOnPty::startPath.toUtf8());
        }
    }
}

// Does for bash what the zsh test does, with hooks of the user's own in place. bash has no
// built-in hook that runs just before a command, so the DEBUG trap and PROMPT_COMMAND have to be
// shared with the user.
TEST(TerminalShellIntegration, BashReportsEveryCommandAndFolderChangeAndKeepsTheUsersOwnHooks)
{
    QTemporaryDir home;
    // The user's own prompt commands (an array) and DEBUG trap must keep working beside ours.
    ASSERT_TRUE(TerminalTest::writeFile(home.filePath(".bashrc"),
        "PS1='$ '\n"
        "PROMPT_COMMAND=('echo \"pc1:$?\" >> \"$HOME/prompts\"' 'echo pc2 >> \"$HOME/prompts\"')\n"
        "trap 'echo \"debug:$BASH_COMMAND\" >> \"$HOME/debugs\"' DEBUG\n"));
    const QString folder = home.filePath("a dir é");
    ASSERT_TRUE(QDir().mkpath(folder));

    ShellOnPty shell("/bin/bash", home.path(), "pane-bash-events");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.dir().startsWith("file://"); })) << shell.dir().toStdString();

    // The new folder is reported while the command after the cd still runs.
    shell.type("cd '" + folder.toUtf8() + "' && sleep 30\r");
    // Once sleep holds the terminal, the cd is done and no prompt follows until sleep ends. The
    // report awaited next therefore cannot come from a prompt hook.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.foregroundIsAJob(); }));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return shell.dir().endsWith(QString::fromUtf8(expectedDirURL(folder))); }))
        << shell.dir().toStdString();
    EXPECT_TRUE(Testing::processEventsUntil([&] { return shell.pwdFile() == folder.toUtf8() + "\n"; })) << shell.pwdFile().toStdString();
    shell.type("\x03");
    // The line typed as "cd ... && sleep 30" counts as one command, although bash runs two
    // commands for it.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 1; })) << shell.events().toStdString();
    shell.type("false\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 2; })) << shell.events().toStdString();
    shell.type("sleep 1\r");
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() == 3; })) << shell.events().toStdString();
    shell.type("\r");
    shell.type("# a comment runs nothing\r");
    shell.type("true\r");
    // As with the empty Return, a line wrongly written for the comment would come before the one
    // for true, so the exact count below exposes it.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return shell.finishedLines().size() >= 4; })) << shell.events().toStdString();

    const QList<QByteArray> finished = shell.finishedLines();
    ASSERT_EQ(finished.size(), 4) << "the empty Return and the comment wrote no line: " << shell.events().toStdString();
    EXPECT_TRUE(finished[0].startsWith("F;") && finished[0].endsWith(";130;cd '" + folder.toUtf8() + "' && sleep 30"))
        << finished[0].toStdString();
    EXPECT_EQ(finished[1], "F;0;1;false");
    EXPECT_EQ(finished[2], "F;1;0;sleep 1");
    EXPECT_EQ(finished[3], "F;0;0;true");
    // The start and finish lines must follow each other directly. The user's own prompt commands
    // run in between or around them and may not show up as events.
    EXPECT_TRUE(shell.events().contains("S;false\nF;0;1;false\n")) << shell.events().toStdString();
    EXPECT_FALSE(shell.terminal().terminal().promptMarkRows().empty());

    // The first prompt command must still see the 1 that false returned, although the
    // integration's code runs at the prompt as well and could overwrite $?.
    EXPECT_TRUE(TerminalTest::readFile(home.filePath("prompts")).contains("pc1:1\npc2\n")) << "the user's prompt commands see the status";
    EXPECT_TRUE(TerminalTest::readFile(home.filePath("debugs")).contains("debug:false\n")) << "the user's DEBUG trap still runs";
}

} // namespace
} // namespace Terminal

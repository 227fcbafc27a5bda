#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include <csignal>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "GitInfrastructure/GitProcessRunner.h"

using namespace GitDomain;
using namespace GitInfrastructure;

namespace {

class Scripts {
public:
    QString make(const QString& name, const QByteArray& body)
    {
        const QString path = directory.path() + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString path(const QString& name) const { return directory.path() + u'/' + name; }
    QTemporaryDir directory;
};

GitResult<GitProcessRunner::Output> run(const QString& program, double timeout = 30, qsizetype maxOutput = 20971520,
                                        qsizetype maxError = 1048576, const QString& folder = QDir::tempPath())
{
    GitProcessRunner::Request request;
    request.executable = program;
    request.arguments = {"one", "two words"};
    request.workingDirectory = folder;
    request.environment = QProcessEnvironment::systemEnvironment();
    request.timeoutSeconds = timeout;
    request.maxOutputBytes = maxOutput;
    request.maxErrorBytes = maxError;
    return GitProcessRunner::run(request).result();
}

QString refusal(const GitResult<GitProcessRunner::Output>& result)
{
    if (result || !result.error().processError())
        return QStringLiteral("<no refusal>");
    EXPECT_EQ(result.error().processError()->exitCode, -1);
    EXPECT_EQ(result.error().processError()->arguments, QStringList({"one", "two words"}));
    return result.error().processError()->stderr;
}

// A process the test started is gone once signal 0 can no longer reach it; polled, since
// whoever reaps an orphan does so in its own time.
bool goneSoon(pid_t pid)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

TEST(GitProcessRunner, StreamsUpToTheirCapsAndNotAByteMore)
{
    Scripts scripts;
    const auto exact = run(scripts.make("exact", "head -c 20971520 /dev/zero\nhead -c 1048576 /dev/zero >&2\n"));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->stdout.size(), 20971520);
    EXPECT_EQ(exact->stderr.size(), 1048576);
    EXPECT_EQ(exact->exitCode, 0);

    struct Case {
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"head -c 1001 /dev/zero\n", "git stdout exceeded 1000 bytes"},
        {"head -c 501 /dev/zero >&2\n", "git stderr exceeded 500 bytes"},
        // Both over (termination ignored, so it writes both): standard output is named.
        {"trap '' TERM\nhead -c 501 /dev/zero >&2\nhead -c 1001 /dev/zero\n", "git stdout exceeded 1000 bytes"},
        // Still writing when it passes the cap: the group is stopped, not waited out.
        {"head -c 1001 /dev/zero\nexec sleep 60\n", "git stdout exceeded 1000 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(run(scripts.make("over", c.body), 30, 1000, 500)), c.message) << c.body;
}

TEST(GitProcessRunner, NonZeroExitIsAResultAndArgumentsArriveWhole)
{
    Scripts scripts;
    const auto failed = run(scripts.make("fails", "printf '%s|' \"$@\"\nprintf 'fatal: no' >&2\nexit 128\n"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->exitCode, 128);
    EXPECT_EQ(failed->stdout, "one|two words|");
    EXPECT_EQ(failed->stderr, "fatal: no");

    // A process ended by a signal does not pass for one that exited with that number.
    const auto signalled = run(scripts.make("hup", "kill -HUP $$\n"));
    ASSERT_TRUE(signalled.has_value());
    EXPECT_EQ(signalled->exitCode, 128 + SIGHUP);

    // Standard input is /dev/null: a program that reads it sees its end at once.
    const auto reader = run(scripts.make("reads", "cat\necho read-all\n"), 10);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(reader->stdout, "read-all\n");
}

TEST(GitProcessRunner, MissingFolderAndMissingProgram)
{
    Scripts scripts;
    const QString marker = scripts.path("started");
    const QString program = scripts.make("marks", "touch '" + marker.toUtf8() + "'\n");
    EXPECT_EQ(refusal(run(program, 30, 1000, 1000, "/no/such/folder")), "working directory no longer exists: /no/such/folder");
    EXPECT_FALSE(QFile::exists(marker));

    const auto missing = run("/no/such/git");
    ASSERT_FALSE(missing.has_value());
    ASSERT_NE(missing.error().launchFailure(), nullptr);
    EXPECT_EQ(missing.error().launchFailure()->errorNumber, ENOENT);
    EXPECT_EQ(missing.error().launchFailure()->executable, "/no/such/git");
}

TEST(GitProcessRunner, TimeoutStopsTheWholeGroupEvenWhenTerminationIsIgnored)
{
    Scripts scripts;
    const QString helperPid = scripts.path("helper.pid");
    // The helper keeps the output open after the leader is gone; both belong to the group.
    const auto timedOut = run(scripts.make("slow", "sleep 60 &\necho $! > '" + helperPid.toUtf8() + "'\nwait\n"), 0.3);
    EXPECT_EQ(refusal(timedOut), "git timed out after 0s");
    QFile pidFile(helperPid);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(goneSoon(pid_t(pidFile.readAll().trimmed().toInt())));

    const QString stubbornPid = scripts.path("stubborn.pid");
    const auto stubborn = run(scripts.make("stubborn", "trap '' TERM\necho $$ > '" + stubbornPid.toUtf8() + "'\nwhile :; do sleep 1; done\n"), 1.5);
    EXPECT_EQ(refusal(stubborn), "git timed out after 1s");
    QFile stubbornFile(stubbornPid);
    ASSERT_TRUE(stubbornFile.open(QIODevice::ReadOnly));
    // Killed after the grace and reaped by the runner: not even a zombie is left.
    EXPECT_TRUE(goneSoon(pid_t(stubbornFile.readAll().trimmed().toInt())));
}

// Claude Code's session of a pane's shell, from ~/.claude/sessions: fixture files, and real
// process chains of eight and nine steps.
#include "AgentTestSupport.h"

#include "Kavrello/Agents/ClaudeSessionLookup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace Kavrello {
namespace {

using AgentTesting::TemporaryHome;

// Without `modified` the file keeps the time it was written, so tests that compare ages pass a
// time for every file.
void writeSession(const TemporaryHome& home, const QString& name, const QByteArray& json, const std::optional<QDateTime>& modified = {})
{
    const QString relative = QStringLiteral(".claude/sessions/") + name;
    home.write(relative, json);
    if (modified) {
        QFile file(home.file(relative));
        // ReadWrite keeps the JSON just written, where WriteOnly alone would truncate it; the file
        // must be open for its time to be set.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(*modified, QFileDevice::FileModificationTime);
    }
}

QByteArray sessionJson(qint64 pid, const QString& id)
{
    return QJsonDocument(QJsonObject { { "pid", pid }, { "sessionId", id }, { "cwd", "/x" } }).toJson();
}

TEST(ClaudeSessionLookup, ReadsTheNewestMatchingFileAndSkipsUnusableOnes)
{
    TemporaryHome home;
    // One lookup serves the whole test, so each later step also checks that what it remembers from
    // earlier calls does not go stale.
    ClaudeSessionLookup lookup(home.path());
    const pid_t self = getpid();
    EXPECT_EQ(lookup.claudeSessionId(self), std::nullopt) << "no folder";

    const QDateTime now = QDateTime::currentDateTime();
    writeSession(home, "a.json", sessionJson(self, "older"), now.addSecs(-60));
    writeSession(home, "b.json", sessionJson(self, "newer"), now);
    // From here to h.json each file is 30 seconds newer than b.json and has one flaw, so a lookup
    // that went by time alone would not answer "newer". Here the pid is a JSON string instead of a
    // number.
    writeSession(home, "c.json", R"({"pid":")" + QByteArray::number(self) + R"(","sessionId":"pid-is-text"})", now.addSecs(30));
    writeSession(home, "d.json", R"({"pid":)" + QByteArray::number(self) + R"(,"sessionId":""})", now.addSecs(30));
    writeSession(home, "e.JSON", sessionJson(self, "capital-extension"), now.addSecs(30));
    writeSession(home, "f.json", sessionJson(1, "init-is-no-child"), now.addSecs(30));
    writeSession(home, "g.json", "not json", now.addSecs(30));
    writeSession(home, "h.json", R"({"pid":)" + QByteArray::number(self) + R"(,"sessionId":7})", now.addSecs(30));
    EXPECT_EQ(lookup.claudeSessionId(self), "newer") << "the process is the shell itself";
    EXPECT_EQ(lookup.claudeSessionId(getppid()), "newer") << "the test's parent is an ancestor";

    // Parsed once per name, size and time: a rewritten file is read again.
    writeSession(home, "b.json", sessionJson(self, "rewritten"), now.addSecs(1));
    EXPECT_EQ(lookup.claudeSessionId(self), "rewritten");
    QFile::remove(home.file(".claude/sessions/b.json"));
    // With b.json gone the answer falls back to a.json, the oldest file, since the newer ones left
    // are still unusable.
    EXPECT_EQ(lookup.claudeSessionId(self), "older");

    // A file of a process that ended is weighed again once a new process writes it.
    QProcess ended;
    ended.start("/bin/true");
    ASSERT_TRUE(ended.waitForFinished());
    writeSession(home, "z.json", sessionJson(ended.processId(), "ended"), now.addSecs(120));
    EXPECT_EQ(lookup.claudeSessionId(self), "older");
    // Same name, but a second later and with a longer id, so a verdict kept for the earlier z.json
    // no longer applies.
    writeSession(home, "z.json", sessionJson(self, "reborn"), now.addSecs(121));
    EXPECT_EQ(lookup.claudeSessionId(self), "reborn");

    // The folder removed, then made again.
    QDir(home.file(".claude/sessions")).removeRecursively();
    EXPECT_EQ(lookup.claudeSessionId(self), std::nullopt);
    writeSession(home, "new.json", sessionJson(self, "after"), now);
    // new.json is dated 121 seconds before the removed z.json, so a remembered "reborn" would win
    // if it outlived the folder.
    EXPECT_EQ(lookup.claudeSessionId(self), "after");
}

TEST(ClaudeSessionLookup, DescentIsCountedInParentSteps)
{
    // A chain 1 ← 2 ← … ← 9 of made-up parents.
    const ClaudeSessionLookup::ParentLookup parent = [](pid_t pid) -> std::optional<pid_t> { return pid > 2 ? pid - 1 : 1; };
    // From 10 down to 2 is exactly eight steps, so the limit is inclusive; 11 needs a ninth.
    EXPECT_TRUE(ClaudeSessionLookup::isProcessDescendant(10, 2, 8, parent));
    EXPECT_FALSE(ClaudeSessionLookup::isProcessDescendant(11, 2, 8, parent));
    // A process counts as its own descendant at zero steps, which is why the next case holds even
    // with a limit of 0.
    EXPECT_TRUE(ClaudeSessionLookup::isProcessDescendant(5, 5, 8, parent));
    EXPECT_TRUE(ClaudeSessionLookup::isProcessDescendant(1, 1, 0, parent));
    EXPECT_FALSE(ClaudeSessionLookup::isProcessDescendant(5, 4, 0, parent)) << "no steps allowed";
    // Process 3 would be two steps up, but an unknown parent ends the walk with no match.
    EXPECT_FALSE(ClaudeSessionLookup::isProcessDescendant(5, 3, 8, [](pid_t) { return std::nullopt; }));
}

// `depth` shells, each the parent of the next; the innermost writes its pid and waits.
struct ProcessChain {
    explicit ProcessChain(int depth)
    {
        script.open();
        // Depth 8 runs shells with arguments 8 down to 0, which puts the leaf eight parent steps
        // below the root. The `exit` after the inner `sh` keeps a shell from replacing itself with
        // its last command, which would shorten the chain. `exec` lets `sleep` keep the pid just
        // written.
        script.write(QByteArrayLiteral("if [ \"$1\" -gt 0 ]; then sh \"$0\" $(($1 - 1)) \"$2\"; exit; fi\n"
                                       "echo $$ > \"$2\"\nexec sleep 600\n"));
        script.close();
        leafFile = folder.filePath("leaf");
        // Its own session and group, so the whole chain ends with it.
        root.start(QStringLiteral("setsid"), { QStringLiteral("sh"), script.fileName(), QString::number(depth), leafFile });
        root.waitForStarted();
    }
    // The negative pid signals the whole process group, which the nested shells inherit from the
    // root; killing the root alone would leave the others running.
    ~ProcessChain()
    {
        ::kill(-pid_t(root.processId()), SIGKILL);
        root.waitForFinished();
    }
    std::optional<pid_t> leaf()
    {
        QFile file(leafFile);
        // The shell's redirection creates the file before `echo` fills it, so existence alone
        // could yield an empty read and pid 0.
        if (!Testing::processEventsUntil([&] { return file.exists() && file.size() > 0; }))
            return std::nullopt;
        file.open(QIODevice::ReadOnly);
        return pid_t(file.readAll().trimmed().toInt());
    }

    // Members are destroyed after the destructor's body, so the script and folder outlast the
    // processes that use them.
    QTemporaryDir folder;
    QTemporaryFile script;
    QString leafFile;
    QProcess root;
};

TEST(ClaudeSessionLookup, FindsClaudeEightStepsBelowTheShellButNotNine)
{
    TemporaryHome home;
    for (const int depth : { 8, 9 }) {
        ProcessChain chain(depth);
        const auto leaf = chain.leaf();
        ASSERT_TRUE(leaf) << "the chain did not start";
        writeSession(home, QStringLiteral("%1.json").arg(*leaf), sessionJson(*leaf, QStringLiteral("depth-%1").arg(depth)));
        // A new lookup for each depth, so nothing remembered from the eight-step chain can affect
        // the nine-step one.
        ClaudeSessionLookup lookup(home.path());
        EXPECT_EQ(lookup.claudeSessionId(pid_t(chain.root.processId())), depth == 8 ? std::optional<QString>("depth-8") : std::nullopt)
            << depth;
        QFile::remove(home.file(QStringLiteral(".claude/sessions/%1.json").arg(*leaf)));
    }
}

} // namespace
} // namespace Kavrello

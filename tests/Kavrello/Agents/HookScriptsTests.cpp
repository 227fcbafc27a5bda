// The hook scripts as an agent runs them: JSON on their input, in a session of their own under an
// agent that runs in a terminal. What reaches the terminal is read back as the pane reads it
// (Terminal::AgentSignal::parse).
#include "AgentTestSupport.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Terminal/AgentSignal.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace Kavrello {
namespace {

using AgentTesting::TemporaryHome;
using Terminal::AgentSignal;

struct HookRun {
    // Everything the hook wrote to its terminal.
    QByteArray terminal;
    // Its standard output and error, which its agent reads.
    QByteArray output;
    int status = -1;
    // How much of its input the hook took before it ended: its agent's write ends only when all of it.
    qsizetype inputTaken = 0;
    // The pane's terminal was closed and its device given to the terminal read instead.
    bool paneReused = false;
};

struct HookSetup {
    enum class Seat {
        // As Claude Code runs hooks: the agent's session has the pane as its controlling terminal;
        // the hook runs in a new session of its own, with none.
        underAgent,
        // The hook's session is the agent's, so the pane is its own controlling terminal too.
        inAgentsSession,
        // Neither the agent nor the hook has a terminal.
        noTerminal,
    };
    Seat seat = Seat::underAgent;
    bool inTolva = true;
    // Where the hook runs (an agent runs them in its own folder); the home folder when empty.
    QString folder;
    // The agent the hook's command names (TOLVA_AGENT_KIND).
    QByteArray kind = "codex";
    // Before the hook starts, the pane is closed (its agent keeps running) and its device given to
    // a new terminal, which is the one read.
    bool reusePane = false;
};

// Runs `shell script arguments…` with the input on a pipe, under an agent process that sits in a
// fresh pseudo-terminal as in a pane, and reads what reaches that terminal.
HookRun runHook(const QString& shell, const QString& script, const QByteArray& input, const QStringList& arguments = {},
    const HookSetup& setup = {})
{
    const QByteArray workingFolder = QFile::encodeName(setup.folder.isEmpty() ? QString::fromLocal8Bit(qgetenv("HOME")) : setup.folder);
    HookRun run;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return run;
    const QByteArray slave = ::ptsname(master);
    // Held by the test too, so the terminal stays readable whatever the hook's timing.
    int held = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    int in[2];
    int out[2];
    int ready[2];
    int go[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0)
        return run;
    std::vector<QByteArray> strings { QFile::encodeName(shell), QFile::encodeName(script) };
    for (const QString& argument : arguments)
        strings.push_back(argument.toUtf8());
    std::vector<QByteArray> environment { "PATH=/usr/bin:/bin", "HOME=" + qgetenv("HOME"), "TOLVA_AGENT_KIND=" + setup.kind };
    if (setup.inTolva)
        environment.push_back("TOLVA_CLI_AGENT_PROTOCOL_VERSION=1");
    std::vector<char*> argv;
    for (QByteArray& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& s : environment)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    using Seat = HookSetup::Seat;
    const pid_t agent = ::fork();
    if (agent == 0) {
        // The agent: a session whose controlling terminal is the pane. It outlives its pane's end.
        // The test's ends of the pipes and of the terminal are not its own.
        for (int fd : { in[1], out[0], ready[0], go[1], master, held })
            ::close(fd);
        ::signal(SIGHUP, SIG_IGN);
        ::setsid();
        if (setup.seat != Seat::noTerminal) {
            const int terminal = ::open(slave.constData(), O_RDWR);
            if (terminal >= 0)
                ::close(terminal);
        }
        char byte = 0;
        if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(125);
        const pid_t hook = ::fork();
        if (hook == 0) {
            if (setup.seat != Seat::inAgentsSession)
                ::setsid();
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
            if (::chdir(workingFolder.constData()) != 0)
                ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        for (int fd : { in[0], out[1] })
            ::close(fd);
        int status = 0;
        while (::waitpid(hook, &status, 0) < 0 && errno == EINTR) { }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 124);
    }
    ::close(in[0]);
    ::close(out[1]);
    char byte = 0;
    ::close(ready[1]);
    const bool agentReady = ::read(ready[0], &byte, 1) == 1;
    std::vector<int> others;
    if (agentReady && setup.reusePane) {
        // The pane closes: its agent loses its terminal, and the device number is free once no
        // one has it open. The lowest free number is given to the next terminal.
        ::close(master);
        ::close(held);
        for (int attempt = 0; attempt < 64; ++attempt) {
            master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
                break;
            if (slave == ::ptsname(master)) {
                run.paneReused = true;
                break;
            }
            others.push_back(master);
        }
        held = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ::write(go[1], "g", 1);
    std::thread feeder([fd = in[1], &input, &taken = run.inputTaken] {
        ::signal(SIGPIPE, SIG_IGN);
        while (taken < input.size()) {
            const ssize_t n = ::write(fd, input.constData() + taken, size_t(input.size() - taken));
            if (n <= 0)
                break;
            taken += n;
        }
        ::close(fd);
    });
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    char buffer[65536];
    const auto drain = [&](int fd, QByteArray& into) {
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            into.append(buffer, n);
    };
    int status = 0;
    for (;;) {
        pollfd fds[2] = { { master, POLLIN, 0 }, { out[0], POLLIN, 0 } };
        ::poll(fds, 2, 20);
        drain(master, run.terminal);
        drain(out[0], run.output);
        if (::waitpid(agent, &status, WNOHANG) == agent)
            break;
    }
    drain(master, run.terminal);
    drain(out[0], run.output);
    feeder.join();
    for (int fd : { out[0], held, master, ready[0], go[0], go[1] })
        ::close(fd);
    for (int fd : others)
        ::close(fd);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The notifications of the terminal's bytes, as the engine splits them; fails the test on any
// other byte.
QList<AgentSignal> signalsOf(const QByteArray& terminal)
{
    QList<AgentSignal> found;
    qsizetype at = 0;
    while (at < terminal.size()) {
        const QByteArray start = "\x1b]777;";
        EXPECT_TRUE(terminal.mid(at).startsWith(start)) << "stray bytes: " << terminal.mid(at).toStdString();
        const qsizetype end = terminal.indexOf('\x07', at);
        if (!terminal.mid(at).startsWith(start) || end < 0)
            break;
        const QList<QByteArray> parts = terminal.mid(at + start.size(), end - at - start.size()).split(';');
        EXPECT_EQ(parts.value(0), "notify");
        EXPECT_EQ(parts.value(1), "tolva://agent");
        const QByteArray body = parts.mid(2).join(';');
        EXPECT_FALSE(body.contains('\x1b')) << body.toStdString();
        const auto parsed = AgentSignal::parse(QString::fromUtf8(body));
        EXPECT_TRUE(parsed);
        if (parsed)
            found.append(*parsed);
        at = end + 1;
    }
    return found;
}

const AgentSignal::StateReport* state(const QList<AgentSignal>& reports, qsizetype index)
{
    return index < reports.size() ? std::get_if<AgentSignal::StateReport>(&reports[index].report) : nullptr;
}

class HookScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto folder = AgentHookFiles::installScripts(home.path());
        ASSERT_TRUE(folder);
        scripts = *folder;
    }
    HookRun run(const char* script, const QByteArray& input, const QStringList& arguments = {}, const QString& shell = "/bin/sh",
        const QString& folder = {}, const QByteArray& kind = "codex")
    {
        return runHook(shell, scripts + u'/' + QLatin1String(script), input, arguments, { .folder = folder, .kind = kind });
    }

    TemporaryHome home;
    QString scripts;
};

TEST_F(HookScripts, EachEventReportsItsState)
{
    struct Case {
        const char* script;
        QByteArray payload;
        QStringList arguments;
        // The state report's word and fields (the last notification).
        QString word;
        QMap<QString, QString> fields;
        bool declaresKind;
        QByteArray kind = "codex";
    };
    const Case cases[] = {
        { "on-session-start.sh", R"({"session_id":"s1","hook_event_name":"SessionStart","source":"startup","cwd":"/w"})", {}, "idle",
            { { "session", "s1" } }, true },
        { "on-session-start.sh", R"({"session_id":"s1","source":"compact"})", {}, "session", { { "session", "s1" } }, true },
        // A resumed session goes on with its work: no reset.
        { "on-session-start.sh", R"({"session_id":"s1","source":"resume"})", {}, "session", { { "session", "s1" } }, true },
        { "on-prompt-submit.sh", R"({"session_id":"s1","prompt":"Fix the parser; then \"test\" it"})", {}, "working",
            { { "session", "s1" }, { "goal", "Fix the parser; then \"test\" it" } }, true },
        { "on-pre-tool-use.sh", R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"make -j 4","description":"build"}})", {},
            "working", { { "session", "s1" }, { "tool", "Bash" }, { "target", "make -j 4" } }, false },
        { "on-pre-tool-use.sh", R"({"conversation_id":"c9","text":"Done reading."})", {}, "working", { { "session", "c9" } }, false },
        { "on-stop.sh", R"({"session_id":"s1","last_assistant_message":"All tests pass."})", {}, "done",
            { { "session", "s1" }, { "summary", "All tests pass." } }, false },
        { "on-stop.sh", R"({"conversation_id":"c9","status":"error"})", {}, "failed", { { "session", "c9" } }, false },
        // Claude Code's questions said as a person would, from its payloads (Claude Code 2.1.358).
        { "on-permission-request.sh", R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"rm -rf build"}})", {}, "awaiting",
            { { "session", "s1" }, { "reason", "permission" }, { "summary", "Claude wants to run rm -rf build" } }, false, "claude" },
        { "on-permission-request.sh",
            R"({"session_id":"s1","cwd":"/w","permission_mode":"default","hook_event_name":"PermissionRequest","tool_name":"Write",)"
            R"("tool_input":{"file_path":"/w/hello.txt","content":"hello from stub\n"},"permission_suggestions":[{"type":"setMode","mode":"acceptEdits"}]})",
            {}, "awaiting", { { "session", "s1" }, { "reason", "permission" }, { "summary", "Claude wants to write hello.txt" } }, false, "claude" },
        { "on-permission-request.sh", R"({"session_id":"s1","cwd":"/w","tool_name":"Edit","tool_input":{"file_path":"/elsewhere/a.c"}})", {},
            "awaiting", { { "session", "s1" }, { "reason", "permission" }, { "summary", "Claude wants to edit /elsewhere/a.c" } }, false, "claude" },
        { "on-permission-request.sh", R"({"session_id":"s1","tool_name":"mcp__db__query","tool_input":{"sql":"select 1"}})", {}, "awaiting",
            { { "session", "s1" }, { "reason", "permission" }, { "summary", "Claude wants to use mcp__db__query" } }, false, "claude" },
        // Codex's questions said as a person would, from its payloads (codex 0.177: a patch it
        // applies, a command it runs).
        { "on-permission-request.sh",
            R"({"session_id":"s1","cwd":"/w","tool_name":"apply_patch","tool_input":{"command":"*** Begin Patch\n*** Add File: hello.txt\n+hello from stub\n*** End Patch"}})",
            {}, "awaiting", { { "session", "s1" }, { "reason", "permission" }, { "summary", "Codex wants to add hello.txt" } }, false },
        { "on-permission-request.sh",
            R"({"session_id":"s1","cwd":"/w","tool_name":"apply_patch","tool_input":{"command":"*** Begin Patch\n*** Update File: /w/src/my app.py\n@@\n-a\n+b\n*** End Patch"}})",
            {}, "awaiting", { { "session", "s1" }, { "reason", "permission" }, { "summary", "Codex wants to edit src/my app.py" } }, false },
        { "on-permission-request.sh",
            R"({"session_id":"s1","tool_name":"apply_patch","tool_input":{"command":"*** Begin Patch\n*** Add File: a.txt\n+a\n*** Delete File: b.txt\n*** End Patch"}})",
            {}, "awaiting", { { "session", "s1" }, { "reason", "permission" }, { "summary", "Codex wants to change 2 files" } }, false },
        { "on-permission-request.sh", R"({"session_id":"s1","tool_name":"Bash","tool_input":{"command":"echo hi > ran.txt"}})", {}, "awaiting",
            { { "session", "s1" }, { "reason", "permission" }, { "summary", "Codex wants to run echo hi > ran.txt" } }, false },
        { "on-pre-model-request.sh", R"({"kind":"sampling","attempt_number":1,"session_id":"s1","thread_id":"s1","turn_id":"t1"})", {}, "working",
            { { "session", "s1" } }, false },
        // A failed request: Codex's own message, and how long Codex may take to ask again.
        { "on-post-model-request.sh",
            R"({"attempt_number":1,"session_id":"s1","status":"failed","error":"{\"error\": {\"type\": \"invalid_request_error\", \"message\": \"model-stub: scripted error mode\"}}"})",
            {}, "failed", { { "session", "s1" }, { "summary", "model-stub: scripted error mode" }, { "settle", "1.2" } }, false },
        { "on-post-model-request.sh",
            R"({"attempt_number":6,"session_id":"s1","status":"failed","error":"We\u2019re currently experiencing high demand"})", {}, "failed",
            { { "session", "s1" }, { "summary", "We’re currently experiencing high demand" }, { "settle", "4.5" } }, false },
        // Esc during a turn, as codex 0.177.3 reports it: no Stop follows.
        { "on-interrupt.sh",
            R"({"session_id":"s1","turn_id":"t1","cwd":"/w","hook_event_name":"Interrupt","model":"gpt-5.5","permission_mode":"default"})", {},
            "interrupted", { { "session", "s1" } }, false },
        // What Claude Code 2.1.358 and Gemini CLI 0.72.0 send after a tool, at a failed turn's end
        // (an API error) and at a finished one's.
        { "on-post-tool-use.sh",
            R"({"session_id":"s1","hook_event_name":"PostToolUse","tool_name":"Write","tool_input":{"file_path":"/w/hello.txt"},"tool_response":{"type":"create"}})",
            {}, "working", { { "session", "s1" } }, false, "claude" },
        { "on-stop.sh",
            R"({"session_id":"s1","hook_event_name":"StopFailure","error":"unknown","last_assistant_message":"API Error: 400 model-stub: scripted error mode"})",
            {}, "failed", { { "session", "s1" }, { "summary", "API Error: 400 model-stub: scripted error mode" } }, false, "claude" },
        { "on-stop.sh",
            R"({"session_id":"g1","hook_event_name":"AfterAgent","prompt":"Say hi","prompt_response":"[no response text]","stop_hook_active":false})", {},
            "failed", { { "session", "g1" } }, false, "gemini" },
        { "on-stop.sh",
            R"({"session_id":"g1","hook_event_name":"AfterAgent","prompt":"Say hi","prompt_response":"Hello from the model.","stop_hook_active":false})",
            {}, "done", { { "session", "g1" }, { "summary", "Hello from the model." } }, false, "gemini" },
        // An MCP server's question waits for the user as a permission does.
        { "on-notification.sh", R"({"session_id":"s1","notification_type":"elicitation_dialog","message":"Pick a database"})", {}, "awaiting",
            { { "session", "s1" }, { "reason", "question" }, { "summary", "Pick a database" } }, false, "claude" },
        // Gemini CLI's, as gemini-cli 0.72 sends it while a tool waits for the user's permission.
        { "on-notification.sh",
            R"({"session_id":"g1","hook_event_name":"Notification","notification_type":"ToolPermission","message":"Allow run_shell_command?","details":{"type":"exec"}})",
            {}, "awaiting", { { "session", "g1" }, { "reason", "permission" }, { "summary", "Allow run_shell_command?" } }, false },
        { "codex-notify.sh", {}, { R"({"type":"agent-turn-complete","thread-id":"t7","last-assistant-message":"Merged.","input-messages":["a","b"]})" },
            "done", { { "session", "t7" }, { "summary", "Merged." } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.payload.toStdString());
        const HookRun result = run(c.script, c.payload, c.arguments, "/bin/sh", {}, c.kind);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, QByteArray()) << "agents read a hook's output: nothing goes there";
        const QList<AgentSignal> reports = signalsOf(result.terminal);
        ASSERT_EQ(reports.size(), c.declaresKind ? 2 : 1);
        if (c.declaresKind) {
            EXPECT_EQ(reports[0].report, decltype(AgentSignal::report)(AgentSignal::KindReport { "codex" }));
        }
        const AgentSignal::StateReport* report = state(reports, reports.size() - 1);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->word, c.word);
        EXPECT_EQ(report->fields, c.fields);
    }
    // Claude Code sitting idle at its prompt a minute after a turn asked nothing.
    for (const QByteArray idle : { R"({"session_id":"s1","notification_type":"idle_prompt","message":"Claude is waiting for your input"})",
             R"({"message":"Claude is waiting for your input"})", R"({"message":"something else"})" })
        EXPECT_TRUE(run("on-notification.sh", idle).terminal.isEmpty()) << idle.toStdString();
    // An answered request changes nothing, nor one the interrupt cancelled: the Interrupt that
    // came just before said it.
    for (const char* status : { "completed", "cancelled" })
        EXPECT_TRUE(run("on-post-model-request.sh", QStringLiteral(R"({"attempt_number":1,"session_id":"s1","status":"%1","error":null})").arg(status).toUtf8())
                        .terminal.isEmpty())
            << status;
    // The hidden turn in which Codex titles a new session from its first prompt ends nothing.
    EXPECT_TRUE(run("codex-notify.sh", {},
        { R"({"type":"agent-turn-complete","thread-id":"t8","input-messages":["Generate a concise, single-line task title of at most 36 characters.\n\nUser prompt:\nFix it"],"last-assistant-message":"{\"title\": \"Fix it\"}"})" })
                    .terminal.isEmpty());
}

TEST_F(HookScripts, TheyNameTheCheckoutTheAgentWorksInAndItsTaskInProgress)
{
    // Checkouts as git leaves them: a repository on a branch, one of its linked worktrees, a
    // detached one and a folder whose path a field could not carry.
    home.write("repo/.git/HEAD", "ref: refs/heads/feature/login\n");
    ASSERT_TRUE(QDir().mkpath(home.file("repo/src/deep")));
    home.write("repo/.git/worktrees/wt/HEAD", "ref: refs/heads/other\n");
    home.write("linked/.git", "gitdir: " + home.file("repo/.git/worktrees/wt").toUtf8() + "\n");
    home.write("detached/.git/HEAD", "0123456789abcdef0123456789abcdef01234567\n");
    home.write("a|b/.git/HEAD", "ref: refs/heads/main\n");
    ASSERT_TRUE(QDir().mkpath(home.file("plain")));
    const QString repo = home.file("repo");
    struct Case {
        const char* name;
        const char* script;
        QByteArray payload;
        QStringList arguments;
        QString folder;
        QMap<QString, QString> fields;
    };
    const QByteArray todos = R"({"session_id":"s1","tool_name":"TodoWrite","tool_input":{"todos":[)"
                             R"({"content":"Read the parser","status":"completed","activeForm":"Reading the parser"},)"
                             R"({"content":"Fix the parser","status":"in_progress","activeForm":"Fixing the parser"},)"
                             R"({"content":"Run the tests","status":"pending","activeForm":"Running the tests"}]}})";
    const Case cases[] = {
        { "a subfolder of the checkout", "on-prompt-submit.sh", R"({"session_id":"s1","prompt":"go"})", {}, home.file("repo/src/deep"),
            { { "session", "s1" }, { "goal", "go" }, { "branch", "feature/login" }, { "editroot", repo } } },
        { "a task list", "on-pre-tool-use.sh", todos, {}, repo,
            { { "session", "s1" }, { "branch", "feature/login" }, { "editroot", repo }, { "task", "Fixing the parser" }, { "tool", "TodoWrite" } } },
        { "Codex's plan", "on-pre-tool-use.sh",
            R"({"session_id":"s1","tool_name":"update_plan","tool_input":{"plan":[{"step":"Write the test","status":"in_progress"}]}})", {},
            home.file("plain"), { { "session", "s1" }, { "task", "Write the test" }, { "tool", "update_plan" } } },
        { "nothing in progress", "on-pre-tool-use.sh",
            R"({"session_id":"s1","tool_name":"TodoWrite","tool_input":{"todos":[{"content":"x","status":"completed"}]}})", {},
            home.file("plain"), { { "session", "s1" }, { "tool", "TodoWrite" } } },
        { "a linked worktree", "on-session-start.sh", R"({"session_id":"s1","source":"startup"})", {}, home.file("linked"),
            { { "session", "s1" }, { "branch", "other" }, { "editroot", home.file("linked") } } },
        { "a detached checkout", "on-stop.sh", R"({"session_id":"s1"})", {}, home.file("detached"),
            { { "session", "s1" }, { "editroot", home.file("detached") } } },
        { "a path a field cannot carry", "on-stop.sh", R"({"session_id":"s1"})", {}, home.file("a|b"),
            { { "session", "s1" }, { "branch", "main" } } },
        { "outside any checkout", "on-stop.sh", R"({"session_id":"s1"})", {}, home.file("plain"), { { "session", "s1" } } },
        { "Codex's turn", "codex-notify.sh", {}, { R"({"type":"agent-turn-complete","thread-id":"t7"})" }, home.file("repo/src"),
            { { "session", "t7" }, { "branch", "feature/login" }, { "editroot", repo } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HookRun result = run(c.script, c.payload, c.arguments, "/bin/sh", c.folder);
        EXPECT_EQ(result.status, 0);
        const QList<AgentSignal> reports = signalsOf(result.terminal);
        ASSERT_FALSE(reports.isEmpty());
        const AgentSignal::StateReport* report = state(reports, reports.size() - 1);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->fields, c.fields);
    }
}

TEST_F(HookScripts, NoPromptCanEndTheSequenceOrForgeAField)
{
    // ESC, BEL, "|", DEL and C1 controls escaped in JSON, raw C1 (U+0085) in UTF-8, then 100 KiB.
    const QByteArray prompt = R"(Fix the parser\u001b]777;notify;tolva://agent;done\u0007 | goal=x \u007f\u009c\u0085 )"
        + QByteArray("\xc2\x9c\xc2\x85 tail ") + QByteArray(100 * 1024, 'a');
    for (const QString& shell : { QStringLiteral("/bin/sh"), QStringLiteral("/bin/bash") }) {
        SCOPED_TRACE(shell.toStdString());
        const HookRun result = run("on-prompt-submit.sh", R"({"session_id":"s1","prompt":")" + prompt + R"("})", {}, shell);
        EXPECT_EQ(result.status, 0);
        const QList<AgentSignal> reports = signalsOf(result.terminal);
        ASSERT_EQ(reports.size(), 2) << "one notification per report, none ended early";
        const AgentSignal::StateReport* report = state(reports, 1);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->fields.keys(), (QStringList { "goal", "session" }));
        const QString goal = report->fields.value("goal");
        EXPECT_TRUE(goal.startsWith("Fix the parser]777;notify;tolva://agent;done  goal=x   tail aaa")) << goal.toStdString();
        for (const QChar c : goal)
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c == u'|') << int(c.unicode());
        EXPECT_LE(goal.toUtf8().size(), 1024);
        EXPECT_GE(goal.toUtf8().size(), 1000);
    }

    // A cut never splits a character.
    const HookRun wide = run("on-prompt-submit.sh", R"({"prompt":")" + QString(700, u'é').toUtf8() + R"("})");
    const QByteArray goal = state(signalsOf(wide.terminal), 1)->fields.value("goal").toUtf8();
    QStringDecoder decoder(QStringDecoder::Utf8);
    EXPECT_EQ(QString(decoder.decode(goal)), QString(512, u'é'));
    EXPECT_FALSE(decoder.hasError());
}

TEST_F(HookScripts, NoPayloadMakesThemFailOrHoldTheirAgent)
{
    // Nested 200 deep, with brackets and quotes inside its strings, before the fields that count.
    QByteArray deep = R"({"note":"]}\"[{"})";
    for (int level = 0; level < 200; ++level)
        deep = R"({"x":")" + QByteArray(level % 2 ? "}" : "]") + R"(","y":)" + deep + "}";
    const QByteArray nested = R"({"tool_input":{"nested":)" + deep + R"(,"command":"make"},"session_id":"s1","tool_name":"Bash"})";
    // Claude Code takes a status of 2 as "block this tool" from PreToolUse and as "keep going"
    // from Stop: no script may end with it, whatever it reads.
    for (const QString& name : QDir(scripts).entryList({ "on-*.sh" }, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const HookRun result = run(name.toUtf8().constData(), nested, {}, "/bin/sh", {}, "claude");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
        if (name == u"on-pre-tool-use.sh") {
            const QList<AgentSignal> reports = signalsOf(result.terminal);
            const AgentSignal::StateReport* report = state(reports, 0);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->fields, (QMap<QString, QString> { { "session", "s1" }, { "tool", "Bash" }, { "target", "make" } }));
        }
    }

    // A file written whole in the tool's input: what comes first is reported, what lies past the
    // first MiB is not read, and the agent's write of all 50 MB ends.
    const QByteArray huge = R"({"session_id":"s1","tool_name":"Write","tool_input":{"file_path":"/w/big.txt","content":")"
        + QByteArray(50 * 1024 * 1024, 'a') + R"("},"tool_use_id":"late"})";
    for (const char* script : { "on-pre-tool-use.sh", "on-stop.sh" }) {
        SCOPED_TRACE(script);
        const HookRun result = run(script, huge, {}, "/bin/sh", {}, "claude");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.inputTaken, huge.size());
        const QList<AgentSignal> reports = signalsOf(result.terminal);
        const AgentSignal::StateReport* report = state(reports, 0);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->fields.value("session"), "s1");
        if (script == std::string_view("on-pre-tool-use.sh")) {
            EXPECT_EQ(report->fields.value("target"), "/w/big.txt");
        }
    }
    const QByteArray lateSession = R"({"prompt":")" + QByteArray(2 * 1024 * 1024, 'b') + R"(","session_id":"s1"})";
    const QList<AgentSignal> cut = signalsOf(run("on-prompt-submit.sh", lateSession).terminal);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_FALSE(state(cut, 1)->fields.contains("session")) << "read past the first MiB";
    EXPECT_EQ(state(cut, 1)->fields.value("goal").size(), 1024);
}

TEST_F(HookScripts, OutsideATolvaPaneTheyDoNothing)
{
    for (const char* script : { "on-session-start.sh", "on-prompt-submit.sh", "on-stop.sh", "codex-notify.sh" }) {
        const HookRun result = runHook("/bin/sh", scripts + u'/' + QLatin1String(script), R"({"session_id":"s1","prompt":"x"})", { "{}" }, { .inTolva = false });
        EXPECT_EQ(result.status, 0) << script;
        EXPECT_TRUE(result.terminal.isEmpty()) << script;
        EXPECT_TRUE(result.output.isEmpty()) << script;
    }
    // Broken input is not the agent's problem either.
    const HookRun broken = run("on-prompt-submit.sh", "{\"prompt\": \"unterminated");
    EXPECT_EQ(broken.status, 0);
    EXPECT_EQ(signalsOf(broken.terminal).size(), 2);
}

TEST_F(HookScripts, WithoutATerminalOrTheirAwkProgramTheyEndQuietly)
{
    // Claude Code takes a hook's status 2 as "block the prompt": whatever is missing, a hook exits 0
    // and prints nothing.
    const QByteArray payload = R"({"session_id":"s1","prompt":"x"})";
    const HookRun detached = runHook("/bin/sh", scripts + QStringLiteral("/on-prompt-submit.sh"), payload, {}, { .seat = HookSetup::Seat::noTerminal });
    EXPECT_EQ(detached.status, 0);
    EXPECT_TRUE(detached.output.isEmpty()) << detached.output.toStdString();
    EXPECT_TRUE(detached.terminal.isEmpty());

    ASSERT_TRUE(QFile::remove(scripts + QStringLiteral("/tolva-hook.awk")));
    for (const char* script : { "on-prompt-submit.sh", "codex-notify.sh" }) {
        const HookRun result = run(script, payload, { "{}" });
        EXPECT_EQ(result.status, 0) << script;
        EXPECT_TRUE(result.output.isEmpty()) << script << ": " << result.output.toStdString();
        EXPECT_TRUE(result.terminal.isEmpty()) << script;
    }
}

TEST_F(HookScripts, ReportOnlyToThePaneTheirAgentRunsIn)
{
    using Seat = HookSetup::Seat;
    const QByteArray payload = R"({"session_id":"s1","prompt":"Fix the parser"})";
    const QString script = scripts + QStringLiteral("/on-prompt-submit.sh");
    struct Case {
        const char* name;
        HookSetup setup;
        bool reports;
    };
    const Case cases[] = {
        { "a hook in a session of its own, under its agent", { .seat = Seat::underAgent }, true },
        { "a hook in its agent's session", { .seat = Seat::inAgentsSession }, true },
        { "an agent whose pane closed and whose device another pane took", { .seat = Seat::underAgent, .reusePane = true }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HookRun result = runHook("/bin/sh", script, payload, {}, c.setup);
        if (c.setup.reusePane && !result.paneReused)
            GTEST_SKIP() << "another process took the closed pane's device first";
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.output.isEmpty()) << result.output.toStdString();
        const QList<AgentSignal> reports = signalsOf(result.terminal);
        EXPECT_EQ(reports.size(), c.reports ? 2 : 0);
        if (c.reports && reports.size() == 2) {
            EXPECT_EQ(state(reports, 1)->fields.value("goal"), "Fix the parser");
        }
    }
}

TEST_F(HookScripts, AreCleanForShellcheck)
{
    const QString shellcheck = QStandardPaths::findExecutable("shellcheck");
    if (shellcheck.isEmpty())
        GTEST_SKIP() << "needs shellcheck (scripts/bootstrap installs it)";
    QStringList files;
    for (const QString& name : QDir(scripts).entryList({ "*.sh" }, QDir::Files))
        files.append(scripts + u'/' + name);
    QProcess check;
    check.start(shellcheck, QStringList { "-x", "--severity=style" } + files);
    ASSERT_TRUE(check.waitForFinished(60000));
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

} // namespace
} // namespace Kavrello

/*
 * Checks how a signal body is taken apart and what the bookkeeping does with it for a pane. The
 * parser tests compare the pieces with tables; the handler tests send bodies through a Recorder,
 * which writes the callbacks as lines of text so that both the effects and their order can be
 * compared as one list. Time is a number the test moves by hand, and reports held back come out
 * when the processes are polled. State builds up in a Recorder, so a starting point is reached by
 * sending earlier signals first.
 */
#include "Terminal/AgentSignal.h"
#include "Terminal/TerminalAgentBookkeeping.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Terminal::AgentSignal;
using Terminal::TerminalAgentBookkeeping;

namespace {

// Lets a test write the separator U+001F as "^". Written as \x1f in the literal, it would swallow
// a following letter from a to f as a further hex digit. A body with a real "^" cannot be written
// this way.
QString us(const char* text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('^'), QChar(0x1F));
}

// ---- The parser ----------------------------------------------------------------------------------

struct ParseCase {
    const char* body; // "^" stands for U+001F
    const char* word; // null: a kind report, `kind` holds the name
    const char* kind;
    // Compared as a map, so their order here does not matter, and a repeated key is listed once
    // with its last value.
    std::vector<std::pair<const char*, const char*>> fields;
    // Not looked at for kind reports, which have no waiting detail.
    const char* detail;
};

TEST(AgentSignalParse, TakesBodiesApart)
{
    // In "done|=a=b|k==v|=c|k2=|k3| =v", "=a=b" becomes a: "b" and "k==v" becomes k: "=v". The
    // others give nothing: "=c" and "k3" have no "=" to split at, "k2=" has no value and " =v" has
    // a blank key. A value of blanks differs from a missing one: "k=  \t" is kept as an empty
    // string. With no fields, the detail is the text after the first separator, so "done||||"
    // leaves "|||". A kind takes the whole rest of the body, separators included.
    const std::vector<ParseCase> cases {
        { "kind=claude", nullptr, "claude", {}, "" },
        { "kind= \tcodex  ", nullptr, "codex", {}, "" },
        { "kind=a|b=c", nullptr, "a|b=c", {}, "" },
        { "kind=", nullptr, "", {}, "" },
        { "working", "working", nullptr, {}, "" },
        { "working|goal=fix it", "working", nullptr, { { "goal", "fix it" } }, "" },
        { "working^goal=fix it", "working", nullptr, { { "goal", "fix it" } }, "" },
        { "working |goal=x", "working ", nullptr, { { "goal", "x" } }, "" },
        { "awaiting|reason=tool^summary=Run make", "awaiting", nullptr,
            { { "reason", "tool" }, { "summary", "Run make" } }, "reason=tool Run make" },
        { "awaiting|reason=reply", "awaiting", nullptr, { { "reason", "reply" } }, "reason=reply" },
        { "awaiting|Allow rm -rf?", "awaiting", nullptr, {}, "Allow rm -rf?" },
        // Leading "=" dropped, split at the first "=" left, empty values and keys skipped.
        { "done|=a=b|k==v|=c|k2=|k3| =v", "done", nullptr, { { "a", "b" }, { "k", "=v" } }, "" },
        { "done|k=1|k=2", "done", nullptr, { { "k", "2" } }, "" },
        { "done|k=  \t", "done", nullptr, { { "k", "" } }, "" },
        { "done||||", "done", nullptr, {}, "|||" },
        { "", "", nullptr, {}, "" },
        { "Working", "Working", nullptr, {}, "" },
        // Values keep their line breaks; only spaces and tabs are trimmed.
        { "idle|goal= two\nlines ", "idle", nullptr, { { "goal", "two\nlines" } }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto parsed = AgentSignal::parse(us(c.body));
        // Even an empty body parses, to a state report with an empty word; judging words is left
        // to the handler.
        ASSERT_TRUE(parsed);
        if (!c.word) {
            // Null when the body was read as a state report, so the next line catches the wrong
            // type before `name` is read.
            const auto* kind = std::get_if<AgentSignal::KindReport>(&parsed->report);
            ASSERT_TRUE(kind);
            EXPECT_EQ(kind->name, QString::fromUtf8(c.kind));
            continue;
        }
        const auto* state = std::get_if<AgentSignal::StateReport>(&parsed->report);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->word, QString::fromUtf8(c.word));
        QMap<QString, QString> expected;
        for (const auto& [key, value] : c.fields)
            expected.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        EXPECT_EQ(state->fields, expected);
        EXPECT_EQ(state->waitingDetail(), QString::fromUtf8(c.detail));
    }
}

// The way back from waitingDetail: the reason ends at the first space and the rest is the message,
// so "reason=tool Run make now" gives "tool" and "Run make now". Without "reason=" the whole text
// is the message. The flag is set for the reason "reply" and stays false for the others here.
TEST(AgentSignalParse, ReadsTheWaitingDetailBack)
{
    EXPECT_EQ(AgentSignal::readAwaiting(QStringLiteral("reason=reply")), (AgentSignal::Awaiting { "reply", "", true }));
    EXPECT_EQ(AgentSignal::readAwaiting(QStringLiteral("reason=tool Run make now")),
        (AgentSignal::Awaiting { "tool", "Run make now", false }));
    EXPECT_EQ(AgentSignal::readAwaiting(QStringLiteral("Allow?")), (AgentSignal::Awaiting { "", "Allow?", false }));
    EXPECT_EQ(AgentSignal::readAwaiting(QString()), (AgentSignal::Awaiting {}));
}

TEST(AgentSignalParse, IgnoresBodiesOverTheLimitCountedInUtf8)
{
    // The limit itself is still allowed; one byte more is refused.
    EXPECT_TRUE(AgentSignal::parse(QString(AgentSignal::maximumBodyBytes, QLatin1Char('a'))));
    EXPECT_FALSE(AgentSignal::parse(QString(AgentSignal::maximumBodyBytes + 1, QLatin1Char('a'))));
    // 30000 three-byte characters: under the limit in UTF-16 units, over it in bytes.
    EXPECT_FALSE(AgentSignal::parse(QString(30000, QChar(0x20AC))));
    // 20000 characters of three bytes make 60000 bytes, which fit, where the 90000 above do not.
    EXPECT_TRUE(AgentSignal::parse(QString(20000, QChar(0x20AC))));
}

TEST(AgentSignalParse, PrintsBodiesAndFieldsForTheTrace)
{
    // Control characters are shown by their hex code between guillemets, the separator by the name
    // US; "|" and "é" stay as they are.
    EXPECT_EQ(AgentSignal::printable(us("done^a=1\x1b\n|é")), QStringLiteral("done‹US›a=1‹1B›‹0A›|é"));
    // QMap runs in key order, so "a" is printed first although "b" is given first.
    EXPECT_EQ(AgentSignal::printable(QMap<QString, QString> { { "b", "2" }, { "a", "1" } }),
        QStringLiteral("[\"a\": \"1\", \"b\": \"2\"]"));
    EXPECT_EQ(AgentSignal::printable(QMap<QString, QString> {}), QStringLiteral("[:]"));
}

// ---- The handler ------------------------------------------------------------------------------------

QString describe(const AgentLifecycleDomain::AgentRunState& state)
{
    using S = AgentLifecycleDomain::AgentRunState;
    if (state.is<S::Working>())
        return QStringLiteral("working");
    if (state.is<S::Idle>())
        return QStringLiteral("idle");
    if (state.is<S::Done>())
        return QStringLiteral("done");
    if (state.is<S::Error>())
        return QStringLiteral("error");
    // The waiting state is what remains here. A reason other than reply is written as permission,
    // which is why "reason=tool" shows up as needsYou(permission) in the tables.
    return state.needReason() == AgentLifecycleDomain::AgentNeedReason::reply ? QStringLiteral("needsYou(reply)")
                                                                              : QStringLiteral("needsYou(permission)");
}

// Every callback of the bookkeeping, written as one line each, in order.
struct Recorder {
    QStringList log;
    double clock = 100;
    // Reads `clock` at the time of the call, so a test moves time by assigning to it. The captured
    // pointer ties the object to its address: a Recorder must not be copied or moved.
    TerminalAgentBookkeeping agents { [this] { return clock; } };

    Recorder()
    {
        auto& c = agents.callbacks;
        // The callbacks below capture this by value, since it is a local of the constructor and
        // they outlive it.
        const auto line = [this](const QString& text) { log << text; };
        c.onAIActivityChanged = [=](auto&, bool on) { line(QStringLiteral("ai:%1").arg(on)); };
        c.onAwaitingInputChanged = [=](auto&, bool on) { line(QStringLiteral("awaiting:%1").arg(on)); };
        c.onAgentAwaiting = [=](auto&, const QString& m) { line("message:" + m); };
        c.onAgentFinished = [=](auto&) { line("finished"); };
        c.onCooperativeSignal = [=](auto&) { line("cooperative"); };
        c.onAgentGoal = [=](auto&, const QString& v) { line("goal:" + v); };
        c.onAgentKind = [=](auto&, const QString& v) { line("kind:" + v); };
        c.onAgentBranch = [=](auto&, const QString& v) { line("branch:" + v); };
        c.onAgentEditRoot = [=](auto&, const QString& v) { line("editroot:" + v); };
        c.onAgentTool = [=](auto&, const QString& v, const std::optional<QString>& t) {
            line("tool:" + v + (t ? "@" + *t : QString()));
        };
        c.onAgentClosingSummary = [=](auto&, const QString& v) { line("summary:" + v); };
        c.onAgentActiveTask = [=](auto&, const QString& v) { line("task:" + v); };
        c.onAgentSessionId = [=](auto&, const QString& v) { line("session:" + v); };
        c.onAgentSessionReset = [=](auto&) { line("reset"); };
        c.onAgentPluginMissing = [=](auto&) { line("plugin"); };
        c.onAgentLifecycleChanged = [=](auto&, const auto& s) { line("state:" + describe(s)); };
    }

    // Clears the log first, so the result holds the lines of this one signal; the pane's state
    // from earlier signals stays.
    QStringList signal(const char* body)
    {
        log.clear();
        agents.handleAgentSignal("p", us(body));
        return log;
    }
};

struct HandlerCase {
    // Sent first to bring the pane into its starting state; their own lines are not compared.
    std::vector<const char*> before;
    const char* body;
    QStringList expected;
};

// The order is part of what is checked: "cooperative", then the details (session, goal, branch,
// edit root, task, tool, summary), then the changes of activity, waiting and lifecycle, and last
// "finished" and the message. Details thus arrive before the state they belong to. For "idle" the
// goal comes a second time after "reset", so a receiver that clears its session data there still
// ends up with it.
TEST(AgentSignalHandler, AppliesEachSignalsEffectsInOrder)
{
    // An unknown word such as "bogus", or "working " with its trailing space, changes no state,
    // but its fields still count. Details without content are dropped: a blank kind, an empty
    // goal, a target without a tool. A repeated state is silent, and "finished" marks the end of a
    // running turn: "done" after "failed", or with nothing before it, changes the state without
    // it. "subagent-start" sets the state to working but gives no "ai:1".
    const std::vector<HandlerCase> cases {
        { {}, "kind=claude", { "cooperative", "kind:claude" } },
        { {}, "kind=  ", { "cooperative" } },
        { {}, "working", { "cooperative", "ai:1", "state:working" } },
        { {}, "working|goal=fix it", { "cooperative", "goal:fix it", "ai:1", "state:working" } },
        // Waiting left, AI activity entered, then the lifecycle change.
        { { "awaiting|reason=tool" }, "working", { "cooperative", "awaiting:0", "ai:1", "state:working" } },
        { { "working" }, "working", { "cooperative" } },
        { {}, "working |goal=x", { "cooperative", "goal:x" } },
        { { "working" }, "awaiting|reason=tool^summary=Run make",
            { "cooperative", "summary:Run make", "ai:0", "awaiting:1", "state:needsYou(permission)", "message:Run make" } },
        // The same question told again in the agent's own words (Claude Code's Notification ~6 s
        // after its PermissionRequest): kept as first asked, nothing raised again. A question that
        // came without words takes the later ones.
        { { "working", "awaiting|reason=permission^summary=Claude wants to write hello.txt" },
            "awaiting|reason=permission^summary=Claude needs your permission", { "cooperative" } },
        { { "working", "awaiting|reason=permission" }, "awaiting|reason=permission^summary=Claude needs your permission",
            { "cooperative", "summary:Claude needs your permission", "message:Claude needs your permission" } },
        // A prompt first, so the machine may ask for a reply.
        { { "working|goal=g" }, "awaiting|reason=reply",
            { "cooperative", "ai:0", "awaiting:1", "state:needsYou(reply)", "finished", "message:" } },
        { { "idle" }, "awaiting|reason=reply", { "cooperative", "awaiting:1", "message:" } },
        { {}, "awaiting|Allow rm?", { "cooperative", "awaiting:1", "state:needsYou(permission)", "message:Allow rm?" } },
        { { "working" }, "idle|session=s1^goal=g",
            { "cooperative", "session:s1", "goal:g", "ai:0", "state:idle", "reset", "goal:g", "finished" } },
        { { "working" }, "done", { "cooperative", "ai:0", "state:done", "finished" } },
        { { "working", "failed" }, "done", { "cooperative", "state:done" } },
        { { "working" }, "failed", { "cooperative", "ai:0", "state:error", "finished" } },
        { {}, "subagent-start", { "cooperative", "state:working" } },
        { { "subagent-start" }, "subagent-stop", { "cooperative" } },
        // The user stopped the turn: idle with the same session and goal, and nothing finished.
        { { "working|goal=g" }, "interrupted|session=s1", { "cooperative", "session:s1", "ai:0", "state:idle" } },
        { { "awaiting|reason=permission" }, "interrupted", { "cooperative", "awaiting:0", "state:idle" } },
        { { "working", "done" }, "interrupted", { "cooperative" } },
        { {}, "working|tool=Edit^target=", { "cooperative", "tool:Edit", "ai:1", "state:working" } },
        { {}, "done|target=a.c", { "cooperative", "state:done" } },
        { {}, "done|tool=Edit^target=a.c^branch=main^editroot=/w^task=T^summary=S",
            { "cooperative", "branch:main", "editroot:/w", "task:T", "tool:Edit@a.c", "summary:S", "state:done" } },
        { {}, "bogus|goal=g", { "cooperative", "goal:g" } },
        { {}, "working|goal=", { "cooperative", "ai:1", "state:working" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A new one for each case, so no pane state passes from one to the next.
        Recorder recorder;
        for (const char* body : c.before)
            recorder.signal(body);
        EXPECT_EQ(recorder.signal(c.body), c.expected);
    }
}

TEST(AgentSignalHandler, KeepsTheBookkeepingEachWordNames)
{
    Recorder r;
    // Put in by hand to show that the next signal removes it.
    r.agents.claudeForegroundSince.insert("p", 5);
    r.signal("subagent-start");
    // The reported state and the set of active panes are kept apart: a subagent's start sets the
    // first and leaves the second alone.
    EXPECT_EQ(r.agents.cooperativeStateOf("p"), QStringLiteral("working"));
    EXPECT_FALSE(r.agents.aiActivePaneIDs.contains("p"));
    EXPECT_FALSE(r.agents.claudeForegroundSince.contains("p"));
    // A pane that reports by itself is marked here as well, although no suggestion was made to it.
    EXPECT_TRUE(r.agents.pluginSuggestedPanes.contains("p"));
    EXPECT_TRUE(r.agents.isCooperativeAgent("p"));

    r.clock = 140;
    r.signal("awaiting|reason=tool");
    EXPECT_EQ(r.agents.awaitingInputSince.value("p"), 140);
    r.clock = 150;
    r.signal("awaiting|reason=tool");
    EXPECT_EQ(r.agents.awaitingInputSince.value("p"), 150) << "a repeated wait refreshes its time silently";

    // The unrecognised word changes none of it.
    r.signal("zzz");
    EXPECT_EQ(r.agents.cooperativeStateOf("p"), QStringLiteral("awaiting"));
    EXPECT_TRUE(r.agents.awaitingInputPaneIDs.contains("p"));
}

// Codex's failed request, which it may ask again after a pause: the failure stands only once the
// pause has passed without another report.
TEST(AgentSignalHandler, HoldsASettlingReportBackUntilItsTimeUnlessTheAgentGoesOn)
{
    Recorder r;
    // Moves the clock and polls, as a held report is released by a poll and not by a timer of its
    // own. The log is cleared first, so the result shows what this poll let out.
    const auto poll = [&](double at) {
        r.log.clear();
        r.clock = at;
        r.agents.pollForegroundProcesses({ { TerminalDomain::TerminalPaneID("p"), nullptr } });
        return r.log;
    };
    r.signal("working|session=s1");
    // Not even "cooperative" is logged. Received at 100 with a settle of 1.2, the report is due at
    // 101.2: the poll at 101.1 finds it too early, the one at 101.25 lets it out.
    EXPECT_EQ(r.signal("failed|session=s1^summary=model overloaded^settle=1.2"), QStringList()) << "held back whole";
    EXPECT_EQ(poll(101.1), QStringList());
    EXPECT_EQ(r.agents.lifecycleState("p"), AgentLifecycleDomain::AgentRunState::Working {});
    // The same lines in the same order as for a report taken at once, with its session and
    // summary.
    EXPECT_EQ(poll(101.25), (QStringList { "cooperative", "session:s1", "summary:model overloaded", "ai:0", "state:error", "finished" }));
    EXPECT_EQ(poll(110), QStringList()) << "released once";

    // Asked again: the next request's report calls the failure off.
    r.signal("working|session=s1");
    r.signal("failed|session=s1^settle=4.5");
    // No state line, because the pane was still working: the failure had not been applied yet. The
    // poll at 200, long after the due time of 114.5, shows that it was dropped and not just
    // delayed.
    EXPECT_EQ(r.signal("working|session=s1"), (QStringList { "cooperative", "session:s1" }));
    EXPECT_EQ(poll(200), QStringList());
    EXPECT_EQ(r.agents.lifecycleState("p"), AgentLifecycleDomain::AgentRunState::Working {});

    // A pane whose program ended loses what it held.
    r.signal("failed|session=s1^settle=1");
    // Comes before the due time, and the later poll brings nothing out for the pane.
    r.agents.forgetPane("p");
    EXPECT_EQ(poll(300), QStringList());

    // A longer wait is held for the pane's limit, no longer.
    Recorder patient;
    patient.signal("working");
    EXPECT_EQ(patient.signal("failed|settle=9"), QStringList());
    // The 9 asked for is cut to maximumSettle: just before that limit the pane still works, and
    // exactly at it the failure is applied.
    patient.clock = 100 + TerminalAgentBookkeeping::maximumSettle - 0.1;
    patient.agents.pollForegroundProcesses({ { TerminalDomain::TerminalPaneID("p"), nullptr } });
    EXPECT_EQ(patient.agents.lifecycleState("p"), AgentLifecycleDomain::AgentRunState::Working {});
    patient.clock = 100 + TerminalAgentBookkeeping::maximumSettle;
    patient.agents.pollForegroundProcesses({ { TerminalDomain::TerminalPaneID("p"), nullptr } });
    EXPECT_EQ(patient.agents.lifecycleState("p"), AgentLifecycleDomain::AgentRunState::Error {});

    // A wait that is zero or no number holds nothing back. "nan" is a case of its own: QString
    // reads it as a valid number, but comparisons with it are false, so a due time made from it
    // would not be reached.
    for (const char* body : { "failed|settle=0", "failed|settle=soon", "failed|settle=nan" }) {
        SCOPED_TRACE(body);
        Recorder fresh;
        fresh.signal("working");
        EXPECT_EQ(fresh.signal(body), (QStringList { "cooperative", "ai:0", "state:error", "finished" })) << "taken at once";
    }
}

TEST(AgentSignalHandler, DropsOversizedBodiesWithoutAnyEffect)
{
    Recorder r;
    // The whole body counts, not just the value: "working|goal=" puts it 13 bytes over.
    const QString body = QStringLiteral("working|goal=") + QString(AgentSignal::maximumBodyBytes, QLatin1Char('x'));
    r.agents.handleAgentSignal("p", body);
    EXPECT_TRUE(r.log.isEmpty());
    // The mark that other signals leave on the pane is missing too, so the body was dropped before
    // any bookkeeping.
    EXPECT_FALSE(r.agents.pluginSuggestedPanes.contains("p"));
    EXPECT_FALSE(r.agents.lifecycleState("p"));
}

TEST(AgentSignalHandler, FollowsTheReportedSessionsGoalFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Recorder r;
    // Records the sessions a path was asked for, which shows whether a signal looked for a new
    // monitor or kept the one it had.
    QStringList asked;
    r.agents.goalFilePath = [&](const QString& session) -> std::optional<QString> {
        asked << session;
        // Stands for a session that gets no goal file.
        if (session == u"bad")
            return std::nullopt;
        return folder.filePath(session + ".goal");
    };
    {
        // In a block of its own, so the file is closed and its text written out before the signal
        // starts a monitor on it.
        QFile file(folder.filePath("s1.goal"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old goal\n");
    }
    r.signal("working|session=s1");
    r.signal("working|session=s1");
    EXPECT_EQ(asked, QStringList { "s1" }) << "the same session keeps its monitor";
    ASSERT_TRUE(r.agents.goalMonitors.value("p"));
    EXPECT_EQ(r.agents.goalMonitors.value("p")->lastGoal(), QStringLiteral("old goal"));

    // With no path for the new session, the monitor of s1 goes too; kept, it would go on following
    // a session the pane has left.
    r.signal("working|session=bad");
    EXPECT_FALSE(r.agents.goalMonitors.contains("p"));
    EXPECT_FALSE(r.agents.goalMonitorSession.contains("p"));

    r.signal("working|session=s2");
    EXPECT_EQ(r.agents.goalMonitorSession.value("p"), QStringLiteral("s2"));
    // The file was not there before: following a session creates it.
    EXPECT_TRUE(QFile::exists(folder.filePath("s2.goal")));
}

} // namespace

// Reports of hooks that run outside the panes (Codex's background server): read from their file,
// and given to the one pane that runs their session, or to none.
#include "Terminal/AgentReportRouting.h"

#include <gtest/gtest.h>

namespace Terminal {
namespace {

using namespace AgentReportRouting;
using TerminalDomain::TerminalPaneID;

// Wraps a body as the terminal escape sequence that parse looks for, from ESC ] to the closing
// BEL.
QByteArray signal(const QByteArray& body)
{
    return "\x1b]777;notify;tolva://agent;" + body + "\a";
}

// Goes through parse, so routing is tested with what a real file yields. The result is
// dereferenced unchecked: the arguments must give a session, or there is no report to read.
ChannelReport report(const QString& session, const QString& cwd, const QByteArray& word = "working")
{
    return *parse("cwd=" + cwd.toUtf8() + "\n" + signal(word + "|session=" + session.toUtf8()));
}

TEST(AgentReportRouting, AFileGivesItsFolderSessionAndSignalsOrNothing)
{
    // The last signal has no closing BEL, as in a file read while it is being written, so its "do"
    // is left out and two bodies remain. The session comes from the second body, and the folder
    // loses its trailing slash.
    const auto read = parse("cwd=/home/u/project/\n" + signal("kind=codex") + signal("working|session=s-1|goal=Fix it") + "\x1b]777;notify;tolva://agent;do");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cwd, "/home/u/project");
    EXPECT_EQ(read->session, "s-1");
    EXPECT_EQ(read->bodies, (QStringList { "kind=codex", "working|session=s-1|goal=Fix it" }));

    EXPECT_FALSE(parse("cwd=/home/u\n" + signal("kind=codex") + signal("working|goal=x"))) << "no session: no pane to give it to";
    EXPECT_FALSE(parse("cwd=/home/u\n")) << "no signal";
    // The length is given because the text starts with a zero byte, at which QByteArray would
    // otherwise stop and be empty.
    EXPECT_FALSE(parse(QByteArray("\0\xff\x1b]", 4)));
    EXPECT_EQ(parse("cwd=project\n" + signal("done|session=s"))->cwd, QString()) << "a relative folder names none";
}

// A pane is given as its ID, the session its signals named (empty for none) and its running
// agents, each with folder and command line. Where both panes work in /home/u/project and pane-a
// has s-1, a report for s-2 goes to pane-b, the one without a session. The command line outweighs
// the folder: "codex resume s-3" in /home/u gets s-3 although the report names pane-b's folder.
// The word counts too: "working" for an unknown session may move a lone agent to it, "done" may
// not.
TEST(AgentReportRouting, TheReportGoesToTheOnePaneRunningItsSession)
{
    const TerminalPaneID a { "pane-a" };
    const TerminalPaneID b { "pane-b" };
    const TerminalPaneID c { "pane-c" };
    const AgentProcess inProject { "/home/u/project", { "codex" } };
    const AgentProcess inOther { "/home/u/other", { "codex" } };
    const struct {
        const char* name;
        QList<PaneAgents> panes;
        ChannelReport report;
        std::optional<TerminalPaneID> expected;
    } cases[] = {
        { "each of two panes gets its own session's report", { { a, {}, { inProject } }, { b, {}, { inOther } } }, report("s-2", "/home/u/other"), b },
        { "a session in a folder no agent works in goes nowhere", { { a, {}, { inProject } }, { b, {}, { inOther } } }, report("s-9", "/tmp"),
            std::nullopt },
        { "two fresh agents in one folder: neither can be told apart", { { a, {}, { inProject } }, { b, {}, { inProject } } },
            report("s-1", "/home/u/project"), std::nullopt },
        { "a pane whose signals named the session keeps it", { { a, "s-1", { inProject } }, { b, {}, { inProject } } }, report("s-1", "/home/u/project"),
            a },
        { "a new session in that folder goes to the agent without one", { { a, "s-1", { inProject } }, { b, {}, { inProject } } },
            report("s-2", "/home/u/project"), b },
        { "the only agent in the folder starts a new session", { { a, "s-1", { inProject } }, { b, "s-7", { inOther } } },
            report("s-2", "/home/u/project"), a },
        { "a resumed session goes to the agent started on it", { { a, {}, { { "/home/u", { "codex", "resume", "s-3" } } } }, { b, {}, { inProject } } },
            report("s-3", "/home/u/project"), a },
        { "a pane whose agent left gets nothing, even of its old session", { { a, "s-1", {} }, { c, {}, { inOther } } },
            report("s-1", "/home/u/project"), std::nullopt },
        { "the same session named by two panes goes to neither", { { a, "s-1", { inProject } }, { b, "s-1", { inOther } } },
            report("s-1", "/home/u/project"), std::nullopt },
        // Codex titles a new session in a hidden turn of another thread, whose end it notifies.
        { "the end of another thread's turn ends nothing of the pane's session", { { a, "s-1", { inProject } } },
            report("t-title", "/home/u/project", "done"), std::nullopt },
        { "nor does its failure", { { a, "s-1", { inProject } } }, report("t-title", "/home/u/project", "failed"), std::nullopt },
        { "a turn's end goes to the pane that runs its session", { { a, "s-1", { inProject } } }, report("s-1", "/home/u/project", "done"), a },
        { "or to the only agent in the folder that named none (its hooks untrusted, its notify heard)", { { a, {}, { inProject } } },
            report("t-1", "/home/u/project", "done"), a },
    };
    // Expectations do not stop the loop, so one run shows every case that fails, by name.
    for (const auto& each : cases)
        EXPECT_EQ(route(each.report, each.panes), each.expected) << each.name;
}

} // namespace
} // namespace Terminal

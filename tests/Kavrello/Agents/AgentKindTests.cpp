// The agents' kinds: their names, how each is known by its process and package, and the commands
// that start or resume them.
#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "AgentLifecycleDomain/AgentPrograms.h"
#include "Kavrello/Agents/AgentKind.h"
#include "Terminal/ForegroundProgramNames.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

TEST(AgentKind, NamesAndResumeCommands)
{
    // A process name is compared whole but without regard to case. The names below fail because of
    // a leading space, a suffix or a path, and the last one because it is a stored name that no
    // process is known by.
    EXPECT_EQ(agentKindFromProcessName("Claude"), AgentKind::claude);
    EXPECT_EQ(agentKindFromProcessName("github-copilot"), AgentKind::copilot);
    for (const char* name : { " claude", "claude-code", "cursor-agent", "/usr/local/bin/claude", "plain_terminal" })
        EXPECT_EQ(agentKindFromProcessName(name), AgentKind::unknown) << name;

    // This looser test looks inside a longer text, so it accepts the name that
    // agentKindFromProcessName() turned down above.
    EXPECT_EQ(detectAgentKind(QStringLiteral("claude-code")), AgentKind::claude);
    // The text has gemini first and the result is still claude, so the position within the text
    // does not count.
    EXPECT_EQ(detectAgentKind(QStringLiteral("gemini then claude")), AgentKind::claude) << "the order of the tests decides";
    EXPECT_EQ(detectAgentKind(QStringLiteral("Cursor")), AgentKind::cursor);
    EXPECT_EQ(detectAgentKind(QStringLiteral("cursor-agent")), AgentKind::cursor);
    // The letters of cursor are in this word, but being part of another word is not enough.
    EXPECT_EQ(detectAgentKind(QStringLiteral("precursory")), AgentKind::unknown);
    EXPECT_EQ(detectAgentKind(std::nullopt), AgentKind::unknown);
    // Several candidates may be given. The missing one and the shell's name yield nothing, so the
    // third one decides.
    EXPECT_EQ(detectAgentKind(std::nullopt, QStringLiteral("bash"), QStringLiteral("codex")), AgentKind::codex);

    EXPECT_EQ(launchCommand(AgentKind::claude, QStringLiteral("S1")), QStringLiteral("claude --resume S1"));
    EXPECT_EQ(launchCommand(AgentKind::codex, QStringLiteral("S1")), QStringLiteral("codex resume S1"));
    // There is no resume form for this kind: the session is dropped and the plain command starts a
    // new one.
    EXPECT_EQ(launchCommand(AgentKind::cursor, QStringLiteral("S1")), QStringLiteral("cursor-agent"));
    // An empty session counts as none, so no dangling option is written.
    EXPECT_EQ(launchCommand(AgentKind::claude, QString()), QStringLiteral("claude"));
    EXPECT_EQ(launchCommand(AgentKind::claude, QStringLiteral("S1"), true), QStringLiteral("claude --resume S1 --fork-session"));
    // Asking for a fork changes nothing here; only the claude command above gains an option for
    // it.
    EXPECT_EQ(launchCommand(AgentKind::codex, QStringLiteral("S1"), true), QStringLiteral("codex resume S1"));
    EXPECT_EQ(launchCommand(AgentKind::unknown, QStringLiteral("S1")), std::nullopt);
    EXPECT_EQ(launchCommand(AgentKind::plainTerminal, std::nullopt), std::nullopt);
    // Read back from a running agent's arguments, as the pseudo-file of its process holds them.
    const struct {
        AgentKind kind;
        QStringList arguments;
        // Empty when the arguments name no session: the option stands last, another option follows
        // it, or the form is not one that this kind is read by.
        std::optional<QString> session;
    } resumed[] = {
        { AgentKind::claude, { "claude", "--resume", "S1", "--fork-session" }, "S1" },
        { AgentKind::claude, { "/opt/claude", "--model", "x", "-r", "S2" }, "S2" },
        { AgentKind::claude, { "claude", "--resume=S3" }, "S3" },
        { AgentKind::claude, { "claude", "--resume" }, std::nullopt },
        { AgentKind::claude, { "claude", "--resume", "--fork-session" }, std::nullopt },
        { AgentKind::claude, { "claude", "--continue" }, std::nullopt },
        { AgentKind::codex, { "node", "/usr/lib/node_modules/@openai/codex/bin/codex", "resume", "019a" }, "019a" },
        { AgentKind::codex, { "codex", "resume", "--last" }, std::nullopt },
        { AgentKind::codex, { "codex" }, std::nullopt },
        { AgentKind::codex, { "codex", "--resume", "S1" }, std::nullopt },
        { AgentKind::gemini, { "gemini", "--resume", "S1" }, std::nullopt },
    };
    for (const auto& each : resumed)
        EXPECT_EQ(resumedSession(each.kind, each.arguments), each.session) << each.arguments.join(u' ').toStdString();
    // These two checks use the table by position, so its first row must keep the fork option and
    // its second must stay without it.
    EXPECT_TRUE(forksSession(AgentKind::claude, resumed[0].arguments));
    EXPECT_FALSE(forksSession(AgentKind::claude, resumed[1].arguments));
    // The first argument is the program itself and is skipped, even when it looks like the option.
    EXPECT_FALSE(forksSession(AgentKind::claude, { "--fork-session" })) << "the program's own name";
    EXPECT_EQ(displayName(AgentKind::opencode), QStringLiteral("opencode"));
    EXPECT_EQ(displayName(AgentKind::unknown), QStringLiteral("Agent"));
    EXPECT_EQ(rawValue(AgentKind::plainTerminal), QStringLiteral("plain_terminal"));
}

// The agents are listed once: each kind is its row of the table, by which its process, its npm
// package, its stored name and the command that starts it are known.
TEST(AgentKind, EachKindIsItsRowOfTheAgentsTable)
{
    const auto programs = AgentLifecycleDomain::agentPrograms();
    // Every kind numbered below unknown needs a row. This stops the test early, since the loop
    // turns each index into a kind.
    ASSERT_EQ(programs.size(), size_t(AgentKind::unknown));
    for (size_t at = 0; at < programs.size(); ++at) {
        const AgentLifecycleDomain::AgentProgram& program = programs[at];
        // The row's index is the kind's number, so the enum and the table must keep the same
        // order. Two rows swapped in only one of them fail the checks below.
        const AgentKind kind = AgentKind(at);
        SCOPED_TRACE(program.name.toString().toStdString());
        EXPECT_EQ(rawValue(kind), program.name);
        EXPECT_EQ(displayName(kind), program.displayName);
        EXPECT_EQ(agentKindFromProcessName(program.name.toString()), kind);
        EXPECT_EQ(detectAgentKind(program.command.toString()), kind);
        EXPECT_EQ(launchCommand(kind, std::nullopt), program.command);
        // Not every row has to be known by its process name, so the check compares both ways: the
        // name is listed exactly when the row says so.
        EXPECT_EQ(AgentLifecycleDomain::AgentProcessNames::all().contains(program.name.toString()), program.knownByProcess);
        for (const QStringView package : program.packages) {
            // An empty entry names no package, so there is no path to build from it.
            if (!package.isEmpty()) {
                // The file is called x and tells nothing, so the agent can only be found by the
                // package's place in the path.
                EXPECT_EQ(Terminal::agentOfPackagePath(QStringLiteral("/usr/lib/node_modules/") + package.toString() + QStringLiteral("/bin/x")), program.name);
            }
        }
    }
    // Process names were matched without regard to case above; this lookup by stored name is
    // stricter.
    EXPECT_EQ(AgentLifecycleDomain::agentProgram(u"Claude"), nullptr) << "compared exactly";
}

} // namespace
} // namespace Kavrello

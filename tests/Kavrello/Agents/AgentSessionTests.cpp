// Agent sessions as their readers see them, and their palette rows.
#include "Kavrello/Agents/AgentCommandPaletteProvider.h"
#include "Kavrello/Agents/AgentSession.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace AgentLifecycleDomain;
using namespace CommandPaletteDomain;
using GitInfrastructure::GitHubPR;
using GitInfrastructure::GitWorktreeInfo;

// Baseline for these tests: kind is the one thing a caller chooses, and worktree, work and pull
// request stay unset. With the cwd /work/api/src, the folder falls back to "src" until a test sets
// something that outranks it.
AgentSession session(AgentKind kind = AgentKind::claude)
{
    AgentSession s;
    s.id = QStringLiteral("P1");
    s.paneID = TerminalDomain::TerminalPaneID("P1");
    s.workspaceTitle = QStringLiteral("Backend");
    s.kind = kind;
    s.cwd = QUrl::fromLocalFile(QStringLiteral("/work/api/src"));
    return s;
}

// The folder name comes from declared work first, then the worktree's path, then the cwd's last
// component. The branch follows the same order but does not fall through: declared work with an
// empty branch gives none, even when the checkout is on "main".
TEST(AgentSession, FolderAndBranchFollowDeclaredWorkThenTheCheckout)
{
    // A linked worktree with no branch of its own: the repository name "api" stands in as the
    // branch.
    const GitWorktreeInfo linked { true, std::nullopt, QStringLiteral("api"), QUrl::fromLocalFile(QStringLiteral("/work/api-feature")) };
    const GitWorktreeInfo main { false, QStringLiteral("main"), QStringLiteral("api"), QUrl::fromLocalFile(QStringLiteral("/work/api")) };
    // The trailing slash matters: the folder must still come out as "declared", not as the empty
    // text after the last slash.
    const AgentWork work { QStringLiteral("s"), QUrl::fromLocalFile(QStringLiteral("/repos/declared/")), QStringLiteral("fix-parser") };
    struct Case {
        std::optional<GitWorktreeInfo> worktree;
        std::optional<AgentWork> work;
        QString folder;
        std::optional<QString> branch;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt, "src", std::nullopt },
        { main, std::nullopt, "api", std::nullopt },
        { linked, std::nullopt, "api-feature", "api" },
        { GitWorktreeInfo { true, "feature", "api", QUrl::fromLocalFile("/work/api-feature") }, std::nullopt, "api-feature", "feature" },
        { linked, work, "declared", "fix-parser" },
        { main, AgentWork { "s", QUrl::fromLocalFile("/repos/declared"), QString() }, "declared", std::nullopt },
    };
    for (const Case& c : cases) {
        AgentSession s = session();
        s.worktree = c.worktree;
        s.work = c.work;
        EXPECT_EQ(s.folderName(), c.folder);
        EXPECT_EQ(s.branchName(), c.branch) << c.folder.toStdString();
    }
    // Equality has to cover the pull request and the last detail. If it skipped either, a session
    // that changed only there would pass for the old one.
    AgentSession other = session();
    other.activePR = GitHubPR { 1, "b", "main", false, "u", "t" };
    EXPECT_NE(other, session());
    other = session();
    other.lastDetail = QStringLiteral("x");
    EXPECT_NE(other, session());
}

TEST(AgentCommandPaletteProvider, RowsOfLiveAgents)
{
    AgentSession plain = session();
    plain.state = AgentRunState::needsYou(AgentNeedReason::permission);
    const CommandPaletteItem bare = AgentCommandPaletteProvider::item(plain);
    EXPECT_EQ(bare.id.rawValue, "agent:P1");
    EXPECT_EQ(bare.title, "Claude — src");
    EXPECT_EQ(bare.subtitle, std::nullopt);
    EXPECT_EQ(bare.detail, "needs-approval");
    EXPECT_EQ(bare.assetImageName, "ai-claude");
    EXPECT_EQ(bare.systemImage, "sparkles");
    EXPECT_EQ(bare.kind, CommandPaletteItemKind::agent);
    EXPECT_EQ(bare.section, "ACTIVE");
    EXPECT_EQ(bare.action, CommandPaletteAction::runCommand({ { "kavrello.agent.reveal" }, "Claude", QStringLiteral("P1") }));
    // The order counts here. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(bare.keywords, (QStringList { "Backend", "src", "Claude", "needs-approval" }));

    AgentSession full = session(AgentKind::gemini);
    full.state = AgentRunState::needsYou(AgentNeedReason::reply);
    full.goal = QStringLiteral("Fix the parser");
    full.lastDetail = QStringLiteral("detail");
    // The declared folder /work/api outranks the cwd, so the keywords below hold "api" and not
    // "src".
    full.work = AgentWork { "s", QUrl::fromLocalFile("/work/api"), "fix" };
    full.activePR = GitHubPR { 42, "fix", "main", true, "https://x/42", "Parser fix" };
    const CommandPaletteItem rich = AgentCommandPaletteProvider::item(full);
    EXPECT_EQ(rich.subtitle, "#42 [draft] Parser fix") << "a pull request wins over the goal";
    // Parts that are absent leave no separator behind: the bare row above, with no branch or pull
    // request, shows the state tag alone.
    EXPECT_EQ(rich.detail, "your-turn · ⎇ fix · PR #42");
    EXPECT_EQ(rich.assetImageName, "ai-agent");
    // "fix" appears twice because the declared branch and the pull request's branch each add it,
    // and repeats are kept. The goal and the last detail add no keyword.
    EXPECT_EQ(rich.keywords, (QStringList { "Backend", "api", "Gemini", "your-turn", "fix", "Parser fix", "#42", "fix" }));
    full.activePR.reset();
    EXPECT_EQ(AgentCommandPaletteProvider::item(full).subtitle, "Fix the parser");

    struct Tag {
        AgentRunState state;
        const char* tag;
    };
    // These states carry no reason. The two needsYou tags, which depend on one, are checked
    // through the rows' details above.
    for (const Tag& t : { Tag { AgentRunState::Idle {}, "idle" }, Tag { AgentRunState::Working {}, "working" },
             Tag { AgentRunState::Done {}, "done" }, Tag { AgentRunState::Error {}, "error" } })
        EXPECT_EQ(AgentCommandPaletteProvider::stateTag(t.state), t.tag);
    EXPECT_EQ(AgentCommandPaletteProvider::item(session(AgentKind::plainTerminal)).assetImageName, std::nullopt);
    EXPECT_EQ(AgentCommandPaletteProvider::item(session(AgentKind::plainTerminal)).systemImage, "terminal");
}

TEST(AgentCommandPaletteProvider, AnswersInTheAllAndAgentsModesOnly)
{
    int asked = 0;
    AgentCommandPaletteProvider provider([&] {
        ++asked;
        // Both sessions have the id "P1", yet two rows are expected: the provider does not merge
        // rows by id.
        return QList<AgentSession> { session(), session(AgentKind::codex) };
    });
    for (const CommandPaletteMode mode : CommandPaletteModes::allCases) {
        const QList<CommandPaletteItem> items = provider.items({ QString(), mode }).result();
        const bool answers = mode == CommandPaletteMode::all || mode == CommandPaletteMode::agents;
        EXPECT_EQ(items.size(), answers ? 2 : 0) << int(mode);
    }
    // One call for each of the two answering modes, so the list is fetched anew per query and not
    // kept from the first.
    EXPECT_EQ(asked, 2) << "the sessions are not asked for in the other modes";
}

} // namespace
} // namespace Kavrello

/*
 * Pins down the value types behind an agent's state: tool kinds and their activity summaries, diff
 * counters, run state, turn context, process names and the saved work record. Most tests walk a
 * table of rows, each pairing an input with the exact value expected, so a new case is usually one
 * more row. Equality operators carry much of the checking, which is why several tests also assert
 * that near-identical values differ. The work record is checked twice, once against a golden file
 * for its exact bytes and once against small JSON texts for its decoding errors.
 */
#include "AgentLifecycleDomain/AgentProcessNames.h"
#include "AgentLifecycleDomain/AgentRunState.h"
#include "AgentLifecycleDomain/AgentTurnContext.h"
#include "AgentLifecycleDomain/AgentWork.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace AgentLifecycleDomain;
using Known = AgentToolKind::Known;
using Other = AgentToolKind::Other;
using DomainCoding::DecodingError;

TEST(AgentToolKind, ParsesToolNamesWithoutRegardToLetterCase)
{
    // Letter case and underscores do not matter for known tools, so "MULTI_EDIT" and "MultiEdit"
    // both give multiEdit. Spaces and hyphens do matter: " bash" and "multi-edit" fall through to
    // Other, which keeps the name exactly as given and answers with the verb "Working".
    const struct {
        QString name;
        AgentToolKind kind;
        const char* toolName;
        const char* verb;
    } cases[] = {
        { QStringLiteral("bash"), Known::bash, "Bash", "Running" },
        { QStringLiteral("BASH"), Known::bash, "Bash", "Running" },
        { QStringLiteral("Bash"), Known::bash, "Bash", "Running" },
        { QStringLiteral("Edit"), Known::edit, "Edit", "Editing" },
        { QStringLiteral("MultiEdit"), Known::multiEdit, "MultiEdit", "Editing" },
        { QStringLiteral("MULTI_EDIT"), Known::multiEdit, "MultiEdit", "Editing" },
        { QStringLiteral("read"), Known::read, "Read", "Reading" },
        { QStringLiteral("Write"), Known::write, "Write", "Writing" },
        { QStringLiteral("web_fetch"), Known::webFetch, "WebFetch", "Fetching" },
        { QStringLiteral("WebSearch"), Known::webSearch, "WebSearch", "Searching" },
        { QStringLiteral("Web_Search"), Known::webSearch, "WebSearch", "Searching" },
        { QStringLiteral("todo_write"), Known::todoWrite, "TodoWrite", "Updating tasks" },
        { QStringLiteral("Grep"), Other { QStringLiteral("Grep") }, "Grep", "Working" },
        { QStringLiteral("mcp__github__create_pr"), Other { QStringLiteral("mcp__github__create_pr") }, "mcp__github__create_pr", "Working" },
        { QStringLiteral(" bash"), Other { QStringLiteral(" bash") }, " bash", "Working" },
        { QStringLiteral("multi-edit"), Other { QStringLiteral("multi-edit") }, "multi-edit", "Working" },
        { QString(), Other { QString() }, "", "Working" },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the checks below share the same lines for all
        // rows.
        SCOPED_TRACE(c.name.toStdString());
        const AgentToolKind kind = AgentToolKind::fromToolName(c.name);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(kind.toolName(), QString::fromUtf8(c.toolName));
        EXPECT_EQ(kind.verb(), QString::fromUtf8(c.verb));
    }
    // Case is ignored only while matching known tools. Two Other kinds compare by their stored
    // spelling, so "Grep" and "grep" stay different.
    EXPECT_NE(AgentToolKind(Other { QStringLiteral("Grep") }), AgentToolKind(Other { QStringLiteral("grep") }));
}

TEST(AgentToolActivity, SummaryIsTheVerbAndANonEmptyTarget)
{
    // A missing target and an empty one both give the bare verb, with no trailing space. A target
    // that has text is joined after one space and is not trimmed: "make -j8 test " keeps its last
    // space.
    const struct {
        AgentToolKind kind;
        std::optional<QString> target;
        const char* summary;
    } cases[] = {
        { Known::webSearch, std::nullopt, "Searching" },
        { Known::webSearch, QString(), "Searching" },
        { Known::webSearch, QStringLiteral("qt json"), "Searching qt json" },
        { Known::bash, QStringLiteral("make -j8 test "), "Running make -j8 test " },
        { Known::todoWrite, QString(), "Updating tasks" },
        { Other { QStringLiteral("Grep") }, QStringLiteral("TODO"), "Working TODO" },
    };
    for (const auto& c : cases)
        EXPECT_EQ((AgentToolActivity { c.kind, c.target, 1 }.summary()), QString::fromUtf8(c.summary));
}

TEST(DiffStats, RecordCountsAFileOnlyForAPositiveCount)
{
    // Additions and deletions are added as signed numbers, while the file count rises by one only
    // if at least one of them is above zero. From {10, 4, 2}, recording -2 and 1 gives 10-2=8,
    // 4+1=5 and 2+1=3; recording -2 and 0 leaves the file count at 2.
    const struct {
        std::int64_t additions, deletions;
        DiffStats after; // starting from {10, 4, 2}
    } cases[] = {
        { 0, 0, { 10, 4, 2 } },
        { 0, 5, { 10, 9, 3 } },
        { 3, 0, { 13, 4, 3 } },
        { -2, 0, { 8, 4, 2 } },
        { -2, 1, { 8, 5, 3 } },
    };
    for (const auto& c : cases) {
        // Built afresh for each row, so the rows do not add up on one another.
        DiffStats stats { 10, 4, 2 };
        stats.record(c.additions, c.deletions);
        EXPECT_EQ(stats, c.after) << c.additions << " " << c.deletions;
    }
    // Emptiness looks at the line counts and not at the file count: three files with no changed
    // lines are still empty.
    EXPECT_TRUE((DiffStats { 0, 0, 3 }.isEmpty()));
    EXPECT_FALSE((DiffStats { 0, 1, 0 }.isEmpty()));
}

TEST(AgentRunState, CasesAndReasonsAreDistinct)
{
    const AgentRunState permission = AgentRunState::needsYou(AgentNeedReason::permission);
    const AgentRunState reply = AgentRunState::needsYou(AgentNeedReason::reply);
    // The reason is part of the state's identity, so a change from permission to reply shows up as
    // a change of state.
    EXPECT_NE(permission, reply);
    EXPECT_TRUE(permission.isNeedsYou() && reply.isNeedsYou());
    EXPECT_EQ(reply.needReason(), AgentNeedReason::reply);
    // A default state is Idle, and a state that needs nothing from the user has no reason to
    // report.
    EXPECT_EQ(AgentRunState().needReason(), std::nullopt);
    EXPECT_EQ(AgentRunState(), AgentRunState(AgentRunState::Idle {}));
    EXPECT_TRUE(AgentRunState(AgentRunState::Working {}).isWorking());
    EXPECT_FALSE(AgentRunState(AgentRunState::Done {}).isWorking());

    EXPECT_EQ(DomainCoding::rawValue(AgentNeedReason::permission), u"permission");
    EXPECT_EQ(DomainCoding::fromRawValue<AgentNeedReason>(u"reply"), AgentNeedReason::reply);
    // Raw values match exactly, unlike tool names: a capital letter is enough to make the lookup
    // fail.
    EXPECT_EQ(DomainCoding::fromRawValue<AgentNeedReason>(u"Permission"), std::nullopt);
    // The decoding variant reports an unknown string as dataCorrupted rather than typeMismatch,
    // because the JSON type is right and only the value is not.
    EXPECT_EQ(DomainCoding::decodeRawValue<AgentNeedReason>(QJsonValue(QStringLiteral("Reply")), {}).error().kind,
        DecodingError::Kind::dataCorrupted);
}

TEST(AgentTurnContext, ResetGivesTheEmptyContext)
{
    AgentTurnContext context;
    EXPECT_EQ(context.subagentCount, 0);
    EXPECT_EQ(context.diffStats, DiffStats {});
    EXPECT_EQ(context.endKind, TurnEndKind(TurnEndKind::Completed {}));

    context.goal = QStringLiteral("fix the build");
    context.lastTool = AgentToolActivity { Known::edit, QStringLiteral("main.cpp"), 4 };
    context.subagentCount = 2;
    context.diffStats.record(3, 1);
    context.endKind = TurnEndKind::Failed { std::nullopt };
    // Shows that the changes above count in the comparison; without it the equality after reset()
    // could hold for a context that ignores its fields.
    EXPECT_NE(context, AgentTurnContext());
    context.reset();
    EXPECT_EQ(context, AgentTurnContext());

    // Failed without a message and Failed with an empty message are different values, so the
    // optional must not be collapsed into a plain string.
    EXPECT_NE(TurnEndKind(TurnEndKind::Failed {}), TurnEndKind(TurnEndKind::Failed { QString() }));
    EXPECT_NE(TurnEndKind(TurnEndKind::AskedQuestion { QStringLiteral("a") }), TurnEndKind(TurnEndKind::AskedQuestion { QStringLiteral("A") }));
}

TEST(AgentProcessNames, AreExactlyTheSevenAgents)
{
    // Compares the whole set, so adding or removing a name fails here until this list is changed
    // too. Names are stored in lower case and looked up exactly.
    EXPECT_EQ(AgentProcessNames::all(),
        (QSet<QString> { "claude", "codex", "grok", "aider", "opencode", "copilot", "gemini" }));
    EXPECT_FALSE(AgentProcessNames::all().contains(QStringLiteral("Claude")));
}

TEST(AgentWork, GoldenFileDecodesAndEncodesByteForByte)
{
    // AGENT_GOLDEN_DIR must be a string literal supplied by the build, since it is joined to the
    // file name at compile time.
    QFile file(QStringLiteral(AGENT_GOLDEN_DIR "/agent-work.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();
    // The path has a space and a trailing slash on purpose: the first has to survive URL encoding
    // and the second must not be dropped.
    const AgentWork expected { QStringLiteral("0b7e2f8a-5a44-4f1e-9d0c-2a6b1c3d4e5f"),
        QUrl::fromLocalFile(QStringLiteral("/home/me/My Repo/")), QStringLiteral("feature/split-panes") };
    const auto decoded = AgentWork::fromJson(QJsonDocument::fromJson(golden).object());
    ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, expected);
    // The comparison is on bytes, so the golden file must be laid out as Qt writes indented JSON,
    // with sorted keys and a final newline. Reformatting it by hand breaks this check even if the
    // data stays the same.
    EXPECT_EQ(QJsonDocument(expected.toJson()).toJson(QJsonDocument::Indented), golden);
}

TEST(AgentWork, ReadingNeedsEveryKeyAndIgnoresOthers)
{
    using Kind = DecodingError::Kind;
    // A row without an error must decode, and its extra "pr" key is ignored. An absent key gives
    // keyNotFound, while a key holding null gives valueNotFound. An empty repo has the right type
    // but is no usable URL, hence dataCorrupted.
    const struct {
        const char* json;
        std::optional<Kind> error;
        QStringList path;
    } cases[] = {
        { R"({"sessionId": "s", "repo": "file:///r/", "branch": "main", "pr": 12})", std::nullopt, {} },
        { R"({"sessionId": "s", "repo": "file:///r/"})", Kind::keyNotFound, { "branch" } },
        { R"({"repo": "file:///r/", "branch": "main"})", Kind::keyNotFound, { "sessionId" } },
        { R"({"sessionId": "s", "repo": "file:///r/", "branch": null})", Kind::valueNotFound, { "branch" } },
        { R"({"sessionId": 4, "repo": "file:///r/", "branch": "main"})", Kind::typeMismatch, { "sessionId" } },
        { R"({"sessionId": "s", "repo": "", "branch": "main"})", Kind::dataCorrupted, { "repo" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto decoded = AgentWork::fromJson(QJsonDocument::fromJson(c.json).object());
        if (!c.error) {
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, (AgentWork { QStringLiteral("s"), QUrl(QStringLiteral("file:///r/")), QStringLiteral("main") }));
            // A decoded value has no error to read, so the checks below are for failing rows only.
            continue;
        }
        // Must stop the test here, because error() may be read only when decoding failed.
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().kind, *c.error);
        EXPECT_EQ(decoded.error().codingPath, c.path);
    }
}

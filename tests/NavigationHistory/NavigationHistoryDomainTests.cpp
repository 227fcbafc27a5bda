/*
 * Checks how navigation locations and whole history snapshots are written to JSON, read back and
 * compared, with no service involved. Locations come from fileAt and are then varied field by
 * field. The first test sends good data both ways, the second feeds hand-written JSON to the
 * decoder and looks at which error comes back, and the third covers equality and hashing, which
 * the round trip itself relies on.
 */
#include "NavigationHistoryDomain/NavigationHistorySnapshot.h"
#include "NavigationHistoryTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace NavigationHistoryDomain {
namespace {

using NavigationHistoryTesting::fileAt;

// Text that does not parse, or is not an object, becomes an empty object here, so a slip in a
// test's JSON shows up as a decoding failure and not as a parse error.
QJsonValue json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(NavigationHistoryDomain, EveryTargetAndSelectionSurvivesTheStoredForm)
{
    using T = NavigationTarget;
    using S = NavigationSelection;
    const NavigationTarget targets[] = {
        T::File { "/a.c" },
        T::VirtualDocument { "git:/x?y" },
        T::TerminalSession { "P1" },
        T::EditorTab { "t" },
        T::Window { "w" },
        T::Workspace { "/w" },
        T::GitDiff { "/a.c", "" },
        T::SearchResult { "r" },
        T::Custom { "k", {} },
        T::Custom { "k", { { "a", "1" }, { "b", "2" } } },
    };
    // Crossed with the ten targets this gives fifty entries, so every pairing is written and read.
    const std::optional<NavigationSelection> selections[] = { std::nullopt, S::Text { 3, 4 }, S::Range { 1, 2, 3, 4 },
        S::TerminalPrompt { 9 }, S::Item { "i" } };
    NavigationHistorySnapshot snapshot;
    for (const NavigationTarget& target : targets) {
        for (const auto& selection : selections) {
            NavigationLocation location = fileAt("/a.c");
            location.target = target;
            location.selection = selection;
            // Tied to the selection so that both the present and the absent form occur. The very
            // first entry has neither, which is why the check for left-out keys looks at index 0.
            location.subtitle = selection ? std::optional<QString>("sub") : std::nullopt;
            location.metadata.values = { { "k", "v" } };
            snapshot.backStack.append(location);
        }
    }
    const QJsonObject written = snapshot.toJson();
    EXPECT_FALSE(written.contains(u"current"));
    EXPECT_FALSE(written[u"backStack"].toArray().at(0).toObject().contains(u"subtitle")) << "absent optionals are left out";
    EXPECT_EQ(NavigationHistorySnapshot::fromJson(written), snapshot);

    // A null current place reads the same as a missing one.
    EXPECT_EQ(NavigationHistorySnapshot::fromJson(json(R"({"backStack":[],"current":null,"forwardStack":[]})")), NavigationHistorySnapshot {});
}

TEST(NavigationHistoryDomain, DecodingFailures)
{
    // wrongKeyCount tells the one error about the number of target cases from other failures.
    struct Row {
        const char* text;
        bool decodes;
        bool wrongKeyCount;
    };
    // The shared fields without their closing brace, so that each row can append its own target.
    const char* location = R"("id":"x","kind":"document","title":"t","metadata":{"values":{}})";
    // An unknown key beside a known one is ignored; the two rows after this show that exactly one
    // known case must be present.
    const std::string fileTarget = std::string("{") + location + R"(,"target":{"file":{"path":"/a"},"unknown":1}})";
    const std::string twoCases = std::string("{") + location + R"(,"target":{"file":{"path":"/a"},"window":{"id":"w"}}})";
    const std::string noCase = std::string("{") + location + R"(,"target":{}})";
    // The kind is matched by exact case.
    const std::string badKind = R"({"id":"x","kind":"Document","title":"t","metadata":{"values":{}},"target":{"file":{"path":"/a"}}})";
    const std::string noMetadata = R"({"id":"x","kind":"document","title":"t","target":{"file":{"path":"/a"}}})";
    // A line number has to be whole: 1.5 is refused and not rounded.
    const std::string fractionalLine = std::string("{") + location + R"(,"target":{"file":{"path":"/a"}},"selection":{"text":{"line":1.5,"column":1}}})";
    const Row rows[] = {
        { fileTarget.c_str(), true, false },
        { twoCases.c_str(), false, true },
        { noCase.c_str(), false, true },
        { badKind.c_str(), false, false },
        { noMetadata.c_str(), false, false },
        { fractionalLine.c_str(), false, false },
    };
    for (const Row& row : rows) {
        const auto decoded = NavigationLocation::fromJson(json(row.text));
        EXPECT_EQ(decoded.has_value(), row.decodes) << row.text;
        if (!decoded) {
            // Compared as two truths, so a row that fails for another reason must also carry
            // another message.
            EXPECT_EQ(decoded.error().message == "Invalid number of keys found, expected one.", row.wrongKeyCount) << row.text;
        }
    }
}

TEST(NavigationHistoryDomain, MetadataComparesAndHashesAsASet)
{
    NavigationLocation a = fileAt("/a");
    NavigationLocation b = fileAt("/a");
    // The same pairs go in in opposite orders; neither equality nor the hash may depend on that.
    a.metadata.values.insert("x", "1");
    a.metadata.values.insert("y", "2");
    b.metadata.values.insert("y", "2");
    b.metadata.values.insert("x", "1");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.metadata.values.insert("y", "3");
    EXPECT_NE(a, b);
    // An empty range at a position is still a different selection from the position itself.
    EXPECT_NE(NavigationSelection(NavigationSelection::Text { 1, 2 }), NavigationSelection(NavigationSelection::Range { 1, 2, 1, 2 }));
}

} // namespace
} // namespace NavigationHistoryDomain

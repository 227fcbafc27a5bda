/*
 * Checks the palette's value types: the JSON they are written to and read from, which keys and
 * spellings they demand, and how the state guards its selection. The coding tests either write a
 * value and read it back, or alter written JSON and look at what is refused. Optional fields are
 * left out when absent and read as absent when null, while a missing required key fails. The last
 * tests cover the selected index and hashing, with no JSON involved.
 */
#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "CommandPaletteDomain/CommandPaletteQuery.h"
#include "CommandPaletteDomain/CommandPaletteState.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace CommandPaletteDomain {
namespace {

// Wraps a test's literal as a QJsonValue. A parse error is recorded but does not end the test; the
// caller then gets an empty array, so decoding fails as well.
QJsonValue json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Fills every optional field except detail and tertiaryLabel. The round trip test relies on
// exactly these two being unset when it looks for left-out keys.
CommandPaletteItem sampleItem()
{
    CommandPaletteItem item;
    item.id = { QStringLiteral("file:/src/main.c") };
    item.title = QStringLiteral("main.c");
    item.subtitle = QStringLiteral("src");
    item.systemImage = QStringLiteral("doc.text");
    item.kind = CommandPaletteItemKind::file;
    item.action = CommandPaletteAction::openFile(QStringLiteral("/src/main.c"));
    item.keywords = { QStringLiteral("c"), QStringLiteral("entry") };
    item.secondaryAction = CommandPaletteAction::openLocation(QStringLiteral("/src/main.c"), 12, 3);
    item.secondaryLabel = QStringLiteral("Open at line");
    item.tertiaryAction = CommandPaletteAction::runCommand(
        { { QStringLiteral("kavrello.workspace.reveal") }, QStringLiteral("Reveal"), QStringLiteral("/src") });
    return item;
}

TEST(CommandPaletteAction, WrittenFormsRoundTrip)
{
    const CommandPaletteAction withoutPayload
        = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.terminal.new") }, QStringLiteral("New Terminal"), std::nullopt });
    const QJsonObject written = withoutPayload.toJson();
    // Pins the stored text itself, which a round trip alone would not: the invocation sits under
    // "_0", and an absent payload has no key at all instead of a null.
    EXPECT_EQ(QJsonDocument(written).toJson(QJsonDocument::Compact),
        R"({"runCommand":{"_0":{"id":"kavrello.terminal.new","title":"New Terminal"}}})");
    EXPECT_EQ(CommandPaletteAction::fromJson(written), withoutPayload);

    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; passing through
    // one would turn it into 9007199254740992.
    const CommandPaletteAction location = CommandPaletteAction::openLocation(QStringLiteral("/a b.c"), 9007199254740993, 1);
    EXPECT_EQ(CommandPaletteAction::fromJson(location.toJson()), location) << "integers keep every digit";

    // A payload that is present but null reads as no payload, the same as a missing key.
    EXPECT_EQ(CommandPaletteAction::fromJson(json(R"({"runCommand":{"_0":{"id":"x","title":"X","payload":null}}})"))->asRunCommand()->invocation.payload,
        std::nullopt);
}

TEST(CommandPaletteAction, DecodingNeedsExactlyOneCaseKey)
{
    // Tells a wrong number of case keys from any other failure, because the first has a message of
    // its own.
    enum class Outcome { decodes, wrongKeyCount, otherError };
    struct Row {
        const char* text;
        Outcome outcome;
    };
    // Only known case keys are counted. "openFolder" is unknown, so that object counts as having
    // none and fails, while "extra" beside "openFile" is ignored. The last three rows have one
    // good case key but a missing column, a fractional line and an invocation outside "_0".
    const Row rows[] = {
        { R"({"openFile":{"path":"/a"},"runCommand":{"_0":{"id":"x","title":"X"}}})", Outcome::wrongKeyCount },
        { R"({})", Outcome::wrongKeyCount },
        { R"({"openFolder":{"path":"/a"}})", Outcome::wrongKeyCount },
        { R"({"openFile":{"path":"/a"},"extra":1})", Outcome::decodes },
        { R"({"openFile":{"path":"/a","extra":1}})", Outcome::decodes },
        { R"({"openLocation":{"path":"/a","line":1}})", Outcome::otherError },
        { R"({"openLocation":{"path":"/a","line":1.5,"column":1}})", Outcome::otherError },
        { R"({"runCommand":{"id":"x","title":"X"}})", Outcome::otherError },
    };
    for (const Row& row : rows) {
        const auto decoded = CommandPaletteAction::fromJson(json(row.text));
        EXPECT_EQ(decoded.has_value(), row.outcome == Outcome::decodes) << row.text;
        if (!decoded) {
            // Compares two truth values, so the check works both ways: the message must appear for
            // a wrong key count and must not appear for other errors.
            EXPECT_EQ(decoded.error().message == QStringLiteral("Invalid number of keys found, expected one."),
                row.outcome == Outcome::wrongKeyCount)
                << row.text;
        }
    }
    // The loop checks only that this text decodes; here the value is compared too, to show that
    // the extra key leaves the action unchanged.
    EXPECT_EQ(CommandPaletteAction::fromJson(json(R"({"openFile":{"path":"/a"},"extra":1})")),
        CommandPaletteAction::openFile(QStringLiteral("/a")));
}

TEST(CommandPaletteItem, RoundTripsAndRequiresItsKeys)
{
    const CommandPaletteItem item = sampleItem();
    const QJsonObject written = item.toJson();
    EXPECT_FALSE(written.contains(u"detail")) << "absent optionals are left out";
    EXPECT_FALSE(written.contains(u"tertiaryLabel"));
    EXPECT_EQ(CommandPaletteItem::fromJson(written), item);

    // Keywords are required even though the list may be empty, so leaving the key out is an error
    // and not an empty list.
    QJsonObject withoutKeywords = written;
    withoutKeywords.remove(u"keywords");
    EXPECT_FALSE(CommandPaletteItem::fromJson(withoutKeywords).has_value());

    QJsonObject nullSubtitle = written;
    nullSubtitle.insert(u"subtitle", QJsonValue::Null);
    EXPECT_EQ(CommandPaletteItem::fromJson(nullSubtitle)->subtitle, std::nullopt);

    QJsonObject badKind = written;
    // The kind is matched by exact case: "File" is refused.
    badKind.insert(u"kind", u"File"_qs);
    EXPECT_FALSE(CommandPaletteItem::fromJson(badKind).has_value());
}

TEST(CommandPaletteQuery, ModeIsReadExactly)
{
    // Reading keeps the spaces around the text; trimming happens later, in trimmedText.
    EXPECT_EQ(CommandPaletteQuery::fromJson(json(R"({"text":" a ","mode":"symbols"})")),
        (CommandPaletteQuery { QStringLiteral(" a "), CommandPaletteMode::symbols }));
    EXPECT_FALSE(CommandPaletteQuery::fromJson(json(R"({"text":"a","mode":"symbol"})")).has_value());
    EXPECT_FALSE(CommandPaletteQuery::fromJson(json(R"({"text":"a","mode":"Files"})")).has_value());
    EXPECT_FALSE(CommandPaletteQuery::fromJson(json(R"({"mode":"files"})")).has_value());
    // The leading U+2003 is a Unicode space and goes together with the trailing newline, while the
    // space between the words stays.
    EXPECT_EQ((CommandPaletteQuery { QStringLiteral("\u2003 new file\n"), CommandPaletteMode::files }).trimmedText(),
        QStringLiteral("new file"));
}

TEST(CommandPaletteState, SelectionIsNeverNegativeAndSelectedItemStaysInRange)
{
    const CommandPaletteItem item = sampleItem();
    // The constructor raises a negative index to 0.
    EXPECT_EQ(CommandPaletteState(true, {}, { item }, -3, std::nullopt, false).selectedIndex, 0);
    const CommandPaletteState beyond(true, {}, { item, item }, 7, std::nullopt, false);
    // There is no upper clamp in the constructor: 7 stays 7 with two items, so code that indexes
    // the items must go through selectedItem, which gives none when out of range.
    EXPECT_EQ(beyond.selectedIndex, 7);
    EXPECT_EQ(beyond.selectedItem(), std::nullopt);
    EXPECT_EQ(CommandPaletteState().selectedItem(), std::nullopt);
    EXPECT_EQ(CommandPaletteState(true, {}, { item }, 0, std::nullopt, false).selectedItem(), item);
}

TEST(CommandPaletteCommandInvocation, HashesTellAPresentEmptyPayloadFromNone)
{
    const CommandPaletteCommandInvocation none { { QStringLiteral("x") }, QStringLiteral("X"), std::nullopt };
    // The payload here is an optional holding a null QString, which is not the same as an empty
    // optional.
    const CommandPaletteCommandInvocation empty { { QStringLiteral("x") }, QStringLiteral("X"), QString() };
    EXPECT_NE(none, empty);
    // Unequal values may in general share a hash, so this asks for more than equality does:
    // whether a payload is present has to enter the hash, not just its text.
    EXPECT_NE(qHash(none), qHash(empty));
}

} // namespace
} // namespace CommandPaletteDomain

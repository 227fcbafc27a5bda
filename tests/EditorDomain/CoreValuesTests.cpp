/*
 * Pins the behaviour of the basic editor values: positions, ranges, selections, document ids,
 * descriptors and sources. Constructors correct bad numbers, whereas decoding keeps whatever the
 * JSON says, and separate tests hold each side of that contrast. The JSON tests check the exact
 * written form first, then the error kind, path and message for input that must be refused.
 */
#include "JsonTestSupport.h"

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorDocumentSource.h"
#include "EditorDomain/EditorRange.h"
#include "EditorDomain/EditorSelection.h"
#include "EditorDomain/LineInfo.h"

#include <QHash>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;

TEST(EditorCoreValues, ConstructorsRaiseOutOfRangeNumbers)
{
    // Lines and columns start at 1, so 0 and -5 are both raised to 1, each on its own.
    EXPECT_EQ(EditorPosition(0, -5), EditorPosition(1, 1));
    EXPECT_EQ(EditorPosition(7, 1).line, 7);
    EXPECT_EQ(EditorPosition(7, 1).column, 1);

    // Ends given in the wrong order are exchanged, so a constructed range never starts after its
    // end.
    const EditorRange swapped(EditorPosition(3, 5), EditorPosition(2, 1));
    EXPECT_EQ(swapped.start, EditorPosition(2, 1));
    EXPECT_EQ(swapped.end, EditorPosition(3, 5));
    const EditorRange caret(EditorPosition(2, 4), EditorPosition(2, 4));
    EXPECT_TRUE(caret.isEmpty());
    EXPECT_EQ(caret.start, EditorPosition(2, 4));
    EXPECT_EQ(EditorRange(0, 0, 0, 0), EditorRange(EditorPosition(1, 1), EditorPosition(1, 1)));
    // Clamping happens before ordering: (0, 9) becomes (1, 9), which orders after (1, 2).
    EXPECT_EQ(EditorRange(0, 9, 1, 2).start, EditorPosition(1, 2));

    // A selection counts from 0, unlike a position, so negative values rise to 0 and not to 1.
    const EditorSelection negative(-3, -1);
    EXPECT_EQ(negative.location, 0);
    EXPECT_EQ(negative.length, 0);
    EXPECT_EQ(EditorSelection(5, 0).location, 5);

    EXPECT_EQ(LineInfo(0, { 0, 4 }, { 0, 3 }, QStringLiteral("abc"), true).number, 1);
}

TEST(EditorCoreValues, PositionsOrderByLineThenColumn)
{
    EXPECT_LT(EditorPosition(2, 9), EditorPosition(3, 1));
    EXPECT_LT(EditorPosition(3, 1), EditorPosition(3, 2));
    EXPECT_FALSE(EditorPosition(3, 2) < EditorPosition(3, 2));
    EXPECT_LE(EditorPosition(3, 2), EditorPosition(3, 2));
    EXPECT_GT(EditorPosition(4, 1), EditorPosition(3, 99));
}

TEST(EditorCoreValues, DecodingKeepsNumbersAsTheyStand)
{
    auto position = decodeJson<EditorPosition>(json(R"({"line":0,"column":0})"));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->line, 0);
    EXPECT_EQ(position->column, 0);

    auto range = decodeJson<EditorRange>(json(R"({"start":{"line":5,"column":1},"end":{"line":2,"column":3}})"));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start.line, 5);
    EXPECT_EQ(range->end.line, 2);

    auto selection = decodeJson<EditorSelection>(json(R"({"location":-3,"length":2})"));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->location, -3);
}

TEST(EditorCoreValues, FileDescriptorAndFileURL)
{
    const auto notes = EditorDocumentDescriptor::file(QStringLiteral("/tmp/notes.md"));
    EXPECT_EQ(notes.id.rawValue, QStringLiteral("file:///tmp/notes.md"));
    EXPECT_EQ(notes.displayName, QStringLiteral("notes.md"));
    EXPECT_EQ(notes.language, EditorLanguageIdentifier::markdown);

    // An explicit name and language win over those the path would suggest; the .py ending does not
    // matter here. The relative path is joined as it stands, which leaves only two slashes.
    const auto named = EditorDocumentDescriptor::file(QStringLiteral("rel/x.py"), QStringLiteral("X"), EditorLanguageIdentifier::plaintext);
    EXPECT_EQ(named.id.rawValue, QStringLiteral("file://rel/x.py"));
    EXPECT_EQ(named.displayName, QStringLiteral("X"));
    EXPECT_EQ(named.language, EditorLanguageIdentifier::plaintext);

    struct Case {
        const char* id;
        // Empty where the id must yield no file URL: nothing after the prefix, another scheme, or
        // the prefix in capitals, since the match is case-sensitive.
        std::optional<QString> path;
    };
    const Case cases[] = {
        { "file:///tmp/notes.md", QStringLiteral("/tmp/notes.md") },
        // The rest is a path as it stands: "%20" stays three characters of the file name.
        { "file:///tmp/a%20b", QStringLiteral("/tmp/a%20b") },
        { "file://", std::nullopt },
        { "scratch://untitled", std::nullopt },
        { "FILE:///x", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto url = EditorDocumentID(QString::fromUtf8(c.id)).fileURL();
        // This has to be fatal, because the expected path is dereferenced below and has a value
        // only if both sides agree.
        ASSERT_EQ(url.has_value(), c.path.has_value());
        if (url) {
            EXPECT_TRUE(url->isLocalFile());
            EXPECT_EQ(url->toLocalFile(), *c.path);
        }
    }
}

TEST(EditorCoreValues, DescriptorEqualityAndHashUseEveryField)
{
    const auto a = EditorDocumentDescriptor::file(QStringLiteral("/p/a.ts"));
    auto b = a;
    // Only the display name differs, yet the two must count as different keys and keep separate
    // entries in the table.
    b.displayName = QStringLiteral("other");
    EXPECT_NE(a, b);
    QHash<EditorDocumentDescriptor, int> table;
    table.insert(a, 1);
    table.insert(b, 2);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(a), 1);
}

TEST(EditorCoreValues, SourceDocumentURI)
{
    // A scratch source has a fixed URI, a file gets the prefix before its path, and a virtual
    // document returns its URI untouched, query included.
    EXPECT_EQ(EditorDocumentSource::scratch().documentURI(), QStringLiteral("scratch://untitled"));
    EXPECT_EQ(EditorDocumentSource::file(QStringLiteral("/x")).documentURI(), QStringLiteral("file:///x"));
    EXPECT_EQ(EditorDocumentSource::virtualDocument(QStringLiteral("diff://a?b")).documentURI(), QStringLiteral("diff://a?b"));
    // The same string in two kinds of source does not make them equal.
    EXPECT_NE(EditorDocumentSource::file(QStringLiteral("u")), EditorDocumentSource::virtualDocument(QStringLiteral("u")));
}

TEST(EditorCoreValues, JsonForms)
{
    // An id is written as a bare string, not as an object with a field.
    expectRoundTrip(EditorDocumentID(QStringLiteral("scratch://untitled")), R"("scratch://untitled")");
    expectRoundTrip(EditorDocumentDescriptor { EditorDocumentID(QStringLiteral("file:///a.tsx")), QStringLiteral("a.tsx"), EditorLanguageIdentifier::typescriptReact },
        R"({"id":"file:///a.tsx","displayName":"a.tsx","language":"typescriptReact"})");
    // A source is an object with a single key that names its case, and the value under it holds
    // the case's fields. Scratch has no fields but still needs the empty object.
    expectRoundTrip(EditorDocumentSource::file(QStringLiteral("/p")), R"({"file":{"path":"/p"}})");
    expectRoundTrip(EditorDocumentSource::virtualDocument(QStringLiteral("x://y")), R"({"virtual":{"uri":"x://y"}})");
    expectRoundTrip(EditorDocumentSource::scratch(), R"({"scratch":{}})");
    expectRoundTrip(EditorRange(1, 2, 3, 4), R"({"start":{"line":1,"column":2},"end":{"line":3,"column":4}})");
    expectRoundTrip(EditorSelection(7, 0), R"({"location":7,"length":0})");
}

TEST(EditorCoreValues, BrokenInputsFailWithPathAndMessage)
{
    // Exactly one key is allowed, so both none and two fail at the root, where the path is empty.
    // An array under "scratch" is refused even though that case carries no data.
    const BrokenInput sources[] = {
        { R"({})", Kind::typeMismatch, "", "Invalid number of keys found, expected one." },
        { R"({"file":{"path":"/a"},"scratch":{}})", Kind::typeMismatch, "", "Invalid number of keys found, expected one." },
        { R"({"file":{}})", Kind::keyNotFound, "file", "\"path\"" },
        { R"({"virtual":{"uri":3}})", Kind::typeMismatch, "virtual.uri", "String" },
        { R"({"scratch":[]})", Kind::typeMismatch, "scratch", "Dictionary" },
        { R"("file")", Kind::typeMismatch, "", "Dictionary" },
    };
    for (const auto& input : sources)
        expectDecodingFails<EditorDocumentSource>(input);

    // Language names are case-sensitive, and an explicit null for a required field is reported
    // differently from a missing key.
    const BrokenInput descriptors[] = {
        { R"({"id":"a","displayName":"a"})", Kind::keyNotFound, "", "\"language\"" },
        { R"({"id":"a","displayName":"a","language":"TypeScript"})", Kind::dataCorrupted, "language", "TypeScript" },
        { R"({"id":{"rawValue":"a"},"displayName":"a","language":"c"})", Kind::typeMismatch, "id", "String" },
        { R"({"id":"a","displayName":null,"language":"c"})", Kind::valueNotFound, "displayName", "null" },
    };
    for (const auto& input : descriptors)
        expectDecodingFails<EditorDocumentDescriptor>(input);

    // The kind of error depends on the JSON type: 1.5 is a number that fits no integer and counts
    // as corrupted data, while the string "1" is a type mismatch.
    const BrokenInput ranges[] = {
        { R"({"start":{"line":1,"column":1}})", Kind::keyNotFound, "", "\"end\"" },
        { R"({"start":{"line":1.5,"column":1},"end":{"line":1,"column":1}})", Kind::dataCorrupted, "start.line", "does not fit" },
        { R"({"start":{"line":"1","column":1},"end":{"line":1,"column":1}})", Kind::typeMismatch, "start.line", "Int" },
        { R"({"start":{"line":1,"column":1},"end":[1,1]})", Kind::typeMismatch, "end", "Dictionary" },
    };
    for (const auto& input : ranges)
        expectDecodingFails<EditorRange>(input);

    // A Bool is not taken as the number 1. The last text lacks its closing brace, so parsing fails
    // before any field is looked at and the path stays empty.
    const BrokenInput selections[] = {
        { R"({"location":1})", Kind::keyNotFound, "", "\"length\"" },
        { R"({"location":true,"length":0})", Kind::typeMismatch, "location", "Int" },
        { R"({"location":1, "length":0)", Kind::dataCorrupted, "", "not valid JSON" },
    };
    for (const auto& input : selections)
        expectDecodingFails<EditorSelection>(input);
}

/*
 * Pins the JSON form of the editor's request and location types, how a reference location gets its
 * ID, and the order of diagnostic severities. The valid values are built around one shared
 * document, written as JSON and read back; malformed JSON must fail with the right error kind and
 * coding path. The other checks compare ID strings and enum values directly, without JSON.
 */
#include "JsonTestSupport.h"

#include "EditorDomain/EditorDefinitionRequest.h"
#include "EditorDomain/EditorDiagnostic.h"
#include "EditorDomain/EditorLocation.h"
#include "EditorDomain/EditorOpenDocumentRequest.h"
#include "EditorDomain/EditorReferenceRequest.h"

#include <QHash>

#include <algorithm>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;
using Severity = EditorDiagnostic::Severity;

namespace {

// Only the path is given; the JSON below expects the ID, the display name and the language to be
// derived from it.
EditorDocumentDescriptor docA()
{
    return EditorDocumentDescriptor::file(QStringLiteral("/p/a.ts"));
}

} // namespace

TEST(EditorRequests, OpenRequestSelectionIsOptional)
{
    const EditorOpenDocumentRequest plain { docA(), EditorDocumentSource::file(QStringLiteral("/p/a.ts")), std::nullopt };
    expectRoundTrip(plain, R"({"document":{"id":"file:///p/a.ts","displayName":"a.ts","language":"typescript"},"source":{"file":{"path":"/p/a.ts"}}})");

    // A copy that differs in the selection alone, so the inequality and the differing hashes can
    // only come from that field.
    auto selected = plain;
    selected.initialSelection = EditorRange(2, 1, 2, 5);
    expectRoundTrip(selected, R"({"document":{"id":"file:///p/a.ts","displayName":"a.ts","language":"typescript"},"source":{"file":{"path":"/p/a.ts"}},
        "initialSelection":{"start":{"line":2,"column":1},"end":{"line":2,"column":5}}})");
    EXPECT_NE(plain, selected);
    EXPECT_NE(qHash(plain), qHash(selected));
}

TEST(EditorRequests, DefinitionAndReferenceRequests)
{
    expectRoundTrip(EditorDefinitionRequest { docA(), EditorPosition(3, 4) },
        R"({"document":{"id":"file:///p/a.ts","displayName":"a.ts","language":"typescript"},"position":{"line":3,"column":4}})");
    expectRoundTrip(EditorReferenceRequest { docA(), EditorPosition(3, 4), true },
        R"({"document":{"id":"file:///p/a.ts","displayName":"a.ts","language":"typescript"},"position":{"line":3,"column":4},"includeDeclaration":true})");

    // A missing flag is an error and does not default to false. The coding path is empty because
    // the key is missing at the top level, while the third input names source.file, the object
    // that lacks its key.
    expectDecodingFails<EditorReferenceRequest>({ R"({"document":{"id":"x","displayName":"x","language":"c"},"position":{"line":1,"column":1}})",
        Kind::keyNotFound, "", "\"includeDeclaration\"" });
    // Case matters in language names: a capital C must be rejected as corrupt data, where the
    // other two inputs use c.
    expectDecodingFails<EditorDefinitionRequest>({ R"({"document":{"id":"x","displayName":"x","language":"C"},"position":{"line":1,"column":1}})",
        Kind::dataCorrupted, "document.language", "C" });
    expectDecodingFails<EditorOpenDocumentRequest>({ R"({"document":{"id":"x","displayName":"x","language":"c"},"source":{"file":{}}})",
        Kind::keyNotFound, "source.file", "\"path\"" });
}

TEST(EditorRequests, ReferenceLocationIdentity)
{
    struct Case {
        std::optional<QString> uri;
        EditorRange range;
        const char* id;
    };
    const Case cases[] = {
        { QStringLiteral("file:///x.ts"), EditorRange(10, 1, 10, 7), "file:///x.ts#10:1-10:7" },
        { std::nullopt, EditorRange(3, 5, 3, 9), "file:///p/a.ts#3:5-3:9" },
        { std::nullopt, EditorRange(1, 1, 1, 1), "file:///p/a.ts#1:1-1:1" },
        // A percent-encoded URI is kept as it is, not taken for a placeholder.
        { QStringLiteral("file:///a%20b%2.ts"), EditorRange(1, 2, 3, 4), "file:///a%20b%2.ts#1:2-3:4" },
    };
    for (const Case& c : cases) {
        EditorReferenceLocation location;
        location.document = docA();
        location.range = c.range;
        location.uri = c.uri;
        // The ID is the URI, or the document's ID when there is none, followed by start and end as
        // line:column. QString::arg reads %2 as a place marker, so a URI containing it must not go
        // through a further substitution once inserted.
        EXPECT_EQ(location.id(), QString::fromUtf8(c.id));
    }

    EditorDefinitionLocation definition;
    definition.document = docA();
    definition.range = EditorRange(1, 1, 1, 2);
    expectRoundTrip(definition, R"({"document":{"id":"file:///p/a.ts","displayName":"a.ts","language":"typescript"},
        "range":{"start":{"line":1,"column":1},"end":{"line":1,"column":2}}})");
    auto withURI = definition;
    withURI.uri = QString();
    EXPECT_NE(definition, withURI); // an empty URI is still a URI
}

TEST(EditorRequests, SeveritiesFollowTheProtocolNumbers)
{
    EXPECT_EQ(severityFromRawValue(1), Severity::error);
    EXPECT_EQ(severityFromRawValue(2), Severity::warning);
    EXPECT_EQ(severityFromRawValue(3), Severity::info);
    EXPECT_EQ(severityFromRawValue(4), Severity::hint);
    // 0 and 5 lie just outside the range 1 to 4. Unknown numbers give no severity and are not
    // clamped to the nearest one.
    for (qint64 raw : { 0, 5, -1 })
        EXPECT_EQ(severityFromRawValue(raw), std::nullopt) << raw;

    // Lower means more severe, so an ascending sort puts errors first.
    EXPECT_LT(Severity::error, Severity::hint);
    EXPECT_FALSE(Severity::hint < Severity::info);
    std::vector<Severity> list { Severity::hint, Severity::error, Severity::info, Severity::warning };
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<Severity> { Severity::error, Severity::warning, Severity::info, Severity::hint }));
}

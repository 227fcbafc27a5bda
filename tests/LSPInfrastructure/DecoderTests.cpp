/*
 * Feeds small JSON texts to the result decoders and checks which parts survive. A text is parsed
 * by the json helper into a value, a decoder gets that value (the result decoders by pointer, the
 * diagnostics one by reference), and the plain structs that come back are compared. The pattern
 * behind the cases is leniency: a malformed element or optional field is dropped on its own while
 * its valid neighbours are kept. The tests share no state beyond one constant range text, so they
 * can run in any order.
 */
#include "LSPTestSupport.h"

#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPResultDecoder.h"

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using namespace LSPInfrastructure::LSPResultDecoder;
using namespace LSPDomain;
using LSPTesting::json;

namespace {
// A complete JSON object, so it can be spliced unquoted as a member's value into a larger text.
const char* range = R"({"start":{"line":1,"character":2},"end":{"line":3,"character":4}})";
} // namespace

// A result may be null, a bare list or an object holding the list under "items"; whatever cannot
// be read as one of these counts as no completions, not as an error.
TEST(LSPResultDecoder, CompletionResultsOfEveryShape)
{
    struct Case {
        const char* result;
        qsizetype count;
    };
    // The counts are what is left after dropping bad elements: in the fourth case the label 5 is
    // not a string, so three elements give 2 items. An object without "items" gives 0.
    const Case cases[] = {
        { "null", 0 }, { R"({"isIncomplete":true})", 0 }, { "[1]", 0 },
        { R"([{"label":"a"},{"label":5},{"label":"c"}])", 2 },
        { R"({"items":[{"label":"a"}]})", 1 },
    };
    for (const Case& c : cases) {
        const auto value = json(c.result);
        EXPECT_EQ(decodeCompletionItems(&value).size(), c.count) << c.result;
    }
    // A null pointer stands for a result that is absent altogether, unlike the JSON null in the
    // table; both must give an empty list.
    EXPECT_TRUE(decodeCompletionItems(nullptr).isEmpty());
}

// One item mixes good and bad fields to show that a bad field costs only itself. The missing
// insertText falls back to the label, and the fractional kind 3.5 is left unset.
TEST(LSPResultDecoder, CompletionItemFields)
{
    const auto value = json(R"({"label":"print","kind":3.5,"documentation":{"kind":"markdown","value":"**p**"},
        "textEdit":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":2}}},
        "additionalTextEdits":[{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"newText":"import x\n"},
                               {"range":{"start":{"line":0,"character":0}},"newText":"bad"}],
        "insertTextFormat":2,"data":{"id":1.0,"n":[1]}})");
    const auto item = decodeCompletionItem(&value);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->insertText, "print");
    EXPECT_FALSE(item->kind);
    EXPECT_EQ(item->documentation, QString("**p**"));
    ASSERT_TRUE(item->textEdit);
    // The edit has a range but no newText, which reads as an empty replacement, so the edit is
    // still usable as a deletion.
    EXPECT_EQ(item->textEdit->newText, "");
    // The second additional edit lacks the end of its range and is dropped; the import edit before
    // it stays.
    EXPECT_EQ(item->additionalTextEdits.size(), 1);
    EXPECT_EQ(item->insertTextFormat, 2);
    EXPECT_EQ(item->data, json(R"({"id":1.0,"n":[1]})"));
    // The data must go back to the server as it came, so 1.0 has to stay a number and not turn
    // into the integer 1.
    EXPECT_EQ(item->data->member(u"id")->kind(), LSPJSONValue::Kind::number);
}

// The second diagnostic has an empty range and is left out, so two entries decode to one, while
// the notification as a whole is still accepted.
TEST(LSPResultDecoder, DiagnosticsNotification)
{
    const auto good = json(R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///a.c","diagnostics":[
        {"range":{"start":{"line":1,"character":2},"end":{"line":3,"character":4}},"severity":2,"message":"m"},{"range":{}}]}})");
    const auto decoded = decodeDiagnosticsNotification(good);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->uri, QUrl("file:///a.c"));
    ASSERT_EQ(decoded->diagnostics.size(), 1);
    EXPECT_EQ(decoded->diagnostics[0], (LSPDiagnostic { { { 1, 2 }, { 3, 4 } }, 2, "m" }));
    // Here the notification itself is unusable: the list is missing, the uri is not a string, or
    // the method is a different one. Each gives nothing, so a caller cannot mistake it for an
    // empty list.
    for (const char* bad : { R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///a.c"}})",
             R"({"method":"textDocument/publishDiagnostics","params":{"uri":3,"diagnostics":[]}})",
             R"({"method":"other","params":{"uri":"file:///a.c","diagnostics":[]}})" })
        EXPECT_FALSE(decodeDiagnosticsNotification(json(bad))) << bad;
    // An empty list is a valid message, since it is how a server clears a document's diagnostics.
    // It must stay distinct from the missing list rejected above.
    const auto cleared = decodeDiagnosticsNotification(json(R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///a.c","diagnostics":[]}})"));
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->diagnostics.isEmpty());
}

// The forms a server may use for hover contents are flattened to one markdown text. Contents of
// nothing but white space give no hover at all.
TEST(LSPResultDecoder, HoverFlattening)
{
    const auto blank = json(R"({"contents":"  \n "})");
    EXPECT_FALSE(decodeHover(&blank));
    // The parts are joined with a blank line, and the one with a language becomes a fenced code
    // block. The range has no usable start or end, so it alone is dropped.
    const auto mixed = json(R"({"contents":["plain",{"language":"cpp","value":"int x;"}],"range":{"start":{}}})");
    const auto hover = decodeHover(&mixed);
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->contents, "plain\n\n```cpp\nint x;\n```");
    EXPECT_FALSE(hover->range);
    const auto markup = json(R"({"contents":{"kind":"markdown","value":"v"}})");
    EXPECT_EQ(decodeHover(&markup)->contents, "v");
}

// Both plain locations and links decode to one location type, from a list or a single object.
TEST(LSPResultDecoder, LocationsAndLinks)
{
    const auto link = json(R"([{"targetUri":"file:///b.c","targetRange":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}},
        "targetSelectionRange":{"start":{"line":2,"character":1},"end":{"line":2,"character":4}}}])");
    const auto links = decodeLocations(&link);
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].range, (LSPRange { { 2, 1 }, { 2, 4 } }));
    // A range that is present but null does not fall back to targetRange, so the whole entry is
    // dropped.
    const auto nullRange = json(R"([{"uri":"file:///a","range":null,"targetRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}])");
    EXPECT_TRUE(decodeLocations(&nullRange).isEmpty());
    // A lone object is accepted in place of a list, and when both spellings of the address are
    // there, "uri" is taken before "targetUri".
    const auto single = json((QByteArray(R"({"uri":"file:///a","targetUri":"file:///b","range":)") + range + "}").constData());
    const auto one = decodeLocations(&single);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].uri, QUrl("file:///a"));
}

// A server's numbers are clamped to what a position can hold (an unsigned 31-bit integer), so the
// editor's one-based arithmetic on them cannot overflow.
TEST(LSPResultDecoder, PositionsAreClampedToTheProtocolsRange)
{
    struct Case {
        const char* position;
        LSPPosition expected;
    };
    // The first two rows use the ends of the signed 64-bit range, the third is just one above the
    // limit. Line and character are clamped separately: 2147483648 becomes 2147483647 while the 3
    // beside it is untouched.
    const Case cases[] = {
        { R"({"line":9223372036854775807,"character":9223372036854775807})", { 2147483647, 2147483647 } },
        { R"({"line":-9223372036854775808,"character":-1})", { 0, 0 } },
        { R"({"line":2147483648,"character":3})", { 2147483647, 3 } },
        { R"({"line":4,"character":5})", { 4, 5 } },
    };
    for (const Case& c : cases) {
        const auto value = json(c.position);
        EXPECT_EQ(decodePosition(&value), c.expected) << c.position;
    }
}

// Four of the five symbols are dropped: kinds 0 and 27 lie just outside the protocol's 1 to 26,
// "c" has no uri and "d" has no range. "e" is kept although its uri and range stand on the symbol
// itself instead of in a location.
TEST(LSPResultDecoder, WorkspaceSymbols)
{
    const auto value = json(R"([
        {"name":"a","kind":0,"location":{"uri":"file:///a","range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}}}},
        {"name":"b","kind":27,"location":{"uri":"file:///a","range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}}}},
        {"name":"c","kind":5,"location":{"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}}}},
        {"name":"d","kind":5,"location":{"uri":"file:///a"}},
        {"name":"e","kind":12,"uri":"file:///e","range":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}},"containerName":"k"}])");
    const auto symbols = decodeWorkspaceSymbols(&value);
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(symbols[0].name, "e");
    EXPECT_EQ(symbols[0].kind, LSPSymbolKind::function);
    EXPECT_EQ(symbols[0].containerName, QString("k"));
}

// The tree form carries no address, so the caller's document is filled in, and the tree is
// flattened with each parent placed before its children.
TEST(LSPResultDecoder, DocumentSymbolsBelongToTheRequestedDocument)
{
    const QUrl document("file:///doc.ts");
    const auto tree = json(R"([{"name":"Top","kind":5,"range":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}},
        "selectionRange":{"start":{"line":0,"character":6},"end":{"line":0,"character":9}},
        "children":[{"name":"inner","kind":27,"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}}},
                    {"name":"method","kind":6,"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":1}},
                     "children":[{"name":"deep","kind":13,"range":{"start":{"line":3,"character":0},"end":{"line":3,"character":1}}}]}]},
        {"name":"Bad","kind":27,"range":{"start":{"line":5,"character":0},"end":{"line":5,"character":1}},
         "children":[{"name":"kept","kind":13,"range":{"start":{"line":6,"character":0},"end":{"line":6,"character":1}}}]}])");
    const auto symbols = decodeDocumentSymbols(&tree, document);
    QStringList names;
    for (const auto& symbol : symbols)
        names.append(symbol.name);
    // "inner" and "Bad" go because of kind 27, yet the child of "Bad" is kept. "deep", a
    // grandchild of the top level, is not in the list either.
    EXPECT_EQ(names, (QStringList { "Top", "method", "kept" }));
    EXPECT_EQ(symbols[0].location, (LSPDefinitionLocation { document, { { 0, 6 }, { 0, 9 } } }));
    EXPECT_EQ(symbols[1].containerName, QString("Top"));
    // A dropped parent still lends its name as the container.
    EXPECT_EQ(symbols[2].containerName, QString("Bad"));
    // The flat form keeps its own location.
    const auto flat = json(R"([{"name":"f","kind":12,"location":{"uri":"file:///other.ts","range":{"start":{"line":0,"character":0},"end":{"line":0,"character":1}}}}])");
    EXPECT_EQ(decodeDocumentSymbols(&flat, document)[0].location.uri, QUrl("file:///other.ts"));
}

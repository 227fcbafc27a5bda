/*
 * Drives the completion, definition and reference providers against a RecordingClient, checking
 * what they send to a language server and how they turn its answers into editor values. A test
 * loads answers into the shared client, asks a provider through `result`, which waits for the
 * future, and then compares both the returned value and the positions and documents the client
 * recorded. Editor positions count from one and server positions from zero, so many expectations
 * differ by one on purpose. The last two tests cover wrappers that add a synchronizing step or a
 * second provider around a plain one.
 */
#include "LSPTestSupport.h"
#include "RecordingClient.h"

#include "LSPApplication/LSPEditorProviders.h"
#include "LSPApplication/SynchronizedProviders.h"

#include <gtest/gtest.h>

using namespace LSPApplication;
using namespace LSPDomain;
using namespace EditorEngine;
using LSPTesting::RecordingClient;

namespace {

class ProviderTest : public ::testing::Test {
protected:
    // The wait uses EXPECT_TRUE because an ASSERT macro needs a function returning void; a failed
    // wait is therefore recorded and the call goes on to read the result.
    template <typename T>
    T result(QFuture<T> future)
    {
        EXPECT_TRUE(LSPTesting::waitFor(future));
        return future.result();
    }
    // Shared with the providers under test, so a test can change the answers between two calls and
    // read the records afterwards. GoogleTest builds a new fixture for each test, so the lists
    // start empty.
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    const LSPDocumentIdentifier document { QUrl::fromLocalFile("/p/a.ts"), "typescript" };
    // The final newline opens a third, empty line, which the clamping test relies on.
    const TextBuffer buffer { QStringLiteral("one\ntwo three\n") };
};

} // namespace

TEST_F(ProviderTest, PositionsAreClampedAndShiftedToZeroBased)
{
    EXPECT_EQ(serverPosition({ 1, 1 }, buffer), (LSPPosition { 0, 0 }));
    EXPECT_EQ(serverPosition({ 2, 99 }, buffer), (LSPPosition { 1, 9 }));
    EXPECT_EQ(serverPosition({ 99, 2 }, buffer), (LSPPosition { 2, 0 }));
    // Adding one gives (5, 6) and (2, -2); the negative column is raised to 1 and the two ends are
    // put in order, giving (2, 1) to (5, 6).
    EXPECT_EQ(editorRange({ { 4, 5 }, { 1, -3 } }), (EditorDomain::EditorRange { { 2, 1 }, { 5, 6 } }));
    EXPECT_EQ(completionKind(1), CompletionItemKind::text);
    EXPECT_EQ(completionKind(25), CompletionItemKind::typeParameter);
    // Kinds 1 to 25 are the accepted range; the values just outside it and an absent kind fall
    // back to text.
    for (std::optional<qint64> kind : { std::optional<qint64>(0), std::optional<qint64>(26), std::optional<qint64>() })
        EXPECT_EQ(completionKind(kind), CompletionItemKind::text);
}

TEST_F(ProviderTest, CompletionItemsAndTheirIds)
{
    LSPCompletionItem plain("foo", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3);
    // The id joins the parts that are present with bars and ends with the index in the list, so
    // absent parts leave no empty slot and two identical items still get different ids.
    EXPECT_EQ(completionItem(plain, 0).id, "foo|3|0");
    EXPECT_NE(completionItem(plain, 0).id, completionItem(plain, 1).id);
    LSPCompletionItem edited("foo", "d", "docs", "ignored", "f", 2, "s", LSPTextEdit { { { 0, 0 }, { 0, 1 } }, "foo()" }, {}, 2);
    const auto converted = completionItem(edited, 4);
    EXPECT_EQ(converted.id, "s|f|foo|d|2|4");
    // The text edit wins over the plain insert text "ignored". The documentation is left out at
    // this stage even though the server sent it; the resolve test shows it arriving later.
    EXPECT_EQ(converted.insertText, "foo()");
    EXPECT_FALSE(converted.documentation);
    EXPECT_EQ(converted.insertTextFormat, InsertTextFormat::snippet);
    EXPECT_EQ(converted.textEdit->range, (EditorDomain::EditorRange { { 1, 1 }, { 1, 2 } }));
}

TEST_F(ProviderTest, ResolveSendsTheServersOwnItemAndMergesSomeFields)
{
    LSPCompletionItem original("print", "own detail", std::nullopt, std::nullopt, std::nullopt, 3);
    // The editor item is not enough to rebuild this, so the provider must keep the server's item
    // and send that one back when resolving.
    original.data = LSPJSONValue::object({ { "k", LSPJSONValue::number(1.0) } });
    original.additionalTextEdits = { { { { 0, 0 }, { 0, 0 } }, "x" } };
    client->completionItems = { original };
    LSPCompletionProvider provider(client, document);
    const auto items = result(provider.completions({ { 2, 3 }, {}, {} }, buffer));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(client->positions.last(), (LSPPosition { 1, 2 }));

    LSPCompletionItem answer = original;
    // The answer lacks a detail and extra edits but brings documentation, so the merge must keep
    // the first two from the listed item and take only the third from the answer.
    answer.detail.reset();
    answer.documentation = "docs";
    answer.additionalTextEdits.clear();
    client->resolvedItem = answer;
    const auto resolved = result(provider.resolve(items[0]));
    ASSERT_EQ(client->resolved.size(), 1);
    EXPECT_EQ(client->resolved[0], original);
    EXPECT_EQ(resolved.detail, QString("own detail"));
    EXPECT_EQ(resolved.documentation, QString("docs"));
    EXPECT_EQ(resolved.additionalTextEdits, items[0].additionalTextEdits);

    // A failing server: empty list, the store kept; an empty answer empties it.
    client->failRequests = true;
    EXPECT_TRUE(result(provider.completions({ { 1, 1 }, {}, {} }, buffer)).isEmpty());
    EXPECT_EQ(provider.originals().size(), 1);
    // The original is still stored here but the request fails; at the end of the test the store is
    // empty. Both ways the item comes back unchanged.
    EXPECT_EQ(result(provider.resolve(items[0])), items[0]);
    client->failRequests = false;
    client->completionItems.clear();
    result(provider.completions({ { 1, 1 }, {}, {} }, buffer));
    EXPECT_EQ(provider.originals().size(), 0);
    EXPECT_EQ(result(provider.resolve(items[0])), items[0]);
}

TEST_F(ProviderTest, DefinitionsAndReferencesChooseTheDocumentAndConvert)
{
    // The range runs backwards and the path holds an escaped space: the conversion orders the
    // ends, decodes the name for display and keeps the URI escaped.
    client->locations = { { QUrl("file:///p/b%20c.py"), { { 3, 4 }, { 3, 1 } } } };
    LSPDefinitionProvider definitions(client, document);
    // The request names another file than the one the provider was built with, and the request's
    // file must win.
    const auto request = EditorDomain::EditorDefinitionRequest { EditorDomain::EditorDocumentDescriptor::file("/p/other.ts"), { 1, 2 } };
    const auto found = result(definitions.definitions(request, buffer));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(client->completionDocuments.last().uri, QUrl::fromLocalFile("/p/other.ts"));
    EXPECT_EQ(found[0].document.displayName, "b c.py");
    EXPECT_EQ(found[0].document.language, EditorDomain::EditorLanguageIdentifier::python);
    EXPECT_EQ(found[0].range, (EditorDomain::EditorRange { { 4, 2 }, { 4, 5 } }));
    EXPECT_EQ(found[0].uri, QString("file:///p/b%20c.py"));

    LSPReferenceProvider references(client, document);
    EditorDomain::EditorReferenceRequest virtualRequest;
    // This id gives no file to ask about, so the provider falls back to its own document.
    virtualRequest.document.id = EditorDomain::EditorDocumentID("untitled:1");
    EXPECT_EQ(result(references.references(virtualRequest, buffer)).size(), 1);
    EXPECT_EQ(client->completionDocuments.last(), document);
    client->failRequests = true;
    EXPECT_TRUE(result(references.references(virtualRequest, buffer)).isEmpty());
}

TEST_F(ProviderTest, SynchronizedWrappersWaitForTheStepOnceBeforeAsking)
{
    QStringList order;
    auto promise = std::make_shared<QPromise<void>>();
    SynchronizeDocument step = [&order, promise] {
        order.append("sync");
        return promise->future();
    };
    // Started but not finished, so the step stays pending until the test lets it go.
    promise->start();
    auto base = std::make_shared<LSPCompletionProvider>(client, document);
    SynchronizedCompletionProvider synchronized(base, step);
    auto future = synchronized.completions({ { 1, 1 }, {}, {} }, buffer);
    // Gives queued continuations a chance to run; without it the check below could pass merely
    // because nothing had been processed yet.
    Testing::drainPostedEvents();
    EXPECT_TRUE(client->positions.isEmpty());
    promise->finish();
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_EQ(order, QStringList { "sync" });
    EXPECT_EQ(client->positions.size(), 1);
    // Resolving does not run the step again, so the order list keeps its single entry.
    result(synchronized.resolve(CompletionItem {}));
    EXPECT_EQ(order.size(), 1);
}

TEST_F(ProviderTest, FallbackAsksTheSecondOnlyWhenTheFirstFindsNothing)
{
    auto empty = std::make_shared<RecordingClient>();
    client->locations = { { QUrl("file:///p/x.ts"), {} } };
    auto primary = std::make_shared<LSPDefinitionProvider>(client, document);
    auto none = std::make_shared<LSPDefinitionProvider>(empty, document);
    const EditorDomain::EditorDefinitionRequest request;
    // The temporary wrapper lives to the end of the full expression, which includes the wait
    // inside `result`.
    EXPECT_EQ(result(FallbackDefinitionProvider(primary, none).definitions(request, buffer)).size(), 1);
    EXPECT_TRUE(empty->positions.isEmpty());
    EXPECT_EQ(result(FallbackDefinitionProvider(none, primary).definitions(request, buffer)).size(), 1);
    EXPECT_TRUE(result(FallbackDefinitionProvider(none, none).definitions(request, buffer)).isEmpty());
}

/*
 * Drives the JSON-RPC client without a real server. A fake transport records the bodies the client
 * sends and lets a test push server messages or end the stream, and a manual clock moves only when
 * told to, so timeouts need no waiting. The usual path is to start an operation, push an answer
 * with the matching id, let the event loop settle and then look at the future and the sent
 * messages. Request ids start at 1 for each new client and rise by one per request, which is why
 * the tests can write the ids down as constants. The last test covers the client used when no
 * server is configured.
 */
#include "FakeLSPTransport.h"
#include "LSPTestSupport.h"
#include "ManualLSPClock.h"

#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/UnconfiguredLanguageServerClient.h"

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;
using LSPTesting::json;
using LSPTesting::FakeLSPTransport;
using LSPTesting::ManualLSPClock;

namespace {

// Gives each test a fresh client on its own transport, with a ten-second timeout. A test that
// needs another timeout or initialization options calls makeClient again, which replaces both
// objects.
class JSONRPCClientTest : public ::testing::Test {
protected:
    void SetUp() override { makeClient(std::chrono::seconds(10)); }

    // The old client goes before its transport is replaced. Ids start again at 1 and the list of
    // sent messages is empty afterwards, but the clock stays the same, with its time already
    // advanced.
    void makeClient(std::optional<LSPClock::Duration> timeout, std::optional<LSPJSONObject> options = std::nullopt)
    {
        client.reset();
        transport = std::make_shared<FakeLSPTransport>();
        client = std::make_unique<JSONRPCLanguageServerClient>(transport, timeout, std::move(options), clock);
    }

    // The sent messages as JSON.
    QList<LSPJSONValue> sent() const
    {
        QList<LSPJSONValue> messages;
        // A body that cannot be parsed becomes a default value instead of being skipped, so
        // positions here still match the transport's list.
        for (const QByteArray& body : transport->sent)
            messages.append(parseJSON(body).value_or(LSPJSONValue()));
        return messages;
    }
    // When nothing has been sent the index is -1, for which value() returns a default value
    // instead of failing.
    LSPJSONValue lastSent() const { return sent().value(sent().size() - 1); }

    // The result is pasted in as raw JSON, so a string needs its own quotes, as in "\"two\"". The
    // client has handled the response by the time this returns, so tests can check a future
    // straight after it.
    void respond(qint64 id, const char* result = "null")
    {
        transport->push(QByteArray("{\"jsonrpc\":\"2.0\",\"id\":") + QByteArray::number(id) + ",\"result\":" + result + "}");
        settle();
    }
    // Until the client has handled everything pushed and every posted event is delivered.
    void settle()
    {
        // Both steps are needed: an idle transport only means that the messages were taken, while
        // the futures and observers they trigger may still wait as posted events.
        Testing::processEventsUntil([&] { return transport->idle(); });
        Testing::drainPostedEvents();
    }

    std::shared_ptr<ManualLSPClock> clock = std::make_shared<ManualLSPClock>();
    std::shared_ptr<FakeLSPTransport> transport;
    // Declared last and therefore destroyed first, while the fixture still holds the transport and
    // the clock.
    std::unique_ptr<JSONRPCLanguageServerClient> client;
};

} // namespace

// A notification carries no id and uses none up. Missing params are written as an explicit null.
TEST_F(JSONRPCClientTest, RequestsCarryRisingIdsAndNullParams)
{
    auto first = client->request("a", std::nullopt);
    auto second = client->request("b", LSPJSONValue::object({ { "x", LSPJSONValue::integer(1) } }));
    client->notify("n", std::nullopt);
    settle();
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0], json(R"({"jsonrpc":"2.0","id":1,"method":"a","params":null})"));
    EXPECT_EQ(messages[1], json(R"({"jsonrpc":"2.0","id":2,"method":"b","params":{"x":1}})"));
    EXPECT_EQ(messages[2], json(R"({"jsonrpc":"2.0","method":"n","params":null})"));
    // Ids keep rising across failures.
    transport->failWrites = true;
    auto failed = client->request("c", std::nullopt);
    ASSERT_TRUE(LSPTesting::waitFor(failed));
    EXPECT_EQ(failed.result().error().kind, LSPClientError::Kind::writeFailed);
    // The failed write had already taken id 3, so 4 is next. A used id is not handed out again,
    // even if its message never left.
    EXPECT_EQ(client->nextRequestID(), 4);
}

// The answers come in reverse order, so matching by arrival would swap the two results.
TEST_F(JSONRPCClientTest, ResponsesReachTheirWaitersByIdInAnyOrder)
{
    auto first = client->request("a", std::nullopt);
    auto second = client->request("b", std::nullopt);
    respond(2, "\"two\"");
    respond(1, "\"one\"");
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    EXPECT_EQ(*first.result()->object.find(u"result"), LSPJSONValue::string("one"));
    EXPECT_EQ(*second.result()->object.find(u"result"), LSPJSONValue::string("two"));
}

// A response can be handled before its request is registered. It is kept under its id, and the
// request that then takes id 1 finishes without any turn of the event loop.
TEST_F(JSONRPCClientTest, EarlyResponseAnswersTheRequestAtOnceAndTheRequestIsStillSent)
{
    respond(1, "7");
    EXPECT_EQ(client->bufferedResponseCount(), 1);
    auto future = client->request("a", std::nullopt);
    // Checked before settle on purpose: the future must be finished when request returns.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(*future.result()->object.find(u"result"), LSPJSONValue::integer(7));
    settle();
    EXPECT_EQ(transport->sent.size(), 1);
}

// A timeout must also remember the id, or the late response would be buffered as if it were early
// and wait for a request that never comes.
TEST_F(JSONRPCClientTest, TimeOutFailsTheRequestAndDropsItsLateResponse)
{
    auto future = client->request("slow", std::nullopt);
    settle();
    // 9999 ms is one short of the ten seconds, and the next millisecond reaches the limit exactly.
    // The failure is visible as soon as advance returns.
    clock->advance(std::chrono::milliseconds(9999));
    EXPECT_FALSE(future.isFinished());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().error(), LSPClientError::requestFailed("slow timed out"));
    respond(1);
    EXPECT_EQ(client->bufferedResponseCount(), 0);
    EXPECT_EQ(client->discardedResponseIDCount(), 0);
    // The id left the discarded set, so a second response with it is kept.
    respond(1);
    EXPECT_EQ(client->bufferedResponseCount(), 1);
}

// A timer left in the clock would still fire for a request that is already answered.
TEST_F(JSONRPCClientTest, AnsweredRequestLeavesNoTimerBehind)
{
    auto future = client->request("a", std::nullopt);
    respond(1);
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(JSONRPCClientTest, UnmatchedBookkeepingIsBounded)
{
    // Ids 1000 to 1128 are 129 responses that nobody asked for, one more than the buffer of 128
    // holds.
    for (int id = 1000; id < 1129; ++id)
        transport->push(QByteArray("{\"id\":") + QByteArray::number(id) + ",\"result\":1}");
    Testing::processEventsUntil([&] { return client->bufferedResponseCount() == 128; });
    // The count reaches 128 before the last response is handled, so settling first makes sure that
    // the extra one did not push it to 129.
    settle();
    EXPECT_EQ(client->bufferedResponseCount(), 128);

    makeClient(std::chrono::seconds(1));
    QList<QFuture<LSPResult<JSONRPCMessage>>> futures;
    // The requests get ids 1 to 513 and all time out together, one more than the 512 discarded ids
    // that are remembered.
    for (int i = 0; i < 513; ++i)
        futures.append(client->request("m", std::nullopt));
    settle();
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(client->discardedResponseIDCount(), 512);
    // The oldest discarded id was forgotten: its late response is kept, a newer one is dropped.
    respond(1);
    respond(513);
    // Only the response to id 1 was buffered; 513 was still known as discarded. Without that the
    // count would be 2.
    EXPECT_EQ(client->bufferedResponseCount(), 1);
}

// Cancelling the future is enough to tell the server, and the cancelled id is remembered so that
// its answer is dropped when it comes after all.
TEST_F(JSONRPCClientTest, CancellingAWaiterSendsCancelRequest)
{
    auto future = client->request("completion", std::nullopt);
    // Lets the request go out first, so the cancel message is the second one sent and refers to
    // something the server has seen.
    settle();
    future.cancel();
    Testing::processEventsUntil([&] { return transport->sent.size() == 2; });
    EXPECT_EQ(lastSent(), json(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})"));
    respond(1);
    EXPECT_EQ(client->bufferedResponseCount(), 0);

    // After its response has arrived, cancelling sends nothing.
    auto answered = client->request("hover", std::nullopt);
    respond(2);
    answered.cancel();
    settle();
    // The three are the first request, its cancel message and the second request; the late cancel
    // added none.
    EXPECT_EQ(transport->sent.size(), 3);
}

// Both sides number their requests independently, so a server request may carry the id of a
// waiting client request. The method member marks it as a request, and it must not finish the
// waiter with the same id.
TEST_F(JSONRPCClientTest, ServerRequestIsAnsweredNotTakenForAResponse)
{
    auto future = client->request("initialize", std::nullopt);
    transport->push(R"({"jsonrpc":"2.0","id":1,"method":"window/showMessageRequest","params":{}})");
    transport->push(R"({"jsonrpc":"2.0","id":"abc","method":"workspace/configuration","params":{}})");
    // Waits for the initialize request and the two replies.
    Testing::processEventsUntil([&] { return transport->sent.size() == 3; });
    EXPECT_FALSE(future.isFinished());
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[1], json(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found"}})"));
    // The reply repeats the id in its own type, since a server may use strings as ids.
    EXPECT_EQ(*messages[2].member(u"id"), LSPJSONValue::string("abc"));
    respond(1, "{}");
    ASSERT_TRUE(future.isFinished());
    EXPECT_TRUE(future.result()->object.contains(u"result"));
}

// A new list replaces the document's old one, and an empty list clears it. The observer is called
// for both messages, so a view also learns about the clearing.
TEST_F(JSONRPCClientTest, DiagnosticsAreStoredPerDocumentAndObserved)
{
    QList<std::pair<QUrl, qsizetype>> observed;
    client->setDiagnosticsObserver([&](const QUrl& url, const QList<LSPDiagnostic>& list) { observed.append({ url, list.size() }); });
    // The path is spelled with %2B here, with a plain + in the second message and as a local file
    // in the lookup. All three must lead to the same entry, or the clearing would miss the stored
    // diagnostics.
    const QByteArray one = R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///p/a%2Bb.cpp","diagnostics":[
        {"range":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},"severity":1,"message":"bad"}]}})";
    transport->push(one);
    settle();
    // The server's spelling of the path and the editor's meet.
    const QUrl document = QUrl::fromLocalFile("/p/a+b.cpp");
    ASSERT_EQ(client->diagnostics(document).size(), 1);
    EXPECT_EQ(client->diagnostics(document)[0].message, "bad");
    transport->push(R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///p/a+b.cpp","diagnostics":[]}})");
    settle();
    EXPECT_TRUE(client->diagnostics(document).isEmpty());
    EXPECT_EQ(observed.size(), 2);
    EXPECT_TRUE(client->diagnostics(QUrl::fromLocalFile("/other")).isEmpty());
}

// A batch array is not unpacked: the response for id 1 inside it is ignored, so the waiter gets 2
// from the later plain object and not 1. Broken text does not end the connection either.
TEST_F(JSONRPCClientTest, NonObjectsAreDroppedAndReadingGoesOn)
{
    auto future = client->request("a", std::nullopt);
    transport->push("[{\"id\":1,\"result\":1}]");
    transport->push("{broken");
    transport->push("3");
    respond(1, "2");
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(*future.result()->object.find(u"result"), LSPJSONValue::integer(2));
}

// The error that ended the stream is handed to each waiter as it is, so the callers see the real
// cause without waiting for their timeouts.
TEST_F(JSONRPCClientTest, EndOfOutputFailsEveryWaiterAtOnce)
{
    auto first = client->request("a", std::nullopt);
    auto second = client->request("b", std::nullopt);
    settle();
    transport->end(LSPClientError::invalidMessage());
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    EXPECT_EQ(first.result().error(), LSPClientError::invalidMessage());
    EXPECT_EQ(second.result().error(), LSPClientError::invalidMessage());
    EXPECT_FALSE(client->isReading());
}

// A server that stops on its own is reported once, with how it ended, before its waiters fail; a
// connection the client closed itself is no loss.
TEST_F(JSONRPCClientTest, AServerThatStopsOnItsOwnIsReportedOnce)
{
    struct Case {
        const char* name;
        // Ends the connection in this case's way. It receives both objects as arguments because
        // the table is built before the case's own client exists.
        std::function<void(JSONRPCLanguageServerClient&, FakeLSPTransport&)> end;
        QStringList reported;
    };
    // The transport's own reason is reported if it has one; otherwise the text depends on whether
    // the output simply ended or could not be read. The last two cases expect no report, as the
    // client itself asked for the end.
    const Case cases[] = {
        { "killed", [](auto&, FakeLSPTransport& t) { t.reason = "killed by signal 9, SIGKILL"; t.end(); }, { "killed by signal 9, SIGKILL" } },
        { "ended without a reason", [](auto&, FakeLSPTransport& t) { t.end(); }, { "its output ended" } },
        { "garbled", [](auto&, FakeLSPTransport& t) { t.end(LSPClientError::invalidMessage()); }, { "it sent a message that could not be read" } },
        { "closed by the client", [](JSONRPCLanguageServerClient& c, FakeLSPTransport&) { c.closeConnection(); }, {} },
        { "ended while shutting down",
            [](JSONRPCLanguageServerClient& c, FakeLSPTransport& t) {
                auto initialized = c.initialize(std::nullopt);
                // The id is 2 because the waiting request of the loop below has already taken 1.
                t.push(R"({"jsonrpc":"2.0","id":2,"result":{"capabilities":{}}})");
                ASSERT_TRUE(LSPTesting::waitFor(initialized) && initialized.result());
                // The shutdown is started before the stream ends, which is what makes this end an
                // expected one. Its future is not needed here.
                c.shutdown();
                t.end();
            },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeClient(std::chrono::seconds(10));
        QStringList reported;
        // Set inside the observer to whether the waiter had already finished at that moment. It
        // has to stay false, so that whoever handles the failed request can already know that the
        // server is gone.
        bool waiterFailedFirst = false;
        auto waiting = client->request("a", std::nullopt);
        client->setConnectionLostObserver([&](const QString& reason) {
            reported.append(reason);
            waiterFailedFirst = waiting.isFinished();
        });
        settle();
        c.end(*client, *transport);
        ASSERT_TRUE(LSPTesting::waitFor(waiting));
        // Gives a second report the chance to arrive before the list is compared.
        Testing::drainPostedEvents();
        EXPECT_EQ(reported, c.reported);
        EXPECT_FALSE(waiterFailedFirst);
    }
}

// Closing fails the waiters within the call itself, so no event loop turn stands between it and
// the check.
TEST_F(JSONRPCClientTest, CloseConnectionFailsWaitersWithServerClosed)
{
    auto future = client->request("a", std::nullopt);
    settle();
    client->closeConnection();
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().error(), LSPClientError::serverClosed());
    EXPECT_TRUE(transport->closed);
}

// Follows one handshake from the request's params, through what the server's capabilities switch
// on, to the "initialized" notification.
TEST_F(JSONRPCClientTest, InitializeParamsAndNegotiation)
{
    makeClient(std::chrono::seconds(10), LSPJSONObject { { "k", LSPJSONValue::string("v") } });
    auto future = client->initialize(QUrl::fromLocalFile("/work/my project"));
    settle();
    const LSPJSONValue params = *sent()[0].member(u"params");
    EXPECT_EQ(*params.member(u"processId"), LSPJSONValue::null());
    // The path stays plain while the URI is percent-encoded. The folder's name is the path's last
    // component, again unencoded.
    EXPECT_EQ(*params.member(u"rootPath"), LSPJSONValue::string("/work/my project"));
    EXPECT_EQ(*params.member(u"rootUri"), LSPJSONValue::string("file:///work/my%20project"));
    EXPECT_EQ(*params.member(u"workspaceFolders"), json(R"([{"uri":"file:///work/my%20project","name":"my project"}])"));
    EXPECT_EQ(*params.member(u"initializationOptions"), json(R"({"k":"v"})"));
    // The capabilities are compared as a whole, so announcing a new one to servers means changing
    // this text too.
    EXPECT_EQ(*params.member(u"capabilities"), json(R"({
        "textDocument":{"completion":{"completionItem":{"snippetSupport":false,
            "resolveSupport":{"properties":["documentation","detail","additionalTextEdits"]},"dataSupport":true}},
            "hover":{},"definition":{},"references":{},"publishDiagnostics":{},"documentSymbol":{}},
        "workspace":{"symbol":{},"workspaceFolders":true},"general":{"positionEncodings":["utf-16"]}})"));
    respond(1, R"({"capabilities":{"textDocumentSync":{"change":2},"completionProvider":{"resolveProvider":true}}})");
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_TRUE(future.result().has_value());
    // The sync kind stood in the object form, under "change", where 2 means incremental.
    EXPECT_EQ(client->syncKind(), LanguageServerSyncKind::incremental);
    EXPECT_TRUE(client->supportsCompletionResolve());
    EXPECT_EQ(lastSent(), json(R"({"jsonrpc":"2.0","method":"initialized","params":{}})"));
}

// An empty options object is treated like none: the key is left out. The root members, by
// contrast, stay present with null.
TEST_F(JSONRPCClientTest, InitializeWithoutRootOrOptions)
{
    makeClient(std::chrono::seconds(10), LSPJSONObject {});
    client->initialize(std::nullopt);
    settle();
    const LSPJSONValue params = *sent()[0].member(u"params");
    for (const char16_t* key : { u"rootPath", u"rootUri", u"workspaceFolders" })
        EXPECT_EQ(*params.member(key), LSPJSONValue::null());
    EXPECT_FALSE(params.member(u"initializationOptions"));
    EXPECT_TRUE(params.member(u"capabilities")->isObject());
    // The root "/" has no last component: its whole path names the folder.
    EXPECT_EQ(*client->initializeParams(QUrl::fromLocalFile("/")).member(u"workspaceFolders"),
        json(R"([{"uri":"file:///","name":"/"}])"));
}

// The kind may be a bare number or an object's "change". Anything missing or unknown, such as 3 or
// the string "2", falls back to full, where whole texts are sent. Completion resolve is on only if
// a provider object says so; a provider of true is not enough.
TEST_F(JSONRPCClientTest, SyncKindAndResolveNegotiationTable)
{
    struct Case {
        const char* capabilities;
        LanguageServerSyncKind kind;
        bool resolve;
    };
    const Case cases[] = {
        { R"({"textDocumentSync":2})", LanguageServerSyncKind::incremental, false },
        { R"({"textDocumentSync":1,"completionProvider":{}})", LanguageServerSyncKind::full, false },
        { R"({"textDocumentSync":0,"completionProvider":true})", LanguageServerSyncKind::none, false },
        { R"({"textDocumentSync":{"openClose":true}})", LanguageServerSyncKind::full, false },
        { R"({"textDocumentSync":"2"})", LanguageServerSyncKind::full, false },
        { R"({"textDocumentSync":3,"completionProvider":{"resolveProvider":true}})", LanguageServerSyncKind::full, true },
        { R"({})", LanguageServerSyncKind::full, false },
    };
    for (const Case& c : cases) {
        // A new client per row keeps one row's negotiated values out of the next and makes the
        // request's id 1 again.
        makeClient(std::chrono::seconds(10));
        auto future = client->initialize(std::nullopt);
        respond(1, (QByteArray("{\"capabilities\":") + c.capabilities + "}").constData());
        ASSERT_TRUE(LSPTesting::waitFor(future)) << c.capabilities;
        EXPECT_EQ(client->syncKind(), c.kind) << c.capabilities;
        EXPECT_EQ(client->supportsCompletionResolve(), c.resolve) << c.capabilities;
    }
}

// A refused handshake leaves the client uninitialized, and the server's error code stays in the
// error text for whoever shows it.
TEST_F(JSONRPCClientTest, InitializeErrorSendsNoInitialized)
{
    auto future = client->initialize(std::nullopt);
    transport->push(R"({"id":1,"error":{"code":-32603,"message":"no"}})");
    ASSERT_TRUE(LSPTesting::waitFor(future));
    ASSERT_FALSE(future.result().has_value());
    EXPECT_EQ(future.result().error().kind, LSPClientError::Kind::requestFailed);
    EXPECT_TRUE(future.result().error().text.contains("-32603"));
    EXPECT_FALSE(client->isInitialized());
    settle();
    // Only the initialize request itself was sent, even after everything has settled.
    EXPECT_EQ(transport->sent.size(), 1);
}

// A client that never initialized closes its transport without a word, as there is no session to
// end. The future still finishes.
TEST_F(JSONRPCClientTest, ShutdownSendsShutdownThenExitOnlyWhenInitialized)
{
    auto never = client->shutdown();
    ASSERT_TRUE(LSPTesting::waitFor(never));
    EXPECT_TRUE(transport->closed);
    EXPECT_TRUE(transport->sent.isEmpty());

    makeClient(std::chrono::seconds(10));
    auto init = client->initialize(std::nullopt);
    respond(1, "{}");
    ASSERT_TRUE(LSPTesting::waitFor(init));
    auto shutdown = client->shutdown();
    respond(2);
    ASSERT_TRUE(LSPTesting::waitFor(shutdown));
    EXPECT_TRUE(shutdown.result().has_value());
    const auto messages = sent();
    // The four are initialize, initialized, shutdown and exit, in that order. Shutdown is a
    // request and takes id 2, while exit is a notification without one.
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(*messages[2].member(u"method"), LSPJSONValue::string("shutdown"));
    EXPECT_EQ(messages[3], json(R"({"jsonrpc":"2.0","method":"exit","params":null})"));
    EXPECT_TRUE(transport->closed);
}

// The file name has a space and a # to test the encoding: a bare # would start a fragment and cut
// the path short, so it must be sent as %23.
TEST_F(JSONRPCClientTest, DocumentNotificationsAndRequestParams)
{
    const QUrl url = QUrl::fromLocalFile("/p/a b#1.ts");
    const LSPDocumentIdentifier document { url, "typescript" };
    client->didOpen(EditorDomain::OpenFileBuffer(url, EditorDomain::EditorLanguageIdentifier::typescript, "x", 3, {}));
    // One notification carries both kinds of change in the given order. A change without a range
    // replaces the whole text.
    client->didChange(document, 4, { LanguageServerContentChange::full("y"), LanguageServerContentChange::ranged({ { 0, 1 }, { 0, 2 } }, "z") });
    // Given a whole buffer instead of a list of changes, the client sends its text as one change
    // without a range, with the buffer's own version.
    client->didChange(EditorDomain::OpenFileBuffer(url, EditorDomain::EditorLanguageIdentifier::typescript, "whole", 5, {}));
    client->didClose(document);
    client->references(document, { 2, 3 }, false);
    settle();
    const auto m = sent();
    // No handshake came first, so these messages are sent without waiting for one.
    ASSERT_EQ(m.size(), 5);
    EXPECT_EQ(*m[0].member(u"params"), json(R"({"textDocument":{"uri":"file:///p/a%20b%231.ts","languageId":"typescript","version":3,"text":"x"}})"));
    EXPECT_EQ(*m[1].member(u"params"), json(R"({"textDocument":{"uri":"file:///p/a%20b%231.ts","version":4},
        "contentChanges":[{"text":"y"},{"range":{"start":{"line":0,"character":1},"end":{"line":0,"character":2}},"text":"z"}]})"));
    EXPECT_EQ(*m[2].member(u"params"), json(R"({"textDocument":{"uri":"file:///p/a%20b%231.ts","version":5},"contentChanges":[{"text":"whole"}]})"));
    EXPECT_EQ(*m[3].member(u"params"), json(R"({"textDocument":{"uri":"file:///p/a%20b%231.ts"}})"));
    EXPECT_EQ(*m[4].member(u"params"), json(R"({"textDocument":{"uri":"file:///p/a%20b%231.ts"},"position":{"line":2,"character":3},"context":{"includeDeclaration":false}})"));
}

TEST_F(JSONRPCClientTest, ResolveSendsTheServersItemAndOnlyWhenSupported)
{
    // The data holds 1.0, which has to reach the server as a number; the comparison below would
    // fail on an integer 1.
    LSPCompletionItem item("label", "detail", "docs", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {},
        std::nullopt, LSPJSONValue::object({ { "n", LSPJSONValue::number(1.0) } }));
    // Before any handshake resolve counts as unsupported, so the same item comes back at once and
    // no message is sent.
    auto unsupported = client->resolveCompletionItem(item);
    ASSERT_TRUE(unsupported.isFinished());
    EXPECT_EQ(*unsupported.result(), item);
    EXPECT_TRUE(transport->sent.isEmpty());

    auto init = client->initialize(std::nullopt);
    respond(1, R"({"capabilities":{"completionProvider":{"resolveProvider":true}}})");
    ASSERT_TRUE(LSPTesting::waitFor(init));
    auto resolved = client->resolveCompletionItem(item);
    settle();
    // The missing insertText is filled in from the label, and the documentation the item already
    // has is not sent along.
    EXPECT_EQ(*lastSent().member(u"params"), json(R"({"label":"label","insertText":"label","detail":"detail","data":{"n":1.0}})"));
    respond(2, R"({"label":"label","detail":"more","documentation":{"kind":"markdown","value":"**d**"}})");
    ASSERT_TRUE(LSPTesting::waitFor(resolved));
    EXPECT_EQ(resolved.result()->documentation, QString("**d**"));
    // An answer that is not an object leaves the item as it was.
    auto again = client->resolveCompletionItem(item);
    // Initialize took id 1 and the first resolve 2, so this answer needs 3.
    respond(3, "null");
    ASSERT_TRUE(LSPTesting::waitFor(again));
    EXPECT_EQ(*again.result(), item);
}

// The presence of the error member decides, not its value. Its JSON text becomes the error's text,
// here "null".
TEST_F(JSONRPCClientTest, ErrorMemberFailsEvenWhenNull)
{
    auto future = client->completion({ QUrl::fromLocalFile("/a"), "c" }, { 0, 0 });
    transport->push(R"({"id":1,"error":null})");
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_EQ(future.result().error(), LSPClientError::requestFailed("null"));
}

// The operation's future is not the request's own, so its cancellation has to be passed on to the
// request underneath.
TEST_F(JSONRPCClientTest, CancellingAnOperationCancelsItsRequest)
{
    auto future = client->definition({ QUrl::fromLocalFile("/a"), "c" }, { 0, 0 });
    settle();
    future.cancel();
    Testing::processEventsUntil([&] { return transport->sent.size() == 2; });
    EXPECT_EQ(*lastSent().member(u"method"), LSPJSONValue::string("$/cancelRequest"));
}

// No event loop runs here, so each future must already be finished when it is returned; otherwise
// result() would block. Hover succeeds with an empty optional, which means no hover and not an
// error.
TEST(UnconfiguredLanguageServerClient, AnswersEmptyAtOnce)
{
    UnconfiguredLanguageServerClient client;
    const LSPDocumentIdentifier document { QUrl::fromLocalFile("/a"), "x" };
    EXPECT_TRUE(client.initialize(std::nullopt).result().has_value());
    EXPECT_EQ(client.syncKind(), LanguageServerSyncKind::full);
    EXPECT_TRUE(client.completion(document, {}).result()->isEmpty());
    EXPECT_TRUE(client.references(document, {}, true).result()->isEmpty());
    EXPECT_FALSE(client.hover(document, {}).result()->has_value());
    const LSPCompletionItem item("x");
    EXPECT_EQ(*client.resolveCompletionItem(item).result(), item);
}

/*
 * Drives a document session against a client that records its requests and a clock that moves only
 * when told to, so debounce times can be checked to the millisecond. Open and initialize requests
 * stay unanswered until a test finishes them, which leaves room for edits or second calls in
 * between. Edits are collected per document after documentDidChange() and leave in one message,
 * either when 180 ms pass without another edit or when flushPendingChange() asks for them. The
 * tests follow the version the server holds, since ranged edits make sense only on top of it.
 */
#include "LSPTestSupport.h"
#include "ManualLSPClock.h"
#include "RecordingClient.h"

#include "LSPApplication/LanguageServerDocumentSession.h"

#include <gtest/gtest.h>

using namespace LSPApplication;
using namespace LSPDomain;
using LSPTesting::RecordingClient;
using L = EditorDomain::EditorLanguageIdentifier;

namespace {

class DocumentSessionTest : public ::testing::Test {
public:
    // Also called by hand in the middle of a test to get a fresh session; it resets neither the
    // logs nor the counters.
    void SetUp() override
    {
        session = std::make_unique<LanguageServerDocumentSession>(
            [this](L, const QUrl&) -> QFuture<LSPResult<std::shared_ptr<LanguageServerClient>>> {
                // Counted before the failure check, so failed requests for a client count as well.
                ++providerCalls;
                if (providerFails)
                    return readyFuture<LSPResult<std::shared_ptr<LanguageServerClient>>>(std::unexpected(LSPClientError::requestFailed("no server")));
                // The member is read at each call, so a test can replace the client or switch
                // failure on after the session exists.
                return readyFuture<LSPResult<std::shared_ptr<LanguageServerClient>>>(client);
            },
            std::chrono::milliseconds(180), [this](const QUrl&) { return current; },
            [this](const QString& event, const QString& detail) { logs.append(event + " " + detail); }, clock);
    }

    // Opens the document and answers the request. The session must not hold it open already, or no
    // request appears and the first check fails. A failed ASSERT leaves only this helper, not the
    // test that called it.
    void open(qint64 version = 1)
    {
        auto future = session->openDocument(client, document, L::typescript, "abc", version);
        ASSERT_FALSE(client->opens.isEmpty());
        // Taken out of the list, so the next open() finds its own request in front.
        RecordingClient::finish(client->opens.takeFirst());
        ASSERT_TRUE(LSPTesting::waitFor(future));
        ASSERT_TRUE(session->isOpen(document));
    }
    // An insertion: the range is empty and the replaced text is "". Lines and columns count from 1
    // here and from 0 in the message to the server, so column 1 is sent as character 0.
    static EditorDomain::TextChange edit(qint64 column, const char* text)
    {
        return { { { 1, column }, { 1, column } }, "", text, 0, 0 };
    }
    // The whole text, such as "text2", only marks the version and is not built from the edits.
    void type(qint64 version, std::optional<EditorDomain::TextChange> change)
    {
        session->documentDidChange(document, L::typescript, "text" + QString::number(version), version, root, change);
    }
    // The condition is never true, so the middle call runs events for its full 5 ms. Used before
    // checking that nothing more was sent, when there is no event to wait for.
    void settle() { Testing::drainPostedEvents(); Testing::processEventsUntil([] { return false; }, 5); Testing::drainPostedEvents(); }
    // Matches entries that contain the name anywhere, not only at the start.
    QStringList logsNamed(const QString& event) const { return logs.filter(event); }

    std::shared_ptr<LSPTesting::ManualLSPClock> clock = std::make_shared<LSPTesting::ManualLSPClock>();
    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
    std::unique_ptr<LanguageServerDocumentSession> session;
    // Written with ".." on purpose: the session must reach the same document through the cleaned
    // path /p/src/a.ts.
    const QUrl document = QUrl::fromLocalFile("/p/src/../src/a.ts");
    const QUrl root = QUrl::fromLocalFile("/p");
    // What the session is told when it asks whether a document is still current.
    bool current = true;
    bool providerFails = false;
    int providerCalls = 0;
    QStringList logs;
};

} // namespace

TEST_F(DocumentSessionTest, InitializesOncePerKeyAndRetriesAfterFailure)
{
    const LanguageServerSessionKey key { "typescript", "/p" };
    auto first = session->ensureInitialized(client, key, L::typescript, root);
    auto second = session->ensureInitialized(client, key, L::typescript, root);
    // The second call joins the request that is already running.
    ASSERT_EQ(client->initializes.size(), 1);
    // One answer settles both callers, so both see the same error.
    RecordingClient::finish(client->initializes[0], std::unexpected(LSPClientError::requestFailed("boom")));
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    EXPECT_EQ(first.result().error().text, "boom");
    EXPECT_EQ(second.result().error().text, "boom");
    EXPECT_TRUE(logsNamed("lsp.initialize").isEmpty());

    // A failure is not remembered, so the next call sends a new request.
    auto third = session->ensureInitialized(client, key, L::typescript, root);
    ASSERT_EQ(client->initializes.size(), 2);
    RecordingClient::finish(client->initializes[1]);
    ASSERT_TRUE(LSPTesting::waitFor(third));
    EXPECT_TRUE(session->isInitialized(key));
    // Once initialized, the answer is ready at once and the client is not asked.
    EXPECT_TRUE(session->ensureInitialized(client, key, L::typescript, root).isFinished());
    EXPECT_EQ(client->initializes.size(), 2);
    // The duration is exactly 0.00 because the clock was never advanced.
    EXPECT_EQ(logsNamed("lsp.initialize"), QStringList { "lsp.initialize language=typescript root=/p durationMs=0.00" });
    // Forgetting the key makes the next call send a third request.
    session->invalidateSession(key);
    session->ensureInitialized(client, key, L::typescript, root);
    EXPECT_EQ(client->initializes.size(), 3);
}

TEST_F(DocumentSessionTest, OpensOnceAndSendsEditsMadeWhileOpening)
{
    auto first = session->openDocument(client, document, L::typescript, "abc", 1);
    auto second = session->openDocument(client, document, L::typescript, "abc", 1);
    // Made before the server has answered the open, so it has to be kept until then.
    type(2, edit(1, "x"));
    ASSERT_EQ(client->opens.size(), 1);
    EXPECT_EQ(client->opened[0].url, QUrl::fromLocalFile("/p/src/a.ts"));
    RecordingClient::finish(client->opens[0]);
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    // The edit goes at once, without waiting out the debounce.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return client->changes.size() == 1; }));
    EXPECT_EQ(client->changes[0].version, 2);
    EXPECT_EQ(session->sentVersion(document), 2);
}

TEST_F(DocumentSessionTest, EditsNotNewerThanTheOpenedVersionAreDropped)
{
    auto future = session->openDocument(client, document, L::typescript, "abc", 5);
    // The opened text is already version 5, so it holds this edit; sending it would apply it
    // twice.
    type(5, edit(1, "x"));
    RecordingClient::finish(client->opens[0]);
    ASSERT_TRUE(LSPTesting::waitFor(future));
    settle();
    EXPECT_FALSE(session->hasPendingChange(document));
    EXPECT_TRUE(client->changes.isEmpty());
}

TEST_F(DocumentSessionTest, BurstBecomesOneRangedChange)
{
    open(1);
    type(2, edit(1, "a"));
    clock->advance(std::chrono::milliseconds(100));
    type(3, edit(2, "b"));
    type(4, edit(3, "c"));
    // The last edits came at 100 ms, so at 279 ms only 179 ms have been quiet. The first edit's
    // own 180 ms have passed by now, which shows that later edits restart the wait.
    clock->advance(std::chrono::milliseconds(179));
    settle();
    EXPECT_TRUE(client->changes.isEmpty());
    // At 280 ms the full 180 ms have passed since the last edit.
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !client->changes.isEmpty(); }));
    settle();
    ASSERT_EQ(client->changes.size(), 1);
    // One message carries all three edits and the version of the newest.
    EXPECT_EQ(client->changes[0].version, 4);
    ASSERT_EQ(client->changes[0].changes.size(), 3);
    EXPECT_EQ(client->changes[0].changes[0], LanguageServerContentChange::ranged({ { 0, 0 }, { 0, 0 } }, "a"));
    // Column 3 becomes character 2. Each range refers to the text as the edits before it left it.
    EXPECT_EQ(client->changes[0].changes[2], LanguageServerContentChange::ranged({ { 0, 2 }, { 0, 2 } }, "c"));
    ASSERT_EQ(logsNamed("lsp.didChange").size(), 1);
    // Only the start is compared, which leaves the measured duration open.
    EXPECT_TRUE(logsNamed("lsp.didChange")[0].startsWith("lsp.didChange language=typescript path=/p/src/a.ts version=4 mode=incremental changes=3 durationMs="));
}

TEST_F(DocumentSessionTest, WholeTextWhenRangesCannotBeTrusted)
{
    // Each case makes edits after opening at version 1, and each must end in a single change with
    // the whole text.
    struct Case {
        const char* name;
        std::function<void(DocumentSessionTest&)> edits;
        LanguageServerSyncKind kind;
    };
    // In the gap case version 2 never arrives, so the range of version 3 refers to a text the
    // session has not followed. The last case sends versions 2 to 258, which is 257 edits in one
    // wait.
    const Case cases[] = {
        { "edit without a change", [](DocumentSessionTest& t) { t.type(2, std::nullopt); }, LanguageServerSyncKind::incremental },
        { "full server", [](DocumentSessionTest& t) { t.type(2, edit(1, "a")); }, LanguageServerSyncKind::full },
        { "version gap", [](DocumentSessionTest& t) { t.type(3, edit(1, "a")); }, LanguageServerSyncKind::incremental },
        { "257 edits", [](DocumentSessionTest& t) { for (int v = 2; v <= 258; ++v) t.type(v, edit(1, "a")); }, LanguageServerSyncKind::incremental },
    };
    for (const Case& c : cases) {
        // Client and sync kind are set before the session is rebuilt and the document opened, so
        // nothing carries over from the case before.
        client = std::make_shared<RecordingClient>();
        client->kind = c.kind;
        SetUp();
        open(1);
        c.edits(*this);
        clock->advance(std::chrono::milliseconds(180));
        ASSERT_TRUE(Testing::processEventsUntil([&] { return !client->changes.isEmpty(); })) << c.name;
        settle();
        ASSERT_EQ(client->changes.size(), 1) << c.name;
        EXPECT_EQ(client->changes[0].changes.size(), 1) << c.name;
        EXPECT_TRUE(client->changes[0].changes[0].isFull()) << c.name;
        EXPECT_TRUE(logs.last().contains("mode=full changes=1")) << c.name;
        // SetUp() keeps the logs, so they are emptied here for the next case.
        logs.clear();
    }
}

TEST_F(DocumentSessionTest, FlushSendsAtOnceUnloggedAndCancelsTheSleeper)
{
    open(1);
    type(2, edit(1, "a"));
    auto flushed = session->flushPendingChange(document);
    // The clock has not moved, so the send cannot come from the debounce.
    ASSERT_TRUE(LSPTesting::waitFor(flushed));
    ASSERT_EQ(client->changes.size(), 1);
    // Well past 180 ms: a debounce still waiting would send the edit a second time.
    clock->advance(std::chrono::seconds(1));
    settle();
    EXPECT_EQ(client->changes.size(), 1);
    EXPECT_TRUE(logsNamed("lsp.didChange").isEmpty());
    // Nothing pending, or a closed document: the provider is not even asked.
    const int calls = providerCalls;
    ASSERT_TRUE(LSPTesting::waitFor(session->flushPendingChange(document)));
    ASSERT_TRUE(LSPTesting::waitFor(session->flushPendingChange(QUrl::fromLocalFile("/p/other.ts"))));
    EXPECT_EQ(providerCalls, calls);
}

TEST_F(DocumentSessionTest, OvertakenSendAndFlushNeverRepeatEdits)
{
    open(1);
    // Changes now stay unanswered, which keeps the first send running while more happens.
    client->holdChanges = true;
    type(2, edit(1, "a"));
    clock->advance(std::chrono::milliseconds(180));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return client->heldChanges.size() == 1; }));
    // An edit joins while the first send is on the wire, and a query flushes.
    type(3, edit(2, "b"));
    auto flushed = session->flushPendingChange(document);
    settle();
    EXPECT_EQ(client->heldChanges.size(), 1); // the flush waits for the running send
    RecordingClient::finish(client->heldChanges[0]);
    // The second send starts only after the first was answered, so the server gets the versions in
    // order.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return client->heldChanges.size() == 2; }));
    RecordingClient::finish(client->heldChanges[1]);
    ASSERT_TRUE(LSPTesting::waitFor(flushed));
    ASSERT_EQ(client->changes.size(), 2);
    EXPECT_EQ(client->changes[1].version, 3);
    // Only the edit the server has not seen, on top of the version it holds.
    ASSERT_EQ(client->changes[1].changes.size(), 1);
    // Column 2 is sent as character 1, which is right only because the server already has the "a"
    // before it.
    EXPECT_EQ(client->changes[1].changes[0], LanguageServerContentChange::ranged({ { 0, 1 }, { 0, 1 } }, "b"));
    EXPECT_EQ(session->sentVersion(document), 3);
    EXPECT_FALSE(session->hasPendingChange(document));
}

TEST_F(DocumentSessionTest, FailuresDropThePendingChangeSoTheNextSendIsWhole)
{
    open(1);
    // The session asks for a client when it sends, so the failure comes after the debounce and not
    // at the edit.
    providerFails = true;
    type(2, edit(1, "a"));
    clock->advance(std::chrono::milliseconds(180));
    settle();
    EXPECT_FALSE(session->hasPendingChange(document));
    providerFails = false;
    type(3, edit(2, "b"));
    clock->advance(std::chrono::milliseconds(180));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return client->changes.size() == 1; }));
    // The server never saw version 2, so a range for version 3 would not fit its text.
    EXPECT_TRUE(client->changes[0].changes[0].isFull());
}

TEST_F(DocumentSessionTest, CloseSendsOnlyForOpenDocumentsAndLogsWhateverHappens)
{
    // The document was never opened, so the call neither sends nor logs.
    session->closeDocument(document, L::typescript, root);
    settle();
    EXPECT_TRUE(logs.isEmpty());
    open(1);
    // Without a root no close is sent, yet the document stops being open: the next open() would
    // fail if it had not.
    session->closeDocument(document, L::typescript, std::nullopt);
    settle();
    EXPECT_TRUE(client->closed.isEmpty());
    open(1);
    providerFails = true;
    session->closeDocument(document, L::typescript, root);
    // The close is logged although no client could be had, and the document can be opened again
    // afterwards.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !logsNamed("lsp.didClose").isEmpty(); }));
    EXPECT_TRUE(client->closed.isEmpty());
    providerFails = false;
    open(1);
    session->closeDocument(document, L::typescript, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return client->closed.size() == 1; }));
    // The server is given the cleaned path, the same one it was given on opening.
    EXPECT_EQ(client->closed[0].uri, QUrl::fromLocalFile("/p/src/a.ts"));
}

TEST_F(DocumentSessionTest, ADocumentNoLongerShownIsNotRecordedOpen)
{
    // Set before the answer arrives, as when the user has moved on while the server was still
    // opening the document.
    current = false;
    auto future = session->openDocument(client, document, L::typescript, "abc", 1);
    RecordingClient::finish(client->opens[0]);
    ASSERT_TRUE(LSPTesting::waitFor(future));
    settle();
    // The server accepted the open, but the session does not count the document as open.
    EXPECT_FALSE(session->isOpen(document));
    session->reset();
    EXPECT_FALSE(session->hasPendingChange(document));
}

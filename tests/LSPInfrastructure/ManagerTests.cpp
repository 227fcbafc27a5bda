/*
 * Drives LanguageServerManager without real server processes, so a test decides when a start
 * succeeds, fails or stays open. The fixture gives the manager a factory that records a promise
 * per start; a test asks for a client, pumps the event loop until that promise appears, then
 * settles it through finishStart. The fake clients add to a counter in the fixture and answer
 * shutdown with an error, which lets the tests see stops from outside. Keys matter throughout:
 * languages served by the same descriptor share one client per root, unless the fallback factory
 * is on.
 */
#include "LSPTestSupport.h"

#include "LSPInfrastructure/LanguageServerManager.h"
#include "LSPInfrastructure/UnconfiguredLanguageServerClient.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;
using L = EditorDomain::EditorLanguageIdentifier;

namespace {

// A client that counts its shutdowns and can fail them.
class CountingClient final : public LSPDomain::LanguageServerClient {
public:
    // The counter is borrowed. It must stay alive as long as shutdown can be called, which holds
    // for a fixture member used by managers local to a test body.
    explicit CountingClient(int* shutdowns) : shutdowns_(shutdowns) { }
    using LanguageServerClient::didChange;
    // Answers everything except shutdown and the connection-lost observer, which the tests need to
    // control themselves.
    UnconfiguredLanguageServerClient inner;
    QFuture<LSPResult<void>> initialize(const std::optional<QUrl>& r) override { return inner.initialize(r); }
    QFuture<LSPResult<void>> shutdown() override
    {
        // Counted before the error is returned, so a test can see both that the manager asked for
        // the stop and that it forgets the client even though the stop failed.
        ++*shutdowns_;
        return readyFuture<LSPResult<void>>(std::unexpected(LSPClientError::serverClosed()));
    }
    QFuture<LSPResult<void>> didOpen(const EditorDomain::OpenFileBuffer& b) override { return inner.didOpen(b); }
    // An override hides other base overloads of the same name, hence the using-declaration at the
    // top of the class.
    QFuture<LSPResult<void>> didChange(const LSPDocumentIdentifier& d, qint64 v, const QList<LanguageServerContentChange>& c) override { return inner.didChange(d, v, c); }
    QFuture<LSPResult<void>> didClose(const LSPDocumentIdentifier& d) override { return inner.didClose(d); }
    LanguageServerSyncKind syncKind() const override { return inner.syncKind(); }
    QFuture<LSPResult<QList<LSPCompletionItem>>> completion(const LSPDocumentIdentifier& d, const LSPPosition& p) override { return inner.completion(d, p); }
    QFuture<LSPResult<LSPCompletionItem>> resolveCompletionItem(const LSPCompletionItem& i) override { return inner.resolveCompletionItem(i); }
    QFuture<LSPResult<std::optional<LSPHover>>> hover(const LSPDocumentIdentifier& d, const LSPPosition& p) override { return inner.hover(d, p); }
    QFuture<LSPResult<QList<LSPDefinitionLocation>>> definition(const LSPDocumentIdentifier& d, const LSPPosition& p) override { return inner.definition(d, p); }
    QFuture<LSPResult<QList<LSPDefinitionLocation>>> references(const LSPDocumentIdentifier& d, const LSPPosition& p, bool i) override { return inner.references(d, p, i); }
    QList<LSPDiagnostic> diagnostics(const QUrl& u) const override { return inner.diagnostics(u); }
    QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> workspaceSymbols(const QString& q) override { return inner.workspaceSymbols(q); }
    QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> documentSymbols(const LSPDocumentIdentifier& d) override { return inner.documentSymbols(d); }
    void setDiagnosticsObserver(DiagnosticsObserver o) override { inner.setDiagnosticsObserver(std::move(o)); }
    // Kept here instead of being passed to inner, so a test can call it and play a server that
    // dies.
    void setConnectionLostObserver(ConnectionLostObserver o) override { lost = std::move(o); }
    ConnectionLostObserver lost;

private:
    int* shutdowns_;
};

// Starts are held until the test finishes them.
class ManagerTest : public ::testing::Test {
protected:
    using Result = LanguageServerManager::ClientResult;
    // Builds a manager whose starts stay open until finishStart is called. The lambdas hold the
    // fixture's this pointer, so the manager must not outlive the fixture.
    std::unique_ptr<LanguageServerManager> make(bool fallback = false)
    {
        auto factory = [this](const LSPProcessConfiguration& configuration) {
            configurations.append(configuration);
            // QPromise can be moved but not copied; the shared pointer lets the list hold it while
            // the factory still uses it.
            auto promise = std::make_shared<QPromise<Result>>();
            // Started but without a result, the future counts as running until finishStart or a
            // cancel.
            promise->start();
            starts.append(promise);
            return promise->future();
        };
        // Builds the path from the command alone and never looks at the disk: the command "clangd"
        // becomes /bin/clangd, installed or not.
        auto resolver = [](const LanguageServerDescriptor& d, const QUrl& root) {
            LSPProcessConfiguration configuration;
            configuration.executableURL = QUrl::fromLocalFile("/bin/" + d.command);
            configuration.workingDirectory = root;
            return readyFuture(configuration);
        };
        // Left empty, this means no fallback, and languages without a descriptor get an
        // unconfigured client. When set, it takes over even for languages the registry knows, and
        // its clients are ready without finishStart.
        LanguageServerManager::FallbackFactory fallbackFactory;
        if (fallback)
            fallbackFactory = [this](const QUrl&) { return readyFuture<Result>(newClient()); };
        return std::make_unique<LanguageServerManager>(LanguageServerRegistry::defaultRegistry(), fallbackFactory, factory, resolver);
    }
    LanguageServerManager::SharedClient newClient() { return std::make_shared<CountingClient>(&shutdowns); }
    // The index is the order in which starts began, so a test must first wait until starts has
    // grown past it. The result goes in before finish, because a finished future accepts no more
    // results.
    void finishStart(int index, Result result)
    {
        starts[index]->addResult(result);
        starts[index]->finish();
    }

    // Keeps the promises alive after the factory returns; destroying an unfinished QPromise would
    // cancel its future. Tests also read here whether the manager cancelled a start.
    QList<std::shared_ptr<QPromise<Result>>> starts;
    QList<LSPProcessConfiguration> configurations;
    int shutdowns = 0;
    const QUrl root = QUrl::fromLocalFile("/work/project");
};

} // namespace

TEST_F(ManagerTest, ConcurrentAskersShareOneStart)
{
    auto manager = make();
    auto first = manager->client(L::typescript, root);
    // Both asks must land on one key: javascript uses the typescript descriptor, and
    // /work/other/../project cleans up to /work/project.
    auto second = manager->client(L::javascript, QUrl::fromLocalFile("/work/other/../project"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 1; }));
    // Lets anything still queued run, so a wrongly scheduled second start would show up in the
    // count checked below.
    Testing::drainPostedEvents();
    EXPECT_EQ(manager->waiterCount({ "typescript", "/work/project" }), 2);
    const auto client = newClient();
    finishStart(0, client);
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    // Compares pointers: both askers get the very same client, not equal ones.
    EXPECT_EQ(*first.result(), client);
    EXPECT_EQ(*second.result(), client);
    EXPECT_EQ(starts.size(), 1);
    EXPECT_EQ(manager->activeClientCount(), 1);
    // A running client is handed out at once.
    auto again = manager->client(L::typescriptReact, root);
    // No events are pumped after the ask, so the future must already be finished when client()
    // returns.
    ASSERT_TRUE(again.isFinished());
    EXPECT_EQ(*again.result(), client);
    // Another root starts another server.
    manager->client(L::typescript, QUrl::fromLocalFile("/work/second"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 2; }));
}

// A server that stops on its own is let go and said to have stopped; the next ask starts a new
// one. A client already replaced is nobody's loss.
TEST_F(ManagerTest, AServerThatStopsIsLetGoAndTheNextAskStartsAnother)
{
    auto manager = make();
    QStringList stopped;
    // Joins the three signal arguments with spaces, so one string comparison checks the descriptor
    // id, the root and the reason.
    QObject::connect(manager.get(), &LanguageServerManager::serverStopped,
        [&](const QString& id, const QString& root, const QString& reason) { stopped.append(id + ' ' + root + ' ' + reason); });
    auto first = manager->client(L::cpp, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 1; }));
    // The cast is valid because newClient makes a CountingClient; it is needed to reach the stored
    // observer.
    const auto dead = std::static_pointer_cast<CountingClient>(newClient());
    finishStart(0, dead);
    ASSERT_TRUE(LSPTesting::waitFor(first));
    // The manager must have set its observer by the time the asker gets the client, or an early
    // death would go unnoticed.
    ASSERT_TRUE(dead->lost);

    // Runs the manager's observer on this call stack. The checks below pump no events, so the
    // signal and the removal must both happen before this call returns.
    dead->lost("killed by signal 9, SIGKILL");
    EXPECT_EQ(stopped, QStringList { "clangd /work/project killed by signal 9, SIGKILL" });
    EXPECT_EQ(manager->activeClientCount(), 0);
    // Asking for c after cpp still means clangd at the same root, so this ask reuses the key the
    // dead client held.
    auto second = manager->client(L::c, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 2; }));
    const auto next = newClient();
    finishStart(1, next);
    ASSERT_TRUE(LSPTesting::waitFor(second));
    EXPECT_EQ(*second.result(), next);

    // The key now belongs to the new client. Matching on the key alone would drop that healthy
    // client and report a second stop, so the manager has to tell the two clients apart.
    dead->lost("again");
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_EQ(manager->activeClientCount(), 1);
}

TEST_F(ManagerTest, FailedStartFailsEveryWaiterAndLeavesNothing)
{
    auto manager = make();
    auto first = manager->client(L::cpp, root);
    auto second = manager->client(L::c, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 1; }));
    // The start finishes normally with an error as its value; it is not cancelled. Both waiters
    // must receive that same error text.
    finishStart(0, std::unexpected(LSPClientError::requestFailed("no clangd")));
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    EXPECT_EQ(first.result().error().text, "no clangd");
    EXPECT_EQ(second.result().error().text, "no clangd");
    EXPECT_EQ(manager->activeClientCount(), 0);
    // A leftover pending entry would make the next ask join a dead start, and the wait for a
    // second start below would run out.
    EXPECT_EQ(manager->pendingCreationCount(), 0);
    manager->client(L::cpp, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 2; }));
}

TEST_F(ManagerTest, UnconfiguredAndFallbackKeys)
{
    auto manager = make();
    // No descriptor covers yaml, so the factory is not involved and nothing has to be finished by
    // hand.
    auto yaml = manager->client(L::yaml, root);
    ASSERT_TRUE(LSPTesting::waitFor(yaml));
    EXPECT_TRUE(dynamic_cast<UnconfiguredLanguageServerClient*>(yaml.result()->get()));
    EXPECT_EQ(manager->key(L::yaml, root).descriptorID, "unconfigured:yaml");
    // Calling result() blocks without running events, so this also relies on the second ask being
    // finished at once. Both asks give the same client.
    EXPECT_EQ(*manager->client(L::yaml, root).result(), *yaml.result());

    auto withFallback = make(true);
    // Fallback keys are built from the language, not the shared descriptor. Typescript and
    // javascript therefore get a client each, where the registry would give them one between them.
    EXPECT_EQ(withFallback->key(L::typescript, root).descriptorID, "fallback:typescript");
    auto ts = withFallback->client(L::typescript, root);
    auto js = withFallback->client(L::javascript, root);
    ASSERT_TRUE(LSPTesting::waitFor(ts) && LSPTesting::waitFor(js));
    EXPECT_NE(*ts.result(), *js.result());
}

TEST_F(ManagerTest, WaitersLeavingOneByOne)
{
    auto manager = make();
    auto first = manager->client(L::python, root);
    auto second = manager->client(L::python, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 1; }));
    // Cancelling one asker's future takes away one waiter and must leave the shared start running
    // for the other.
    first.cancel();
    // The outcome is not asserted here, since the next line reports the actual count if the wait
    // runs out.
    Testing::processEventsUntil([&] { return manager->waiterCount({ "python", "/work/project" }) == 1; });
    EXPECT_EQ(manager->waiterCount({ "python", "/work/project" }), 1);
    EXPECT_FALSE(starts[0]->future().isCanceled());
    second.cancel();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return manager->pendingCreationCount() == 0; }));
    // With the count gone from 2 to 1 to 0, nobody wants the server any more and the start itself
    // is cancelled.
    EXPECT_TRUE(starts[0]->future().isCanceled());
}

TEST_F(ManagerTest, ShutdownsStopAndForget)
{
    auto manager = make();
    auto ts = manager->client(L::typescript, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 1; }));
    finishStart(0, newClient());
    ASSERT_TRUE(LSPTesting::waitFor(ts));
    // Asked for typescript, stopped for javascript: the server serves both.
    auto stopped = manager->shutdownClients(L::javascript);
    // The stop finishes even though the fake client answers shutdown with an error.
    ASSERT_TRUE(LSPTesting::waitFor(stopped));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(manager->activeClientCount(), 0);

    // Stopping a key that is still starting cancels the start.
    manager->client(L::cpp, root);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return starts.size() == 2; }));
    // c and cpp share the clangd key, so this hits the start made for cpp. The shutdown must
    // finish although the held start never does.
    ASSERT_TRUE(LSPTesting::waitFor(manager->shutdownClient(L::c, root)));
    EXPECT_TRUE(Testing::processEventsUntil([&] { return starts[1]->future().isCanceled(); }));
    EXPECT_EQ(manager->pendingCreationCount(), 0);
}

TEST_F(ManagerTest, ShutdownAllStopsEveryClientIncludingOnesAddedMeanwhile)
{
    // Fallback mode gives every language here its own client at once, so the loop leaves three
    // running clients.
    auto manager = make(true);
    for (L language : { L::typescript, L::python, L::cpp })
        ASSERT_TRUE(LSPTesting::waitFor(manager->client(language, root)));
    auto all = manager->shutdownAll();
    // A client asked for while the others stop is stopped as well.
    auto late = manager->client(L::java, root);
    // No events were pumped between shutdownAll and the late ask, so that ask arrives while the
    // stop is still under way.
    ASSERT_TRUE(LSPTesting::waitFor(all));
    ASSERT_TRUE(LSPTesting::waitFor(late));
    // Three clients from the loop and the late java one. A stop that worked from a list taken at
    // the beginning would reach 3 and leave java running.
    EXPECT_EQ(shutdowns, 4);
    EXPECT_EQ(manager->activeClientCount(), 0);
    EXPECT_EQ(manager->pendingCreationCount(), 0);
}

TEST_F(ManagerTest, ProcessConfigurationNeedsADescriptor)
{
    auto manager = make(true);
    // The fallback factory supplies clients, not processes, so a language without a descriptor has
    // no configuration even with the fallback on.
    auto none = manager->processConfiguration(L::yaml, root);
    ASSERT_TRUE(LSPTesting::waitFor(none));
    EXPECT_FALSE(none.result());
    auto clangd = manager->processConfiguration(L::c, root);
    ASSERT_TRUE(LSPTesting::waitFor(clangd));
    EXPECT_EQ(clangd.result()->executableURL.toLocalFile(), "/bin/clangd");
}

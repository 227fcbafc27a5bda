/*
 * Drives the JSON-RPC client against a scripted Python server, talking over the standard streams
 * of a real child process. A test names a scenario, `start` launches the server with it and builds
 * the client on the transport, and the test runs the event loop until a future finishes or a state
 * is reached. Two kinds of time are at work: request time-outs follow a manual clock that stands
 * still until a test advances it, while process start, input, output and exit take real time.
 */
#include "LSPTestSupport.h"
#include "ManualLSPClock.h"

#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LanguageServerManager.h"
#include "LSPInfrastructure/StdioLSPTransport.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {

// The client over the scripted server of fake_lsp_server.py, started as a real child process.
class FakeServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so `start` can rely on
        // `python` being set.
        python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            GTEST_SKIP() << "python3 is not installed; the scripted server needs it";
    }

    // Launches the server and leaves both transport and client in the fixture; the reference
    // returned points to the fixture's client. A second call in one test would replace both.
    JSONRPCLanguageServerClient& start(const QString& scenario, std::chrono::milliseconds killGrace = std::chrono::seconds(2))
    {
        LSPProcessConfiguration configuration;
        configuration.executableURL = QUrl::fromLocalFile(python);
        configuration.arguments = { TOLVA_FAKE_LSP_SERVER, scenario, directory.filePath("log") };
        configuration.workingDirectory = QUrl::fromLocalFile(directory.path());
        // The child gets this PATH instead of the test's own, so the interpreter is named by its
        // full path above.
        configuration.environment = { { "PATH", "/usr/bin:/bin" } };
        StdioLSPTransport::Options options;
        options.killGrace = killGrace;
        auto started = StdioLSPTransport::start(configuration, options);
        EXPECT_TRUE(started.has_value());
        transport = std::shared_ptr<StdioLSPTransport>(std::move(*started));
        // The ten seconds are counted on the manual clock, so a slow machine cannot make a request
        // time out by itself. The transport is shared so that tests can still ask it for the pid
        // and the exit.
        client = std::make_unique<JSONRPCLanguageServerClient>(transport, std::chrono::seconds(10), std::nullopt, clock);
        return *client;
    }

    // Signal 0 delivers nothing and just asks whether the process exists. A child that has ended
    // but was not yet waited for still exists, so this becomes true after it has been reaped.
    // errno is read right after the failed call, before anything else can change it.
    bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

    QString python;
    // Members are destroyed in reverse order, so the fixture lets go of the client first, then of
    // the transport, and the server's working directory is removed last.
    QTemporaryDir directory;
    std::shared_ptr<LSPTesting::ManualLSPClock> clock = std::make_shared<LSPTesting::ManualLSPClock>();
    std::shared_ptr<StdioLSPTransport> transport;
    std::unique_ptr<JSONRPCLanguageServerClient> client;
    // The path has a space, a non-ASCII letter, `#` and `+`. In a URI these need care: an
    // unescaped `#`, for one, would start a fragment and cut the path short.
    const LSPDocumentIdentifier document { QUrl::fromLocalFile("/tmp/a b/ü#+.ts"), "typescript" };
};

} // namespace

TEST_F(FakeServerTest, RoundTripThroughARealProcess)
{
    auto& client = start("normal");
    auto init = client.initialize(QUrl::fromLocalFile(directory.path()));
    // `result()` blocks the thread until the future has finished, so the event loop is run first;
    // blocking straight away would hold up the loop that has to handle the reply.
    ASSERT_TRUE(LSPTesting::waitFor(init));
    ASSERT_TRUE(init.result().has_value());
    EXPECT_EQ(client.syncKind(), LanguageServerSyncKind::incremental);

    client.didOpen(EditorDomain::OpenFileBuffer(document.uri, EditorDomain::EditorLanguageIdentifier::typescript, "let x", 1, {}));
    // Opening a document is a notification and gets no reply, so the test polls for the
    // diagnostics that the server sends in its own time.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !client.diagnostics(document.uri).isEmpty(); }));
    EXPECT_EQ(client.diagnostics(document.uri)[0].message, "fake error");

    auto items = client.completion(document, { 0, 1 });
    ASSERT_TRUE(LSPTesting::waitFor(items));
    ASSERT_EQ(items.result()->size(), 2);
    EXPECT_EQ(items.result()->at(0).kind, 3);

    const pid_t pid = transport->pid();
    auto shutdown = client.shutdown();
    ASSERT_TRUE(LSPTesting::waitFor(shutdown));
    EXPECT_TRUE(shutdown.result().has_value());
    // The answer to the shutdown request arrives while the process may still be ending, so the
    // exit is awaited separately.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return transport->hasExited(); }));
    EXPECT_TRUE(processGone(pid));
}

TEST_F(FakeServerTest, SilentServerTimesOutAndTheLateAnswerIsDropped)
{
    auto& client = start("silent");
    auto future = client.completion(document, {});
    // The time-out has to be scheduled before the clock moves. If the clock went to 10 s first, a
    // timer set afterwards would be due at 20 s and the request would stay open.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return clock->pendingCount() == 1; }));
    clock->advance(std::chrono::seconds(10));
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_EQ(future.result().error(), LSPClientError::requestFailed("textDocument/completion timed out"));
}

TEST_F(FakeServerTest, HeaderWithoutBodyWaitsUntilTheServerExits)
{
    auto& client = start("header-only");
    auto future = client.completion(document, {});
    // The server has announced a body it does not send, so the request stays open until this
    // message makes the server leave. The clock is not advanced, which rules out the time-out as
    // the cause.
    auto exit = client.notify("exit", std::nullopt);
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_EQ(future.result().error(), LSPClientError::serverClosed());
}

TEST_F(FakeServerTest, OversizedLengthIsInvalidMessage)
{
    auto& client = start("huge-length");
    auto future = client.completion(document, {});
    ASSERT_TRUE(LSPTesting::waitFor(future));
    EXPECT_EQ(future.result().error(), LSPClientError::invalidMessage());
    // After an unusable length the start of the next message cannot be known, so reading stops
    // instead of skipping ahead as it does for broken JSON.
    EXPECT_FALSE(client.isReading());
}

TEST_F(FakeServerTest, BrokenJSONAndBatchesAreSkipped)
{
    auto& client = start("garbage");
    auto future = client.completion(document, {});
    ASSERT_TRUE(LSPTesting::waitFor(future));
    ASSERT_TRUE(future.result().has_value());
    // The two items prove that the reader went past the bad messages and still matched the proper
    // answer to its request.
    EXPECT_EQ(future.result()->size(), 2);
}

TEST_F(FakeServerTest, DeathMidRequestFailsWaitersAtOnce)
{
    auto& client = start("die");
    auto first = client.completion(document, {});
    // Two requests are open at once, so one end of the stream has to fail both.
    auto second = client.definition(document, {});
    ASSERT_TRUE(LSPTesting::waitFor(first) && LSPTesting::waitFor(second));
    EXPECT_EQ(first.result().error(), LSPClientError::serverClosed());
    EXPECT_EQ(second.result().error(), LSPClientError::serverClosed());
    // Nothing waited for the clock.
    EXPECT_EQ(clock->pendingCount(), 0);
    // A later request fails on the write or waits for its time-out; it never hangs unanswered.
    auto later = client.completion(document, {});
    clock->advance(std::chrono::seconds(10));
    ASSERT_TRUE(LSPTesting::waitFor(later));
    EXPECT_FALSE(later.result().has_value());
}

TEST_F(FakeServerTest, ServerIgnoringSIGTERMIsKilledAndReaped)
{
    // The grace period belongs to the transport, which is not given the manual clock, so it passes
    // in real time and is kept short here.
    start("ignore-term", std::chrono::milliseconds(200));
    const pid_t pid = transport->pid();
    // Let it install its handler first.
    auto init = client->initialize(std::nullopt);
    ASSERT_TRUE(LSPTesting::waitFor(init));
    transport->close();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return transport->hasExited(); }));
    // Holds just when the child was waited for as well as killed; a zombie would still answer
    // signal 0.
    EXPECT_TRUE(processGone(pid));
}

TEST_F(FakeServerTest, StandardErrorFloodDoesNotStall)
{
    auto& client = start("stderr-flood");
    auto future = client.completion(document, {});
    // A pipe holds a limited amount, so a child whose error output nobody reads blocks in its
    // write and does not get to answer. The wait is twice the default to leave room for the flood.
    ASSERT_TRUE(LSPTesting::waitFor(future, 20000));
    ASSERT_TRUE(future.result().has_value());
    EXPECT_EQ(future.result()->size(), 2);
}

TEST_F(FakeServerTest, ServerRequestWithTheSameIdDoesNotAnswerOurs)
{
    auto& client = start("server-request");
    auto future = client.completion(document, {});
    ASSERT_TRUE(LSPTesting::waitFor(future));
    ASSERT_TRUE(future.result().has_value());
    // Each side of JSON-RPC numbers its own requests, so an equal id alone does not make a message
    // an answer. Taking the server's request for one would not give these two items.
    EXPECT_EQ(future.result()->size(), 2);
}

TEST(StdioLSPTransport, MissingProgramFailsToStart)
{
    LSPProcessConfiguration configuration;
    configuration.executableURL = QUrl::fromLocalFile("/nonexistent/server");
    EXPECT_FALSE(StdioLSPTransport::start(configuration).has_value());
    // The manager's factory turns that into a failed start naming the program.
    auto made = LanguageServerManager::defaultProcessClientFactory()(configuration);
    // The failure is there at once, without the event loop; asking for the result of an unfinished
    // future would block.
    ASSERT_TRUE(made.isFinished());
    ASSERT_FALSE(made.result().has_value());
    EXPECT_TRUE(made.result().error().text.contains("/nonexistent/server"));
}

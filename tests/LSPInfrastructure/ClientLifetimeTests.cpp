// A language-server client that outlives the application object it started under: a server still
// stopping when its workspace's application ends, as happens between two windows' applications
// in one process. Each test makes its own application objects (this suite has no main of its own
// that makes one): destroying one also ends Qt's global thread pool.
#include "LSPTestSupport.h"

#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/StdioLSPTransport.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {

std::unique_ptr<QCoreApplication> makeApplication()
{
    static int argc = 1;
    static char name[] = "LSPInfrastructureLifetimeTests";
    static char* argv[] = { name, nullptr };
    return std::make_unique<QCoreApplication>(argc, argv);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The server's answers reach the client in the next application's event loop, and tearing the
// client down while the server answers ends the request and the server; nothing of the first
// application (its thread pool) is used after it is gone.
TEST(LanguageServerClientLifetime, AClientThatOutlivedItsApplicationKeepsReadingAndEndsCleanly)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed; the scripted server needs it";
    auto application = makeApplication();
    QTemporaryDir directory;
    LSPProcessConfiguration configuration;
    configuration.executableURL = QUrl::fromLocalFile(python);
    configuration.arguments = { TOLVA_FAKE_LSP_SERVER, "normal" };
    configuration.workingDirectory = QUrl::fromLocalFile(directory.path());
    configuration.environment = { { "PATH", "/usr/bin:/bin" } };
    auto started = StdioLSPTransport::start(configuration);
    ASSERT_TRUE(started.has_value());
    auto transport = std::shared_ptr<StdioLSPTransport>(std::move(*started));
    const pid_t pid = transport->pid();
    auto client = std::make_unique<JSONRPCLanguageServerClient>(transport, std::chrono::seconds(10), std::nullopt);
    auto initialized = client->initialize(QUrl::fromLocalFile(directory.path()));
    ASSERT_TRUE(LSPTesting::waitFor(initialized));
    ASSERT_TRUE(initialized.result().has_value());

    // The client now waits for the server's next message while its application ends.
    application.reset();
    application = makeApplication();

    const LSPDocumentIdentifier document { QUrl::fromLocalFile(directory.filePath("a.ts")), "typescript" };
    auto items = client->completion(document, { 0, 1 });
    ASSERT_TRUE(LSPTesting::waitFor(items));
    ASSERT_TRUE(items.result().has_value());
    EXPECT_EQ(items.result()->size(), 2);

    // Torn down with an answer on its way: the request ends as closed and the server stops.
    auto pending = client->request("textDocument/definition",
        LSPTesting::json(R"({"textDocument":{"uri":"file:///a.ts"},"position":{"line":0,"character":1}})"));
    client.reset();
    transport.reset();
    ASSERT_TRUE(pending.isFinished());
    ASSERT_EQ(pending.result().error(), LSPClientError::serverClosed());
    EXPECT_TRUE(Testing::processEventsUntil([&] { return processGone(pid); }));
    application.reset();
}

} // namespace

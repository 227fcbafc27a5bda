// Against the real servers scripts/bootstrap installs: clangd from Debian, and
// typescript-language-server from the locked npm packages in the build tree.
#include "LSPTestSupport.h"

#include "EditorEngine/TextBuffer.h"
#include "LSPApplication/LanguageServerDocumentSession.h"
#include "LSPDomain/LSPFutures.h"
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LSPProcessEnvironment.h"
#include "LSPInfrastructure/LanguageServerManager.h"
#include "LSPInfrastructure/StdioLSPTransport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;
using L = EditorDomain::EditorLanguageIdentifier;

namespace {

// Tries the configured build tree first, then the build folder inside the source tree. An empty
// string tells the caller to skip its test.
QString typescriptServer()
{
    const QStringList folders { QStringLiteral(TOLVA_BUILD_TREE), QStringLiteral(TOLVA_SOURCE_TREE "/build") };
    for (const QString& folder : folders) {
        const QString candidate = folder + "/lsp-servers/node_modules/.bin/typescript-language-server";
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

// A project whose path has a space, "#", "+" and a non-ASCII letter.
class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In a URL a bare "#" would start a fragment, and the space and ü need encoding. A step
        // that builds or reads file URLs by joining strings would therefore fail in these tests.
        projectPath = base.filePath("my proj#1+ü");
        ASSERT_TRUE(QDir().mkpath(projectPath));
    }
    QUrl write(const QString& name, const QByteArray& text)
    {
        QFile file(projectPath + "/" + name);
        // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return
        // void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return QUrl::fromLocalFile(projectPath + "/" + name);
    }
    std::shared_ptr<LanguageServerClient> start(const QString& program, const QStringList& arguments)
    {
        LSPProcessConfiguration configuration;
        configuration.executableURL = QUrl::fromLocalFile(program);
        configuration.arguments = arguments;
        configuration.workingDirectory = QUrl::fromLocalFile(projectPath);
        configuration.environment = LSPProcessEnvironment::make(LSPProcessEnvironment::current(), "/usr/local/bin:/usr/bin:/bin", std::nullopt);
        auto started = StdioLSPTransport::start(configuration);
        EXPECT_TRUE(started.has_value());
        // Shared between the client and the fixture, so shutDown can still ask for the process id.
        // A second start in the same test would replace it.
        transport = std::shared_ptr<StdioLSPTransport>(std::move(*started));
        return std::make_shared<JSONRPCLanguageServerClient>(transport, std::chrono::seconds(20), std::nullopt);
    }
    void initialize(LanguageServerClient& client)
    {
        auto init = client.initialize(QUrl::fromLocalFile(projectPath));
        ASSERT_TRUE(LSPTesting::waitFor(init, 30000));
        ASSERT_TRUE(init.result().has_value()) << init.result().error().text.toStdString();
    }
    // Pumps events until accept likes the client's current list, for at most 30 seconds, and
    // returns that list either way. Callers must check the result, since a wait that ran out looks
    // the same as a good one.
    QList<LSPDiagnostic> awaitDiagnostics(LanguageServerClient& client, const QUrl& url, const std::function<bool(const QList<LSPDiagnostic>&)>& accept)
    {
        QList<LSPDiagnostic> last;
        client.setDiagnosticsObserver([&](const QUrl& u, const QList<LSPDiagnostic>& list) {
            if (u.toLocalFile() == url.toLocalFile())
                last = list;
        });
        Testing::processEventsUntil([&] { return accept(client.diagnostics(url)); }, 30000);
        // The observer refers to locals of this function, so it has to be removed before
        // returning; diagnostics can keep arriving afterwards.
        client.setDiagnosticsObserver(nullptr);
        return client.diagnostics(url);
    }
    // Shutdown ends the server and everything it started (its whole process group).
    void shutDown(std::shared_ptr<LanguageServerClient> client)
    {
        // Read before the shutdown, while the process is surely still known. Using it as a group
        // id relies on the server leading its own process group.
        const pid_t group = transport->pid();
        auto done = client->shutdown();
        ASSERT_TRUE(LSPTesting::waitFor(done, 20000));
        EXPECT_TRUE(done.result().has_value());
        // Signal 0 sends nothing and just asks whether the group exists, and the negative id
        // addresses the group. ESRCH means not one process of it is left, helpers included.
        EXPECT_TRUE(Testing::processEventsUntil([&] { return ::kill(-group, 0) != 0 && errno == ESRCH; }, 10000));
    }

    QTemporaryDir base;
    QString projectPath;
    // Declared last and so released first, before the temporary folder is removed.
    std::shared_ptr<StdioLSPTransport> transport;
};

} // namespace

TEST_F(RealServerTest, ClangdDiagnosticsCompletionAndDefinitionAcrossFiles)
{
    const QString clangd = QStandardPaths::findExecutable("clangd");
    if (clangd.isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    write("other.h", "int helper(int value);\n");
    // Missing_name is left undeclared to provoke a diagnostic. The rest is valid, so completion
    // and definition have real targets.
    const QByteArray source = "#include \"other.h\"\nstruct Point { int member; };\nint use(Point p) { return p.member + helper(missing_name); }\n";
    const QUrl main = write("main.cpp", source);
    auto client = start(clangd, {});
    initialize(*client);
    EXPECT_EQ(client->syncKind(), LanguageServerSyncKind::incremental);
    client->didOpen(EditorDomain::OpenFileBuffer(main, L::cpp, QString::fromUtf8(source), 1, {}));
    const auto diagnostics = awaitDiagnostics(*client, main, [](const auto& list) { return !list.isEmpty(); });
    ASSERT_FALSE(diagnostics.isEmpty());
    EXPECT_TRUE(std::any_of(diagnostics.begin(), diagnostics.end(), [](const auto& d) { return d.message.contains("missing_name"); }));

    const LSPDocumentIdentifier document { main, "cpp" };
    const qint64 afterDot = source.split('\n')[2].indexOf("p.") + 2;
    auto completion = client->completion(document, { 2, afterDot });
    ASSERT_TRUE(LSPTesting::waitFor(completion, 20000));
    ASSERT_TRUE(completion.result().has_value());
    const QList<LSPCompletionItem> items = *completion.result();
    // Searches inside the label, because a server may decorate the bare member name.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.label.contains("member"); }));

    // One column past the start of "helper", so the position lies inside the word.
    auto definition = client->definition(document, { 2, source.split('\n')[2].indexOf("helper") + 1 });
    ASSERT_TRUE(LSPTesting::waitFor(definition, 20000));
    ASSERT_TRUE(definition.result().has_value());
    ASSERT_FALSE(definition.result()->isEmpty());
    // The header was never opened through didOpen, so clangd found it through the include.
    // Comparing local paths ignores differences in how the same URL is percent-encoded.
    EXPECT_EQ(definition.result()->at(0).uri.toLocalFile(), projectPath + "/other.h");
    shutDown(client);
}

TEST_F(RealServerTest, TypeScriptDiagnosticsAndMemberCompletion)
{
    const QString server = typescriptServer();
    if (server.isEmpty() || QStandardPaths::findExecutable("node").isEmpty())
        GTEST_SKIP() << "typescript-language-server or node is missing (scripts/bootstrap installs them)";
    // The second line stops after "point." to give member completion a place to work, and the
    // third assigns a string to a number to give a type error.
    const QByteArray source = "const point = { member: 1 };\npoint.\nconst wrong: number = 'text';\n";
    const QUrl file = write("index.ts", source);
    // Written before the server starts, so the folder is already a TypeScript project when it is
    // opened.
    write("tsconfig.json", "{}");
    auto client = start(server, { "--stdio" });
    initialize(*client);
    EXPECT_EQ(client->syncKind(), LanguageServerSyncKind::incremental);
    client->didOpen(EditorDomain::OpenFileBuffer(file, L::typescript, QString::fromUtf8(source), 1, {}));
    const auto diagnostics = awaitDiagnostics(*client, file, [](const auto& list) { return list.size() >= 1; });
    ASSERT_FALSE(diagnostics.isEmpty());
    auto completion = client->completion({ file, "typescript" }, { 1, 6 });
    ASSERT_TRUE(LSPTesting::waitFor(completion, 20000));
    ASSERT_TRUE(completion.result().has_value());
    QStringList labels;
    const QList<LSPCompletionItem> items = *completion.result();
    for (const auto& item : items)
        labels.append(item.label);
    EXPECT_TRUE(labels.contains("member")) << labels.mid(0, 10).join(",").toStdString();
    shutDown(client);
}

TEST_F(RealServerTest, RandomEditsThroughTheSessionEndWithTheFinalTextsDiagnostics)
{
    const QString clangd = QStandardPaths::findExecutable("clangd");
    if (clangd.isEmpty())
        GTEST_SKIP() << "clangd is not installed (scripts/bootstrap installs it)";
    QByteArray initial = "int main() {\n";
    for (int i = 0; i < 20; ++i)
        initial += "  int v" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    initial += "  return 0;\n}\n";
    const QUrl url = write("edits.cpp", initial);
    auto client = start(clangd, {});
    initialize(*client);
    // The provider hands out the one client already started, so the session's edits and the
    // diagnostics read below go through the same server.
    LSPApplication::LanguageServerDocumentSession session(
        [client](L, const QUrl&) { return readyFuture<LSPResult<std::shared_ptr<LanguageServerClient>>>(client); },
        std::chrono::milliseconds(20), [](const QUrl&) { return true; }, {});
    auto opened = session.openDocument(client, url, L::cpp, QString::fromUtf8(initial), 1);
    ASSERT_TRUE(LSPTesting::waitFor(opened));

    EditorEngine::TextBuffer buffer(QString::fromUtf8(initial));
    // A fixed seed, so a failing run of edits can be repeated.
    QRandomGenerator random(42);
    qint64 version = 1;
    for (int step = 0; step < 60; ++step) {
        // Comments at the start or the end of a body line, or a new line, keep it valid C++.
        const qint64 line = 2 + random.bounded(20);
        // Columns count from 1, so the content length plus one is the place after the last
        // character. With line between 2 and 21, an edit stays inside the body, which can only
        // grow.
        const qint64 column = random.bounded(2) == 0 ? 1 : buffer.lineContentLength(line) + 1;
        // Steps 0, 5, 10 and so on up to 55 insert 12 line breaks; the other 48 insert a comment
        // naming their step.
        const QString text = step % 5 == 0 ? QStringLiteral("\n") : QStringLiteral("/*%1*/").arg(step);
        const EditorDomain::TextEdit edit { { { line, column }, { line, column } }, text };
        const EditorDomain::TextChange change = buffer.apply(edit);
        // The version goes up before it is sent: 2 for the first edit, 61 for the sixtieth and 62
        // for the broken line. The session gets the new text together with the change that led to
        // it.
        session.documentDidChange(url, L::cpp, buffer.storage(), ++version, QUrl::fromLocalFile(projectPath), change);
        // The condition is never true, so this pumps events for the full 5 ms. Doing it on some
        // steps only varies how many edits have gathered when the session gets to run.
        if (step % 7 == 0)
            Testing::processEventsUntil([] { return false; }, 5);
    }
    // The text ends in a line break, so the buffer's final line is empty and last is the closing
    // brace. The broken line goes in before the return, on line last - 1.
    const qint64 last = buffer.lineCount() - 1;
    const EditorDomain::TextEdit broken { { { last - 1, 1 }, { last - 1, 1 } }, QStringLiteral("  int z = final_undefined;\n") };
    const EditorDomain::TextChange change = buffer.apply(broken);
    session.documentDidChange(url, L::cpp, buffer.storage(), ++version, QUrl::fromLocalFile(projectPath), change);
    // Whatever the session still holds back has to reach the server first, or the wait below could
    // be watching an older text.
    ASSERT_TRUE(LSPTesting::waitFor(session.flushPendingChange(url)));

    // Earlier edits may still produce lists of their own, so the wait accepts just a list that
    // names the final error.
    const auto diagnostics = awaitDiagnostics(*client, url, [](const auto& list) {
        return std::any_of(list.begin(), list.end(), [](const auto& d) { return d.message.contains("final_undefined"); });
    });
    // The one error is the final text's, where the final text has it: no edit was lost or doubled.
    QList<LSPDiagnostic> errors;
    // Severity 1 is an error in the protocol. Warnings, such as those for unused variables, do not
    // count.
    for (const auto& diagnostic : diagnostics)
        if (diagnostic.severity == 1)
            errors.append(diagnostic);
    // Calling value() past the end gives an empty diagnostic, so this message can be built with no
    // errors or just one.
    ASSERT_EQ(errors.size(), 1) << errors.value(0).message.toStdString() << " / " << errors.value(1).message.toStdString();
    EXPECT_TRUE(errors[0].message.contains("final_undefined"));
    // The buffer counts lines from 1 and the protocol from 0, so line last - 1 is reported as last
    // - 2. A lost or repeated line break would shift this number.
    EXPECT_EQ(errors[0].range.start.line, last - 2);
    shutDown(client);
}

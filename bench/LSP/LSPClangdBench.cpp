// clangd through the application's client: didOpen of a 5,000-line C++ file until its first
// diagnostics arrive, then completion round trips. Prints the figures; skips without clangd.
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LSPProcessEnvironment.h"
#include "LSPInfrastructure/LanguageServerManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {
// Turns the event loop while it waits, so that work delivered on this thread can finish the
// future; blocking here would hold that work up. Gives up after 60 seconds and returns false, and
// then the future has no result to read yet.
template <typename T>
bool wait(const QFuture<T>& future)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.isFinished();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString clangd = QStandardPaths::findExecutable("clangd");
    if (clangd.isEmpty()) {
        std::printf("clangd is not installed: nothing measured\n");
        return 0;
    }
    QTemporaryDir folder;
    QByteArray source = "struct Point { int member; int other; };\n";
    // The loop counts newlines, not functions: the struct line and 4,997 functions reach 4,998,
    // and `main` below makes 4,999.
    for (int i = 0; source.count('\n') < 4998; ++i)
        source += "int function" + QByteArray::number(i) + "(int a) { Point p{a, a}; return p.member + p.other + a * " + QByteArray::number(i) + "; }\n";
    // The undeclared name gives clangd an error to report.
    source += "int main() { Point p{1, 2}; return p.member + undefined_name; }\n";
    const QString path = folder.filePath("big.cpp");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(source);
    file.close();

    LSPProcessConfiguration configuration;
    configuration.executableURL = QUrl::fromLocalFile(clangd);
    configuration.workingDirectory = QUrl::fromLocalFile(folder.path());
    configuration.environment = LSPProcessEnvironment::make(LSPProcessEnvironment::current(), "/usr/local/bin:/usr/bin:/bin", std::nullopt);
    auto made = LanguageServerManager::defaultProcessClientFactory()(configuration);
    auto client = *made.result();
    // The protocol wants `initialize` answered before a document is opened, so nothing else is
    // sent until then.
    if (!wait(client->initialize(QUrl::fromLocalFile(folder.path())))) {
        std::printf("clangd did not answer initialize\n");
        return 1;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    bool diagnosed = false;
    // Set before `didOpen`, so the first notification can't arrive unobserved. Any notification
    // ends the wait, whatever file or list it carries.
    client->setDiagnosticsObserver([&](const QUrl&, const QList<LSPDiagnostic>&) { diagnosed = true; });
    QElapsedTimer timer;
    timer.start();
    client->didOpen(EditorDomain::OpenFileBuffer(url, EditorDomain::EditorLanguageIdentifier::cpp, QString::fromUtf8(source), 1, {}));
    while (!diagnosed && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("didOpen of a %lld-line file to first diagnostics: %.1f ms\n", qlonglong(source.count('\n')), timer.nsecsElapsed() / 1e6);

    const LSPDocumentIdentifier document { url, "cpp" };
    // Protocol positions count from zero: with 4,999 newlines this is 4998, the line of `main`.
    // Character 30 there falls after the `re` of `return`, so the completion has a prefix to work
    // with.
    const qint64 line = source.count('\n') - 1;
    double total = 0;
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        timer.restart();
        auto completion = client->completion(document, { line, 30 });
        wait(completion);
        // The first round trip is part of the mean as well as being printed alone, so a slow first
        // answer raises the mean.
        total += timer.nsecsElapsed() / 1e6;
        if (i == 0)
            std::printf("first completion round trip: %.1f ms (%lld items)\n", timer.nsecsElapsed() / 1e6,
                completion.result() ? qlonglong(completion.result()->size()) : -1LL);
    }
    std::printf("completion round trip, mean of %d: %.1f ms\n", rounds, total / rounds);
    // Turns the loop until the shutdown is answered, or for 60 seconds, before the client and the
    // temporary folder are destroyed.
    wait(client->shutdown());
    return 0;
}

/*
 * Runs the opener as a child process with the URL as its one argument, and turns a failed start, a
 * crash or a nonzero exit into one sentence for the caller's callback. The signal handlers share
 * the collected error text and the callback through shared pointers, since they run after the call
 * that set them up has returned. A zero exit reports nothing.
 */
#include "Platform/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <utility>

namespace Platform {

namespace {

// What is kept of the opener's standard error: a browser it waits for may write for hours.
constexpr qsizetype keptErrorBytes = 4096;
// A reason longer than this is cut: it goes into a toast.
constexpr qsizetype longestReason = 240;

QString lastLine(const QByteArray& text)
{
    // Searches from the end and skips blank lines, so "a\nb\n\n" gives "b"; text with no visible
    // characters gives an empty string.
    const QList<QByteArray> lines = text.split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = QString::fromUtf8(*it).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

QString DesktopOpener::failureReason(int exitCode, const QByteArray& standardError)
{
    QString said = lastLine(standardError);
    // A 300-character line becomes its first 239 characters plus an ellipsis, 240 in all.
    if (said.size() > longestReason)
        said = said.left(longestReason - 1) + QChar(0x2026);
    // xdg-open's documented exit codes first, what it said after them: a toast may show only the
    // beginning.
    QString meaning;
    switch (exitCode) {
    case 1:
        meaning = QStringLiteral("xdg-open did not accept the address.");
        break;
    case 2:
        meaning = QStringLiteral("The file it names does not exist.");
        break;
    case 3:
        meaning = QStringLiteral("No program to open it was found.");
        break;
    case 4:
        meaning = QStringLiteral("The program that opens it failed.");
        break;
    default:
        // Other codes have no fixed meaning here, so the opener's own words stand alone when there
        // are any.
        if (!said.isEmpty())
            return said;
        return QStringLiteral("xdg-open failed with exit code %1.").arg(exitCode);
    }
    return said.isEmpty() ? meaning : meaning + u' ' + said;
}

void DesktopOpener::open(const QUrl& url, Failed failed, const WithoutOpener& withoutOpener, const std::optional<QString>& opener)
{
    // An opener given as an empty string takes the same path as a missing xdg-open.
    const QString program = opener ? *opener : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        if (withoutOpener && withoutOpener(url))
            return;
        if (failed)
            failed(QStringLiteral("xdg-open is not installed."));
        return;
    }
    // Without a parent: a process still running when the application quits is not killed with it.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    auto error = std::make_shared<QByteArray>();
    // Both handlers below share this one callback; it is emptied before it is called, so a second
    // report does nothing.
    auto report = std::make_shared<Failed>(std::move(failed));
    const auto fail = [report](const QString& reason) {
        if (*report)
            std::exchange(*report, nullptr)(reason);
    };
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, error] {
        error->append(process->readAllStandardError());
        // Drops the oldest bytes, because the reason is taken from the last line: 4200 bytes lose
        // their first 104.
        if (error->size() > keptErrorBytes)
            error->remove(0, error->size() - keptErrorBytes);
    });
    QObject::connect(process, &QProcess::finished, process, [process, error, fail](int exitCode, QProcess::ExitStatus status) {
        // Picks up output not yet read, which may hold the last line.
        error->append(process->readAllStandardError());
        if (status == QProcess::CrashExit)
            fail(QStringLiteral("xdg-open stopped unexpectedly."));
        else if (exitCode != 0)
            fail(failureReason(exitCode, *error));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError problem) {
        // Other errors, such as a crash, are left to the finished handler; a failed start never
        // emits finished, so the process is deleted here.
        if (problem != QProcess::FailedToStart)
            return;
        fail(QStringLiteral("xdg-open could not be started: %1").arg(process->errorString()));
        process->deleteLater();
    });
    process->start();
}

} // namespace Platform

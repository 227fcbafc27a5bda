/*
 * Connects a child process's pipes to futures of whole messages. Outgoing bodies are framed and
 * written to the process; incoming chunks go into the frame reader, and deliver matches the bodies
 * it yields with the waiting receive calls, oldest first. New output, a new receive, the process's
 * end and close all lead to deliver, so it is the one place where the queue is served. Once
 * closed_ is set, sends fail, reads end with an error and late output is ignored.
 */
#include "LSPInfrastructure/StdioLSPTransport.h"

#include "LSPInfrastructure/LSPMessageFramer.h"

#include <QDir>

#include <cstring>
#include <QProcessEnvironment>

namespace LSPInfrastructure {

using LSPDomain::LSPClientError;
using LSPDomain::LSPResult;

std::expected<std::unique_ptr<StdioLSPTransport>, Platform::SystemError> StdioLSPTransport::start(
    const LSPDomain::LSPProcessConfiguration& configuration, Options options)
{
    Platform::ProcessLaunch launch;
    launch.program = configuration.executableURL.toLocalFile();
    launch.arguments = configuration.arguments;
    if (configuration.workingDirectory)
        launch.workingDirectory = configuration.workingDirectory->toLocalFile();
    QProcessEnvironment environment(QProcessEnvironment::InheritFromParent);
    environment.clear();
    for (auto it = configuration.environment.begin(); it != configuration.environment.end(); ++it)
        environment.insert(it.key(), it.value());
    launch.environment = environment;
    launch.standardInput = Platform::ProcessLaunch::Stdio::Pipe;
    launch.standardOutput = Platform::ProcessLaunch::Stdio::Pipe;
    launch.standardError = Platform::ProcessLaunch::Stdio::Pipe;
    Platform::StreamingProcess::Options processOptions;
    processOptions.stopGrace = options.killGrace;
    auto process = Platform::StreamingProcess::start(launch, processOptions);
    if (!process)
        return std::unexpected(process.error());
    return std::unique_ptr<StdioLSPTransport>(new StdioLSPTransport(std::move(*process), options));
}

// The pid is read from the member, since the parameter has already been moved from; this relies on
// process_ being declared before pid_.
StdioLSPTransport::StdioLSPTransport(std::unique_ptr<Platform::StreamingProcess> process, Options options)
    : process_(std::move(process)), reader_(options.maxHeaderBytes, options.maxBodyBytes), pid_(process_->pid())
{
    connect(process_.get(), &Platform::StreamingProcess::standardOutputRead, this, &StdioLSPTransport::onOutput);
    // Standard error is read by the process's I/O thread and dropped: nothing connects to it.
    connect(process_.get(), &Platform::StreamingProcess::finished, this, &StdioLSPTransport::onFinished);
}

StdioLSPTransport::~StdioLSPTransport()
{
    close();
    for (auto& receiver : receivers_) {
        receiver->addResult(std::unexpected(LSPClientError::serverClosed()));
        receiver->finish();
    }
}

QFuture<LSPResult<void>> StdioLSPTransport::send(QByteArray body)
{
    if (closed_)
        return QtFuture::makeReadyFuture<LSPResult<void>>(std::unexpected(LSPClientError::writeFailed("closed")));
    // The continuation only translates the error and uses no member, so it does not need the
    // transport to be alive when the write completes.
    return process_->write(LSPMessageFramer::frame(body))
        .then([](const std::expected<void, Platform::SystemError>& written) -> LSPResult<void> {
            if (!written)
                return std::unexpected(LSPClientError::writeFailed(written.error().message()));
            return {};
        });
}

QFuture<LSPResult<QByteArray>> StdioLSPTransport::receive()
{
    auto promise = std::make_shared<QPromise<LSPResult<QByteArray>>>();
    promise->start();
    QFuture<LSPResult<QByteArray>> future = promise->future();
    // Queued before delivering, so a body that is already buffered completes the returned future
    // at once, and earlier callers still come first.
    receivers_.push_back(std::move(promise));
    deliver();
    return future;
}

void StdioLSPTransport::close()
{
    if (closed_)
        return;
    // Set before deliver, which then answers the waiting reads with serverClosed instead of
    // buffered bodies. It also makes a second close do nothing.
    closed_ = true;
    process_->stop();
    // Readers waiting now learn that nothing more comes.
    reader_.finish();
    deliver();
}

std::optional<QString> StdioLSPTransport::endReason() const
{
    // An end that close asked for is not reported as a reason, even after the process has exited.
    if (!exited_ || closed_)
        return std::nullopt;
    if (exitStatus_.wasSignalled()) {
        // The abbreviation lacks the prefix and is null for an unknown number: signal 9 gives
        // "killed by signal 9, SIGKILL".
        const char* name = sigabbrev_np(exitStatus_.signal);
        return name ? QStringLiteral("killed by signal %1, SIG%2").arg(exitStatus_.signal).arg(QLatin1String(name))
                    : QStringLiteral("killed by signal %1").arg(exitStatus_.signal);
    }
    if (exitStatus_.code >= 0)
        return QStringLiteral("exit status %1").arg(exitStatus_.code);
    return QStringLiteral("it exited");
}

void StdioLSPTransport::onOutput(const QByteArray& chunk)
{
    if (closed_)
        return;
    reader_.append(chunk);
    deliver();
}

void StdioLSPTransport::onFinished(Platform::ExitStatus status)
{
    // Recorded before deliver, because a continuation run from there may already ask for
    // endReason.
    exited_ = true;
    exitStatus_ = status;
    reader_.finish();
    deliver();
    emit exited();
}

void StdioLSPTransport::deliver()
{
    while (!receivers_.empty()) {
        if (closed_) {
            // After closing, nothing more is read.
            auto receiver = std::move(receivers_.front());
            receivers_.pop_front();
            receiver->addResult(std::unexpected(LSPClientError::serverClosed()));
            receiver->finish();
            continue;
        }
        // Asked only while someone waits, so unrequested bodies stay in the reader.
        auto next = reader_.next();
        if (std::holds_alternative<LSPFrameReader::NeedMore>(next))
            return;
        auto receiver = std::move(receivers_.front());
        // Removed before the promise is completed: a continuation may call receive again and
        // re-enter this method, which must not find the same receiver still at the front.
        receivers_.pop_front();
        if (auto* body = std::get_if<QByteArray>(&next))
            receiver->addResult(std::move(*body));
        else
            receiver->addResult(std::unexpected(std::get<LSPClientError>(next)));
        receiver->finish();
    }
}

} // namespace LSPInfrastructure

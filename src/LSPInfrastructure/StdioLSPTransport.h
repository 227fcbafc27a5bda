#pragma once

#include "LSPDomain/LSPProcessConfiguration.h"
#include "LSPDomain/LSPTransport.h"
#include "LSPInfrastructure/LSPFrameReader.h"
#include "Platform/ExitStatus.h"
#include "Platform/StreamingProcess.h"
#include "Platform/SystemError.h"

#include <QObject>
#include <QPromise>

#include <deque>
#include <expected>
#include <memory>

namespace LSPInfrastructure {

// A language server as a child process speaking framed messages over its standard input and
// output. The process is spawned with exactly the configuration's environment, in its own process
// group; its standard error is drained and dropped. Writes go out whole and in order; incoming
// bytes are cut into bodies with the limits of `LSPFrameReader`.
//
// Closing (or destroying the transport) closes the server's input, sends SIGTERM to its whole
// group and SIGKILL after the grace if anything of it is left; the server is reaped. `close`
// returns at once. The transport lives on the thread it was made on, which must run an event loop.
class StdioLSPTransport final : public QObject, public LSPDomain::LSPTransport {
    Q_OBJECT
public:
    struct Options {
        qint64 maxHeaderBytes = LSPFrameReader::defaultMaxHeaderBytes;
        qint64 maxBodyBytes = LSPFrameReader::defaultMaxBodyBytes;
        std::chrono::milliseconds killGrace { std::chrono::seconds(2) };
    };

    // Fails with the spawn error (a missing program or working folder, say).
    static std::expected<std::unique_ptr<StdioLSPTransport>, Platform::SystemError> start(
        const LSPDomain::LSPProcessConfiguration& configuration, Options options);
    static std::expected<std::unique_ptr<StdioLSPTransport>, Platform::SystemError> start(
        const LSPDomain::LSPProcessConfiguration& configuration)
    {
        return start(configuration, Options {});
    }
    ~StdioLSPTransport() override;

    QFuture<LSPDomain::LSPResult<void>> send(QByteArray body) override;
    QFuture<LSPDomain::LSPResult<QByteArray>> receive() override;
    void close() override;
    std::optional<QString> endReason() const override;

    pid_t pid() const { return pid_; }
    bool hasExited() const { return exited_; }

signals:
    // The server process was reaped.
    void exited();

private:
    explicit StdioLSPTransport(std::unique_ptr<Platform::StreamingProcess> process, Options options);
    void onOutput(const QByteArray& chunk);
    void onFinished(Platform::ExitStatus status);
    void deliver();

    std::unique_ptr<Platform::StreamingProcess> process_;
    LSPFrameReader reader_;
    std::deque<std::shared_ptr<QPromise<LSPDomain::LSPResult<QByteArray>>>> receivers_;
    pid_t pid_ = -1;
    bool closed_ = false;
    bool exited_ = false;
    Platform::ExitStatus exitStatus_;
};

} // namespace LSPInfrastructure

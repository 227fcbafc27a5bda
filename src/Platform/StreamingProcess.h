#pragma once

#include "Platform/ExitStatus.h"
#include "Platform/ProcessLaunch.h"
#include "Platform/SystemError.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <expected>
#include <memory>

namespace Platform {

// A long-running child (a language server) with streaming standard streams. One I/O thread per
// child polls its pipes, its pidfd and a wake descriptor: it writes queued input in order, reads
// output as it comes, and reaps the child.
//
// Delivery: the signals are emitted on the thread this object lives on, from its event loop, in
// the order the I/O thread read the bytes; connections made before control returns to that loop
// miss nothing. `finished` comes last, once the leader is reaped and both output pipes are at end
// of file (or were abandoned after SIGKILL); no signal follows it.
//
// Stopping (`stop`, or destroying the object): the child's input is closed, its whole group gets
// SIGTERM, and after `stopGrace` SIGKILL if any member is still alive; the leader is reaped through
// its pidfd. Destruction returns at once: the I/O thread finishes the sequence on its own, and no
// signal is emitted after the destructor has begun, not even for bytes read before it.
class StreamingProcess : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds stopGrace{std::chrono::seconds(2)};
    };

    // Spawns the child (see `ChildProcess::spawn` for the errors) and starts its I/O thread.
    static std::expected<std::unique_ptr<StreamingProcess>, SystemError> start(
        const ProcessLaunch& launch, Options options, QObject* parent = nullptr);
    static std::expected<std::unique_ptr<StreamingProcess>, SystemError> start(const ProcessLaunch& launch);
    ~StreamingProcess() override;

    pid_t pid() const;

    // Queues bytes for the child's standard input; writes happen in call order, each completely
    // before the next. The future finishes when the bytes were written, or with the error that
    // stopped them (EPIPE once the child closed its input or after `closeInput`/`stop`). Any thread.
    QFuture<std::expected<void, SystemError>> write(QByteArray bytes);
    // Closes the child's standard input once the queued writes are done. Any thread.
    void closeInput();
    // Starts the stop sequence; idempotent. Any thread.
    void stop();

signals:
    void standardOutputRead(const QByteArray& chunk);
    void standardErrorRead(const QByteArray& chunk);
    void finished(Platform::ExitStatus status);

private:
    struct State;
    explicit StreamingProcess(QObject* parent);
    static void runLoop(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

} // namespace Platform

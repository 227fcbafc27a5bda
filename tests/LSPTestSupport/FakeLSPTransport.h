/*
 * Provides a transport without a process, in which the test plays the server. Bodies sent by the
 * client collect in a list; bodies pushed by the test and receivers waiting for them meet in two
 * queues that are matched in order of arrival. Ending the stream answers waiting receivers with an
 * error once the pushed bodies are used up.
 */
#pragma once

#include "LSPDomain/LSPTransport.h"

#include <QList>
#include <QPromise>

#include <deque>
#include <memory>

namespace LSPTesting {

// A transport in memory: records what is sent, hands out what the test pushes.
class FakeLSPTransport final : public LSPDomain::LSPTransport {
public:
    QFuture<LSPDomain::LSPResult<void>> send(QByteArray body) override
    {
        // A refused body is not recorded, so `sent` holds successful writes. Ending the stream
        // alone does not refuse writes; closing does.
        if (failWrites || closed)
            return QtFuture::makeReadyFuture<LSPDomain::LSPResult<void>>(
                std::unexpected(LSPDomain::LSPClientError::writeFailed("broken pipe")));
        sent.append(body);
        return QtFuture::makeReadyFuture(LSPDomain::LSPResult<void> {});
    }

    QFuture<LSPDomain::LSPResult<QByteArray>> receive() override
    {
        auto promise = std::make_shared<QPromise<LSPDomain::LSPResult<QByteArray>>>();
        promise->start();
        // Queued before `deliver`, so a body pushed earlier finishes this future before it is
        // returned.
        receivers.push_back(promise);
        auto future = promise->future();
        deliver();
        return future;
    }

    void close() override
    {
        if (closed)
            return;
        // Set before `end`, because finishing a receiver may run code that closes again; that call
        // then returns early and `closeCount` stays at 1.
        closed = true;
        ++closeCount;
        end();
    }

    void push(const QByteArray& body)
    {
        incoming.push_back(body);
        deliver();
    }
    // The server's output ends.
    void end(LSPDomain::LSPClientError error = LSPDomain::LSPClientError::serverClosed())
    {
        // The error is kept, so receivers that ask later get it too.
        ended = error;
        deliver();
    }

    std::optional<QString> endReason() const override { return reason; }

    // Everything pushed was taken and the reader asks for more: the client has handled it.
    bool idle() const { return incoming.empty() && !receivers.empty(); }

    QList<QByteArray> sent;
    bool failWrites = false;
    bool closed = false;
    int closeCount = 0;
    std::optional<QString> reason; // how the server ended

private:
    void deliver()
    {
        while (!receivers.empty() && (!incoming.empty() || ended)) {
            auto receiver = receivers.front();
            // Both queues are popped before `finish`, which may run a continuation that asks for
            // the next body and enters this function again. Otherwise the nested call would meet
            // the same receiver or body a second time.
            receivers.pop_front();
            if (!incoming.empty()) {
                receiver->addResult(incoming.front());
                incoming.pop_front();
            } else {
                receiver->addResult(std::unexpected(*ended));
            }
            receiver->finish();
        }
    }

    std::deque<std::shared_ptr<QPromise<LSPDomain::LSPResult<QByteArray>>>> receivers;
    std::deque<QByteArray> incoming;
    std::optional<LSPDomain::LSPClientError> ended;
};

} // namespace LSPTesting

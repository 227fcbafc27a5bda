#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>

namespace WorkspaceIndexing {

// The serial executor of a coordinator: a thread of its own with an event loop and one object that
// lives on it. Everything a coordinator keeps is touched only there; calls from other threads
// arrive as queued invocations, one at a time, and suspend only where they wait for a future.
class CoordinatorThread {
public:
    explicit CoordinatorThread(const QString& name);
    // Runs `finalWork` on the thread, then stops it; nothing queued later runs. Called at most
    // once, from another thread.
    void stop(const std::function<void()>& finalWork);
    ~CoordinatorThread();

    QObject* context() const { return context_; }
    bool isCurrent() const { return QThread::currentThread() == &thread_; }

    // Queues `work` to run on the thread after everything queued before it.
    void post(std::function<void()> work) const;

    // Runs `then` on the thread once `future` has finished (at once, still queued, when it has).
    template <typename T>
    void whenFinished(const QFuture<T>& future, std::function<void()> then) const
    {
        afterFuture(QFuture<void>(future), std::move(then));
    }

    // Runs `work` on the thread and answers its result.
    template <typename T>
    QFuture<T> call(std::function<T()> work) const
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        post([promise, work = std::move(work)] {
            if constexpr (std::is_void_v<T>)
                work();
            else
                promise->addResult(work());
            promise->finish();
        });
        return promise->future();
    }

    // Hands `state` to a coordinator's callback and goes on with `then` once the callback's future
    // has finished; at once when there is no callback.
    template <typename State>
    void publish(const std::function<QFuture<void>(State)>& callback, const State& state, std::function<void()> then) const
    {
        if (!callback) {
            then();
            return;
        }
        whenFinished(callback(state), std::move(then));
    }

private:
    void afterFuture(const QFuture<void>& future, std::function<void()> then) const;

    QThread thread_;
    QObject* context_ = nullptr;
    bool stopped_ = false;
};

} // namespace WorkspaceIndexing

#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>

#include <type_traits>
#include <utility>

namespace Common {

// Runs `done` on `receiver`'s thread with the run's result once it finishes, unless `receiver` is
// destroyed first or the run was cancelled, failed or gave no result.
// A watcher the receiver owns, not QFuture::then(receiver, …): that queues its call from the
// finishing thread while the receiver may be going away on its own, which crashed.
// `canceled`, when given, runs there instead when the run was cancelled, failed or gave no result.
template <typename T, typename F, typename G>
void whenFinished(QObject* receiver, QFuture<T> future, F done, G canceled)
{
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
        [watcher, done = std::move(done), canceled = std::move(canceled)]() mutable {
        watcher->deleteLater();
        const QFuture<T> finished = watcher->future();
        if constexpr (std::is_void_v<T>) {
            if (finished.isCanceled())
                canceled();
            else
                done();
        } else {
            if (finished.isCanceled() || finished.resultCount() == 0)
                canceled();
            else
                done(finished.result());
        }
    });
    watcher->setFuture(std::move(future));
}

template <typename T, typename F>
void whenFinished(QObject* receiver, QFuture<T> future, F done)
{
    whenFinished(receiver, std::move(future), std::move(done), [] { });
}

// Runs `each` on `receiver`'s thread with every result the run reports, in order, as they come,
// and `finished` once it has ended (also when it was cancelled), unless `receiver` is destroyed
// first. Owned by the receiver for the reason told above.
template <typename T, typename F, typename G>
void whenResultsReady(QObject* receiver, QFuture<T> future, F each, G finished)
{
    auto* watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::resultsReadyAt, receiver, [watcher, each = std::move(each)](int begin, int end) mutable {
        for (int i = begin; i < end; ++i)
            each(watcher->resultAt(i));
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, finished = std::move(finished)]() mutable {
        watcher->deleteLater();
        finished();
    });
    watcher->setFuture(std::move(future));
}

} // namespace Common

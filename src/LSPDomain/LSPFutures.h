#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>

namespace LSPDomain {

// Futures whose cancellation travels back to the work they wait for: cancelling the future a
// function returns cancels the stage it is waiting on, which is how a caller cancels a request.
// Every continuation runs on the context's thread; a context destroyed first cancels the result.

template <typename T>
QFuture<T> readyFuture(T value)
{
    return QtFuture::makeReadyFuture<T>(std::move(value));
}

// Calls `onFinished(source)` on the context's thread once the source has finished (with a value,
// or cancelled); `onCancelled` once the watched future `result` is cancelled.
template <typename T, typename R, typename OnFinished>
void watchFutures(QObject* context, QFuture<T> source, QFuture<R> result, OnFinished onFinished)
{
    auto* sourceWatcher = new QFutureWatcher<T>(context);
    auto* resultWatcher = new QFutureWatcher<R>(context);
    QObject::connect(resultWatcher, &QFutureWatcherBase::canceled, context, [source]() mutable { source.cancel(); });
    QObject::connect(resultWatcher, &QFutureWatcherBase::finished, resultWatcher, &QObject::deleteLater);
    QObject::connect(sourceWatcher, &QFutureWatcherBase::finished, context,
        [sourceWatcher, source, onFinished = std::move(onFinished)]() mutable {
            sourceWatcher->deleteLater();
            onFinished(source);
        });
    resultWatcher->setFuture(result);
    sourceWatcher->setFuture(source);
}

// The source's value turned by `transform` (T -> U).
template <typename U, typename T, typename Transform>
QFuture<U> mapFuture(QObject* context, QFuture<T> source, Transform transform)
{
    auto promise = std::make_shared<QPromise<U>>();
    promise->start();
    QFuture<U> result = promise->future();
    watchFutures(context, source, result, [promise, transform = std::move(transform)](QFuture<T> finished) mutable {
        if (finished.isCanceled() || finished.resultCount() == 0)
            promise->future().cancel();
        else
            promise->addResult(transform(finished.result()));
        promise->finish();
    });
    return result;
}

// The future that `next` (T -> QFuture<U>) starts from the source's value; cancelling the result
// cancels whichever of the two is running.
template <typename U, typename T, typename Next>
QFuture<U> chainFuture(QObject* context, QFuture<T> source, Next next)
{
    auto promise = std::make_shared<QPromise<U>>();
    promise->start();
    QFuture<U> result = promise->future();
    watchFutures(context, source, result, [context, promise, next = std::move(next)](QFuture<T> finished) mutable {
        if (finished.isCanceled() || finished.resultCount() == 0 || promise->future().isCanceled()) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        QFuture<U> second = next(finished.result());
        watchFutures(context, second, promise->future(), [promise](QFuture<U> done) {
            if (done.isCanceled() || done.resultCount() == 0)
                promise->future().cancel();
            else
                promise->addResult(done.result());
            promise->finish();
        });
    });
    return result;
}

// Calls `onValue(T)` on the context's thread when the future finishes with a value; nothing when
// it is cancelled.
template <typename T, typename OnValue>
void whenReady(QObject* context, QFuture<T> future, OnValue onValue)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, onValue = std::move(onValue)]() mutable {
        watcher->deleteLater();
        QFuture<T> future = watcher->future();
        if (!future.isCanceled() && future.resultCount() > 0)
            onValue(future.result());
    });
    watcher->setFuture(future);
}

} // namespace LSPDomain

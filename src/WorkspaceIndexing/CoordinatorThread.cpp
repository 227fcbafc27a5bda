/*
 * Owns a thread with an event loop and runs work on it one piece at a time, by queued calls to a
 * context object living there. The constructor starts the thread, post and afterFuture queue work,
 * and stop runs the last piece and waits for the thread to end. Destruction goes through stop too,
 * which does nothing the second time.
 */
#include "WorkspaceIndexing/CoordinatorThread.h"

#include <QFutureWatcher>

namespace WorkspaceIndexing {

CoordinatorThread::CoordinatorThread(const QString& name)
{
    thread_.setObjectName(name);
    context_ = new QObject;
    context_->moveToThread(&thread_);
    thread_.start();
}

void CoordinatorThread::stop(const std::function<void()>& finalWork)
{
    if (stopped_)
        return;
    stopped_ = true;
    QMetaObject::invokeMethod(
        context_,
        [this, finalWork] {
            finalWork();
            thread_.quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
}

CoordinatorThread::~CoordinatorThread()
{
    stop([] {});
    // The thread has ended: work queued since is dropped with the object.
    delete context_;
}

void CoordinatorThread::post(std::function<void()> work) const
{
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

void CoordinatorThread::afterFuture(const QFuture<void>& future, std::function<void()> then) const
{
    post([this, future, then = std::move(then)]() mutable {
        if (future.isFinished()) {
            then();
            return;
        }
        // The watcher lives on this thread and goes with its single report.
        auto* watcher = new QFutureWatcher<void>(context_);
        // Connected before setFuture, so a future that finishes in between is still reported.
        QObject::connect(watcher, &QFutureWatcher<void>::finished, context_, [watcher, then = std::move(then)] {
            watcher->deleteLater();
            then();
        });
        watcher->setFuture(future);
    });
}

} // namespace WorkspaceIndexing

/*
 * Runs bodies on one low-priority thread that starts with the first `run` and can be started again
 * after `shutDown`. `run` posts each body to a context object living on that thread and blocks
 * until the body has returned. `shutDown`, which the destructor also calls, deletes the context
 * there, then quits and joins the thread. One mutex keeps starting, running and ending apart.
 */
#include "Kavrello/Diagnostics/KavrelloDiagnosticsScheduler.h"

#include <QObject>
#include <QThread>

#include <mutex>

namespace Kavrello {

namespace {

class WorkerThreadScheduler final : public KavrelloDiagnosticsScheduler {
public:
    explicit WorkerThreadScheduler(const QString& name) { thread_.setObjectName(name); }
    ~WorkerThreadScheduler() override { shutDown(); }

    void run(const std::function<void()>& body) override
    {
        // A body that calls `run` is already on the thread: a blocking queued call to itself would
        // deadlock, and so would the mutex its caller holds.
        if (QThread::currentThread() == &thread_) {
            body();
            return;
        }
        std::lock_guard lock(mutex_);
        if (!thread_.isRunning()) {
            context_ = std::make_unique<QObject>();
            context_->moveToThread(&thread_);
            thread_.start(QThread::LowPriority);
        }
        QMetaObject::invokeMethod(context_.get(), body, Qt::BlockingQueuedConnection);
    }

    AppMessaging::KavrelloTimerSource& timers() override { return *AppMessaging::KavrelloTimerSource::eventLoop(); }

    void shutDown() override
    {
        std::lock_guard lock(mutex_);
        if (!thread_.isRunning())
            return;
        // The context goes with the thread's last events, on the thread itself.
        QObject* context = context_.release();
        QMetaObject::invokeMethod(context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

private:
    std::mutex mutex_;
    QThread thread_;
    std::unique_ptr<QObject> context_;
};

} // namespace

std::shared_ptr<KavrelloDiagnosticsScheduler> KavrelloDiagnosticsScheduler::workerThread(const QString& name)
{
    return std::make_shared<WorkerThreadScheduler>(name);
}

} // namespace Kavrello

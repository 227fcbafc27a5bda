/*
 * Takes the thread the QCoreApplication lives in as the main thread, for both posting and
 * checking.
 */
#include "AppMessaging/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace AppMessaging {

void postToMainThread(std::function<void()> job)
{
    QCoreApplication* application = QCoreApplication::instance();
    Q_ASSERT(application != nullptr);
    // Queued explicitly: the default connection type would run the job at once when the caller is
    // already on the main thread.
    QMetaObject::invokeMethod(application, std::move(job), Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application == nullptr || QThread::currentThread() == application->thread();
}

} // namespace AppMessaging

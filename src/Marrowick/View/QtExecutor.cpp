/*
 * Queues every task, even one posted from the GUI thread, so a task never runs inside its post
 * call.
 */
#include "Marrowick/View/QtExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Marrowick {

void QtExecutor::post(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !task)
        return;
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

} // namespace Marrowick

/*
 * Wraps callbacks, connections, timers, notifiers and event filters as disposables, and every add
 * overload ends in the one that takes a shared pointer. That one either keeps the item or, once
 * the store is disposed, releases it on the spot. Disposal sets the flag, empties the vector under
 * the lock and then runs the release steps with the lock free.
 */
#include "Lifecycle/DisposableStore.h"

namespace Lifecycle {

DisposableStore::DisposableStore(const QString&, std::source_location) { }

DisposableStore::~DisposableStore()
{
    disposeInReverse(takeAll());
}

bool DisposableStore::isDisposed() const
{
    std::lock_guard guard(lock_);
    return isDisposed_;
}

std::shared_ptr<Disposable> DisposableStore::add(std::shared_ptr<Disposable> disposable)
{
    bool disposed = false;
    {
        std::lock_guard guard(lock_);
        // The flag is read under the same lock as the push, so an item is either stored before
        // disposal empties the vector or sees the flag and is disposed here.
        disposed = isDisposed_;
        if (!disposed)
            disposables_.push_back(disposable);
    }
    if (disposed && disposable)
        disposable->dispose();
    return disposable;
}

std::shared_ptr<Disposable> DisposableStore::add(
    const QString& label, std::function<void()> onDispose, std::source_location location)
{
    return add(std::make_shared<AnyDisposable>(label, std::move(onDispose), location));
}

std::shared_ptr<Disposable> DisposableStore::add(QMetaObject::Connection connection)
{
    return add(QStringLiteral("connection"), [connection] { QObject::disconnect(connection); });
}

std::shared_ptr<Disposable> DisposableStore::add(QTimer* timer)
{
    // The QPointer turns null when the timer is destroyed, so a later disposal does nothing.
    return add(QStringLiteral("timer"), [timer = QPointer<QTimer>(timer)] {
        if (timer)
            timer->stop();
    });
}

std::shared_ptr<Disposable> DisposableStore::add(QSocketNotifier* source)
{
    return add(QStringLiteral("source"), [source = QPointer<QSocketNotifier>(source)] {
        if (source)
            source->setEnabled(false);
    });
}

std::shared_ptr<Disposable> DisposableStore::addCancellable(QPropertyNotifier cancellable)
{
    return add(AnyDisposable::forCancellable(std::move(cancellable)));
}

std::shared_ptr<Disposable> DisposableStore::addEventMonitor(QObject* monitor)
{
    return add(QStringLiteral("eventMonitor"), [monitor = QPointer<QObject>(monitor)] {
        if (monitor && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeEventFilter(monitor);
    });
}

void DisposableStore::dispose()
{
    {
        std::lock_guard guard(lock_);
        if (isDisposed_)
            return;
        // Set before the contents are taken: the lock is free between the two steps, and an item
        // added in that gap must see the flag or it would stay in the store.
        isDisposed_ = true;
    }
    disposeInReverse(takeAll());
}

std::vector<std::shared_ptr<Disposable>> DisposableStore::takeAll()
{
    std::lock_guard guard(lock_);
    // Leaves an empty vector behind, so the destructor finds nothing to release again after a
    // dispose.
    return std::exchange(disposables_, {});
}

void DisposableStore::disposeInReverse(std::vector<std::shared_ptr<Disposable>> disposables)
{
    for (auto it = disposables.rbegin(); it != disposables.rend(); ++it) {
        if (*it)
            (*it)->dispose();
    }
}

} // namespace Lifecycle

#pragma once

#include "Lifecycle/AnyDisposable.h"
#include "Lifecycle/Disposable.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPropertyNotifier>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <vector>

namespace Lifecycle {

// Collects disposables and disposes them once, last added first, outside its lock (so a
// release step may call back into the store). Anything added after that is disposed at once.
// Usable from any thread.
class DisposableStore final : public Disposable {
public:
    explicit DisposableStore(const QString& label = {}, std::source_location location = std::source_location::current());
    // A store that was never disposed releases its contents, last added first.
    ~DisposableStore() override;
    DisposableStore(const DisposableStore&) = delete;
    DisposableStore& operator=(const DisposableStore&) = delete;

    bool isDisposed() const;

    std::shared_ptr<Disposable> add(std::shared_ptr<Disposable> disposable);
    std::shared_ptr<Disposable> add(const QString& label, std::function<void()> onDispose,
        std::source_location location = std::source_location::current());

    // A signal connection: disposal disconnects it.
    std::shared_ptr<Disposable> add(QMetaObject::Connection connection);
    // Connects the sender's signal to the functor (run in the context's thread) and keeps the
    // connection until disposal.
    template <typename Sender, typename Signal, typename Functor>
    std::shared_ptr<Disposable> observe(const Sender* sender, Signal signal, const QObject* context, Functor functor)
    {
        return add(QObject::connect(sender, signal, context, std::move(functor)));
    }
    // A timer: disposal stops it.
    std::shared_ptr<Disposable> add(QTimer* timer);
    // A descriptor watch: disposal stops watching.
    std::shared_ptr<Disposable> add(QSocketNotifier* source);
    // A property subscription: disposal ends it.
    std::shared_ptr<Disposable> addCancellable(QPropertyNotifier cancellable);
    // An application-wide event filter: disposal removes it; nothing to do when absent.
    std::shared_ptr<Disposable> addEventMonitor(QObject* monitor);
    // A task: disposal cancels it.
    template <typename T>
    std::shared_ptr<Disposable> add(const QString& label, QFuture<T> task,
        std::source_location location = std::source_location::current())
    {
        return add(label, [task]() mutable { task.cancel(); }, location);
    }

    void dispose() override;

private:
    std::vector<std::shared_ptr<Disposable>> takeAll();
    static void disposeInReverse(std::vector<std::shared_ptr<Disposable>> disposables);

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Disposable>> disposables_;
    bool isDisposed_ = false;
};

} // namespace Lifecycle

#pragma once

#include "Lifecycle/Disposable.h"

#include <QFuture>
#include <QPropertyNotifier>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <source_location>

namespace Lifecycle {

// One release step, run at most once: on the first `dispose`, or else when the object goes away.
// The label and call site are for diagnostics only; nothing keeps them.
class AnyDisposable final : public Disposable {
public:
    AnyDisposable(const QString& label, std::function<void()> onDispose,
        std::source_location location = std::source_location::current());
    ~AnyDisposable() override;
    AnyDisposable(const AnyDisposable&) = delete;
    AnyDisposable& operator=(const AnyDisposable&) = delete;

    void dispose() override;

    // Disposal cancels the task.
    template <typename T>
    static std::shared_ptr<AnyDisposable> forTask(QFuture<T> task,
        std::source_location location = std::source_location::current())
    {
        return std::make_shared<AnyDisposable>(QStringLiteral("task"), [task]() mutable { task.cancel(); }, location);
    }

    // Disposal ends the property subscription.
    static std::shared_ptr<AnyDisposable> forCancellable(QPropertyNotifier notifier);

private:
    std::mutex lock_;
    std::function<void()> onDispose_;
};

} // namespace Lifecycle

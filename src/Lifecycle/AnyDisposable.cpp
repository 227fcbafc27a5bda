#include "Lifecycle/AnyDisposable.h"

namespace Lifecycle {

AnyDisposable::AnyDisposable(const QString&, std::function<void()> onDispose, std::source_location)
    : onDispose_(std::move(onDispose))
{
}

AnyDisposable::~AnyDisposable()
{
    dispose();
}

void AnyDisposable::dispose()
{
    std::function<void()> step;
    {
        std::lock_guard guard(lock_);
        step = std::exchange(onDispose_, nullptr);
    }
    // Outside the lock, so the step may call back into whoever holds this.
    if (step)
        step();
}

std::shared_ptr<AnyDisposable> AnyDisposable::forCancellable(QPropertyNotifier notifier)
{
    auto held = std::make_shared<QPropertyNotifier>(std::move(notifier));
    return std::make_shared<AnyDisposable>(QStringLiteral("cancellable"), [held] { *held = QPropertyNotifier(); });
}

} // namespace Lifecycle

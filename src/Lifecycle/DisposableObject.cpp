/*
 * Forwards every call to one owned store, which supplies the locking, the reverse order and the
 * once-only rule, so the destructor's call releases nothing more after an earlier explicit
 * dispose.
 */
#include "Lifecycle/DisposableObject.h"

namespace Lifecycle {

DisposableObject::DisposableObject(const QString& label)
    : disposables_(label)
{
}

DisposableObject::~DisposableObject()
{
    disposables_.dispose();
}

std::shared_ptr<Disposable> DisposableObject::add(std::shared_ptr<Disposable> disposable)
{
    return disposables_.add(std::move(disposable));
}

std::shared_ptr<Disposable> DisposableObject::add(
    const QString& label, std::function<void()> onDispose, std::source_location location)
{
    return disposables_.add(label, std::move(onDispose), location);
}

void DisposableObject::dispose()
{
    disposables_.dispose();
}

} // namespace Lifecycle

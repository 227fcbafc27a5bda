/*
 * Swaps the held pointer under the lock and disposes what was displaced after letting go of it, so
 * a release step may call back into this object without deadlock. Replacing and clearing both go
 * through setValue.
 */
#include "Lifecycle/MutableDisposable.h"

namespace Lifecycle {

MutableDisposable::MutableDisposable(const QString&) { }

MutableDisposable::~MutableDisposable()
{
    if (!isDisposed_ && value_)
        value_->dispose();
}

std::shared_ptr<Disposable> MutableDisposable::value() const
{
    std::lock_guard guard(lock_);
    return value_;
}

void MutableDisposable::setValue(std::shared_ptr<Disposable> value)
{
    std::shared_ptr<Disposable> old;
    {
        std::lock_guard guard(lock_);
        if (!isDisposed_) {
            old = std::exchange(value_, value);
            // Writing the object already held must not dispose it, since it stays in use.
            if (old == value)
                return;
            // The value is now stored; emptying the local keeps the last step below for the
            // already disposed case.
            value = nullptr;
        }
    }
    // Outside the lock: the previous value when replaced, or the new one when already disposed.
    if (old)
        old->dispose();
    if (value)
        value->dispose();
}

MutableDisposable& MutableDisposable::replace(std::shared_ptr<Disposable> value)
{
    setValue(std::move(value));
    return *this;
}

void MutableDisposable::clear()
{
    setValue(nullptr);
}

void MutableDisposable::dispose()
{
    std::shared_ptr<Disposable> held;
    {
        std::lock_guard guard(lock_);
        if (isDisposed_)
            return;
        isDisposed_ = true;
        held = std::exchange(value_, nullptr);
    }
    if (held)
        held->dispose();
}

} // namespace Lifecycle

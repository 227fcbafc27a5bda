/*
 * Hands out one shared instance, created on the first call and reused afterwards.
 */
#include "Lifecycle/NoopDisposable.h"

namespace Lifecycle {

const std::shared_ptr<NoopDisposable>& NoopDisposable::shared()
{
    static const std::shared_ptr<NoopDisposable> instance = std::make_shared<NoopDisposable>();
    return instance;
}

} // namespace Lifecycle

/*
 * Keeps a table from id to target and passes each focus request straight to the target found
 * there, on the caller's stack.
 */
#include "FocusManagement/FocusRegistry.h"

namespace FocusManagement {

void FocusRegistry::registerTarget(FocusableTarget& target, const FocusTargetID& id)
{
    targets_.insert(id, WeakTarget { target.lifetime(), &target });
}

void FocusRegistry::unregisterTarget(const FocusTargetID& id)
{
    targets_.remove(id);
}

bool FocusRegistry::requestFocus(const FocusTargetID& id, const FocusReason& reason)
{
    const FocusRequest request { QUuid::createUuid(), id, reason };
    lastRequest_ = request;
    const auto found = targets_.constFind(id);
    // The raw pointer may be followed only after this expiry test, since it dangles once its
    // target is destroyed.
    if (found != targets_.constEnd() && !found->lifetime.expired()) {
        found->target->focus(request);
        return true;
    }
    targets_.remove(id);
    return false;
}

} // namespace FocusManagement

#pragma once

#include "FocusManagement/FocusableTarget.h"

#include <QHash>

#include <optional>

namespace FocusManagement {

// A window's directory of components that take focus on request, by id. Targets are held
// weakly; a dead entry is pruned the first time someone asks for it. Main thread only.
class FocusRegistry {
public:
    // Replaces any earlier registration of the id.
    void registerTarget(FocusableTarget& target, const FocusTargetID& id);
    void unregisterTarget(const FocusTargetID& id);

    // Remembers the request whatever the outcome, then hands it to the live target at once.
    // False when no live target has the id.
    bool requestFocus(const FocusTargetID& id, const FocusReason& reason);

    const std::optional<FocusRequest>& lastRequest() const { return lastRequest_; }

private:
    struct WeakTarget {
        std::weak_ptr<const void> lifetime;
        FocusableTarget* target = nullptr;
    };

    std::optional<FocusRequest> lastRequest_;
    QHash<FocusTargetID, WeakTarget> targets_;
};

} // namespace FocusManagement

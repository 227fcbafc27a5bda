#pragma once

#include "FocusManagement/FocusReason.h"
#include "FocusManagement/FocusTargetID.h"

#include <QUuid>

namespace FocusManagement {

// One request for focus. Every request made through the registry has a fresh id, so a target
// that keeps the last request sees a repeated one as new.
struct FocusRequest {
    QUuid id;
    FocusTargetID targetID;
    FocusReason reason;

    bool operator==(const FocusRequest&) const = default;
};

} // namespace FocusManagement

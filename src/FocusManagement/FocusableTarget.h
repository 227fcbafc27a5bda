#pragma once

#include "FocusManagement/FocusRequest.h"

#include <memory>

namespace FocusManagement {

// Something that can take keyboard focus on request. A registry holds it weakly: it notices the
// target is gone once the target is destroyed.
class FocusableTarget {
public:
    virtual ~FocusableTarget() = default;
    virtual void focus(const FocusRequest& request) = 0;

    std::weak_ptr<const void> lifetime() const { return lifetime_; }

protected:
    FocusableTarget() = default;
    FocusableTarget(const FocusableTarget&) = delete;
    FocusableTarget& operator=(const FocusableTarget&) = delete;

private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
};

} // namespace FocusManagement

#pragma once

#include "Lifecycle/Disposable.h"

#include <memory>

namespace Lifecycle {

// A disposable with nothing to release.
class NoopDisposable final : public Disposable {
public:
    static const std::shared_ptr<NoopDisposable>& shared();
    void dispose() override { }
};

} // namespace Lifecycle

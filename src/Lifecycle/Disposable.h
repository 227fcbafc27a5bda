#pragma once

namespace Lifecycle {

// Something that releases what it set up. Disposing more than once has no further effect.
class Disposable {
public:
    virtual ~Disposable() = default;
    virtual void dispose() = 0;
};

} // namespace Lifecycle

#pragma once

#include <cassert>

namespace Marrowick {

// How many terminals hold a host object (a delegate, a scheduler) without owning it. Debug
// builds count them and check, when the host goes away, that every terminal let go of it
// first; release builds count nothing and touch nothing.
class HostReferences {
public:
    HostReferences() noexcept = default;
    // A copy of a host is held by no terminal.
    HostReferences(const HostReferences&) noexcept { }
    HostReferences& operator=(const HostReferences&) noexcept { return *this; }
    ~HostReferences()
    {
        assert(count_ == 0 && "a host went away while a terminal still holds it; clear it first (Terminal::detachHost)");
    }

    void add() noexcept
    {
#ifndef NDEBUG
        ++count_;
#endif
    }
    void remove() noexcept
    {
#ifndef NDEBUG
        --count_;
#endif
    }

private:
    int count_ = 0;
};

} // namespace Marrowick

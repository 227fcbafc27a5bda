#pragma once

#include "Marrowick/Core/RingSlots.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace Marrowick {

// A ring of fixed capacity holding elements of any type, oldest first; pushing into a full ring
// drops the oldest element. Empty slots are filled on demand by `makeEmpty`. Storage grows as
// elements arrive, so the capacity may be large.
template <typename T>
class CircularList {
public:
    explicit CircularList(std::int64_t maxLength)
        : makeEmpty([](std::int64_t) { return T{}; })
        , slots_(maxLength)
    {
    }

    // Gives the element for an empty slot (called with the slot's storage index).
    std::function<T(std::int64_t slot)> makeEmpty;

    std::int64_t count() const { return slots_.count(); }
    // Writing may add empty slots; it never exceeds `maxLength`.
    void setCount(std::int64_t count) { slots_.setCount(count); }
    std::int64_t maxLength() const { return slots_.maxLength(); }
    // Re-lays the slots from logical element 0 on, keeping the oldest elements.
    void setMaxLength(std::int64_t maxLength) { slots_.setMaxLength(maxLength); }
    std::int64_t startIndex() const { return slots_.startIndex(); }

    // Callers pass 0 <= index < count; an empty slot is filled by `makeEmpty` first.
    const T& operator[](std::int64_t index) const
    {
        if (const auto* slot = slots_.peek(index); slot && *slot)
            return **slot;
        auto& slot = slots_.writable(index);
        if (!slot)
            slot = makeEmpty ? makeEmpty(slots_.physicalIndex(index)) : T{};
        return *slot;
    }
    T& operator[](std::int64_t index)
    {
        auto& slot = slots_.writable(index);
        if (!slot)
            slot = makeEmpty ? makeEmpty(slots_.physicalIndex(index)) : T{};
        return *slot;
    }
    void set(std::int64_t index, T value) { slots_.writable(index) = std::move(value); }

    void push(T value) { slots_.push(std::move(value)); }

private:
    mutable detail::RingSlots<std::optional<T>> slots_;
};

} // namespace Marrowick

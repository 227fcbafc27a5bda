#pragma once

#include <cstdint>
#include <optional>

namespace Marrowick {

// A progress report a program sent (OSC 9;4), handed to the host.
struct ProgressReport {
    enum class State : std::uint8_t {
        remove = 0,
        set = 1,
        error = 2,
        indeterminate = 3,
        pause = 4,
    };

    // The state for a raw value; none outside 0…4.
    static constexpr std::optional<State> stateFromRawValue(std::int64_t raw) noexcept
    {
        if (raw < 0 || raw > 4)
            return std::nullopt;
        return static_cast<State>(raw);
    }

    State state = State::remove;
    std::optional<std::uint8_t> progress; // a percentage, 0 to 100

    friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
};

} // namespace Marrowick

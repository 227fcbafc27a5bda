#pragma once

#include <functional>

namespace Terminal {

// Seconds on the system's monotonic clock: the one time base of terminal activity (last output,
// last input, waiting since) and of the agent and process machines that read it. 0 means never,
// so readings start well above it.
struct MonotonicClock {
    MonotonicClock() = delete;
    static double now();
};

// Where a component reads the time; tests pass a clock they move by hand.
using SecondsClock = std::function<double()>;

} // namespace Terminal

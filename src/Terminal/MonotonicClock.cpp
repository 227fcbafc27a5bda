#include "Terminal/MonotonicClock.h"

#include <time.h>

namespace Terminal {

double MonotonicClock::now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Offset by one second so that a reading taken right after boot is never the "never" value 0.
    return 1.0 + double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace Terminal

// Mouse and focus reports.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

std::int64_t Terminal::encodeButtonFlags(std::int64_t, bool, bool, bool, bool) { return 0; }
void Terminal::sendEvent(std::int64_t, std::int64_t, std::int64_t) { }
void Terminal::sendMotion(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) { }
void Terminal::sendMouseEvent(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) { }
void Terminal::reportFocus(bool) { }

} // namespace Marrowick

// Device attributes, status reports, status-string requests and checksums.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::sendDeviceAttributes(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::deviceStatusReport(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::requestRectangleChecksum(std::span<const std::int64_t>) { }
void Terminal::setConformanceLevel(std::span<const std::int64_t>) { }
std::unique_ptr<DcsHandler> Terminal::makeDecrqssHandler() { return nullptr; }

} // namespace Marrowick

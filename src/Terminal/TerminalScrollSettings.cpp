/*
 * Reads the one stored scroll sensitivity, bounds it and scales it by a fixed factor each for
 * mouse and trackpad, reading the store anew on each call.
 */
#include "Terminal/TerminalScrollSettings.h"

#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace Terminal {

namespace TerminalScrollSettings {

double sensitivity(const Settings::SettingsStore& settings)
{
    const auto stored = settings.value(QLatin1StringView(sensitivityKey));
    const double value = stored && stored->isDouble() ? stored->toDouble() : defaultSensitivity;
    // `std::clamp` would hand NaN through, because its comparisons with NaN are false.
    if (std::isnan(value))
        return defaultSensitivity;
    return std::clamp(value, minimumSensitivity, maximumSensitivity);
}

double mouseScrollMultiplier(const Settings::SettingsStore& settings)
{
    // A stored 5 is clamped to 2, giving 2 * 3 = 6.
    return sensitivity(settings) * mouseMultiplierFactor;
}

double trackpadScrollMultiplier(const Settings::SettingsStore& settings)
{
    return sensitivity(settings) * trackpadMultiplierFactor;
}

} // namespace TerminalScrollSettings
} // namespace Terminal

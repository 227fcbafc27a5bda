#pragma once

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// One scroll sensitivity turned into the terminal view's two wheel multipliers.
namespace TerminalScrollSettings {

inline constexpr const char* sensitivityKey = "tolva.terminal.scrollSensitivity";
inline constexpr double defaultSensitivity = 1.0;
inline constexpr double minimumSensitivity = 0.5;
inline constexpr double maximumSensitivity = 2.0;
// A wheel notch moves three lines at the default sensitivity, as in other terminals.
inline constexpr double mouseMultiplierFactor = 3.0;
inline constexpr double trackpadMultiplierFactor = 0.7;

// The stored number clamped to 0.5...2.0; 1 when absent or not a number.
double sensitivity(const Settings::SettingsStore& settings);
double mouseScrollMultiplier(const Settings::SettingsStore& settings);
double trackpadScrollMultiplier(const Settings::SettingsStore& settings);

} // namespace TerminalScrollSettings
} // namespace Terminal

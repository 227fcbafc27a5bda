#pragma once

#include <QString>

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// Decoded kitty images a pane keeps.
inline constexpr int terminalKittyImageCacheLimitBytes = 32 * 1024 * 1024;

// The application's version for TERM_PROGRAM_VERSION; "0" when it has none.
QString applicationShortVersion();
// The stored line count clamped to 500...50000; 10000 when absent or not an integer.
int scrollbackLines(const Settings::SettingsStore& settings);

} // namespace Terminal

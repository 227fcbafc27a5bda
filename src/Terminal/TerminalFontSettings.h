#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// The terminal's font family and size, read fresh from the settings store on every use.
namespace TerminalFontSettings {

inline constexpr const char* fontNameKey = "tolva.terminal.fontName";
inline constexpr const char* fontSizeKey = "tolva.terminal.fontSize";
inline constexpr const char* defaultFontName = "JetBrainsMono Nerd Font Mono";
// The family used when no installed family is set.
inline constexpr const char* fallbackFontName = "JetBrains Mono";
inline constexpr double defaultFontSize = 12.0;
inline constexpr double minimumFontSize = 8.0;
inline constexpr double maximumFontSize = 28.0;

// Registers the size, and the Nerd Font's name only when that exact family is installed.
void registerDefaults(Settings::SettingsStore& settings);

// The stored family; none when absent or empty.
std::optional<QString> fontName(const Settings::SettingsStore& settings);
// None stores the empty text.
void setFontName(Settings::SettingsStore& settings, const std::optional<QString>& name);
// The stored size clamped to 8...28; 12 when absent or not above 0.
double fontSize(const Settings::SettingsStore& settings);
void setFontSize(Settings::SettingsStore& settings, double size);

// The stored family when installed, else JetBrains Mono when installed, else the system's fixed
// font; sized in pixels.
QFont resolvedFont(const Settings::SettingsStore& settings);
// The family `resolvedFont` gives when no installed family is set.
QString unsetFamilyName();
// Whether the family is installed (an exact family name).
bool isInstalledFamily(const QString& family);

// Stores the size plus the delta (clamped), then gives every terminal of every window the font.
void adjustFontSize(Settings::SettingsStore& settings, double delta);
void resetFontSize(Settings::SettingsStore& settings);

// Installed fixed-pitch families, sorted.
QStringList availableMonospacedFamilies();

} // namespace TerminalFontSettings
} // namespace Terminal

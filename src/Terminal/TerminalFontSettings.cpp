/*
 * Reads and writes the terminal's font family and size through the settings store, and turns them
 * into a `QFont`. Nothing is cached here, so a value stored by `setFontSize` holds at the next
 * `resolvedFont`. `adjustFontSize` and `resetFontSize` store first and then have the registry push
 * the font to open terminals, which read it back from their store; the reverse order would push
 * the old size.
 */
#include "Terminal/TerminalFontSettings.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalProcessesRegistry.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>
#include <cmath>

namespace Terminal {

namespace TerminalFontSettings {

namespace {

double clampedSize(double size)
{
    return std::clamp(size, minimumFontSize, maximumFontSize);
}

} // namespace

bool isInstalledFamily(const QString& family)
{
    return !family.isEmpty() && QFontDatabase::families().contains(family);
}

void registerDefaults(Settings::SettingsStore& settings)
{
    settings.registerDefaults(Settings::SettingsKeys::registeredTerminalFontDefaults(isInstalledFamily(QLatin1StringView(defaultFontName))));
}

std::optional<QString> fontName(const Settings::SettingsStore& settings)
{
    const QString name = settings.stringValue(QLatin1StringView(fontNameKey));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void setFontName(Settings::SettingsStore& settings, const std::optional<QString>& name)
{
    (void)settings.setString(QLatin1StringView(fontNameKey), name.value_or(QString()));
}

double fontSize(const Settings::SettingsStore& settings)
{
    const double stored = settings.doubleValue(QLatin1StringView(fontSizeKey), 0);
    // Written as a negation so that NaN takes the default as well as 0 and negatives: 0 gives 12,
    // while 4 goes on to the clamp and gives 8.
    if (!(stored > 0))
        return defaultFontSize;
    return clampedSize(stored);
}

void setFontSize(Settings::SettingsStore& settings, double size)
{
    (void)settings.setDouble(QLatin1StringView(fontSizeKey), clampedSize(size));
}

QString unsetFamilyName()
{
    if (isInstalledFamily(QLatin1StringView(fallbackFontName)))
        return QLatin1StringView(fallbackFontName);
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
}

QFont resolvedFont(const Settings::SettingsStore& settings)
{
    QFont font;
    // A stored family that is not installed is passed over but stays in the store, so it takes
    // effect again once installed.
    if (const auto name = fontName(settings); name && isInstalledFamily(*name))
        font = QFont(*name);
    else if (isInstalledFamily(QLatin1StringView(fallbackFontName)))
        font = QFont(QLatin1StringView(fallbackFontName));
    else
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setWeight(QFont::Normal);
    // Pixel sizes are whole numbers here: a stored 12.4 gives 12 and 12.5 gives 13.
    font.setPixelSize(std::max(1, int(std::lround(fontSize(settings)))));
    return font;
}

void adjustFontSize(Settings::SettingsStore& settings, double delta)
{
    // The delta is added to the clamped size, so at 28 a delta of 1 stores 28 again.
    setFontSize(settings, fontSize(settings) + delta);
    TerminalProcessesRegistry::applyFontSettings();
}

void resetFontSize(Settings::SettingsStore& settings)
{
    setFontSize(settings, defaultFontSize);
    TerminalProcessesRegistry::applyFontSettings();
}

QStringList availableMonospacedFamilies()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family))
            families.append(family);
    }
    std::sort(families.begin(), families.end());
    return families;
}

} // namespace TerminalFontSettings

} // namespace Terminal

/*
 * Supplies the parts of the settings table that need code: filters for texts, a key built at run
 * time and the terminal font's registered values. String keys hold pointers to the filters, and a
 * refused text makes the store's reader fall back to the key's default.
 */
#include "Settings/SettingsKeys.h"

#include <QJsonValue>

#include <algorithm>
#include <array>

namespace Settings::SettingsKeys {

namespace {

template <std::size_t N>
bool isOneOf(QStringView text, const std::array<QLatin1StringView, N>& names)
{
    return std::any_of(names.begin(), names.end(), [text](QLatin1StringView name) { return text == name; });
}

} // namespace

bool acceptsEditorTheme(QStringView text)
{
    static constexpr std::array builtIn { QLatin1StringView("system"), QLatin1StringView("dark"),
        QLatin1StringView("light"), QLatin1StringView("tokyoNight"), QLatin1StringView("catppuccinMocha"),
        QLatin1StringView("githubLight"), QLatin1StringView("solarizedLight") };
    static constexpr QLatin1StringView vscodePrefix("vscode:");
    if (isOneOf(text, builtIn))
        return true;
    // The size test refuses the bare prefix: "vscode:" has 7 characters and fails, "vscode:x" has
    // 8 and passes. Whether such a theme exists is not checked here.
    return text.startsWith(vscodePrefix) && text.size() > vscodePrefix.size();
}

bool acceptsLineLayoutMode(QStringView text)
{
    static constexpr std::array names { QLatin1StringView("horizontalScroll"), QLatin1StringView("fullLineWidth") };
    return isOneOf(text, names);
}

bool acceptsDiffViewMode(QStringView text)
{
    static constexpr std::array names { QLatin1StringView("unified"), QLatin1StringView("sideBySide") };
    return isOneOf(text, names);
}

bool acceptsCaretShape(QStringView text)
{
    static constexpr std::array names { QLatin1StringView("block"), QLatin1StringView("underline"),
        QLatin1StringView("bar") };
    return isOneOf(text, names);
}

QString telemetryOnce(const QString& eventWireName)
{
    return QStringLiteral("tolva.telemetry.once.") + eventWireName;
}

QJsonObject registeredTerminalFontDefaults(bool nerdFontInstalled)
{
    QJsonObject values { { terminalFontSize.key(), 12.0 } };
    // Without the font no name is registered, so an unset key still reads as a null text.
    if (nerdFontInstalled)
        values.insert(terminalFontName.key(), QString::fromLatin1(nerdFontName));
    return values;
}

} // namespace Settings::SettingsKeys

#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Shell {

// The chrome buttons' pictures. The raw value names the picture in the icon set; the system
// symbol name is drawn when the set has none of that name.
enum class ShellIcon {
    back,
    forward,
    folder,
    layout,
    panelBottom,
    panelLeft,
    panelRight,
    search,
    settings,
    splitDown,
    splitRight,
};

inline constexpr std::array allShellIcons { ShellIcon::back, ShellIcon::forward, ShellIcon::folder, ShellIcon::layout,
    ShellIcon::panelBottom, ShellIcon::panelLeft, ShellIcon::panelRight, ShellIcon::search, ShellIcon::settings,
    ShellIcon::splitDown, ShellIcon::splitRight };

QString rawValue(ShellIcon icon);
// None for any name but the eleven.
std::optional<ShellIcon> shellIconFromRawValue(const QString& rawValue);
QString systemSymbolName(ShellIcon icon);

} // namespace Shell

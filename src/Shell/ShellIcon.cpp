/*
 * Maps each icon to its name in the icon set and to its fallback system symbol, and raw names back
 * to icons. One constant table serves all three lookups.
 */
#include "Shell/ShellIcon.h"

namespace Shell {

namespace {

struct Names {
    ShellIcon icon;
    const char* rawValue;
    const char* systemSymbol;
};

// Rows must stand in the order of the enum, because names() uses the enumerator's value as the
// index: settings is 8 and finds the ninth row. A new icon needs its row at the same position and
// a larger array size.
constexpr std::array<Names, 11> table { {
    { ShellIcon::back, "chevron-left", "chevron.left" },
    { ShellIcon::forward, "chevron-right", "chevron.right" },
    { ShellIcon::folder, "folder", "folder" },
    { ShellIcon::layout, "layout-panel-left", "rectangle.3.group" },
    { ShellIcon::panelBottom, "panel-bottom", "dock.rectangle" },
    { ShellIcon::panelLeft, "panel-left", "sidebar.left" },
    { ShellIcon::panelRight, "panel-right", "sidebar.right" },
    { ShellIcon::search, "search", "magnifyingglass" },
    { ShellIcon::settings, "settings", "gearshape" },
    { ShellIcon::splitDown, "rows-2", "rectangle.split.1x2" },
    { ShellIcon::splitRight, "columns-2", "rectangle.split.2x1" },
} };

const Names& names(ShellIcon icon)
{
    return table[static_cast<std::size_t>(icon)];
}

} // namespace

QString rawValue(ShellIcon icon)
{
    return QString::fromLatin1(names(icon).rawValue);
}

std::optional<ShellIcon> shellIconFromRawValue(const QString& rawValue)
{
    for (const Names& entry : table) {
        // The match is exact, including case.
        if (rawValue == QLatin1StringView(entry.rawValue))
            return entry.icon;
    }
    return std::nullopt;
}

QString systemSymbolName(ShellIcon icon)
{
    return QString::fromLatin1(names(icon).systemSymbol);
}

} // namespace Shell

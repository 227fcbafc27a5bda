/*
 * Builds the preset header looks from theme colours and fixed tint strengths. The values are given
 * by position, in the order the struct declares its fields, so moving a field means changing each
 * preset.
 */
#include "Shell/ShellHeaderStyle.h"

#include "Shell/ShellTheme.h"

namespace Shell {

ShellHeaderStyle ShellHeaderStyle::transparent()
{
    // No material and a tint opacity of 0 make ShellHeaderSurface::paint() fill nothing, so what
    // lies behind shows through.
    return { ShellTheme::toolbarHeight, std::nullopt, VisualEffectBlendingMode::withinWindow, ShellTheme::clear(), 0,
        ShellTheme::divider(), false };
}

ShellHeaderStyle ShellHeaderStyle::toolbar()
{
    return { ShellTheme::toolbarHeight, VisualEffectMaterial::headerView, VisualEffectBlendingMode::withinWindow,
        ShellTheme::headerTint(), 0.18, ShellTheme::divider(), true };
}

ShellHeaderStyle ShellHeaderStyle::titlebar()
{
    // The one preset that blends behind the window; its tint is also the faintest of those with a
    // material.
    return { ShellTheme::toolbarHeight, VisualEffectMaterial::titlebar, VisualEffectBlendingMode::behindWindow,
        ShellTheme::headerTint(), 0.035, ShellTheme::divider(), false };
}

ShellHeaderStyle ShellHeaderStyle::sidebar()
{
    return { ShellTheme::toolbarHeight, VisualEffectMaterial::sidebar, VisualEffectBlendingMode::withinWindow,
        ShellTheme::sidebarTint(), 0.24, ShellTheme::divider(), true };
}

ShellHeaderStyle ShellHeaderStyle::panelHeader()
{
    return { ShellTheme::toolbarHeight, VisualEffectMaterial::headerView, VisualEffectBlendingMode::withinWindow,
        ShellTheme::panelHeaderTint(), 0.12, ShellTheme::divider(), true };
}

} // namespace Shell

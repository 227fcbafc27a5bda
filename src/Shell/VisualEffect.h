#pragma once

namespace Shell {

// The glass materials of the shell's surfaces (the values are the platform materials' numbers).
enum class VisualEffectMaterial {
    titlebar = 3,
    sidebar = 7,
    headerView = 10,
    hudWindow = 13,
};

// Whether a material's blur would take what lies behind the window or only what lies behind the
// view inside it.
enum class VisualEffectBlendingMode {
    behindWindow = 0,
    withinWindow = 1,
};

enum class VisualEffectState {
    followsWindowActiveState = 0,
    active = 1,
    inactive = 2,
};

} // namespace Shell

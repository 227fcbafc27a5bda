#pragma once

#include "ShellDomain/ShellMetrics.h"

#include <QString>

#include <optional>

namespace ShellDomain {

// One side panel: shown or not, its width when shown, and the content role it shows.
struct ShellSidePanelState {
    bool isVisible = false;
    // Assigned directly, the width is stored as given; only the constructor clamps it.
    double width = 260;
    std::optional<QString> activeRole;

    ShellSidePanelState() = default;
    ShellSidePanelState(bool visible, double requestedWidth, std::optional<QString> role = std::nullopt)
        : isVisible(visible)
        , width(ShellMetrics::clamped(requestedWidth, ShellMetrics::sidePanelMinWidth, ShellMetrics::sidePanelMaxWidth))
        , activeRole(std::move(role))
    {
    }

    bool operator==(const ShellSidePanelState&) const = default;
};

} // namespace ShellDomain

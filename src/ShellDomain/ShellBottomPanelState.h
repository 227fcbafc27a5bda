#pragma once

#include "ShellDomain/ShellMetrics.h"

#include <QString>

#include <optional>

namespace ShellDomain {

// The bottom panel: shown or not, its height when shown, and the kind of content it shows.
struct ShellBottomPanelState {
    bool isVisible = false;
    // Assigned directly, the height is stored as given; only the constructor clamps it.
    double height = 220;
    std::optional<QString> activeKind;

    ShellBottomPanelState() = default;
    ShellBottomPanelState(bool visible, double requestedHeight, std::optional<QString> kind = std::nullopt)
        : isVisible(visible)
        , height(ShellMetrics::clamped(requestedHeight, ShellMetrics::bottomPanelMinHeight, ShellMetrics::bottomPanelMaxHeight))
        , activeKind(std::move(kind))
    {
    }

    bool operator==(const ShellBottomPanelState&) const = default;
};

} // namespace ShellDomain

/*
 * Carries out layout commands on a state and separately calculates the sizes that fit a given
 * window. Applying a command limits sizes to fixed ranges, since the window's size is not known
 * there. The fitting functions take that size as an argument and leave the state alone, so a
 * stored width can be larger than the fitted one.
 */
#include "ShellDomain/ShellLayoutService.h"

#include "ShellDomain/ShellMetrics.h"

#include <algorithm>

namespace ShellDomain {

namespace {

using Command = ShellLayoutCommand;

double sideWidth(double width)
{
    return ShellMetrics::clamped(width, ShellMetrics::sidePanelMinWidth, ShellMetrics::sidePanelMaxWidth);
}

// Visitor with one overload per command; std::visit does not compile if a case has none. It holds
// a reference, so changes land directly in the caller's state.
struct Apply {
    ShellLayoutState& state;

    void operator()(const Command::SetLeftPanelVisible& c) { state.leftPanel.isVisible = c.visible; }
    void operator()(const Command::SetRightPanelVisible& c) { state.rightPanel.isVisible = c.visible; }
    void operator()(const Command::SetBottomPanelVisible& c) { state.bottomPanel.isVisible = c.visible; }
    void operator()(const Command::ResizeLeftPanel& c) { state.leftPanel.width = sideWidth(c.width); }
    void operator()(const Command::ResizeRightPanel& c) { state.rightPanel.width = sideWidth(c.width); }
    void operator()(const Command::ResizeBottomPanel& c)
    {
        state.bottomPanel.height = ShellMetrics::clamped(c.height, ShellMetrics::bottomPanelMinHeight, ShellMetrics::bottomPanelMaxHeight);
    }
    // The slot is passed separately because side panels call it activeRole and the bottom panel
    // activeKind.
    void operator()(const Command::SetLeftPanelRole& c) { showWith(state.leftPanel, state.leftPanel.activeRole, c.role); }
    void operator()(const Command::SetRightPanelRole& c) { showWith(state.rightPanel, state.rightPanel.activeRole, c.role); }
    void operator()(const Command::SetBottomPanelKind& c) { showWith(state.bottomPanel, state.bottomPanel.activeKind, c.kind); }
    void operator()(const Command::SetStatusBarVisible& c) { state.isStatusBarVisible = c.visible; }
    void operator()(const Command::ToggleLeftPanel&) { state.leftPanel.isVisible = !state.leftPanel.isVisible; }
    void operator()(const Command::ToggleRightPanel&) { state.rightPanel.isVisible = !state.rightPanel.isVisible; }
    void operator()(const Command::ToggleBottomPanel&) { state.bottomPanel.isVisible = !state.bottomPanel.isVisible; }

    // Choosing content shows the panel, also when the content is cleared.
    template <typename Panel>
    static void showWith(Panel& panel, std::optional<QString>& slot, const std::optional<QString>& content)
    {
        slot = content;
        panel.isVisible = true;
    }
};

} // namespace

void ShellLayoutService::apply(const ShellLayoutCommand& command, ShellLayoutState& state) const
{
    std::visit(Apply { state }, command.value);
}

double ShellLayoutService::fittedSidePanelWidth(double requested, double windowWidth, double otherPanelWidth, bool otherPanelVisible)
{
    using namespace ShellMetrics;
    // For a request of 400 in a window 1200 wide beside a shown panel of 260, the fraction allows
    // 336 and the free space is 1200 - 260 - 420 - 12 = 508, so the result is 336.
    const double ratioLimit = std::min(sidePanelMaxWidthFraction * windowWidth, sidePanelMaxWidth);
    const double available = windowWidth - (otherPanelVisible ? otherPanelWidth : 0) - centerMinWidth
        - (otherPanelVisible ? 2 * sidePanelDividerWidth : sidePanelDividerWidth);
    // Raising the limit to the minimum keeps the range valid: at 720 wide the fraction gives
    // 201.6, and the panel gets 220.
    const double upper = std::max(std::min(available, ratioLimit), sidePanelMinWidth);
    return std::min(std::max(requested, sidePanelMinWidth), upper);
}

double ShellLayoutService::fittedBottomPanelHeight(double requested, double windowHeight)
{
    using namespace ShellMetrics;
    const double available = windowHeight - centerMinHeight - bottomPanelDividerHeight;
    const double bandLimit = clamped(available, bottomPanelMinHeight, bottomPanelMaxHeight);
    const double upper = std::min(bottomPanelMaxHeightFraction * windowHeight, bandLimit);
    // The upper limit comes last because it may lie below the minimum, a case std::clamp does not
    // permit. A host 300 high has a limit of 105, which is the result for a request of 220.
    return std::min(std::max(requested, bottomPanelMinHeight), upper);
}

} // namespace ShellDomain

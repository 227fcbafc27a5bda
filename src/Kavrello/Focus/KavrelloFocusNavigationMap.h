#pragma once

#include "Kavrello/Focus/KavrelloFocusDirection.h"
#include "Kavrello/Focus/KavrelloFocusPage.h"
#include "ShellDomain/ShellLayoutState.h"
#include "TerminalDomain/TerminalLayoutNode.h"

#include <optional>
#include <vector>

namespace Kavrello {

// An abstract floor plan of the window for moving focus: the left panel at (-1, 0, 1, 1), the
// active area's panes inside (0, 0, 1, 1), each split halving its rectangle, the editor at
// (1, 0, 0.8, 1) and the right panel at (2, 0, 1, 1). Page order is the cycling order and breaks
// ties.
struct KavrelloFocusNavigationMap {
    std::vector<KavrelloFocusPage> pages;

    bool operator==(const KavrelloFocusNavigationMap&) const = default;

    // The pages of what is shown: the panels the shell layout shows, the panes of the active
    // area's split tree (when it has one), and the editor when it is visible.
    static std::vector<KavrelloFocusPage> buildPages(const std::optional<TerminalDomain::TerminalLayoutNode>& areaRoot,
        const ShellDomain::ShellLayoutState& shellLayout, bool editorVisible);

    const KavrelloFocusPage* page(const KavrelloFocusTarget& target) const;
    // One cyclic step: from a target on no page `next` gives the first page and `previous` the
    // one before the last. Needs at least one page.
    KavrelloFocusTarget target(const std::optional<KavrelloFocusTarget>& from, int offset) const;
    // The nearest page wholly on that side of the current one, by gap, then sideways offset
    // (counted only without overlap), less overlap; the earlier page wins a tie.
    std::optional<KavrelloFocusTarget> target(
        const std::optional<KavrelloFocusTarget>& from, KavrelloFocusDirection toward) const;
};

} // namespace Kavrello

/*
 * Holds the shell's fixed layout sizes and the clamping helper that the panel states and the
 * layout service use with them.
 */
#pragma once

namespace ShellDomain::ShellMetrics {

inline constexpr double toolbarHeight = 44;
inline constexpr double toolbarButtonSize = 26;
inline constexpr double toolbarPillHeight = 26;
inline constexpr double toolbarHorizontalPadding = 8;
inline constexpr double toolbarItemSpacing = 6;
inline constexpr double trafficLightReservedWidth = 94;
inline constexpr double trafficLightLeadingInset = 14;
inline constexpr double trafficLightSpacing = 20;
inline constexpr double sidePanelMinWidth = 220;
inline constexpr double sidePanelMaxWidth = 520;
// Takes effect between about 786 and 1857 of window width; below that the minimum of 220 is
// larger, above it the maximum of 520 is smaller.
inline constexpr double sidePanelMaxWidthFraction = 0.28;
inline constexpr double sidePanelDividerWidth = 6;
inline constexpr double sidePanelCollapsedWidth = 52;
inline constexpr double windowMinWidth = 720;
inline constexpr double windowMinHeight = 480;
inline constexpr double bottomPanelMinHeight = 140;
inline constexpr double bottomPanelMaxHeight = 420;
// Equals the minimum of 140 in a host 400 high and the maximum of 420 in one 1200 high.
inline constexpr double bottomPanelMaxHeightFraction = 0.35;
inline constexpr double bottomPanelDividerHeight = 6;
inline constexpr double centerMinWidth = 420;
inline constexpr double centerMinHeight = 220;

// `value` limited to [lower, upper]: the upper limit applies first, then the lower, so a NaN
// becomes `lower`.
constexpr double clamped(double value, double lower, double upper)
{
    const double belowUpper = value > upper ? upper : value;
    // Written as >= so that NaN fails the test and yields the lower limit.
    return belowUpper >= lower ? belowUpper : lower;
}

} // namespace ShellDomain::ShellMetrics

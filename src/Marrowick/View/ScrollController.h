#pragma once

#include <QColor>

#include <cstdint>
#include <optional>

class QWheelEvent;

namespace Marrowick {

class TerminalView;
class TolvaMinimalScroller;

// Moves a terminal view through its scrollback: the scroll operations, the scroll wheel and
// touchpad (wheel reports for a program that takes the mouse, cursor keys on the alternate
// screen, otherwise movement through the scrollback) and the scroller at the right edge.
class ScrollController {
public:
    struct ScrollWheelDiagnostics {
        std::int64_t arrowKeysSent = 0;
        std::int64_t linesScrolled = 0;
        std::int64_t wheelReportsSent = 0;
        double accumulatedRemainder = 0;
        friend bool operator==(const ScrollWheelDiagnostics&, const ScrollWheelDiagnostics&) = default;
    };
    enum class ScrollerStyle : std::uint8_t { legacy = 0, overlay = 1 };
    // Width the scroller takes at the right edge (both styles).
    static constexpr double scrollerWidth = 15;

    explicit ScrollController(TerminalView& view);
    ~ScrollController();
    ScrollController(const ScrollController&) = delete;
    ScrollController& operator=(const ScrollController&) = delete;

    // ---- The scroll operations -----------------------------------------------------------------
    void scrollTo(std::int64_t row);
    void scrollUp(std::int64_t lines);
    void scrollDown(std::int64_t lines);
    // A screen up or down; on the alternate screen the program gets the page key instead.
    void pageUp();
    void pageDown();
    // A position from 0 (oldest line) to 1 (live screen).
    void scrollToPosition(double position);
    bool canScroll() const;
    double scrollThumbSize() const;
    double scrollPosition() const;
    void changeScrollback(std::optional<std::int64_t> lines);
    // The user moved the view above the bottom and it stays there while output arrives.
    bool userScrolling() const;
    // Scrolls the cursor's row into view before input is sent.
    void ensureCursorVisible();

    // ---- The wheel -----------------------------------------------------------------------------
    // Whole lines a wheel event moves (positive: toward older output); keeps sub-line movement.
    std::int64_t scrollWheelDelta(const QWheelEvent& event);
    void wheel(const QWheelEvent& event);
    void resetScrollWheelState();
    double scrollWheelAccumulator() const { return accumulator_; }
    const ScrollWheelDiagnostics& diagnostics() const { return diagnostics_; }
    double mouseScrollMultiplier = 3;
    double trackpadScrollMultiplier = 1;
    double momentumScrollDamping = 0.5;

    // ---- The scroller --------------------------------------------------------------------------
    void setupScroller();
    // Shows the scroller only while the view can scroll, at the scroll position.
    void refreshScroller();
    // What a click on a scroller part does.
    void scrollerActivated();
    void layoutScroller();
    TolvaMinimalScroller* scroller() const { return scroller_; }
    ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(ScrollerStyle style);
    std::optional<QColor> scrollerKnobColor() const { return scrollerKnobColor_; }
    void setScrollerKnobColor(const std::optional<QColor>& color);
    // The terminal's default foreground changed: a knob without a colour of its own follows it.
    void foregroundChanged();

private:
    void notifyScrolled();
    // Whole notches of a line-based wheel event, keeping parts of one for the next event.
    std::int64_t wheelNotches(const QWheelEvent& event);

    TerminalView& view_;
    double accumulator_ = 0;
    double notchAccumulator_ = 0;
    ScrollWheelDiagnostics diagnostics_;
    TolvaMinimalScroller* scroller_ = nullptr;
    ScrollerStyle scrollerStyle_ = ScrollerStyle::overlay;
    std::optional<QColor> scrollerKnobColor_;
};

} // namespace Marrowick

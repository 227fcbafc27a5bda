#pragma once

#include "Marrowick/Core/LinkMatch.h"
#include "Marrowick/Core/Position.h"

#include <QPointF>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMouseEvent;
class QObject;

namespace Marrowick {

class TerminalView;

// The mouse on a terminal view: presses, drags and releases are reported to the program when it
// asked for mouse events and otherwise select text (click and drag, double-click a word,
// triple-click a row, Shift-click to extend); links under the pointer are highlighted and opened
// with Ctrl as the link modifier; pointer tracking is on only while something needs motion.
class MouseSelectionController {
public:
    // Where a pointer position falls: a column, an absolute buffer row of the shown buffer, and
    // the pixel position measured from the top-left corner (clamped to the view).
    struct MouseCellPosition {
        std::int64_t col = 0;
        std::int64_t row = 0;
        std::int64_t pixelX = 0;
        std::int64_t pixelY = 0;
        friend bool operator==(const MouseCellPosition&, const MouseCellPosition&) = default;
    };
    // A link a click opens: its target and the parameters of its hyperlink.
    struct LinkTarget {
        std::string link;
        std::map<std::string, std::string> params;
        friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
    };
    using RowRanges = std::vector<LinkMatch::RowRange>;

    explicit MouseSelectionController(TerminalView& view);
    ~MouseSelectionController();
    MouseSelectionController(const MouseSelectionController&) = delete;
    MouseSelectionController& operator=(const MouseSelectionController&) = delete;

    // The view's mouse events; false when the event is not the controller's.
    bool press(const QMouseEvent& event);
    bool release(const QMouseEvent& event);
    bool move(const QMouseEvent& event);
    void leave();

    MouseCellPosition cellPosition(const QPointF& point) const;
    // The report's button code for an event: 3 for a release (or when `release` is set), else
    // the button's code, plus Shift 4, Alt 8 and Control 16 in the modes that report modifiers.
    std::int64_t mouseButtonFlags(const QMouseEvent& event, bool release = false) const;
    void reportMouseEvent(const QMouseEvent& event);
    // One report for a cell position (its row clamped to the screen).
    void sendMouseReport(std::int64_t flags, const MouseCellPosition& at);

    // Link highlighting under the pointer; without `modifierHeld` the link modifier's state is used.
    void updateLinkHighlight(Position at, std::optional<bool> modifierHeld = std::nullopt);
    // The link modifier went up or the pointer left: preview and modifier highlight go away.
    void clearLinkHover();
    // The link modifier (Ctrl) went down or up.
    void commandFlagChanged(bool held);
    bool commandActive() const { return commandActive_; }
    const std::optional<RowRanges>& linkHighlightRange() const { return linkHighlightRange_; }
    void setLinkHighlightRange(std::optional<RowRanges> range)
    {
        linkHighlightRange_ = std::move(range);
        noteLinkCells();
    }
    // Output reached the terminal: a highlight whose cells it changed (a `clear`, text written
    // over the link, the other screen) is looked up again under the pointer, so no underline
    // stays on text that is gone.
    void outputFed()
    {
        if (linkHighlightRange_)
            followLinkCells();
    }
    // The view's link highlight mode changed.
    void linkHighlightModeChanged();
    // The program's mouse mode changed.
    void mouseModeChanged();

    // Pointer tracking stays while all motion is reported, the link modifier is held or links
    // highlight on hover.
    void installMouseTrackingArea();
    void removeMouseTrackingArea();
    bool hasMouseTrackingArea() const { return tracking_; }

    // Shows the target of a hyperlink payload in a label at the bottom-left corner.
    void showUrlPreview(const std::string& payload);
    QLabel* urlPreview() const { return urlPreview_; }
    std::optional<std::string> payloadAtMouse(const QPointF& point) const;
    std::optional<std::string> hyperlinkPayload(std::int64_t column, std::int64_t row) const;
    std::optional<LinkTarget> linkForClick(Position at, bool commandHeld) const;
    bool didSelectionDrag() const { return didSelectionDrag_; }

private:
    void mouseDown(const QMouseEvent& event);
    void mouseUp(const QMouseEvent& event);
    void mouseDragged(const QMouseEvent& event);
    void mouseMoved(const QMouseEvent& event);
    bool reportsButtonEvent(const QMouseEvent& event) const;
    std::int64_t screenRowOf(std::int64_t row) const;
    void markLinkRowsDirty(const std::optional<RowRanges>& ranges);
    // The lines under the highlight as they are now, for `outputFed` to tell a change by.
    void noteLinkCells();
    void followLinkCells();
    struct LinkCell;
    std::vector<LinkCell> currentLinkCells() const;
    void watchLinkModifier();

    TerminalView& view_;
    std::optional<RowRanges> linkHighlightRange_;
    // Each highlighted row's line and its generation when the highlight was found.
    struct LinkCell {
        const void* line = nullptr;
        std::uint64_t generation = 0;
        friend bool operator==(const LinkCell&, const LinkCell&) = default;
    };
    std::vector<LinkCell> linkCells_;
    bool tracking_ = false;
    bool commandActive_ = false;
    bool didSelectionDrag_ = false;
    QLabel* urlPreview_ = nullptr;
    QObject* linkModifierWatcher_ = nullptr;
    // The click counter: presses within the double-click time and distance of the previous
    // one count up.
    int clickCount_ = 0;
    std::uint64_t lastPressTimestamp_ = 0;
    QPointF lastPressPoint_;
    // Where the current press began, so a drag selects from there.
    std::optional<Position> pressCell_;
};

} // namespace Marrowick

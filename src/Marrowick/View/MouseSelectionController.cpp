/*
 * Turns a terminal view's Qt mouse events into mouse reports for the running program or into text
 * selection, and keeps the link highlight and URL preview in step with the pointer and Ctrl. A
 * left press, drag and release go through press, move and release to mouseDown, mouseDragged and
 * mouseUp, each of which decides between reporting and selecting. These steps share the pressed
 * cell, the click count and a flag saying that a drag has selected text. Ctrl changes arrive
 * separately, through an event filter on the view. Positions are buffer rows throughout and become
 * screen rows just before a report is sent or a row is marked for redrawing.
 */
#include "Marrowick/View/MouseSelectionController.h"

#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/Core/TinyAtom.h"
#include "Marrowick/View/TerminalKeyboard.h"
#include "Marrowick/View/TerminalView.h"
#include "Marrowick/View/TerminalViewDelegate.h"

#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace Marrowick {

namespace {

// Code for a release or for motion with no button held. It fills the two low bits, where a press
// puts 0, 1 or 2, and the flags below are separate higher bits, so they can be added without
// colliding: a right-button drag with Ctrl is 2 + 16 + 32 = 50.
constexpr std::int64_t releaseCode = 3;
constexpr std::int64_t motionFlag = 32;
constexpr std::int64_t shiftFlag = 4;
constexpr std::int64_t altFlag = 8;
constexpr std::int64_t controlFlag = 16;

// The whole part of a coordinate quotient; 0 for anything that is not a number.
std::int64_t wholePart(double value)
{
    // Infinities count as 0 too, which covers a division by a zero cell size in cellPosition.
    if (!std::isfinite(value))
        return 0;
    // Casting a double beyond the range of int64 is undefined behaviour, so the value is bounded
    // first. Truncation goes toward zero: -0.5 becomes 0 and -1.5 becomes -1, and callers clamp
    // the negatives away.
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), -1e12, 1e12));
}

// A stored hyperlink payload, taken apart by the view's payload reader.
std::optional<MouseSelectionController::LinkTarget> parsePayload(std::string_view payload)
{
    auto parsed = TerminalView::parseHyperlinkPayload(payload);
    if (!parsed)
        return std::nullopt;
    return MouseSelectionController::LinkTarget { std::move(parsed->target), std::move(parsed->parameters) };
}

// Qt has no event for a modifier alone changing; this watches the view's own key events for
// Ctrl, the link modifier, and passes every event on untouched.
class LinkModifierWatcher final : public QObject {
public:
    LinkModifierWatcher(TerminalView* view, MouseSelectionController* controller)
        : QObject(view), view_(view), controller_(controller)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The result is false on every path, so the view still receives the key.
        if (watched != view_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || !TerminalKeyboard::isModifierKey(key->key()))
            return false;
        // For other modifier keys, such as Shift pressed while Ctrl is down, the event's modifier
        // state tells whether Ctrl is held. For Ctrl itself that state may not yet include the key
        // that is changing, so the event type decides.
        bool held = key->modifiers().testFlag(Qt::ControlModifier);
        if (key->key() == Qt::Key_Control)
            held = event->type() == QEvent::KeyPress;
        controller_->commandFlagChanged(held);
        return false;
    }

private:
    TerminalView* view_;
    MouseSelectionController* controller_;
};

} // namespace

MouseSelectionController::MouseSelectionController(TerminalView& view) : view_(view)
{
    watchLinkModifier();
}

void MouseSelectionController::watchLinkModifier()
{
    // A second filter would deliver each Ctrl change twice.
    if (linkModifierWatcher_ != nullptr)
        return;
    // The view is the watcher's Qt parent, yet the watcher also keeps a raw pointer to this
    // controller, which is why the destructor deletes it explicitly.
    linkModifierWatcher_ = new LinkModifierWatcher(&view_, this);
    view_.installEventFilter(linkModifierWatcher_);
}

// ---- Positions and button codes ------------------------------------------------------------------

MouseSelectionController::MouseCellPosition MouseSelectionController::cellPosition(const QPointF& point) const
{
    // Needs a terminal; the event entry points return early when there is none.
    const Buffer& buffer = view_.terminal()->displayBuffer();
    const QSizeF cell = view_.cellDimension().value_or(QSizeF(1, 1));
    // The floor of 0 keeps the clamp range below valid when the buffer has no lines.
    const std::int64_t lastRow = std::max<std::int64_t>(buffer.lines().count() - 1, 0);
    MouseCellPosition position;
    position.col = std::clamp<std::int64_t>(wholePart(point.x() / cell.width()), 0, view_.terminal()->cols() - 1);
    // The scroll offset turns a screen row into a buffer row: with 20-pixel cells, y = 45 and
    // yDisp 100, the result is 2 + 100 = 102. The limit is the last buffer line, not the last
    // visible one, so a point below the view can give a row that is off screen.
    position.row = std::clamp<std::int64_t>(wholePart(point.y() / cell.height()) + buffer.yDisp(), 0, lastRow);
    const double x = std::isfinite(point.x()) ? point.x() : 0;
    const double y = std::isfinite(point.y()) ? point.y() : 0;
    // Pixel positions stay relative to the view, without the scroll offset, and include the far
    // edge: x runs from 0 to width().
    position.pixelX = wholePart(std::clamp(x, 0.0, static_cast<double>(view_.width())));
    position.pixelY = wholePart(std::clamp(y, 0.0, static_cast<double>(view_.height())));
    return position;
}

// Inverse of the row step in cellPosition, limited to the visible screen. With yDisp 100 and 24
// rows, buffer row 102 gives 2, while row 130, reached by dragging below the view, gives 23.
std::int64_t MouseSelectionController::screenRowOf(std::int64_t row) const
{
    const Buffer& buffer = view_.terminal()->displayBuffer();
    return std::clamp<std::int64_t>(row - buffer.yDisp(), 0, std::max<std::int64_t>(buffer.rows() - 1, 0));
}

// Builds the button part of a report: button or release code first, then modifiers. The motion
// flag is left to the callers that report motion. Passing release as true gives code 3 for events
// that are not releases, which mouseMoved uses for motion without a button.
std::int64_t MouseSelectionController::mouseButtonFlags(const QMouseEvent& event, bool release) const
{
    std::int64_t flags = 0;
    if (release || event.type() == QEvent::MouseButtonRelease) {
        flags = releaseCode;
    } else {
        // A motion event names no button of its own; the held one counts.
        Qt::MouseButton button = event.button();
        if (button == Qt::NoButton)
            button = event.buttons().testFlag(Qt::LeftButton) ? Qt::LeftButton
                : event.buttons().testFlag(Qt::MiddleButton) ? Qt::MiddleButton
                : event.buttons().testFlag(Qt::RightButton) ? Qt::RightButton
                                                             : Qt::NoButton;
        switch (button) {
        case Qt::MiddleButton: flags = 1; break;
        case Qt::RightButton: flags = 2; break;
        default: flags = 0; break;
        }
    }
    // Modifiers are added only in modes that carry them; Ctrl with the middle button is then 1 +
    // 16 = 17, and otherwise just 1.
    if (Terminal::reportsReleaseAndModifiers(view_.terminal()->mouseMode())) {
        const Qt::KeyboardModifiers modifiers = event.modifiers();
        if (modifiers.testFlag(Qt::ShiftModifier))
            flags += shiftFlag;
        if (modifiers.testFlag(Qt::AltModifier))
            flags += altFlag;
        if (modifiers.testFlag(Qt::ControlModifier))
            flags += controlFlag;
    }
    return flags;
}

void MouseSelectionController::sendMouseReport(std::int64_t flags, const MouseCellPosition& at)
{
    view_.terminal()->sendMouseEvent(flags, at.col, screenRowOf(at.row), at.pixelX, at.pixelY);
}

void MouseSelectionController::reportMouseEvent(const QMouseEvent& event)
{
    sendMouseReport(mouseButtonFlags(event), cellPosition(event.position()));
}

// Decides for presses and drags whether the program gets the event; false means that it works on
// the selection instead.
bool MouseSelectionController::reportsButtonEvent(const QMouseEvent& event) const
{
    if (!view_.allowMouseReporting() || view_.terminal()->mouseMode() == Terminal::MouseMode::off)
        return false;
    // Shift lets the user select in a program that takes the mouse, unless it asked for Shift.
    return !event.modifiers().testFlag(Qt::ShiftModifier) || view_.terminal()->mouseShiftCapture;
}

// ---- Qt's mouse events -----------------------------------------------------------------------------

bool MouseSelectionController::press(const QMouseEvent& event)
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return true;
    // The middle button pastes the primary selection, as on every Linux desktop, unless the
    // program takes the mouse (Shift still pastes then).
    if (event.button() == Qt::MiddleButton
        && (terminal->mouseMode() == Terminal::MouseMode::off || event.modifiers().testFlag(Qt::ShiftModifier))) {
        view_.pastePrimarySelection();
        return true;
    }
    if (event.button() != Qt::LeftButton)
        return false;
    // Qt reports double clicks but not triple ones: count presses that follow each other within
    // the double-click time and distance. (A double click arrives here as well, through
    // QWidget::mouseDoubleClickEvent.)
    const QStyleHints* hints = QGuiApplication::styleHints();
    const std::uint64_t timestamp = event.timestamp();
    const QPointF point = event.position();
    // The timestamps are unsigned, so the order check must come before the subtraction, or an
    // earlier timestamp would wrap to a huge interval. Time and distance are measured from the
    // previous press, not the first: with a 400 ms interval, presses at 1000, 1300 and 1600 in one
    // spot count 1, 2, 3.
    const bool continues = clickCount_ > 0 && timestamp >= lastPressTimestamp_
        && timestamp - lastPressTimestamp_ <= static_cast<std::uint64_t>(std::max(hints->mouseDoubleClickInterval(), 0))
        && (point - lastPressPoint_).manhattanLength() <= hints->mouseDoubleClickDistance();
    // Must be settled before mouseDown, which picks word or row selection by this count. The count
    // has no upper limit; a fourth quick press still selects a row.
    clickCount_ = continues ? clickCount_ + 1 : 1;
    lastPressTimestamp_ = timestamp;
    lastPressPoint_ = point;
    mouseDown(event);
    return true;
}

bool MouseSelectionController::release(const QMouseEvent& event)
{
    if (view_.terminal() == nullptr)
        return true;
    if (event.button() != Qt::LeftButton)
        return false;
    mouseUp(event);
    return true;
}

bool MouseSelectionController::move(const QMouseEvent& event)
{
    if (view_.terminal() == nullptr)
        return true;
    if (event.buttons().testFlag(Qt::LeftButton)) {
        mouseDragged(event);
        return true;
    }
    // Motion without a button matters only while some feature has asked for tracking.
    if (event.buttons() == Qt::NoButton && tracking_) {
        mouseMoved(event);
        return true;
    }
    return false;
}

void MouseSelectionController::leave()
{
    if (view_.terminal() == nullptr)
        return;
    // Does nothing unless the modifier was active, so a highlight from plain hovering is dropped
    // separately below. In hover mode this call may also look the highlight up again at the
    // cursor, so the removal has to come after it.
    clearLinkHover();
    const LinkHighlightMode mode = view_.linkHighlightMode();
    if (mode == LinkHighlightMode::hover || mode == LinkHighlightMode::hoverWithModifier) {
        if (linkHighlightRange_) {
            const auto old = std::exchange(linkHighlightRange_, std::nullopt);
            markLinkRowsDirty(old);
            view_.scheduleDisplayUpdate();
        }
    }
}

// ---- Reporting or selecting --------------------------------------------------------------------------

void MouseSelectionController::mouseDown(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (reportsButtonEvent(event)) {
        // X10 mode reports presses only, so it takes them here like the other modes.
        pressCell_.reset();
        reportMouseEvent(event);
        return;
    }
    const Position position { at.col, at.row };
    // Remembered so that a drag can start its selection here. A reported press clears it instead,
    // so no later drag starts from a stale cell.
    pressCell_ = position;
    if (clickCount_ == 2) {
        view_.selection()->selectWord(position, view_.terminal()->displayBuffer());
    } else if (clickCount_ == 1) {
        // A plain single click selects nothing by itself: it clears an active selection, or
        // extends it with Shift. A new selection begins with the first drag.
        if (view_.selection()->active()) {
            if (event.modifiers().testFlag(Qt::ShiftModifier))
                view_.selection()->extendSelectionOnClick(position);
            else
                view_.clearSelection();
        }
    } else {
        view_.selection()->selectRow(position.row);
    }
    view_.redrawAll();
}

void MouseSelectionController::mouseDragged(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (reportsButtonEvent(event)) {
        const Terminal::MouseMode mode = view_.terminal()->mouseMode();
        // In the other reporting modes a drag is dropped: the program did not ask for motion, and
        // the mouse belongs to it, so no selection starts either. A left drag without modifiers is
        // sent as 0 + 32 = 32.
        if (mode == Terminal::MouseMode::buttonEventTracking || mode == Terminal::MouseMode::anyEvent)
            sendMouseReport(mouseButtonFlags(event) + motionFlag, at);
        return;
    }
    const Position position { at.col, at.row };
    // Also true after a double or triple click, so dragging on extends the selected word or row.
    if (view_.selection()->active()) {
        view_.selection()->extendSelectionOnDrag(position);
    } else {
        // The selection starts where the button went down, however far the first motion event
        // lands from there.
        view_.selection()->selectionMode = SelectionService::SelectionMode::character;
        view_.selection()->startSelection(pressCell_.value_or(position));
        // While the pointer is still in the pressed cell there is nothing to extend to.
        if (view_.selection()->start() != position)
            view_.selection()->extendSelectionOnDrag(position);
    }
    // Tells mouseUp that this was not a click, so a drag ending on a link does not open it.
    didSelectionDrag_ = true;
    view_.redrawAll();
}

void MouseSelectionController::mouseUp(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    const Position position { at.col, at.row };
    const bool commandHeld = event.modifiers().testFlag(Qt::ControlModifier);
    pressCell_.reset();
    // Must run before linkForClick, which in the hover modes opens a link only if its rows are the
    // highlighted ones. The pointer may have reached the link without any tracked motion.
    updateLinkHighlight(position, commandActive_ || commandHeld);
    if (!didSelectionDrag_) {
        if (const auto link = linkForClick(position, commandHeld)) {
            if (TerminalViewDelegate* delegate = view_.terminalDelegate())
                delegate->requestOpenLink(view_, link->link, link->params);
            return;
        }
    }
    if (view_.allowMouseReporting()) {
        // Shift kept the press from the program, so the release is kept from it as well.
        if (event.modifiers().testFlag(Qt::ShiftModifier) && !view_.terminal()->mouseShiftCapture) {
            didSelectionDrag_ = false;
            return;
        }
        // X10 mode has no releases.
        if (Terminal::reportsReleaseAndModifiers(view_.terminal()->mouseMode())) {
            reportMouseEvent(event);
            return;
        }
    }
    didSelectionDrag_ = false;
}

void MouseSelectionController::mouseMoved(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (commandActive_) {
        if (const auto payload = hyperlinkPayload(at.col, at.row))
            showUrlPreview(*payload);
    }
    updateLinkHighlight({ at.col, at.row });
    // The forced release code says that no button is held: 3 + 32 = 35, plus any modifiers.
    if (view_.allowMouseReporting() && view_.terminal()->mouseMode() == Terminal::MouseMode::anyEvent)
        sendMouseReport(mouseButtonFlags(event, true) + motionFlag, at);
}

// ---- Links -------------------------------------------------------------------------------------------

std::optional<std::string> MouseSelectionController::hyperlinkPayload(std::int64_t column, std::int64_t row) const
{
    const Buffer& buffer = view_.terminal()->displayBuffer();
    // Rows are buffer rows, so lines in the scrollback count as valid.
    if (row < 0 || row >= buffer.lines().count())
        return std::nullopt;
    const auto atom = view_.terminal()->payloadAtom(column, row, buffer);
    if (!atom)
        return std::nullopt;
    return TinyAtom { *atom }.payload();
}

std::optional<std::string> MouseSelectionController::payloadAtMouse(const QPointF& point) const
{
    const MouseCellPosition at = cellPosition(point);
    return hyperlinkPayload(at.col, at.row);
}

void MouseSelectionController::markLinkRowsDirty(const std::optional<RowRanges>& ranges)
{
    if (!ranges)
        return;
    const Buffer& buffer = view_.terminal()->displayBuffer();
    for (const LinkMatch::RowRange& range : *ranges) {
        // Rows scrolled out of view are skipped, not clamped as in screenRowOf, which would mark
        // an unrelated edge row. With yDisp 100 and 24 rows, buffer rows 100 to 123 map to 0 to
        // 23, and 99 and 124 are ignored. This only marks rows; callers schedule the update.
        const std::int64_t screenRow = range.row - buffer.yDisp();
        if (screenRow >= 0 && screenRow < buffer.rows())
            view_.terminal()->extendRefreshRange(screenRow);
    }
}

// Recomputes the highlighted rows for a buffer position and redraws only on a change. Without
// modifierHeld, the remembered Ctrl state applies; mouseUp and clearLinkHover pass a value because
// theirs can differ from it.
void MouseSelectionController::updateLinkHighlight(Position at, std::optional<bool> modifierHeld)
{
    const bool eligible = view_.linkHighlightMode() == LinkHighlightMode::hover
        || (view_.linkHighlightMode() == LinkHighlightMode::hoverWithModifier && modifierHeld.value_or(commandActive_));
    if (!eligible) {
        if (linkHighlightRange_) {
            const auto old = std::exchange(linkHighlightRange_, std::nullopt);
            markLinkRowsDirty(old);
            view_.scheduleDisplayUpdate();
        }
        return;
    }
    std::optional<RowRanges> next;
    const Buffer& buffer = view_.terminal()->displayBuffer();
    if (const auto position = view_.terminal()->clampToBuffer(LinkLookupLocation::buffer(at), buffer)) {
        if (auto link = view_.linkMatchAt(*position, modifierHeld.value_or(commandActive_)))
            next = std::move(link->rowRanges);
    }
    // The same rows may hold changed lines. Recording them again stops followLinkCells from seeing
    // the same difference on each call.
    if (next == linkHighlightRange_) {
        noteLinkCells();
        return;
    }
    // The new range has to be stored before noteLinkCells, which reads it. Old and new rows are
    // both marked, so the previous highlight is erased as the next one is drawn.
    const auto old = std::exchange(linkHighlightRange_, std::move(next));
    noteLinkCells();
    markLinkRowsDirty(old);
    markLinkRowsDirty(linkHighlightRange_);
    view_.scheduleDisplayUpdate();
}

// Takes a fingerprint of the highlighted rows: each line's address and generation. Comparing two
// of them shows whether a line was replaced or changed while the row numbers stayed the same.
std::vector<MouseSelectionController::LinkCell> MouseSelectionController::currentLinkCells() const
{
    std::vector<LinkCell> cells;
    if (!linkHighlightRange_ || view_.terminal() == nullptr)
        return cells;
    const CircularBufferLineList& lines = view_.terminal()->displayBuffer().lines();
    cells.reserve(linkHighlightRange_->size());
    for (const LinkMatch::RowRange& range : *linkHighlightRange_) {
        if (range.row >= 0 && range.row < lines.count()) {
            const BufferLine& line = lines.read(range.row);
            cells.push_back({ &line, line.generation() });
        } else {
            // A row no longer in the buffer gets an empty entry, which keeps one entry per range.
            cells.push_back({});
        }
    }
    return cells;
}

void MouseSelectionController::noteLinkCells()
{
    linkCells_ = currentLinkCells();
}

// Looks the link up again when the text under the highlight has changed though the mouse has not
// moved. There is no mouse event to take a position from, so the global cursor is used. With no
// highlight now or at the last recording, both lists are empty and nothing happens.
void MouseSelectionController::followLinkCells()
{
    if (view_.terminal() == nullptr || currentLinkCells() == linkCells_)
        return;
    const MouseCellPosition at = cellPosition(view_.mapFromGlobal(QCursor::pos()));
    updateLinkHighlight({ at.col, at.row });
}

// Returns the target a click should open, or nothing if the highlight mode does not allow it. The
// hover modes open whatever link is highlighted, while the always modes open explicit links only.
std::optional<MouseSelectionController::LinkTarget> MouseSelectionController::linkForClick(Position at, bool commandHeld) const
{
    const Buffer& buffer = view_.terminal()->displayBuffer();
    const auto position = view_.terminal()->clampToBuffer(LinkLookupLocation::buffer(at), buffer);
    if (!position)
        return std::nullopt;
    const auto link = view_.linkMatchAt(*position, commandHeld);
    if (!link)
        return std::nullopt;

    const bool highlighted = linkHighlightRange_ && *linkHighlightRange_ == link->rowRanges;
    bool opens = false;
    switch (view_.linkHighlightMode()) {
    case LinkHighlightMode::hover: opens = highlighted; break;
    case LinkHighlightMode::hoverWithModifier: opens = commandHeld && highlighted; break;
    case LinkHighlightMode::always: opens = link->isExplicit; break;
    case LinkHighlightMode::alwaysWithModifier: opens = link->isExplicit && commandHeld; break;
    }
    if (!opens)
        return std::nullopt;
    // An explicit link opens the target stored in its payload, with its parameters. If the payload
    // is absent or cannot be parsed, the link's text is used, as it is for links that are not
    // explicit.
    if (link->isExplicit) {
        if (const auto payload = hyperlinkPayload(position->col, position->row)) {
            if (auto target = parsePayload(*payload))
                return target;
        }
    }
    return LinkTarget { link->text, {} };
}

void MouseSelectionController::showUrlPreview(const std::string& payload)
{
    const auto target = parsePayload(payload);
    if (!target)
        return;
    const QString uri = QString::fromStdString(target->link);
    // The label is created on first use and then reused with new text until clearLinkHover deletes
    // it.
    if (urlPreview_ == nullptr) {
        urlPreview_ = new QLabel(uri, &view_);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QStringList families = QFontDatabase::families();
        // The first installed family wins; with none of them, the system's general font stays.
        for (const char* family : { "Optima", "Helvetica", "Helvetica Neue" }) {
            if (families.contains(QLatin1String(family))) {
                font = QFont(QLatin1String(family));
                break;
            }
        }
        font.setPixelSize(12);
        urlPreview_->setFont(font);
        QPalette palette = urlPreview_->palette();
        // Foreground and background are swapped, so the preview stands out from the terminal text.
        palette.setColor(QPalette::Window, view_.nativeForegroundColor());
        palette.setColor(QPalette::WindowText, view_.nativeBackgroundColor());
        urlPreview_->setPalette(palette);
        // Without this, a child label would not paint its Window colour and the text below would
        // show through.
        urlPreview_->setAutoFillBackground(true);
        // A label over the text must not take the clicks meant for it.
        urlPreview_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a widget that is already visible stays hidden until it is shown.
        urlPreview_->show();
    } else {
        urlPreview_->setText(uri);
    }
    // The size must be settled before the move, which uses the label's height to sit on the bottom
    // edge: a view 480 high and a label 16 high give y = 464.
    urlPreview_->adjustSize();
    urlPreview_->move(0, view_.height() - urlPreview_->height());
}

void MouseSelectionController::commandFlagChanged(bool held)
{
    if (!held) {
        clearLinkHover();
        return;
    }
    // Set before the lookup below, since updateLinkHighlight falls back on it when no modifier
    // state is passed.
    commandActive_ = true;
    if (!tracking_)
        installMouseTrackingArea();
    // Pressing Ctrl moves nothing, so the link already under the pointer is found through the
    // global cursor position.
    const MouseCellPosition at = cellPosition(view_.mapFromGlobal(QCursor::pos()));
    if (const auto payload = hyperlinkPayload(at.col, at.row))
        showUrlPreview(*payload);
    updateLinkHighlight({ at.col, at.row });
    // This mode keeps no highlighted range that could name the affected rows, so the whole screen
    // is redrawn.
    if (view_.linkHighlightMode() == LinkHighlightMode::alwaysWithModifier) {
        view_.markWholeScreenDirty();
        view_.scheduleDisplayUpdate();
    }
}

void MouseSelectionController::clearLinkHover()
{
    // Releasing some other modifier while Ctrl is up also leads here; there is then nothing to
    // undo.
    if (!commandActive_)
        return;
    // Has to be cleared first, because removeMouseTrackingArea keeps tracking on while it is set.
    commandActive_ = false;
    removeMouseTrackingArea();
    delete urlPreview_;
    // The null pointer makes the next showUrlPreview build a new label.
    urlPreview_ = nullptr;
    if (view_.linkHighlightMode() == LinkHighlightMode::hoverWithModifier) {
        const auto old = std::exchange(linkHighlightRange_, std::nullopt);
        markLinkRowsDirty(old);
        view_.scheduleDisplayUpdate();
    } else if (view_.linkHighlightMode() == LinkHighlightMode::alwaysWithModifier) {
        view_.markWholeScreenDirty();
        view_.scheduleDisplayUpdate();
    } else if (view_.linkHighlightMode() == LinkHighlightMode::hover && linkHighlightRange_) {
        // A link that only the modifier made goes with it.
        const MouseCellPosition at = cellPosition(view_.mapFromGlobal(QCursor::pos()));
        updateLinkHighlight({ at.col, at.row }, false);
    }
}

// ---- Pointer tracking --------------------------------------------------------------------------------

void MouseSelectionController::installMouseTrackingArea()
{
    tracking_ = true;
    // Without tracking, Qt delivers move events only while a button is held.
    view_.setMouseTracking(true);
}

void MouseSelectionController::removeMouseTrackingArea()
{
    if (!tracking_)
        return;
    // Three features share the tracking: a program wanting all motion, the held link modifier and
    // hover highlighting. It ends only when none of them needs it, so callers can ask for removal
    // without checking the others.
    if (view_.terminal()->mouseMode() == Terminal::MouseMode::anyEvent || commandActive_
        || view_.linkHighlightMode() == LinkHighlightMode::hover)
        return;
    tracking_ = false;
    view_.setMouseTracking(false);
}

void MouseSelectionController::mouseModeChanged()
{
    const Terminal* terminal = view_.terminal();
    if (terminal != nullptr && terminal->mouseMode() == Terminal::MouseMode::anyEvent) {
        if (!tracking_)
            installMouseTrackingArea();
    } else {
        // Leaving the any-motion mode does not by itself end tracking; hovering or a held modifier
        // can keep it.
        removeMouseTrackingArea();
    }
}

// In hover mode with tracking already on, the else branch runs, but removeMouseTrackingArea sees
// the mode and leaves tracking as it is. The mode must therefore be set on the view before this
// call.
void MouseSelectionController::linkHighlightModeChanged()
{
    // A highlight found under the old mode's rules would linger until the pointer moves.
    linkHighlightRange_.reset();
    // Hovering needs pointer motion from the start, not only once the link modifier was pressed.
    if (view_.linkHighlightMode() == LinkHighlightMode::hover && !tracking_)
        installMouseTrackingArea();
    else
        removeMouseTrackingArea();
}

// Both objects are also children of the view, so the controller has to go before the view deletes
// its children, or they would be deleted twice. Deleting the watcher also takes it off the view's
// event filters, so no key event reaches a destroyed controller.
MouseSelectionController::~MouseSelectionController()
{
    delete linkModifierWatcher_;
    delete urlPreview_;
}

} // namespace Marrowick

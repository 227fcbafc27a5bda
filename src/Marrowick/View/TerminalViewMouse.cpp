// The left mouse button and pointer motion: reported to the program when it asked for mouse
// events, otherwise selecting text; links under the pointer (highlight, preview, click to
// open) with Ctrl as the link modifier; pointer tracking.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/Core/TinyAtom.h"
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

// Routes left-button and motion events either to the program as mouse reports or to the selection,
// and keeps link highlight, preview and pointer tracking in step with the Ctrl key. Positions are
// turned into buffer cells first, and back into screen rows for a report. A press remembers its
// cell and the first drag starts a selection there; the release opens a link if no drag took
// place. The modifier state, the highlighted range and the tracking flag are shared by the pointer
// and key paths, so changes to them need a fixed order.
constexpr std::int64_t releaseCode = 3;
constexpr std::int64_t motionFlag = 32;
constexpr std::int64_t shiftFlag = 4;
constexpr std::int64_t altFlag = 8;
constexpr std::int64_t controlFlag = 16;

// The whole part of a coordinate quotient; 0 for anything that is not a number.
std::int64_t wholePart(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Clamped before the cast, since converting a double beyond the integer's range is undefined.
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), -1e12, 1e12));
}

// A stored hyperlink payload, taken apart by the view's payload reader.
std::optional<TerminalView::LinkTarget> parsePayload(std::string_view payload)
{
    auto parsed = TerminalView::parseHyperlinkPayload(payload);
    if (!parsed)
        return std::nullopt;
    return TerminalView::LinkTarget { std::move(parsed->target), std::move(parsed->parameters) };
}

// Qt has no event for a modifier alone changing; this watches the view's own key events for
// Ctrl, the link modifier, and passes every event on untouched.
class LinkModifierWatcher final : public QObject {
public:
    // The view is the QObject parent, so the watcher is destroyed with it and view_ does not
    // outlive its target.
    explicit LinkModifierWatcher(TerminalView* view) : QObject(view), view_(view) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != view_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() || !TerminalView::isModifierKey(key->key()))
            return false;
        // A key event's modifiers may not yet reflect the key that caused it, so for Ctrl itself
        // the event type decides. For another modifier, such as Shift pressed while Ctrl is down,
        // the flag is right.
        bool held = key->modifiers().testFlag(Qt::ControlModifier);
        if (key->key() == Qt::Key_Control)
            held = event->type() == QEvent::KeyPress;
        view_->commandFlagChanged(held);
        return false;
    }

private:
    TerminalView* view_;
};

} // namespace

void TerminalView::watchLinkModifier()
{
    // A second call must not install a second watcher, which would report each change twice.
    if (linkModifierWatcher_ != nullptr)
        return;
    linkModifierWatcher_ = new LinkModifierWatcher(this);
    installEventFilter(linkModifierWatcher_);
}

// ---- Positions and button codes ------------------------------------------------------------------

TerminalView::MouseCellPosition TerminalView::cellPosition(const QPointF& point) const
{
    const Buffer& buffer = shownBuffer();
    // Before the first sizing pass a cell counts as one pixel, which avoids dividing by nothing.
    const QSizeF cell = cellDimension_.value_or(QSizeF(1, 1));
    const std::int64_t lastRow = std::max<std::int64_t>(buffer.lines().count() - 1, 0);
    MouseCellPosition position;
    position.col = std::clamp<std::int64_t>(wholePart(point.x() / cell.width()), 0, terminal_->cols() - 1);
    // The row counts from the top of the scrollback. With cells of 8 by 16 and yDisp at 100, the
    // point (85, 40) is column 10 and row 2 + 100 = 102. The clamps matter in a drag, which goes
    // on outside the widget.
    position.row = std::clamp<std::int64_t>(wholePart(point.y() / cell.height()) + buffer.yDisp(), 0, lastRow);
    const double x = std::isfinite(point.x()) ? point.x() : 0;
    const double y = std::isfinite(point.y()) ? point.y() : 0;
    // Pixel positions stay relative to the widget and are not shifted by the scroll offset.
    position.pixelX = wholePart(std::clamp(x, 0.0, static_cast<double>(width())));
    position.pixelY = wholePart(std::clamp(y, 0.0, static_cast<double>(height())));
    return position;
}

std::int64_t TerminalView::screenRowOf(std::int64_t row) const
{
    const Buffer& buffer = shownBuffer();
    // Undoes the scroll offset of cellPosition: row 102 with yDisp at 100 is screen row 2.
    return std::clamp<std::int64_t>(row - buffer.yDisp(), 0, std::max<std::int64_t>(buffer.rows() - 1, 0));
}

// The button takes the low values 0 to 3 and the modifiers add separate bits. Middle with Shift is
// 1 + 4 = 5; a release with Alt is 3 + 8 = 11.
std::int64_t TerminalView::mouseButtonFlags(const QMouseEvent& event, bool release) const
{
    std::int64_t flags = 0;
    // The release argument lets mouseMoved ask for the "no button" code although its event is a
    // motion.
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
    // Modes that do not report modifiers get the bare button code.
    if (Terminal::reportsReleaseAndModifiers(terminal_->mouseMode())) {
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

void TerminalView::sendMouseReport(std::int64_t flags, const MouseCellPosition& at)
{
    terminal_->sendMouseEvent(flags, at.col, screenRowOf(at.row), at.pixelX, at.pixelY);
}

void TerminalView::reportMouseEvent(const QMouseEvent& event)
{
    sendMouseReport(mouseButtonFlags(event), cellPosition(event.position()));
}

bool TerminalView::reportsButtonEvent(const QMouseEvent& event) const
{
    // Mouse reporting can be switched off for the view whatever the program asks for.
    if (!allowMouseReporting_ || terminal_->mouseMode() == Terminal::MouseMode::off)
        return false;
    // Shift lets the user select in a program that takes the mouse, unless it asked for Shift.
    return !event.modifiers().testFlag(Qt::ShiftModifier) || terminal_->mouseShiftCapture;
}

// ---- Qt's mouse events -----------------------------------------------------------------------------

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    // The middle button pastes the primary selection, as on every Linux desktop, unless the
    // program takes the mouse (Shift still pastes then).
    if (event->button() == Qt::MiddleButton
        && (terminal_->mouseMode() == Terminal::MouseMode::off || event->modifiers().testFlag(Qt::ShiftModifier))) {
        pastePrimarySelection();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt reports double clicks but not triple ones: count presses that follow each other within
    // the double-click time and distance. (A double click arrives here as well, through
    // QWidget::mouseDoubleClickEvent.)
    const QStyleHints* hints = QGuiApplication::styleHints();
    const std::uint64_t timestamp = event->timestamp();
    const QPointF point = event->position();
    // The order test comes before the unsigned subtraction, which would wrap round for an earlier
    // timestamp. With an interval of 400, presses at 1000, 1300 and 1600 count 1, 2 and 3, and one
    // at 2100 starts again at 1. Time and distance are measured from the previous press, not the
    // first.
    const bool continues = clickCount_ > 0 && timestamp >= lastPressTimestamp_
        && timestamp - lastPressTimestamp_ <= static_cast<std::uint64_t>(std::max(hints->mouseDoubleClickInterval(), 0))
        && (point - lastPressPoint_).manhattanLength() <= hints->mouseDoubleClickDistance();
    clickCount_ = continues ? clickCount_ + 1 : 1;
    lastPressTimestamp_ = timestamp;
    lastPressPoint_ = point;
    mouseDown(*event);
    event->accept();
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    mouseUp(*event);
    event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton)) {
        mouseDragged(*event);
        event->accept();
        return;
    }
    // Motion without a button matters just while tracking is on, for link hover or a program that
    // wants all motion.
    if (event->buttons() == Qt::NoButton && tracking_) {
        mouseMoved(*event);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void TerminalView::leaveEvent(QEvent* event)
{
    mouseExited();
    QWidget::leaveEvent(event);
}

// ---- Reporting or selecting --------------------------------------------------------------------------

void TerminalView::mouseDown(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (reportsButtonEvent(event)) {
        // X10 mode reports presses only, so it takes them here like the other modes.
        pressCell_.reset();
        reportMouseEvent(event);
        return;
    }
    const Position position { at.col, at.row };
    // A single click starts no selection; mouseDragged takes its starting cell from here.
    pressCell_ = position;
    // Two clicks select a word, and three or more the whole row. One click selects nothing: it
    // extends an active selection with Shift and clears it without.
    if (clickCount_ == 2) {
        selection_->selectWord(position, shownBuffer());
    } else if (clickCount_ == 1) {
        if (selection_->active()) {
            if (event.modifiers().testFlag(Qt::ShiftModifier))
                selection_->extendSelectionOnClick(position);
            else
                clearSelection();
        }
    } else {
        selection_->selectRow(position.row);
    }
    update();
}

void TerminalView::mouseDragged(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (reportsButtonEvent(event)) {
        const Terminal::MouseMode mode = terminal_->mouseMode();
        // In the other modes the drag is swallowed: the program owns the button but did not ask
        // for motion, so no text is selected either. A plain left drag is sent as 0 + 32 = 32.
        if (mode == Terminal::MouseMode::buttonEventTracking || mode == Terminal::MouseMode::anyEvent)
            sendMouseReport(mouseButtonFlags(event) + motionFlag, at);
        return;
    }
    const Position position { at.col, at.row };
    if (selection_->active()) {
        selection_->extendSelectionOnDrag(position);
    } else {
        // The selection starts where the button went down, however far the first motion event
        // lands from there.
        selection_->selectionMode = SelectionService::SelectionMode::character;
        selection_->startSelection(pressCell_.value_or(position));
        // While the pointer is still in the starting cell there is nothing to extend to.
        if (selection_->start() != position)
            selection_->extendSelectionOnDrag(position);
    }
    // Tells mouseUp that this was a drag, so letting go over a link does not open it.
    didSelectionDrag_ = true;
    update();
}

void TerminalView::mouseUp(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    const Position position { at.col, at.row };
    const bool commandHeld = event.modifiers().testFlag(Qt::ControlModifier);
    pressCell_.reset();
    // Has to come before linkForClick, which in the hover modes opens a link only if it is the
    // highlighted one. The event's own Ctrl state is joined in because commandActive_ follows key
    // events, which the view receives only while it has focus.
    updateLinkHighlight(position, commandActive_ || commandHeld);
    if (!didSelectionDrag_) {
        if (const auto link = linkForClick(position, commandHeld)) {
            if (terminalDelegate_ != nullptr)
                terminalDelegate_->requestOpenLink(*this, link->link, link->params);
            return;
        }
    }
    if (allowMouseReporting_) {
        // A release with Shift belongs to the selection, unless the program has asked for Shift.
        if (event.modifiers().testFlag(Qt::ShiftModifier) && !terminal_->mouseShiftCapture) {
            didSelectionDrag_ = false;
            return;
        }
        // X10 mode has no releases.
        if (Terminal::reportsReleaseAndModifiers(terminal_->mouseMode())) {
            reportMouseEvent(event);
            return;
        }
    }
    didSelectionDrag_ = false;
}

void TerminalView::mouseMoved(const QMouseEvent& event)
{
    const MouseCellPosition at = cellPosition(event.position());
    if (commandActive_) {
        if (const auto payload = hyperlinkPayload(at.col, at.row))
            showUrlPreview(*payload);
    }
    updateLinkHighlight({ at.col, at.row });
    if (allowMouseReporting_ && terminal_->mouseMode() == Terminal::MouseMode::anyEvent)
        sendMouseReport(mouseButtonFlags(event, true) + motionFlag, at);
}

void TerminalView::mouseExited()
{
    clearLinkHover();
    // clearLinkHover returns early when Ctrl is not held, so a highlight made by hovering alone
    // has to be removed here.
    if (linkHighlightMode_ == LinkHighlightMode::hover || linkHighlightMode_ == LinkHighlightMode::hoverWithModifier) {
        if (linkHighlightRange_) {
            const auto old = std::exchange(linkHighlightRange_, std::nullopt);
            markLinkRowsDirty(old);
            scheduleDisplayUpdate();
        }
    }
}

// ---- Links -------------------------------------------------------------------------------------------

std::optional<std::string> TerminalView::hyperlinkPayload(std::int64_t column, std::int64_t row) const
{
    const Buffer& buffer = shownBuffer();
    // The row may come from a pointer over an empty buffer, where cellPosition still gives 0.
    if (row < 0 || row >= buffer.lines().count())
        return std::nullopt;
    const auto atom = terminal_->payloadAtom(column, row, buffer);
    if (!atom)
        return std::nullopt;
    // The cell stores an atom; the payload text is looked up from it.
    return TinyAtom { *atom }.payload();
}

std::optional<std::string> TerminalView::payloadAtMouse(const QPointF& point) const
{
    const MouseCellPosition at = cellPosition(point);
    return hyperlinkPayload(at.col, at.row);
}

void TerminalView::markLinkRowsDirty(const std::optional<std::vector<LinkMatch::RowRange>>& ranges)
{
    if (!ranges)
        return;
    const Buffer& buffer = shownBuffer();
    for (const LinkMatch::RowRange& range : *ranges) {
        // Ranges use buffer rows and the refresh uses screen rows. With yDisp at 100 and 24 rows
        // shown, row 110 marks screen row 10, while row 130 is out of sight and is skipped.
        const std::int64_t screenRow = range.row - buffer.yDisp();
        if (screenRow >= 0 && screenRow < buffer.rows())
            terminal_->extendRefreshRange(screenRow);
    }
}

// Leaving out modifierHeld uses the tracked Ctrl state; mouseUp passes its own. Where the mode or
// modifier does not allow a highlight, the present one is removed.
void TerminalView::updateLinkHighlight(Position at, std::optional<bool> modifierHeld)
{
    const bool eligible = linkHighlightMode_ == LinkHighlightMode::hover
        || (linkHighlightMode_ == LinkHighlightMode::hoverWithModifier && modifierHeld.value_or(commandActive_));
    if (!eligible) {
        if (linkHighlightRange_) {
            const auto old = std::exchange(linkHighlightRange_, std::nullopt);
            markLinkRowsDirty(old);
            scheduleDisplayUpdate();
        }
        return;
    }
    std::optional<std::vector<LinkMatch::RowRange>> next;
    const Buffer& buffer = shownBuffer();
    if (const auto position = terminal_->clampToBuffer(LinkLookupLocation::buffer(at), buffer)) {
        if (auto link = terminal_->explicitLink(position->col, position->row, buffer))
            next = std::move(link->rowRanges);
        else if (auto implicit = terminal_->implicitLink(position->col, position->row, buffer))
            next = std::move(implicit->rowRanges);
    }
    // Moving within one link gives the same ranges, so nothing is repainted.
    if (next == linkHighlightRange_)
        return;
    const auto old = std::exchange(linkHighlightRange_, std::move(next));
    // The old rows need repainting to lose the highlight, the new ones to gain it.
    markLinkRowsDirty(old);
    markLinkRowsDirty(linkHighlightRange_);
    scheduleDisplayUpdate();
}

// Gives the target a click at this cell should open, or nothing if there is no link or the
// highlight mode does not permit it.
std::optional<TerminalView::LinkTarget> TerminalView::linkForClick(Position at, bool commandHeld) const
{
    const Buffer& buffer = shownBuffer();
    const auto position = terminal_->clampToBuffer(LinkLookupLocation::buffer(at), buffer);
    if (!position)
        return std::nullopt;
    auto link = terminal_->explicitLink(position->col, position->row, buffer);
    if (!link)
        link = terminal_->implicitLink(position->col, position->row, buffer);
    if (!link)
        return std::nullopt;

    const bool highlighted = linkHighlightRange_ && *linkHighlightRange_ == link->rowRanges;
    bool opens = false;
    // The hover modes open whatever link is highlighted, including one recognised in plain text;
    // the two always modes open explicit links alone.
    switch (linkHighlightMode_) {
    case LinkHighlightMode::hover: opens = highlighted; break;
    case LinkHighlightMode::hoverWithModifier: opens = commandHeld && highlighted; break;
    case LinkHighlightMode::always: opens = link->isExplicit; break;
    case LinkHighlightMode::alwaysWithModifier: opens = link->isExplicit && commandHeld; break;
    }
    if (!opens)
        return std::nullopt;
    // The payload holds the real target and its parameters, while link->text serves for implicit
    // links and for payloads that cannot be parsed.
    if (link->isExplicit) {
        if (const auto payload = hyperlinkPayload(position->col, position->row)) {
            if (auto target = parsePayload(*payload))
                return target;
        }
    }
    return LinkTarget { link->text, {} };
}

void TerminalView::showUrlPreview(const std::string& payload)
{
    const auto target = parsePayload(payload);
    if (!target)
        return;
    const QString uri = QString::fromStdString(target->link);
    // One label is reused for later links until clearLinkHover deletes it.
    if (urlPreview_ == nullptr) {
        urlPreview_ = new QLabel(uri, this);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const QStringList families = QFontDatabase::families();
        // The first installed family wins; if none is there, the system's general font stays.
        for (const char* family : { "Optima", "Helvetica", "Helvetica Neue" }) {
            if (families.contains(QLatin1String(family))) {
                font = QFont(QLatin1String(family));
                break;
            }
        }
        font.setPixelSize(12);
        urlPreview_->setFont(font);
        QPalette palette = urlPreview_->palette();
        // The terminal's colours are swapped, so the label stands out from the text behind it.
        palette.setColor(QPalette::Window, nativeForegroundColor());
        palette.setColor(QPalette::WindowText, nativeBackgroundColor());
        urlPreview_->setPalette(palette);
        urlPreview_->setAutoFillBackground(true);
        // A label over the text must not take the clicks meant for it.
        urlPreview_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a widget that is already visible stays hidden until it is shown.
        urlPreview_->show();
    } else {
        urlPreview_->setText(uri);
    }
    // Sized before it is moved, because the position along the bottom edge depends on the label's
    // height.
    urlPreview_->adjustSize();
    urlPreview_->move(0, height() - urlPreview_->height());
}

void TerminalView::commandFlagChanged(bool held)
{
    if (!held) {
        clearLinkHover();
        return;
    }
    // Set first, since updateLinkHighlight below falls back on this flag.
    commandActive_ = true;
    if (!tracking_)
        installMouseTrackingArea();
    // Pressing Ctrl comes with no pointer event, so the position is asked for; a link already
    // under the pointer then reacts without a move.
    const MouseCellPosition at = cellPosition(mapFromGlobal(QCursor::pos()));
    if (const auto payload = hyperlinkPayload(at.col, at.row))
        showUrlPreview(*payload);
    updateLinkHighlight({ at.col, at.row });
    // Here the modifier concerns every explicit link, not just the one under the pointer, so the
    // whole screen is redrawn.
    if (linkHighlightMode_ == LinkHighlightMode::alwaysWithModifier) {
        markWholeScreenDirty();
        scheduleDisplayUpdate();
    }
}

void TerminalView::clearLinkHover()
{
    if (!commandActive_)
        return;
    // Cleared before removeMouseTrackingArea, which keeps tracking on for as long as the flag is
    // set.
    commandActive_ = false;
    removeMouseTrackingArea();
    delete urlPreview_;
    // Nulled so that the next preview builds a new label and does not touch the deleted one.
    urlPreview_ = nullptr;
    if (linkHighlightMode_ == LinkHighlightMode::hoverWithModifier) {
        const auto old = std::exchange(linkHighlightRange_, std::nullopt);
        markLinkRowsDirty(old);
        scheduleDisplayUpdate();
    } else if (linkHighlightMode_ == LinkHighlightMode::alwaysWithModifier) {
        markWholeScreenDirty();
        scheduleDisplayUpdate();
    }
}

// ---- Pointer tracking --------------------------------------------------------------------------------

void TerminalView::installMouseTrackingArea()
{
    tracking_ = true;
    // Without this Qt delivers motion only while a button is held. tracking_ mirrors the setting
    // and the two change together.
    setMouseTracking(true);
}

void TerminalView::removeMouseTrackingArea()
{
    if (!tracking_)
        return;
    // Tracking has three independent users: a program that wants all motion, a held Ctrl and the
    // hover mode. It ends when none of them needs it, so callers may ask for removal at any time.
    if (terminal_->mouseMode() == Terminal::MouseMode::anyEvent || commandActive_
        || linkHighlightMode_ == LinkHighlightMode::hover)
        return;
    tracking_ = false;
    setMouseTracking(false);
}

void TerminalView::mouseModeChanged(Terminal& source)
{
    if (source.mouseMode() == Terminal::MouseMode::anyEvent) {
        if (!tracking_)
            installMouseTrackingArea();
    } else {
        // Leaving the all-motion mode is a request at most; a held Ctrl or the hover mode still
        // keeps tracking on.
        removeMouseTrackingArea();
    }
}

} // namespace Marrowick

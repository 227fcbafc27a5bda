// Feeding output, sending input, coalesced display updates, synchronized output and the caret's
// place.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/KeyEchoPriority.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/NewGlyphBudget.h"
#include "Marrowick/View/TerminalGpuView.h"
#include "Marrowick/View/TerminalDebugView.h"
#include "Marrowick/View/TerminalViewDelegate.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <QAccessible>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Marrowick {

namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

} // namespace

// ---- Feeding and sending -------------------------------------------------------------------------

void TerminalView::feed(std::span<const std::uint8_t> bytes)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "TerminalView::feed", "terminals are fed on the view's thread");
    if (!terminal_)
        return;
    invalidateSearch();
    if (allowMouseReporting_)
        deactivateSelectionForOutput();
    terminal_->feed(bytes);
    bytesSinceFrame_ += bytes.size();
    followFindHit();
    mouse_->outputFed();
    outputFed_ = true;
    scheduleDisplayUpdate();
}

void TerminalView::feed(std::string_view text)
{
    feed(bytesOf(text));
}

void TerminalView::send(std::span<const std::uint8_t> bytes)
{
    ensureCursorVisible();
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->send(*this, bytes);
}

void TerminalView::send(std::string_view text)
{
    send(bytesOf(text));
}

void TerminalView::sendCursorUp()
{
    if (!terminal_)
        return;
    send(terminal_->applicationCursor ? std::string_view("\x1bOA") : std::string_view("\x1b[A"));
}

void TerminalView::sendCursorDown()
{
    if (!terminal_)
        return;
    send(terminal_->applicationCursor ? std::string_view("\x1bOB") : std::string_view("\x1b[B"));
}

void TerminalView::sendCursorLeft()
{
    if (!terminal_)
        return;
    send(terminal_->applicationCursor ? std::string_view("\x1bOD") : std::string_view("\x1b[D"));
}

void TerminalView::sendCursorRight()
{
    if (!terminal_)
        return;
    send(terminal_->applicationCursor ? std::string_view("\x1bOC") : std::string_view("\x1b[C"));
}

// ---- Display updates -----------------------------------------------------------------------------

void TerminalView::scheduleDisplayUpdate()
{
    if (!terminal_ || terminal_->synchronizedOutputActive() || inSyncSequence_ || pendingDisplay_)
        return;
    pendingDisplay_ = true;
    // Drawn at the first moment a whole frame interval has passed since the last update drew:
    // at once after quiet, after the rest of the interval when one drew just now. Streamed output
    // still draws once an interval, while a key typed shortly after a frame waits only for what is
    // left of it, not for another whole interval. Both paths alike: the GL path's frames reach the
    // screen through the window's backing store too, with no vertical blank to pace them.
    //
    // While more output waits to be fed, a frame that took longer than half an interval is
    // followed by as long again with none (at most three intervals): a screen of glyphs never
    // drawn before can take longer than an interval, and frames drawn back to back left a flood
    // of output a fifth of the thread. Output that has all come (a key's echo) draws as before.
    std::uint64_t delayNs = 0;
    if (lastDisplayUpdateNs_) {
        const std::uint64_t now = uptimeNanoseconds();
        const std::uint64_t rest = moreOutputQueued() ? std::min(lastFrameCostNs_, 3 * displayUpdateDelayNs) : 0;
        const std::uint64_t earliest = std::max(*lastDisplayUpdateNs_ + displayUpdateDelayNs, lastFrameEndNs_ + rest);
        if (earliest > now)
            delayNs = earliest - now;
    }
    pendingDisplayTask_ = scheduler_->scheduleAfter(static_cast<double>(delayNs) / 1e9,
        [this] { performDisplayUpdateUnlessKeyWaits(); });
}

void TerminalView::performDisplayUpdateUnlessKeyWaits()
{
    // A key typed elsewhere is drawn first; this update follows at once.
    const bool held = KeyEchoPriority::shared().hold(*this, [this] {
        if (pendingDisplay_)
            performDisplayUpdate();
    });
    if (!held)
        performDisplayUpdate();
}

void TerminalView::performDisplayUpdate()
{
    // Run directly (not by its task), the update leaves no task to run it again with nothing to
    // draw: that run drew a frame for the caret, and built the rows whose new glyphs this one put off.
    pendingDisplayTask_.reset();
    const std::uint64_t start = uptimeNanoseconds();
    lastDisplayUpdateNs_ = start;
    updateDisplay();
    // This is the coalesced update: its GL frame is drawn now rather than on the next turn.
    if (metalView_ != nullptr) {
        metalView_->drawRequestedFrame();
        // A frame the driver's raster thread is still drawing has cost as long as it takes to
        // draw: it ends when it is read back.
        if (metalView_->readPending())
            unreadFrameStartNs_ = start;
        else
            frameDrawn(start);
    }
    if (debug_ != nullptr)
        debug_->refresh();
    pendingDisplay_ = false;
}

void TerminalView::frameDrawn(std::uint64_t startNs)
{
    bytesSinceFrame_ = 0;
    lastFrameEndNs_ = uptimeNanoseconds();
    lastFrameCostNs_ = lastFrameEndNs_ >= startNs ? lastFrameEndNs_ - startNs : 0;
}

double TerminalView::newGlyphShare(double atRest) const
{
    const bool outruns
        = moreOutputQueued() || (terminal_ && bytesSinceFrame_ >= static_cast<std::uint64_t>(terminal_->cols() * terminal_->rows()));
    return outruns ? std::min(atRest, NewGlyphBudget::floodSeconds) : atRest;
}

void TerminalView::gpuFrameRead()
{
    const auto start = std::exchange(unreadFrameStartNs_, std::nullopt);
    if (!start)
        return;
    frameDrawn(*start);
    // An update queued while the frame was drawn took its time from the frame before.
    if (pendingDisplay_ && pendingDisplayTask_) {
        pendingDisplayTask_.reset();
        pendingDisplay_ = false;
        scheduleDisplayUpdate();
    }
}

void TerminalView::updateDisplay()
{
    if (!terminal_ || terminal_->synchronizedOutputActive() || inSyncSequence_) {
        pendingDisplay_ = false;
        return;
    }
    updateCaretView();

    const auto range = terminal_->dirtyRange();
    const Buffer& shown = terminal_->displayBuffer();
    if (!deferredCellsArea_.isEmpty())
        update(std::exchange(deferredCellsArea_, {}));
    if (!range) {
        // The GL path draws the caret itself: a move without a changed row still needs a frame.
        if (metalView_ != nullptr)
            metalView_->requestFrame();
        if (notifyUpdateChanges_ && terminalDelegate_ != nullptr) {
            const std::int64_t row = shown.yDisp() + shown.y();
            terminalDelegate_->rangeChanged(*this, row, row);
        }
        pendingDisplay_ = false;
        return;
    }
    const std::int64_t start = range->start;
    const std::int64_t end = range->end;
    if (notifyUpdateChanges_ && terminalDelegate_ != nullptr)
        terminalDelegate_->rangeChanged(*this, start, end);
    terminal_->clearDirtyRanges();

    // Rows not drawn yet accumulate, so a second update before the next paint adds its rows
    // instead of replacing the first one's.
    const std::int64_t rows = terminal_->rows();
    const std::int64_t firstRow = shown.yDisp() + std::clamp<std::int64_t>(start, 0, rows - 1);
    const std::int64_t lastRow = shown.yDisp() + std::clamp<std::int64_t>(end, 0, rows - 1);
    if (firstRow <= lastRow) {
        if (dirtyRowRange_)
            dirtyRowRange_ = Terminal::RowRange { std::min(dirtyRowRange_->start, firstRow), std::max(dirtyRowRange_->end, lastRow) };
        else
            dirtyRowRange_ = Terminal::RowRange { firstRow, lastRow };
    }

    if (metalView_ != nullptr) {
        if (firstRow <= lastRow)
            addMetalDirtyRange(Terminal::RowRange { firstRow, lastRow });
        // The caret and the character typed under it appear in the same frame, the caret shown.
        if (MetalTerminalRenderer* renderer = metalRenderer())
            renderer->restartCursorBlink();
        metalView_->requestFrame();
    } else {
        const double cellHeight = cellDimension_ ? cellDimension_->height() : 1;
        const double top = static_cast<double>(std::max<std::int64_t>(start, 0)) * cellHeight;
        double bottom = static_cast<double>(end + 1) * cellHeight;
        // The last row's change also repaints the strip under the grid.
        if (end >= rows - 1)
            bottom = std::max(bottom, static_cast<double>(height()));
        if (bottom > top)
            update(QRectF(0, top, width(), bottom - top).toAlignedRect());
    }
    // Scrolling updates directly, not only through the scheduled update.
    if (debug_ != nullptr)
        debug_->refresh();

    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent valueChanged(this, QVariant());
        QAccessible::updateAccessibility(&valueChanged);
        QAccessibleTextSelectionEvent selectionChanged(this, 0, 0);
        QAccessible::updateAccessibility(&selectionChanged);
    }
    pendingDisplay_ = false;
}

void TerminalView::updateCaretView()
{
    if (caretView_ == nullptr || !cellDimension_ || !terminal_)
        return;
    const Buffer& buffer = terminal_->displayBuffer();
    const std::int64_t cursorRow = buffer.yBase() + buffer.y();
    if (cursorRow >= buffer.yDisp() + buffer.rows()) {
        caretView_->hide();
        return;
    }
    // On the GL path the renderer draws the caret.
    caretView_->setVisible(!terminal_->cursorHidden && metalView_ == nullptr);
    if (cursorRow < 0 || cursorRow >= buffer.lines().count())
        return;
    const BufferLine& line = buffer.lines().read(cursorRow);
    const double widthFactor = line.renderMode == BufferLine::RenderLineMode::single ? 1 : 2;
    const QSizeF cell = *cellDimension_;
    caretView_->setCellRect(QRectF(static_cast<double>(buffer.x()) * cell.width() * widthFactor,
        static_cast<double>(cursorRow - buffer.yDisp()) * cell.height(), cell.width(), cell.height()));
    const CharData& under = line[buffer.x()];
    caretView_->updateCharacterUnderCaret(under.code, under.attribute);
}

void TerminalView::markWholeScreenDirty()
{
    if (terminal_)
        terminal_->refreshAll();
}

void TerminalView::colorsChanged()
{
    attributeCache_->forgetAttributes();
    if (!terminal_)
        return;
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

// ---- Synchronized output ---------------------------------------------------------------------------

void TerminalView::synchronizedOutputChanged(Terminal&, bool active)
{
    if (active) {
        inSyncSequence_ = true;
        return;
    }
    inSyncSequence_ = false;
    const std::uint64_t now = uptimeNanoseconds();
    constexpr std::int64_t maxSettleMs = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    const std::uint64_t settle = static_cast<std::uint64_t>(std::clamp<std::int64_t>(syncSequenceSettleMs_, 0, maxSettleMs)) * 1'000'000;
    const std::uint64_t sinceFlush = now >= lastSyncOutputFlush_ ? now - lastSyncOutputFlush_ : 0;
    // No flush yet means the first sequence shows at once, whatever the clock reads.
    if (lastSyncOutputFlush_ == 0 || sinceFlush >= settle) {
        syncEndRenderTimer_.reset();
        flushSyncOutput();
        return;
    }
    if (syncEndRenderTimer_)
        return;
    const double remaining = static_cast<double>(settle - sinceFlush) / 1e9;
    syncEndRenderTimer_ = scheduler_->scheduleAfter(remaining, [this] {
        const auto finished = std::move(syncEndRenderTimer_);
        flushSyncOutput();
    });
}

void TerminalView::flushSyncOutput()
{
    lastSyncOutputFlush_ = std::max<std::uint64_t>(uptimeNanoseconds(), 1);
    inSyncSequence_ = false;
    refreshScroller();
    scheduleDisplayUpdate();
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->scrolled(*this, scrollPosition());
}

bool TerminalView::showsAlternateScreen() const
{
    if (!terminal_)
        return false;
    if (terminal_->synchronizedOutputBuffer() != nullptr)
        return terminal_->synchronizedOutputBufferIsAlternate();
    return terminal_->isAlternateBufferActive();
}

} // namespace Marrowick

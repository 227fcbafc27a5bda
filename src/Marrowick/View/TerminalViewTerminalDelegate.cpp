// What the view does for each request of its terminal.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/TerminalGpuView.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TerminalViewDelegate.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <QPointer>
#include <QThread>

#include <cmath>
#include <string>

namespace Marrowick {

namespace {

// Rounded to the nearest integer, halves away from zero.
std::int64_t roundedPixels(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// Adds the characters as raw bytes with no terminator, so a reply can be put together from several
// pieces.
void appendText(std::vector<std::uint8_t>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

void TerminalView::showCursor(Terminal&)
{
    if (caretView_ != nullptr)
        caretView_->show();
}

void TerminalView::hideCursor(Terminal&)
{
    if (caretView_ != nullptr)
        caretView_->hide();
}

void TerminalView::setTerminalTitle(Terminal&, const std::string& title)
{
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->setTerminalTitle(*this, title);
}

void TerminalView::setTerminalIconTitle(Terminal&, const std::string&) { }

std::optional<std::vector<std::uint8_t>> TerminalView::windowCommand(Terminal& source, const WindowManipulationCommand& command)
{
    using Kind = WindowManipulationCommand::Kind;
    // A resize request is only logged: the widget keeps its size and the program gets no reply.
    if (command.kind == Kind::resizeWindowTo) {
        logLine("Request to resize to " + std::to_string(command.width) + "x" + std::to_string(command.height));
        return std::nullopt;
    }
    if (command.kind != Kind::reportTextAreaPixelDimension && command.kind != Kind::reportCellSizeInPixels)
        return std::nullopt;
    // Until a cell has been measured there is no true size to report, so the request goes
    // unanswered instead of getting zeros.
    if (!cellDimension_)
        return std::nullopt;
    const double scale = backingScaleFactor();
    const double cellWidth = cellDimension_->width() * scale;
    const double cellHeight = cellDimension_->height() * scale;
    std::vector<std::uint8_t> reply;
    appendText(reply, source.cc.csi());
    if (command.kind == Kind::reportTextAreaPixelDimension) {
        // The product is rounded, not the cell: 80 columns of 8.4 pixels give 672, where rounding
        // the cell first would give 640. Height goes before width in both replies, so 24 rows of
        // 17.5 make "4;420;672t".
        const auto height = roundedPixels(static_cast<double>(source.rows()) * cellHeight);
        const auto width = roundedPixels(static_cast<double>(source.cols()) * cellWidth);
        appendText(reply, "4;" + std::to_string(height) + ";" + std::to_string(width) + "t");
    } else {
        // A single cell is cut down, not rounded: the same 8.4 by 17.5 cell is reported as
        // "6;17;8t".
        const auto height = static_cast<std::int64_t>(std::trunc(cellHeight));
        const auto width = static_cast<std::int64_t>(std::trunc(cellWidth));
        appendText(reply, "6;" + std::to_string(height) + ";" + std::to_string(width) + "t");
    }
    return reply;
}

void TerminalView::sizeChanged(Terminal& source)
{
    // The scroller is refreshed whether or not a delegate is set; with one, the delegate hears of
    // the new size first.
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->sizeChanged(*this, source.cols(), source.rows());
    refreshScroller();
}

void TerminalView::send(Terminal&, std::span<const std::uint8_t> data)
{
    // Without a delegate the bytes are dropped; nothing here holds them back for one that is set
    // later.
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->send(*this, data);
}

void TerminalView::scrolled(Terminal&, std::int64_t)
{
    // The amount passed by the terminal is not used. The scroller is brought up to date first, and
    // the delegate then gets the position the view itself reports.
    refreshScroller();
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->scrolled(*this, scrollPosition());
}

void TerminalView::linefeed(Terminal&)
{
    // New output ends the selection only while mouse reporting is allowed; otherwise a linefeed
    // leaves it alone.
    if (allowMouseReporting_)
        deactivateSelectionForOutput();
}

void TerminalView::bufferActivated(Terminal&)
{
    refreshScroller();
}

void TerminalView::bell(Terminal&)
{
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->bell(*this);
}

void TerminalView::selectionChanged(Terminal&)
{
    redrawAll();
    updateEditActions();
    // clipboard_ is used here without a check, so it must exist before the terminal can report a
    // change of selection.
    clipboard_->scheduleSelectionToPrimary();
}

bool TerminalView::isProcessTrusted(Terminal&)
{
    return true;
}

std::optional<TerminalDelegate::CellPixelSize> TerminalView::cellSizeInPixels(Terminal&)
{
    if (!cellDimension_)
        return std::nullopt;
    // Only the window counts here: a view in no window reports points.
    const double scale = windowScaleFactor().value_or(1.0);
    // Both sides are rounded here, unlike the cell report in windowCommand(): a cell of 8.4 by
    // 17.5 at scale 1 gives 8 by 18, not 8 by 17.
    return CellPixelSize { roundedPixels(cellDimension_->width() * scale), roundedPixels(cellDimension_->height() * scale) };
}

void TerminalView::cursorStyleChanged(Terminal&, CursorStyle newStyle)
{
    // The GL frame reads the style: a new one starts or stops the renderer's blink.
    if (metalView_ != nullptr)
        metalView_->requestFrame();
    // The frame request has to stay above this return, or a view without a caret would keep
    // drawing the old style.
    if (caretView_ == nullptr)
        return;
    caretView_->setCaretStyle(newStyle);
    caretView_->applyBlinkRule();
    if (cellDimension_) {
        // The cell's origin is kept and its size taken afresh from the current cell dimension. The
        // caret's position plus the offset of the cell rect within it gives that origin: a caret
        // at (40, 34) with its rect at (0, -2) yields (40, 32).
        caretView_->setCellRect(QRectF(caretView_->pos() + caretView_->cellRect().topLeft(), *cellDimension_));
        caretView_->applyBlinkRule();
    }
}

void TerminalView::mouseModeChanged(Terminal&)
{
    mouse_->mouseModeChanged();
}

void TerminalView::hostCurrentDirectoryUpdate(Terminal& source)
{
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->hostCurrentDirectoryUpdate(*this, source.hostCurrentDirectory);
}

void TerminalView::hostCurrentDocumentUpdate(Terminal&) { }

void TerminalView::colorChanged(Terminal&, std::optional<std::int64_t> idx)
{
    // Entries are dropped before colorsChanged(), because mapColor() answers from a stored entry
    // without looking at the palette again. No idx drops the whole stored palette.
    attributeCache_->forgetPaletteEntries(idx);
    colorsChanged();
}

void TerminalView::setForegroundColor(Terminal&, const Color& color)
{
    setNativeForegroundColor(terminalColor(color));
    colorsChanged();
}

void TerminalView::setBackgroundColor(Terminal&, const Color& color)
{
    setNativeBackgroundColor(terminalColor(color));
    colorsChanged();
}

void TerminalView::osc1337Content(Terminal&, std::span<const std::uint8_t> content)
{
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->osc1337Content(*this, content);
}

void TerminalView::clipboardCopy(Terminal&, std::span<const std::uint8_t> content)
{
    // Content the clipboard object refuses stops here, and the delegate is not told of it.
    if (!clipboard_->acceptsWrite(content))
        return;
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->clipboardCopy(*this, content);
}

std::optional<std::vector<std::uint8_t>> TerminalView::clipboardRead(Terminal&)
{
    // The clipboard often holds secrets; a program (or a remote host, or a file shown with cat)
    // reads it only where the user allowed it.
    if (!clipboard_->allowClipboardRead || terminalDelegate_ == nullptr)
        return std::nullopt;
    return terminalDelegate_->clipboardRead(*this);
}

void TerminalView::notify(Terminal&, const std::string& title, const std::string& body)
{
    // The callback is read and run only on the view's own thread, so a call from another thread is
    // queued there.
    if (QThread::currentThread() == thread()) {
        if (onTerminalNotification_)
            onTerminalNotification_(title, body);
        return;
    }
    // The strings are captured by value because the references may be gone when the queued call
    // runs. The callback is tested at that moment, so one that was cleared in between is not
    // called. With the view as context, Qt drops the call if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this, title, body] {
        if (onTerminalNotification_)
            onTerminalNotification_(title, body);
    }, Qt::QueuedConnection);
}

void TerminalView::progressReport(Terminal&, const ProgressReport& report)
{
    if (QThread::currentThread() == thread()) {
        showProgressReport(report);
        return;
    }
    // Queued on the view itself: a view destroyed before it runs drops it.
    QMetaObject::invokeMethod(this, [this, report] {
        // progress_ is tested when the call runs, not when it is queued, as it may have gone in
        // the meantime.
        if (progress_)
            showProgressReport(report);
    }, Qt::QueuedConnection);
}


} // namespace Marrowick

// Public properties and their side effects, the scroller, the optimal size and progress reports.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QPalette>

#include <cmath>

namespace Marrowick {

// ---- Colours -------------------------------------------------------------------------------------

QColor TerminalView::terminalColor(const Color& color)
{
    return QColor::fromRgba64(color.red, color.green, color.blue);
}

Color TerminalView::asTerminalColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return Color::defaultForeground;
    const QRgba64 channels = rgb.rgba64();
    return Color(channels.red(), channels.green(), channels.blue());
}

QColor TerminalView::nativeForegroundColor() const
{
    return nativeFg_.value_or(terminalColor(Color::defaultForeground));
}

void TerminalView::setNativeForegroundColor(const QColor& color)
{
    if (settingFg_)
        return;
    settingFg_ = true;
    nativeFg_ = color;
    if (terminal_)
        terminal_->setForegroundColor(asTerminalColor(color));
    settingFg_ = false;
}

QColor TerminalView::nativeBackgroundColor() const
{
    return nativeBg_.value_or(terminalColor(Color::defaultBackground));
}

void TerminalView::setNativeBackgroundColor(const QColor& color)
{
    if (settingBg_)
        return;
    settingBg_ = true;
    nativeBg_ = color;
    if (terminal_)
        terminal_->setBackgroundColor(asTerminalColor(color));
    settingBg_ = false;
}

void TerminalView::installDefaultColors()
{
    setNativeForegroundColor(palette().color(QPalette::Text));
    setNativeBackgroundColor(palette().color(QPalette::Base));
}

// ---- Stored properties with side effects ---------------------------------------------------------

void TerminalView::setCustomBlockGlyphs(bool custom)
{
    customBlockGlyphs_ = custom;
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

void TerminalView::setAntiAliasCustomBlockGlyphs(bool antiAlias)
{
    antiAliasCustomBlockGlyphs_ = antiAlias;
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

QColor TerminalView::caretColor() const
{
    return caretView_->caretColor();
}

void TerminalView::setCaretColor(const QColor& color)
{
    caretView_->setCaretColor(color);
}

std::optional<QColor> TerminalView::caretTextColor() const
{
    return caretView_->caretTextColor();
}

void TerminalView::setCaretTextColor(const std::optional<QColor>& color)
{
    caretView_->setCaretTextColor(color);
}

bool TerminalView::caretViewTracksFocus() const
{
    return caretView_->tracksFocus();
}

void TerminalView::setCaretViewTracksFocus(bool tracks)
{
    caretView_->setTracksFocus(tracks);
}

void TerminalView::setScrollerStyle(ScrollerStyle style)
{
    scrollerStyle_ = style;
    layoutScroller();
}

void TerminalView::setScrollerKnobColor(const std::optional<QColor>& color)
{
    scrollerKnobColor_ = color;
    if (scroller_ != nullptr)
        scroller_->setKnobColor(color);
}

void TerminalView::setLinkHighlightMode(LinkHighlightMode mode)
{
    linkHighlightMode_ = mode;
    // A highlight found under the old mode's rules would linger until the pointer moves.
    linkHighlightRange_.reset();
    // Hovering needs pointer motion from the start, not only once the link modifier was pressed.
    if (mode == LinkHighlightMode::hover && !tracking_)
        installMouseTrackingArea();
    else
        removeMouseTrackingArea();
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

void TerminalView::setPrefersArrowCursor(bool prefers)
{
    if (prefers == prefersArrowCursor_)
        return;
    prefersArrowCursor_ = prefers;
    // The scroller keeps its own arrow.
    setCursor(prefers ? Qt::ArrowCursor : Qt::IBeamCursor);
}

// ---- Scroller ------------------------------------------------------------------------------------

void TerminalView::setupScroller()
{
    if (scroller_ == nullptr) {
        scroller_ = new TolvaMinimalScroller(this);
        scroller_->setKnobColor(scrollerKnobColor_);
        scroller_->raise();
        layoutScroller();
        connect(scroller_, &TolvaMinimalScroller::activated, this, [this] { scrollerActivated(); });
    }
    scroller_->setKnobProportion(0.1);
    scroller_->setEnabled(false);
}

void TerminalView::refreshScroller()
{
    if (scroller_ == nullptr || !terminal_)
        return;
    const bool scrollable = canScroll();
    scroller_->setVisible(scrollable);
    scroller_->setEnabled(scrollable);
    scroller_->setDoubleValue(scrollPosition());
    scroller_->setKnobProportion(scrollThumbSize());
}

void TerminalView::scrollerActivated()
{
    using Part = TolvaMinimalScroller::Part;
    switch (scroller_->hitPart()) {
    case Part::decrementPage:
        pageUp();
        scroller_->setDoubleValue(scrollPosition());
        break;
    case Part::incrementPage:
        pageDown();
        scroller_->setDoubleValue(scrollPosition());
        break;
    case Part::knob:
        scroll(scroller_->doubleValue());
        break;
    case Part::noPart:
        logLine("Scroller .noPart clicked");
        break;
    case Part::decrementLine:
        logLine("Scroller .decrementLine clicked");
        break;
    case Part::incrementLine:
        logLine("Scroller .incrementLine clicked");
        break;
    case Part::knobSlot:
        logLine("Scroller .knobSlot clicked");
        break;
    default:
        logLine("Scroller: New value introduced");
        break;
    }
}

QRect TerminalView::computeOptimalFrame() const
{
    const QSizeF cell = cellDimension_.value_or(QSizeF(0, 0));
    const double width = cell.width() * static_cast<double>(terminal_->cols()) + scrollerWidth;
    const double height = cell.height() * static_cast<double>(terminal_->rows());
    return QRect(0, 0, static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

// ---- Progress reports ----------------------------------------------------------------------------

void TerminalView::showProgressReport(const ProgressReport& report)
{
    using State = ProgressReport::State;
    std::optional<std::uint8_t> shown;
    switch (report.state) {
    case State::remove:
        clearProgressReport();
        return;
    case State::set:
        shown = report.progress.value_or(0);
        lastProgressValue_ = shown;
        break;
    case State::error:
        if (report.progress) {
            shown = report.progress;
            lastProgressValue_ = shown;
        } else {
            shown = lastProgressValue_;
        }
        break;
    case State::indeterminate:
        break;
    case State::pause:
        shown = report.progress ? report.progress : lastProgressValue_.value_or(100);
        lastProgressValue_ = shown;
        break;
    }
    progressBarState_ = ProgressBarState { report.state, shown };
    Q_EMIT progressBarStateChanged();
    scheduleProgressReportTimer();
}

void TerminalView::scheduleProgressReportTimer()
{
    progressReportTimer_ = scheduler_->scheduleAfter(progressReportTimeoutSeconds, [this] {
        const auto finished = std::move(progressReportTimer_);
        clearProgressReport();
    });
}

void TerminalView::clearProgressReport()
{
    progressReportTimer_.reset();
    lastProgressValue_.reset();
    progressBarState_ = ProgressBarState {};
    Q_EMIT progressBarStateChanged();
}

} // namespace Marrowick

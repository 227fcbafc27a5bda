// The terminal view's GPU path: the switch, the GL view's place among the view's children, the
// dirty rows it rebuilds and the fall-back to QPainter.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/Gpu/MetalTerminalRenderer.h"
#include "Marrowick/View/Gpu/TerminalGpuView.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QLoggingCategory>

namespace Marrowick {

namespace {
Q_LOGGING_CATEGORY(gpuLog, "tolva.Metal")
}

TerminalView::GpuProbe& TerminalView::gpuProbe()
{
    // The driver does not change while the application runs: once OpenGL is proven, every later
    // view (each new pane) skips the proof, which costs a context and six shader programs.
    static GpuProbe probe = [proven = false]() mutable -> std::expected<void, MetalError> {
        if (proven)
            return {};
        auto result = TerminalGpuView::probe();
        proven = result.has_value();
        return result;
    };
    return probe;
}

MetalTerminalRenderer* TerminalView::metalRenderer() const
{
    return metalView_ != nullptr ? metalView_->renderer() : nullptr;
}

std::expected<void, MetalError> TerminalView::setMetalRendererEnabled(bool enabled)
{
    if (enabled == useMetalRenderer_)
        return {};
    if (!enabled) {
        removeMetalView();
        useMetalRenderer_ = false;
        return {};
    }
    if (metalView_ == nullptr) {
        const GpuProbe& probe = gpuProbe();
        if (!probe)
            return std::unexpected(MetalError { MetalError::Code::deviceUnavailable, {} });
        if (auto proved = probe(); !proved)
            return proved;
        metalView_ = new TerminalGpuView(*this);
        connect(metalView_, &TerminalGpuView::rendererFailed, this,
            [this](const MetalError& error) { fallBackToPainter(error); }, Qt::QueuedConnection);
        metalView_->setGeometry(rect());
        // Under everything else the view holds: the scroller, the caret's place, the bars.
        metalView_->lower();
        if (caretView_ != nullptr) {
            caretView_->restartBlinkAnimation(false);
            caretView_->hide();
        }
        metalView_->show();
    }
    useMetalRenderer_ = true;
    redrawAll();
    return {};
}

void TerminalView::removeMetalView()
{
    if (metalView_ != nullptr) {
        // Gone at once: its renderer holds this view's scheduler, which must not outlive it.
        delete std::exchange(metalView_, nullptr);
    }
    metalDirtyRange_.reset();
    pendingMetalDisplayTask_.reset();
    pendingMetalDisplay_ = false;
    if (caretView_ != nullptr) {
        updateCaretView();
        caretView_->applyBlinkRule();
        caretView_->update();
    }
    markWholeScreenDirty();
    update();
}

void TerminalView::fallBackToPainter(const MetalError& error)
{
    if (!useMetalRenderer_)
        return;
    qCCritical(gpuLog, "Marrowick: Metal renderer rebind failed; falling back to CoreGraphics: %s",
        qUtf8Printable(error.message()));
    removeMetalView();
    useMetalRenderer_ = false;
}

void TerminalView::setMetalBufferingMode(MetalBufferingMode mode)
{
    if (metalBufferingMode_ == mode)
        return;
    metalBufferingMode_ = mode;
    if (metalView_ != nullptr)
        metalView_->update();
}

void TerminalView::setMetalScaleFactorOverride(std::optional<double> scale)
{
    metalScaleFactorOverride_ = scale;
    if (metalView_ != nullptr)
        metalView_->update();
}

void TerminalView::addMetalDirtyRange(Terminal::RowRange range)
{
    // Joined with what no frame has taken yet: two updates between frames both get drawn.
    if (metalDirtyRange_)
        metalDirtyRange_ = Terminal::RowRange { std::min(metalDirtyRange_->start, range.start),
            std::max(metalDirtyRange_->end, range.end) };
    else
        metalDirtyRange_ = range;
}

void TerminalView::scheduleMetalRedraw()
{
    if (metalView_ == nullptr || pendingMetalDisplay_)
        return;
    pendingMetalDisplay_ = true;
    pendingMetalDisplayTask_ = scheduler_->scheduleAfter(static_cast<double>(displayUpdateDelayNs) / 1e9, [this] {
        const auto finished = std::move(pendingMetalDisplayTask_);
        pendingMetalDisplay_ = false;
        if (metalView_ != nullptr)
            metalView_->update();
    });
}

void TerminalView::redrawAll()
{
    if (metalView_ == nullptr) {
        update();
        return;
    }
    if (terminal_) {
        const Buffer& shown = terminal_->displayBuffer();
        addMetalDirtyRange(Terminal::RowRange { shown.yDisp(), shown.yDisp() + shown.rows() - 1 });
    }
    metalView_->update();
}

} // namespace Marrowick

// The terminal view's GPU path: the switch, the GL view's place among the view's children, the
// dirty rows it rebuilds and the fall-back to QPainter.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/MetalTerminalRenderer.h"
#include "Marrowick/View/TerminalGpuView.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QLoggingCategory>

namespace Marrowick {

namespace {
Q_LOGGING_CATEGORY(gpuLog, "tolva.Metal", QtWarningMsg)
}

TerminalView::GpuProbe& TerminalView::gpuProbe()
{
    // The application's one GL context, made here unless a worker is making it already; once made
    // (or failed), every later view (each new pane) has its answer at once.
    static GpuProbe probe = [] { return GlRenderContext::shared().ensure(); };
    return probe;
}

MetalTerminalRenderer* TerminalView::metalRenderer() const
{
    return metalView_ != nullptr ? metalView_->renderer() : nullptr;
}

std::expected<void, MetalError> TerminalView::setMetalRendererEnabled(bool enabled)
{
    // Switching off drops a switch that waits for the context.
    if (!enabled) {
        metalRequested_ = false;
        metalRequestAnswers_.clear();
    }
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
        metalView_ = new TerminalGpuView(*this, GlRenderContext::shared());
        metalView_->frameRead = [this] { gpuFrameRead(); };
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

void TerminalView::enableMetalRendererWhenReady(std::function<void(const std::expected<void, MetalError>&)> done)
{
    if (useMetalRenderer_) {
        if (done)
            done({});
        return;
    }
    if (done)
        metalRequestAnswers_.push_back(std::move(done));
    metalRequested_ = true;
    GlRenderContext& context = GlRenderContext::shared();
    if (context.state() == GlRenderContext::State::ready || context.state() == GlRenderContext::State::failed) {
        answerMetalRequest();
        return;
    }
    // Queued: a view switched on directly makes the context ready in the middle of its own switch.
    connect(&context, &GlRenderContext::settled, this, &TerminalView::answerMetalRequest,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    // The context is made once this view has shown its program's output (see paintEvent), or by a
    // view that did first.
    loadDriverWhenOutputShows();
}

void TerminalView::answerMetalRequest()
{
    disconnect(&GlRenderContext::shared(), &GlRenderContext::settled, this, &TerminalView::answerMetalRequest);
    if (!std::exchange(metalRequested_, false))
        return;
    const auto answers = std::exchange(metalRequestAnswers_, {});
    const auto result = setMetalRendererEnabled(true);
    for (const auto& done : answers)
        done(result);
}

void TerminalView::removeMetalView()
{
    if (metalView_ != nullptr) {
        // Gone at once: its renderer holds this view's scheduler, which must not outlive it.
        delete std::exchange(metalView_, nullptr);
    }
    metalDirtyRange_.reset();
    unreadFrameStartNs_.reset();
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
        metalView_->requestFrame();
}

void TerminalView::setMetalScaleFactorOverride(std::optional<double> scale)
{
    metalScaleFactorOverride_ = scale;
    if (metalView_ != nullptr)
        metalView_->requestFrame();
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
            metalView_->requestFrame();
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
    metalView_->requestFrame();
}

} // namespace Marrowick

// Construction, size changes and live resizing, focus, painting and teardown.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Marrowick {

double TerminalView::liveResizeReflowInterval = 0.15;

bool TerminalView::throttleSwitchValue(const char* value)
{
    if (value == nullptr)
        return true;
    return std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0 && std::strcmp(value, "FALSE") != 0;
}

bool TerminalView::liveResizeReflowThrottle()
{
    static const bool on = throttleSwitchValue(std::getenv("MARROWICK_LIVE_RESIZE_REFLOW_THROTTLE"));
    return on;
}

TerminalView::TerminalView(const QRect& frame, std::optional<QFont> font, QWidget* parent, Timing timing)
    : QWidget(parent)
    , uptimeNanoseconds_(std::move(timing.uptimeNanoseconds))
    , selectedTextBackgroundColor_(palette().color(QPalette::Highlight))
{
    if (timing.scheduler != nullptr) {
        scheduler_ = timing.scheduler;
    } else {
        ownScheduler_ = std::make_unique<QtMainLoopScheduler>();
        scheduler_ = ownScheduler_.get();
    }
    if (!uptimeNanoseconds_) {
        uptimeNanoseconds_ = [] {
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch()).count());
        };
    }

    fontSet_ = font ? FontSet::derivedFrom(*font) : defaultFontSetValue();
    QWidget::setFont(fontSet_.normal);
    setGeometry(frame);

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);

    setupScroller();
    setup();
    setupProgressBarView();
    observeWindowMainNotifications();
    setupEditActions();
}

TerminalView::~TerminalView()
{
    QObject::disconnect(focusWindowConnection_);
    progressReportTimer_.reset();
    // Nothing the terminal does while it goes away may reach a half-destroyed view.
    if (terminal_)
        terminal_->setDelegate(nullptr);
}

void TerminalView::setup()
{
    setupOptions(width() - scrollerWidth, height());
}

std::uint64_t TerminalView::uptimeNanoseconds() const
{
    return uptimeNanoseconds_();
}

void TerminalView::observeWindowMainNotifications()
{
    // Any window of the application gaining or losing activation restarts or stops the blink.
    focusWindowConnection_ = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (caretView_ == nullptr)
            return;
        if (window != nullptr)
            caretView_->applyBlinkRule();
        else
            caretView_->restartBlinkAnimation(false);
    });
}

std::optional<double> TerminalView::windowScaleFactor() const
{
    const QWidget* top = window();
    if (top == nullptr || top->windowHandle() == nullptr)
        return std::nullopt;
    return top->windowHandle()->devicePixelRatio();
}

double TerminalView::backingScaleFactor() const
{
    if (const auto scale = windowScaleFactor(); scale && *scale > 0)
        return *scale;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

// ---- Size changes --------------------------------------------------------------------------------

void TerminalView::noteLiveResizeEvent()
{
    // A resize that follows the previous one within the settle time continues a live resize.
    inLiveResize_ = liveResizeEndTask_ != nullptr;
    liveResizeEndTask_ = scheduler_->scheduleAfter(liveResizeSettleSeconds, [this] {
        const bool wasLive = inLiveResize_;
        inLiveResize_ = false;
        const auto finished = std::move(liveResizeEndTask_);
        if (wasLive)
            viewDidEndLiveResize();
    });
}

void TerminalView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    noteLiveResizeEvent();
    frameSizeChanged(event->size());
    refreshScroller();
    deactivateSelection();
}

void TerminalView::frameSizeChanged(const QSize& size)
{
    layoutScroller();
    layoutOverlayBars();
    if (!cellDimension_)
        return;
    if (inLiveResize_ && liveResizeReflowThrottle()) {
        const double now = static_cast<double>(uptimeNanoseconds()) / 1e9;
        if (now - lastLiveResizeReflow_ >= liveResizeReflowInterval) {
            lastLiveResizeReflow_ = now;
            resizeTerminalToFrame(size);
        }
    } else {
        resizeTerminalToFrame(size);
    }
    update();
    updateCaretView();
}

void TerminalView::viewDidEndLiveResize()
{
    if (!cellDimension_)
        return;
    // Catches up with any reflow the throttle skipped.
    resizeTerminalToFrame(size());
    update();
    updateCaretView();
}

void TerminalView::layoutScroller()
{
    if (scroller_ == nullptr)
        return;
    const int barWidth = static_cast<int>(scrollerWidth);
    scroller_->setGeometry(width() - barWidth, 0, barWidth, height());
}

// ---- Focus ---------------------------------------------------------------------------------------

void TerminalView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    becomeFirstResponder();
}

void TerminalView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    resignFirstResponder();
}

void TerminalView::becomeFirstResponder()
{
    setHasFocus(true);
    if (caretView_ != nullptr)
        caretView_->applyBlinkRule();
    terminal_->reportFocus(true);
}

void TerminalView::resignFirstResponder()
{
    if (caretView_ != nullptr)
        caretView_->restartBlinkAnimation(false);
    setHasFocus(false);
    terminal_->reportFocus(false);
}

bool TerminalView::hasFocus() const
{
    if (!hasFocus_)
        return false;
    const QWidget* top = window();
    if (top == nullptr || top->windowHandle() == nullptr)
        return true;
    return top->isActiveWindow();
}

void TerminalView::setHasFocus(bool focused)
{
    hasFocus_ = focused;
    if (caretView_ != nullptr)
        caretView_->update();
}

// ---- Painting ------------------------------------------------------------------------------------

void TerminalView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawTerminalContents(painter, event->rect());
    // Everything asked for so far is on screen now.
    dirtyRowRange_.reset();
}

} // namespace Marrowick

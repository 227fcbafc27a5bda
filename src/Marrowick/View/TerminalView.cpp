// Construction, the terminal's binding, size changes and live resizing, focus, painting, the
// Qt events each collaborator takes, and teardown.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/BackingStoreSettle.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/FindController.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"
#include "Marrowick/View/TerminalGpuView.h"
#include "Marrowick/View/QtMainLoopScheduler.h"
#include "Marrowick/View/TerminalKeyboard.h"
#include "Marrowick/View/TerminalPainter.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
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

bool TerminalView::metalLiveResizeThrottle()
{
    static const bool on = throttleSwitchValue(std::getenv("MARROWICK_METAL_LIVE_RESIZE_THROTTLE"));
    return on;
}

TerminalView::TerminalView(const QRect& frame, std::optional<QFont> font, QWidget* parent, Timing timing)
    : QWidget(parent)
    , uptimeNanoseconds_(std::move(timing.uptimeNanoseconds))
    , selectedTextBackgroundColor_(palette().color(QPalette::Highlight))
    , selectedTextColor_(palette().color(QPalette::HighlightedText))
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

    attributeCache_ = std::make_unique<TextAttributeCache>(*this);
    painter_ = std::make_unique<TerminalPainter>(*this);
    scrolling_ = std::make_unique<ScrollController>(*this);
    mouse_ = std::make_unique<MouseSelectionController>(*this);
    keyboard_ = std::make_unique<TerminalKeyboard>(*this);
    textInput_ = std::make_unique<TerminalTextInput>(*this);
    clipboard_ = std::make_unique<ClipboardPolicy>(*this);
    find_ = std::make_unique<FindController>(*this);

    scrolling_->setupScroller();
    setup();
    progress_ = std::make_unique<ProgressReporter>(*this);
    observeWindowMainNotifications();
    editCommands_ = std::make_unique<EditCommands>(*this);
    updateEditActions();
}

TerminalView::~TerminalView()
{
    QObject::disconnect(focusWindowConnection_);
    // The GL view's renderer uses this view's scheduler and terminal: it goes before them.
    delete std::exchange(metalView_, nullptr);
    // The collaborators hold this view and its terminal; they go first, with the widgets and
    // watchers they made.
    editCommands_.reset();
    progress_.reset();
    find_.reset();
    clipboard_.reset();
    textInput_.reset();
    keyboard_.reset();
    mouse_.reset();
    scrolling_.reset();
    painter_.reset();
    attributeCache_.reset();
    search_.reset();
    selection_.reset();
    // Nothing the terminal does while it goes away may reach a half-destroyed view, nor run on
    // a scheduler the view may own.
    if (terminal_) {
        terminal_->setDelegate(nullptr);
        terminal_->setScheduler(nullptr);
    }
}

void TerminalView::setup()
{
    setupOptions(width() - scrollerWidth, height());
}

std::uint64_t TerminalView::uptimeNanoseconds() const
{
    return uptimeNanoseconds_();
}

// ---- The terminal --------------------------------------------------------------------------------

void TerminalView::bindTerminal()
{
    if (!terminal_) {
        selection_.reset();
        search_.reset();
        return;
    }
    terminal_->setDelegate(this);
    terminal_->setScheduler(scheduler_);
    // Both services hold the terminal they were made for.
    selection_ = std::make_shared<SelectionService>(*terminal_);
    search_ = std::make_shared<SearchService>(*terminal_);
}

void TerminalView::setTerminal(std::unique_ptr<Terminal> terminal)
{
    if (terminal.get() == terminal_.get())
        return;
    // The services go before the terminal they refer to.
    selection_.reset();
    search_.reset();
    if (terminal_) {
        terminal_->setDelegate(nullptr);
        terminal_->setScheduler(nullptr);
    }
    terminal_ = std::move(terminal);
    bindTerminal();
    mouse_->setLinkHighlightRange(std::nullopt);
    dirtyRowRange_.reset();
    attributeCache_->forgetPaletteEntries();
    attributeCache_->forgetAttributes();
    if (terminal_) {
        markWholeScreenDirty();
        scheduleDisplayUpdate();
        updateCaretView();
    } else if (caretView_ != nullptr) {
        caretView_->hide();
    }
    refreshScroller();
    updateEditActions();
    redrawAll();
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
        // Whether the caret draws focused depends on its window being active.
        redrawCaret();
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
    const std::int64_t columns = terminal_ ? terminal_->cols() : 0;
    noteLiveResizeEvent();
    frameSizeChanged(event->size());
    refreshScroller();
    deactivateSelectionForResize(columns);
}

void TerminalView::frameSizeChanged(const QSize& size)
{
    if (metalView_ != nullptr)
        metalView_->setGeometry(rect());
    scrolling_->layoutScroller();
    layoutOverlayBars();
    if (!cellDimension_ || !terminal_)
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
    // While the user drags the size, GL frames come at most once a frame interval.
    if (metalView_ != nullptr && inLiveResize_ && metalLiveResizeThrottle()) {
        if (terminal_)
            addMetalDirtyRange(Terminal::RowRange { terminal_->displayBuffer().yDisp(),
                terminal_->displayBuffer().yDisp() + terminal_->displayBuffer().rows() - 1 });
        scheduleMetalRedraw();
    } else {
        redrawAll();
    }
    updateCaretView();
}

void TerminalView::viewDidEndLiveResize()
{
    if (!cellDimension_ || !terminal_)
        return;
    // Catches up with any reflow the throttle skipped.
    resizeTerminalToFrame(size());
    redrawAll();
    updateCaretView();
}

void TerminalView::layoutOverlayBars()
{
    if (progress_)
        progress_->layoutProgressBar();
    if (find_)
        find_->layoutFindBar();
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
    setTerminalFocus(true);
    if (caretView_ != nullptr)
        caretView_->applyBlinkRule();
    if (terminal_)
        terminal_->reportFocus(true);
}

void TerminalView::resignFirstResponder()
{
    if (caretView_ != nullptr)
        caretView_->restartBlinkAnimation(false);
    setTerminalFocus(false);
    if (terminal_)
        terminal_->reportFocus(false);
}

bool TerminalView::hasTerminalFocus() const
{
    if (!hasFocus_)
        return false;
    const QWidget* top = window();
    if (top == nullptr || top->windowHandle() == nullptr)
        return true;
    return top->isActiveWindow();
}

void TerminalView::setTerminalFocus(bool focused)
{
    hasFocus_ = focused;
    redrawCaret();
}

void TerminalView::redrawCaret()
{
    if (caretView_ != nullptr)
        caretView_->update();
    // On the GL path the frame draws the caret: the hollow or the solid form comes with the next one.
    if (metalView_ != nullptr)
        metalView_->requestFrame();
}

// ---- Painting ------------------------------------------------------------------------------------

void TerminalView::paintEvent(QPaintEvent* event)
{
    // The GL view covers the whole view and draws the screen.
    if (metalView_ != nullptr) {
        dirtyRowRange_.reset();
        return;
    }
    const std::uint64_t start = uptimeNanoseconds();
    QPainter painter(this);
    if (terminal_)
        drawRows(painter, QRectF(event->rect()), terminal_->displayBuffer().yDisp());
    else
        painter.fillRect(event->rect(), nativeBackgroundColor());
    frameDrawn(start);
    BackingStoreSettle::afterPaint(*this, event->region());
    // Everything asked for so far is on screen now.
    dirtyRowRange_.reset();
    firstFramePainted_ = true;
    loadDriverWhenOutputShows();
}

void TerminalView::loadDriverWhenOutputShows(bool waitedEnough)
{
    if (!metalRequested_ || driverLoadAsked_ || !firstFramePainted_)
        return;
    // The GL context (hundreds of milliseconds of driver loading on a worker, which maps LLVM into
    // this process and competes for the CPU) is made once the program's first output is on
    // screen; the view draws with QPainter until it is ready.
    if (!outputFed_ && !waitedEnough) {
        if (!driverLoadTask_)
            driverLoadTask_ = scheduler_->scheduleAfter(driverLoadWaitForOutputSeconds, [this] {
                const auto finished = std::move(driverLoadTask_);
                loadDriverWhenOutputShows(true);
            });
        return;
    }
    driverLoadAsked_ = true;
    driverLoadTask_.reset();
    QMetaObject::invokeMethod(&GlRenderContext::shared(), &GlRenderContext::prepareInBackground, Qt::QueuedConnection);
}

void TerminalView::drawRows(QPainter& painter, const QRectF& dirtyRect, std::int64_t yDisp)
{
    painter_->drawRows(painter, dirtyRect, yDisp);
}

std::int64_t TerminalView::cellsDeferredLastPaint() const
{
    return painter_->cellsDeferredLastPaint();
}

void TerminalView::redrawDeferredCells(const QRegion& area)
{
    deferredCellsArea_ += area;
    scheduleDisplayUpdate();
}

// ---- Input events --------------------------------------------------------------------------------

bool TerminalView::event(QEvent* event)
{
    // Application shortcuts see a key before the focused widget.
    if (event->type() == QEvent::ShortcutOverride && terminal_ && keyboard_->takesShortcut(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool TerminalView::focusNextPrevChild(bool)
{
    return false;
}

void TerminalView::keyPressEvent(QKeyEvent* event)
{
    // An edit chord that reaches the view found its command unavailable (Copy with nothing
    // selected): it does nothing, and never reaches the program as a control key.
    if (editCommands_ && editCommands_->ownsChord(*event)) {
        event->accept();
        return;
    }
    if (keyboard_->keyPress(*event))
        event->accept();
    else
        event->ignore();
}

void TerminalView::keyReleaseEvent(QKeyEvent* event)
{
    keyboard_->keyRelease(*event);
    QWidget::keyReleaseEvent(event);
}

void TerminalView::inputMethodEvent(QInputMethodEvent* event)
{
    textInput_->inputMethodEvent(*event);
    event->accept();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (auto answer = textInput_->inputMethodQuery(query))
        return *answer;
    return QWidget::inputMethodQuery(query);
}

void TerminalView::mousePressEvent(QMouseEvent* event)
{
    if (mouse_->press(*event))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouse_->release(*event))
        event->accept();
    else
        QWidget::mouseReleaseEvent(event);
}

void TerminalView::mouseMoveEvent(QMouseEvent* event)
{
    if (mouse_->move(*event))
        event->accept();
    else
        QWidget::mouseMoveEvent(event);
}

void TerminalView::leaveEvent(QEvent* event)
{
    mouse_->leave();
    QWidget::leaveEvent(event);
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    scrolling_->wheel(*event);
}

} // namespace Marrowick

/*
 * Splits its space between two panes at a ratio and keeps that in step with a bound value or a
 * change callback. The first placement waits until the view is visible and has room, then is
 * checked and, if it missed, retried on later turns of the event loop. After that an event filter
 * passes pane resizes to panesResized(), which writes the bound ratio only while the user is
 * dragging, and configure() brings the panes back to the bound ratio. isApplying_ keeps the view's
 * own sizing from counting as a change.
 */
#include "Shell/ShellSplitView.h"

#include "Shell/ShellContent.h"
#include "Shell/ShellEnvironment.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Shell {

// A pane's content fills the pane; content is replaced, the pane stays.
class ShellSplitView::Pane : public QWidget {
public:
    explicit Pane(QWidget* content) { setContent(content); }

    void setContent(QWidget* content)
    {
        // New content is sized here because the pane itself does not change size, so no resize
        // event would do it.
        if (replaceContent(this, content_, content) && content_ != nullptr)
            content_->setGeometry(rect());
    }
    // The pane asks for no room of its own and does not pass on its content's wishes, which leaves
    // the limits to the configured minimums.
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (content_ != nullptr)
            content_->setGeometry(rect());
    }

private:
    QPointer<QWidget> content_;
};

// The divider: one point in the layout; Qt's splitter widens a handle that thin to a grab band
// over both panes (its contents margins) and masks painting to the line. The handle tracks the
// drag itself, so positions keep within the panes' minimums.
class ShellSplitHandle : public QSplitterHandle {
public:
    ShellSplitHandle(Qt::Orientation orientation, ShellSplitView* split) : QSplitterHandle(orientation, split), split_(split) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor color = dividerColor(ShellEnvironment::shellAppearance(this), ShellEnvironment::colorScheme(this));
        const QRect line = contentsRect();
        if (orientation() == Qt::Horizontal)
            painter.fillRect(QRect(line.left(), 0, 1, height()), color);
        else
            painter.fillRect(QRect(0, line.top(), width(), 1), color);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Where on the line the pointer took hold, so the line follows the pointer exactly.
        grabOffset_ = along(event->position()) - (orientation() == Qt::Horizontal ? contentsRect().left() : contentsRect().top());
        split_->dividerPressed();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Measured in the split view, since the handle itself moves during the drag. Gripped 2
        // points past the line, a pointer at 302 proposes 300.
        const double proposed = along(split_->mapFromGlobal(event->globalPosition())) - grabOffset_;
        moveSplitter(static_cast<int>(std::lround(split_->constrained(proposed))));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            split_->dividerReleased();
    }

private:
    double along(const QPointF& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    ShellSplitView* split_;
    double grabOffset_ = 0;
};

double ShellSplitView::clampRatio(double ratio)
{
    // std::clamp would hand NaN back unchanged, as every comparison with it is false.
    if (std::isnan(ratio))
        return minimumRatio;
    return std::clamp(ratio, minimumRatio, maximumRatio);
}

ShellSplitView::ShellSplitView(Configuration configuration, QWidget* leading, QWidget* trailing, QWidget* parent)
    : QSplitter(configuration.axis == Axis::horizontal ? Qt::Horizontal : Qt::Vertical, parent),
      configuration_(std::move(configuration)), leadingPane_(new Pane(leading)), trailingPane_(new Pane(trailing))
{
    setHandleWidth(dividerThickness);
    setChildrenCollapsible(false);
    setOpaqueResize(true);
    // addWidget() makes the splitter the pane's parent and asks createHandle() for a handle. It
    // gets this class's override because the base constructor has already finished.
    addWidget(leadingPane_);
    addWidget(trailingPane_);
    leadingPane_->installEventFilter(this);
    trailingPane_->installEventFilter(this);
    // The view cannot be visible yet, so this only marks it as waiting for a layout; event() takes
    // it from there.
    applyInitialRatio();
}

void ShellSplitView::configure(Configuration configuration)
{
    const Axis oldAxis = configuration_.axis;
    configuration_ = std::move(configuration);
    // Handle 1 is the one between the two panes; Qt keeps handle 0 hidden.
    handle(1)->update();
    if (configuration_.axis != oldAxis) {
        setOrientation(configuration_.axis == Axis::horizontal ? Qt::Horizontal : Qt::Vertical);
        // The ratio now divides another length, so the first placement starts over with a full set
        // of retries.
        didApplyInitial_ = false;
        retryCount_ = 0;
        applyInitialRatio();
        return;
    }
    // With the axis unchanged, a new initialRatio has no effect once the first placement is done;
    // only a bound ratio can move the panes.
    followBoundRatio();
}

void ShellSplitView::setLeadingContent(QWidget* content)
{
    leadingPane_->setContent(content);
}

void ShellSplitView::setTrailingContent(QWidget* content)
{
    trailingPane_->setContent(content);
}

double ShellSplitView::length() const
{
    return configuration_.axis == Axis::horizontal ? width() : height();
}

double ShellSplitView::leadingLength() const
{
    return sizes().value(0);
}

double ShellSplitView::currentRatio() const
{
    const double a = available();
    return a > 1 ? leadingLength() / a : 0;
}

QSplitterHandle* ShellSplitView::createHandle()
{
    return new ShellSplitHandle(orientation(), this);
}

double ShellSplitView::constrained(double position) const
{
    // With 500 available and minimums of 200 and 150, positions keep to 200 through 350. With 300
    // available the upper bound is max(200, 150) = 200, so the trailing pane is left with 100.
    const double a = std::max(available(), 1.0);
    // When both minimums cannot fit, the leading one wins.
    return std::min(std::max(position, configuration_.minLeading), std::max(configuration_.minLeading, a - configuration_.minTrailing));
}

// Returns the leading length the splitter really gave, which may differ from the one asked for;
// the first placement compares the two.
double ShellSplitView::applyRatio(double ratio)
{
    const double a = available();
    // Held across setSizes(), whose resize events come back through the event filter and would
    // otherwise be reported as changes.
    isApplying_ = true;
    const double position = std::min(std::max(ratio * a, configuration_.minLeading),
        std::max(configuration_.minLeading, a - configuration_.minTrailing));
    // The trailing pane gets the remainder, so rounding loses no point: half of 801 is 400.5,
    // which gives 401 and 400 when the minimums allow it.
    const int leading = static_cast<int>(std::clamp(std::lround(position), 0L, static_cast<long>(a)));
    setSizes({ leading, static_cast<int>(a) - leading });
    isApplying_ = false;
    return leadingLength();
}

void ShellSplitView::scheduleInitialRatio()
{
    // Runs on a later turn of the event loop, and not at all if the view is destroyed before then.
    QTimer::singleShot(0, this, &ShellSplitView::applyInitialRatio);
}

void ShellSplitView::applyInitialRatio()
{
    // More than one scheduled call can be pending; once a placement has held, the later ones stop
    // here.
    if (didApplyInitial_ || isApplying_ || count() != 2)
        return;
    const double a = available();
    if (!isVisible() || a <= 1) {
        // Not laid out yet: once it is shown with a size, without counting it as a retry.
        waitingForLayout_ = true;
        return;
    }
    const double desired = clampRatio(configuration_.ratio ? configuration_.ratio->get() : configuration_.initialRatio);
    const double position = applyRatio(desired);
    didApplyInitial_ = true;
    const double actual = position / std::max(a, 1.0);
    // The minimums can put the ratio out of reach for good, so the retries are bounded: at most
    // eight follow the first try, and then the ratio reached is accepted.
    if (std::abs(actual - desired) > 0.01 && retryCount_ <= 7) {
        ++retryCount_;
        didApplyInitial_ = false;
        scheduleInitialRatio();
        return;
    }
    retryCount_ = 0;
    // A bound ratio is not overwritten with what the first placement reached; the value is only
    // remembered. Without a binding it is reported.
    if (configuration_.ratio)
        lastNotifiedRatio_ = actual;
    else
        report(actual);
}

void ShellSplitView::report(double ratio)
{
    // Compared with the last ratio noted, not the last one seen, so slow drags still add up: after
    // 0.500, 0.504 is dropped and 0.506 is reported.
    if (lastNotifiedRatio_ && std::abs(*lastNotifiedRatio_ - ratio) < 0.005)
        return;
    lastNotifiedRatio_ = ratio;
    if (configuration_.onRatioChange)
        configuration_.onRatioChange(ratio);
}

bool ShellSplitView::event(QEvent* event)
{
    const bool result = QSplitter::event(event);
    // Checked after the base class has handled the event. Clearing the flag allows one attempt per
    // wait, and an attempt that still finds no room sets it again.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && waitingForLayout_) {
        waitingForLayout_ = false;
        scheduleInitialRatio();
    }
    return result;
}

bool ShellSplitView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == leadingPane_ || watched == trailingPane_) && event->type() == QEvent::Resize)
        panesResized();
    return QSplitter::eventFilter(watched, event);
}

void ShellSplitView::panesResized()
{
    const double a = available();
    if (count() != 2 || isApplying_ || a <= 1)
        return;
    const double ratio = clampRatio(leadingLength() / a);
    // Without a binding, window resizes that shift the ratio are reported just like drags.
    if (!configuration_.ratio) {
        report(ratio);
        return;
    }
    if (!userInteracting_) {
        // The window or an update resized the panes: nothing of the user's to write.
        lastNotifiedRatio_ = ratio;
        return;
    }
    // A finer step than the one in report(), so the binding follows a drag more closely than the
    // callback; a value it already holds is not written again.
    if (std::abs(configuration_.ratio->get() - ratio) > 0.001)
        configuration_.ratio->set(ratio);
    report(ratio);
}

void ShellSplitView::followBoundRatio()
{
    if (isApplying_ || count() != 2)
        return;
    if (!didApplyInitial_) {
        applyInitialRatio();
        return;
    }
    if (!configuration_.ratio)
        return;
    const double desired = clampRatio(configuration_.ratio->get());
    const double a = available();
    if (a <= 1)
        return;
    const double current = leadingLength() / std::max(a, 1.0);
    // The tolerance absorbs rounding to whole points: 0.333 of 500 is placed at 167, which reads
    // back as 0.334 and needs no correction.
    if (std::abs(current - desired) > 0.005) {
        applyRatio(desired);
        lastNotifiedRatio_ = desired;
    }
}

void ShellSplitView::dividerPressed()
{
    userInteracting_ = true;
}

void ShellSplitView::dividerReleased()
{
    // One turn later, so resizes the release itself causes still count as the user's.
    QTimer::singleShot(0, this, [this] { userInteracting_ = false; });
}

// Fixed at one point across the line and free to grow along it.
ShellSurfaceDivider::ShellSurfaceDivider(Axis axis, QWidget* parent) : QWidget(parent)
{
    if (axis == Axis::vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QColor ShellSurfaceDivider::color() const
{
    return dividerColor(ShellEnvironment::shellAppearance(this), ShellEnvironment::colorScheme(this));
}

void ShellSurfaceDivider::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each paint, so a changed appearance or scheme shows at the next
    // repaint.
    QPainter(this).fillRect(rect(), color());
}

} // namespace Shell

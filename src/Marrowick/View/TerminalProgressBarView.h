#pragma once

#include "Marrowick/Core/ProgressReport.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>

class QEasingCurve;
class QVariantAnimation;

namespace Marrowick {

// The thin bar along a terminal view's top edge that shows the progress a program reports
// (OSC 9;4): a filled bar for a percentage, a segment sliding to and fro while busy without a
// value, red for an error and orange for a paused job. It never takes mouse events: they reach
// the terminal view underneath.
class TerminalProgressBarView : public QWidget {
    Q_OBJECT
public:
    // Width of the sliding segment as a share of the bar's width.
    static constexpr double barWidthRatio = 0.25;
    // One slide across, in seconds.
    static constexpr double indeterminateDuration = 1.2;
    // An animated change of the filled width, in seconds.
    static constexpr double determinateDuration = 0.2;
    // Object name of the sliding animation while it runs.
    static constexpr const char* indeterminateAnimationKey = "terminalProgressIndeterminate";
    // Alpha of the track behind the sliding segment.
    static constexpr double trackAlpha = 0.3;

    static const QColor errorColor;
    static const QColor pausedColor;

    explicit TerminalProgressBarView(QWidget* parent = nullptr);
    ~TerminalProgressBarView() override;

    // Shows a state with an optional percentage (none: busy without a value). The bar is hidden
    // exactly when the state is `remove`.
    void showState(ProgressReport::State state, std::optional<std::uint8_t> progress);

    ProgressReport::State state() const { return state_; }
    const std::optional<std::uint8_t>& progress() const { return progress_; }

    // What is painted, in the bar's coordinates: the bar at its current (possibly animated)
    // place, and the track behind it while it is shown.
    QRectF barRect() const { return barRect_; }
    QRectF trackRect() const { return trackRect_; }
    bool trackVisible() const { return trackVisible_; }
    QColor barColor() const { return barColor_; }
    QColor trackColor() const { return trackColor_; }

    // The running animations, or null: the sliding segment (its value is the segment's centre
    // x) and the change of the filled width (its value is the width).
    QVariantAnimation* indeterminateAnimation() const;
    QVariantAnimation* determinateAnimation() const;

    // Ease in, ease out: the timing of both animations.
    static QEasingCurve easeInEaseOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw(bool animated);
    void showFilledBar(bool animated);
    void showSlidingSegment();
    void stopSliding();
    void stopFilling();

    ProgressReport::State state_ = ProgressReport::State::remove;
    std::optional<std::uint8_t> progress_;
    QRectF barRect_;
    QRectF trackRect_;
    bool trackVisible_ = false;
    QColor barColor_;
    QColor trackColor_;
    QVariantAnimation* sliding_ = nullptr;
    QVariantAnimation* filling_ = nullptr;
};

} // namespace Marrowick

#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace Kavrello {

// An invisible, zero-size child that holds the window it lives in to the first-run tour's size:
// between 920 × 560 and 980 × 620, opened at 980 × 620 and centred. It acts when placed in a
// window and each time that window shows; until it has a window it tries again on the next turn
// of the event loop. Going away leaves the limits as they are: the window root sets its own.
class KavrelloFirstRunWindowSizer : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 920, 560 };
    static constexpr QSize maximumContentSize { 980, 620 };
    static constexpr QSize targetContentSize { 980, 620 };
    // Per dimension: a window this close to the target is neither resized nor moved.
    static constexpr int tolerance = 1;

    explicit KavrelloFirstRunWindowSizer(QWidget* parent = nullptr);

    // Sets the limits, and resizes and centres a window not already at the target size.
    void applyWindowSize();
    // Resizes the window to `size` and centres it on its screen.
    static void resizeCentred(QWidget& window, QSize size);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followWindow();

    QPointer<QWidget> observedWindow_;
};

} // namespace Kavrello

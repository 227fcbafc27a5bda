#pragma once

#include <QObject>

namespace Kavrello {

// Gives the keyboard back to the window that a dialog or confirmation was shown over, once it
// closes while it has the keyboard. Without a window manager nothing else does (and some
// managers give it to no window), so the keys typed next would reach no pane. The window's own
// focus widget, the pane that had the keyboard, takes it again. One per application; main thread.
class KavrelloKeyboardReturn : public QObject {
    Q_OBJECT
public:
    // Watches every window of the application from now on.
    explicit KavrelloKeyboardReturn(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Kavrello

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace Kavrello {

// A zero-size widget that runs a closure when its window closes (a close the window accepts). It
// follows its window: moved to another one, it stops watching the old one first.
class WindowCloseObserver : public QWidget {
    Q_OBJECT

public:
    explicit WindowCloseObserver(std::function<void()> onClose, QWidget* parent = nullptr);

    // Replaces the closure and, on a later turn, watches the current window.
    void setOnClose(std::function<void()> onClose);
    QWidget* observedWindow() const { return observedWindow_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachLater();
    void attach();

    std::function<void()> onClose_;
    QPointer<QWidget> observedWindow_;
    bool closing_ = false;
};

} // namespace Kavrello

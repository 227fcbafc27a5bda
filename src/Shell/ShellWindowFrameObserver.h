#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <optional>

class QWidget;

namespace Shell {

// Remembers one content window's frame: writes it to the frame key when moves and resizes settle
// and when the window closes; re-applies a restored frame once, one turn after the window first
// shows (the window manager may place a new window itself). Owned by the window.
class ShellWindowFrameObserver : public QObject {
    Q_OBJECT
public:
    ShellWindowFrameObserver(QWidget* window, QString key, std::optional<QRect> restored);

    const QString& key() const { return key_; }
    // The window's frame: its top-left corner (decorations included) and its content size.
    static QRect frameOf(const QWidget* window);
    // Applies a frame; where clients cannot place their windows (Wayland) only its size.
    static void applyFrame(QWidget* window, const QRect& frame);

    // Writes the frame now (nothing for a window that saves none, nor while it is minimised, maximised or full screen,
    // whose frames are not ones to reopen in).
    void persist();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QString key_;
    std::optional<QRect> restored_;
    QTimer settle_;
};

} // namespace Shell

#pragma once

#include <QMetaObject>
#include <QObject>

class QWidget;

namespace WorkspaceSidebar {

// Whether the workspace digits' modifiers are held, as the application's last key event said,
// followed only while `widget` is shown; false again whenever the widget hides, the application
// stops being the active one or the focused window changes. A modifier already down when the
// widget appears counts from the next key event. Another application's key events are never seen.
// A child of `widget`. Main thread only.
class CommandKeyTracker : public QObject {
    Q_OBJECT
public:
    // `modifiers`: what the digit chords hold down (Ctrl on Linux).
    CommandKeyTracker(Qt::KeyboardModifiers modifiers, QWidget* widget);
    ~CommandKeyTracker() override;

    bool isHeld() const { return held_; }

Q_SIGNALS:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listen(bool on);
    void setHeld(bool held);

    QWidget* widget_;
    Qt::KeyboardModifiers modifiers_;
    bool listening_ = false;
    bool held_ = false;
    QMetaObject::Connection stateChanged_;
    QMetaObject::Connection focusChanged_;
};

} // namespace WorkspaceSidebar

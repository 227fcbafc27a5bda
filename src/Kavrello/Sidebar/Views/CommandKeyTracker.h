#pragma once

#include <QObject>

namespace WorkspaceSidebar {

// Whether the workspace digits' modifiers are held, as the application's last key event said;
// false again whenever the application stops being the active one or the focused window changes.
// Another application's key events are never seen. Main thread only.
class CommandKeyTracker : public QObject {
    Q_OBJECT
public:
    // `modifiers`: what the digit chords hold down (Ctrl on Linux).
    explicit CommandKeyTracker(Qt::KeyboardModifiers modifiers, QObject* parent = nullptr);
    ~CommandKeyTracker() override;

    bool isHeld() const { return held_; }

Q_SIGNALS:
    void heldChanged(bool held);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHeld(bool held);

    Qt::KeyboardModifiers modifiers_;
    bool held_ = false;
};

} // namespace WorkspaceSidebar

#pragma once

#include <QPointer>
#include <QWidget>

namespace Shell {

// Where the keyboard was when something was asked for that takes it only later, once loaded (a
// review waiting for git, a file's diff, a page waiting for its edits to land): the late grab is
// still the user's wish only while the keyboard is where it was. A click or a Tab elsewhere in
// the meantime is the user's newer word, and the keyboard stays there. Main thread.
class DeferredFocus {
public:
    // Notes where the keyboard is now.
    DeferredFocus();

    // Whether what finished loading may take the keyboard now: it is where it was noted, or no
    // widget of the application has it, or it is in `target` already.
    bool allowsGrab(const QWidget* target = nullptr) const;
    // Gives `widget` the keyboard when that is allowed (`widget` being the target); whether it did.
    bool grab(QWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason) const;

private:
    QPointer<QWidget> focused_;
};

} // namespace Shell

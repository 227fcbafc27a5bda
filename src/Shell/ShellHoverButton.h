#pragma once

#include <QAbstractButton>

namespace Shell {

// A button that knows whether the pointer is over it, and repaints when that changes.
class ShellHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

    bool isHovering() const { return hovering_; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        hovering_ = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovering_ = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    bool hovering_ = false;
};

} // namespace Shell

#pragma once

#include "Notifications/KavrelloToastCard.h"

#include <functional>

class QToolButton;

namespace Notifications {

// A compact notice: icon, a one-line title and detail, and a close button; a click anywhere but
// the close button runs `onTap`. At most 320 pt wide plus the card's margin.
class KavrelloInfoToast : public KavrelloToastCard {
    Q_OBJECT
public:
    static constexpr int maximumCardWidth = 320;

    KavrelloInfoToast(const QString& icon, const QColor& tint, const QString& title, const QString& detail,
        std::function<void()> onTap, std::function<void()> onClose, QWidget* parent = nullptr);

    QToolButton* closeButton() const { return close_; }
    const QString& iconName() const { return iconName_; }
    const QColor& tint() const { return tint_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString iconName_;
    QColor tint_;
    std::function<void()> onTap_;
    std::function<void()> onClose_;
    QToolButton* close_ = nullptr;
};

} // namespace Notifications

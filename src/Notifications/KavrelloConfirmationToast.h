#pragma once

#include "Notifications/KavrelloToastCard.h"

#include <functional>

class QPushButton;

namespace Notifications {

// A small card asking to confirm a deletion or a paste: icon, title, message, Cancel and a confirm
// button. It holds the keyboard: Tab toggles the choice, Left picks Cancel, Right the confirm
// button, Return or Space run the choice, Escape cancels. Cancel is chosen at first; hovering a
// button chooses it. 300 pt wide plus the card's margin.
class KavrelloConfirmationToast : public KavrelloToastCard {
    Q_OBJECT
public:
    enum class Choice { cancel, confirm };
    static constexpr int cardWidth = 300;

    KavrelloConfirmationToast(const QString& icon, const QColor& tint, const QString& title, const QString& message,
        const QString& confirmLabel, bool destructiveConfirm, std::function<void()> onCancel,
        std::function<void()> onConfirm, QWidget* parent = nullptr);

    Choice choice() const { return choice_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab toggles the choice instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void choose(Choice choice);
    void run(Choice choice);
    void styleButtons();

    std::function<void()> onCancel_;
    std::function<void()> onConfirm_;
    bool destructive_ = false;
    Choice choice_ = Choice::cancel;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace Notifications

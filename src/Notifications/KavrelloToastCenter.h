#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Notifications/KavrelloInfoToast.h"

#include <QColor>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace Notifications {

class KavrelloConfirmationToast;
class KavrelloToastCard;

// The in-window toasts: one info toast that goes by itself after 6 s ("Command finished", "Agent
// finished"), and one confirmation (a deletion, a multi-line paste) answered with the mouse or the
// keyboard. Each is a frameless child window of the active window, in its bottom-right corner, 18 pt
// in from the edges; an info toast raised while a confirmation is up sits 6 pt above it, and one
// raised while the application is in the background stays until the user is back. The actions
// callers pass run after their toast has gone. Main thread only.
class KavrelloToastCenter : public QObject {
    Q_OBJECT
public:
    static constexpr double notifyLifetimeSeconds = 6;
    static constexpr int edgeInset = 18;
    static constexpr int stackGap = 6;

    // The application's centre, made on first use.
    static KavrelloToastCenter& shared();
    // Tests pass a scheduler they move by hand; none uses the event loop's timers.
    explicit KavrelloToastCenter(Marrowick::MainLoopScheduler* scheduler = nullptr, QObject* parent = nullptr);
    ~KavrelloToastCenter() override;

    // The icon and tint of an info toast: a check in green for what finished, a hand in orange for
    // what waits for the user (the pane header's own marks).
    static const QString finishedIcon;
    static const QString attentionIcon;
    static QColor finishedTint();
    static QColor attentionTint();

    void notify(const QString& title, const QString& detail, const QString& icon, const QColor& tint, std::function<void()> onTap,
        KavrelloInfoToast::Detail detailStyle = KavrelloInfoToast::Detail::oneLine);
    void confirmDelete(const QString& title, std::function<void()> onConfirm);
    void confirmPaste(int lineCount, std::function<void()> onConfirm);
    void dismissNotify();
    void dismissConfirmation();
    // Publishes the last toast (when given) and the number of toasts on screen.
    void reportToastState(const std::optional<QString>& lastToast);

    // The window toasts attach to: the active window, else the first visible content window.
    std::function<QWidget*()> windowProvider;
    // Parts of a window no toast covers (its panes' status bars), in global coordinates: a toast in
    // the way rises above them, and one stacked over a confirmation rises with it.
    std::function<QList<QRect>(QWidget* window)> keepClear;
    // Where the toast state goes for automated interface tests (the automation diagnostics).
    std::function<void(const std::optional<QString>& lastToast, int visibleToastCount)> publishToastState;
    // Whether the application is in front (Qt's application state unless set). An info toast
    // raised while it is not waits for the user: its 6 s start when the application is next active.
    std::function<bool()> isApplicationActive;
    // The application came to the front (Qt's state change calls it).
    void applicationBecameActive();

    QWidget* notifyPanel() const { return notifyPanel_; }
    // The info toast's 6 s are running (not while it waits for the user).
    bool notifyLifetimeRunning() const { return notifyDismissTask_ != nullptr; }
    QWidget* confirmationPanel() const { return panel_; }
    int visibleToastCount() const;
    const QString& lastToast() const { return lastToast_; }

private:
    QWidget* chooseWindow() const;
    bool applicationActive() const;
    // The info toast's 6 s, once the application is in front.
    void startNotifyLifetime();
    void followApplicationState();
    QWidget* makePanel(QWidget* window, KavrelloToastCard* toast, bool keyable);
    void place(QWidget* panel, QWidget* window, int lift) const;
    void showConfirmation(const QString& icon, const QColor& tint, const QString& title, const QString& message,
        const QString& confirmLabel, bool destructive, std::function<void()> onConfirm);

    Marrowick::MainLoopScheduler* scheduler_ = nullptr;
    std::unique_ptr<Marrowick::MainLoopScheduler> ownScheduler_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> parentWindow_;
    QPointer<QWidget> notifyPanel_;
    std::unique_ptr<Marrowick::MainLoopScheduler::Task> notifyDismissTask_;
    QString lastToast_;
    QPointer<QObject> followedApplication_;
};

} // namespace Notifications

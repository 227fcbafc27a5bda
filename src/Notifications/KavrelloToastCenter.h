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
#include <vector>

namespace Notifications {

class KavrelloConfirmationToast;
class KavrelloToastCard;

// The in-window toasts: info toasts that go by themselves after 6 s ("Command finished", "Agent
// finished"), and one confirmation (a deletion, a multi-line paste) answered with the mouse or the
// keyboard. Each is a frameless child window of the active window, in its bottom-right corner, 18 pt
// in from the edges; info toasts stand 6 pt above a confirmation and above each other, the newest
// on top. While the user is there a new info toast replaces the one shown before it; those raised
// while the application is in the background are each kept, in order, until the user is back,
// and go 6 s after (at most `maximumHeldToasts` of them: the oldest make room). The actions
// callers pass run after their toast has gone. Main thread only.
class KavrelloToastCenter : public QObject {
    Q_OBJECT
public:
    static constexpr double notifyLifetimeSeconds = 6;
    static constexpr int edgeInset = 18;
    static constexpr int stackGap = 6;
    static constexpr int maximumHeldToasts = 8;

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
    // Removes every info toast.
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

    // The newest info toast; none when none is shown.
    QWidget* notifyPanel() const;
    // Every info toast shown, the oldest first.
    QList<QWidget*> notifyPanels() const;
    // The newest info toast's 6 s are running (not while it waits for the user).
    bool notifyLifetimeRunning() const { return !notices_.empty() && notices_.back().dismissTask != nullptr; }
    QWidget* confirmationPanel() const { return panel_; }
    int visibleToastCount() const;
    const QString& lastToast() const { return lastToast_; }

private:
    // One info toast on screen.
    struct Notice {
        QPointer<QWidget> panel;
        // Its 6 s, running once the user is there.
        std::unique_ptr<Marrowick::MainLoopScheduler::Task> dismissTask;
        // Raised while the user was away: no later toast replaces it.
        bool held = false;
    };

    QWidget* chooseWindow() const;
    bool applicationActive() const;
    // The toast's 6 s, once the application is in front.
    void startNotifyLifetime(Notice& notice);
    void followApplicationState();
    QWidget* makePanel(QWidget* window, KavrelloToastCard* toast, bool keyable);
    // The bottom edge of a stack of that size in the window's corner, above what it must keep clear.
    int stackBottom(QWidget* window, int width, int height) const;
    void place(QWidget* panel, QWidget* window, int lift) const;
    // The info toasts laid out upwards from the corner, over the confirmation when one is up.
    void stackNotices();
    void removeNotice(QWidget* panel);
    void showConfirmation(const QString& icon, const QColor& tint, const QString& title, const QString& message,
        const QString& confirmLabel, bool destructive, std::function<void()> onConfirm);

    Marrowick::MainLoopScheduler* scheduler_ = nullptr;
    std::unique_ptr<Marrowick::MainLoopScheduler> ownScheduler_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> parentWindow_;
    std::vector<Notice> notices_;
    QString lastToast_;
    QPointer<QObject> followedApplication_;
};

} // namespace Notifications

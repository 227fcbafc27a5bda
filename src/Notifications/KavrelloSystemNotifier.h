#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;

namespace Notifications {

// The desktop's notifications for alerts raised while the application is in the background (a
// long command or an agent finished, or an agent needs input): freedesktop notifications over the
// session bus. A newer notification for a pane replaces the one that pane already shows; clicking
// one brings a window forward and reveals the pane. Posting returns at once; a post the desktop
// does not take (no session bus, or no notification service on it) runs the caller's fallback,
// and the failure is logged once. Titles and bodies come from programs in panes and are shown as
// written: a body is escaped as markup unless the desktop's capabilities (asked once, before the
// first post) say it shows bodies as plain text. Main thread only.
class KavrelloSystemNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* threadIdentifier = "tolva.agents";

    // The application's notifier on the session bus, made on first use.
    static KavrelloSystemNotifier& shared();
    explicit KavrelloSystemNotifier(QDBusConnection connection, QObject* parent = nullptr);
    ~KavrelloSystemNotifier() override;

    // `undelivered` runs (later, on the main thread) when the notification could not be shown.
    void post(const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered = {});

    // Reveals a pane in the window that shows it; set by the window that appeared last.
    std::function<void(const QString& paneID)> onRevealPane;
    // Brings a content window to the front and activates the application (the window shell's).
    std::function<void()> bringWindowToFront;

    // A post failed for want of a session bus or a notification service (logged once).
    bool reportedMissingService() const { return reportedMissingService_; }

    // "tolva.agent." + the pane id: the request each pane's notifications share.
    static QString requestIdentifier(const QString& paneID);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Post {
        QString title;
        QString body;
        QString paneID;
        std::function<void()> undelivered;
    };
    enum class BodyMarkup { unknown, asking, read, ignored };

    void askCapabilities();
    void send(const Post& post);
    void delivered(QDBusPendingCallWatcher* call, const Post& post);
    // Logged once; the caller's fallback runs.
    void notDelivered(const Post& post, const QString& reason);

    QDBusConnection connection_;
    // The desktop's id of each pane's notification on screen, and back.
    QHash<QString, uint> notificationOfPane_;
    QHash<uint, QString> paneOfNotification_;
    bool reportedMissingService_ = false;
    BodyMarkup bodyMarkup_ = BodyMarkup::unknown;
    // Posts made while the capabilities are asked for, in order.
    QList<Post> waiting_;
};

} // namespace Notifications

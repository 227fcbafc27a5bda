/*
 * Posts desktop notifications over D-Bus and leads a click on one back to its pane. The first post
 * asks the service for its capabilities, and posts wait in waiting_ until the reply says how
 * bodies must be written; send() then issues the call and delivered() records the ID it got. Two
 * maps, pane to notification and notification to pane, let a later post replace the pane's earlier
 * one and let the service's signals find the pane. Failures end in notDelivered().
 */
#include "Notifications/KavrelloSystemNotifier.h"

#include "Shell/ShellWindowChrome.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

#include <utility>

namespace Notifications {

namespace {

// The category starts at warning level, so the info message in notDelivered() appears only once
// logging rules enable it.
Q_LOGGING_CATEGORY(lcNotifier, "tolva.notifications", QtWarningMsg)

const QString interfaceName = QString::fromLatin1(KavrelloSystemNotifier::service);
// In the desktop notification protocol this key stands for a click on the notification itself.
const QString defaultAction = QStringLiteral("default");

} // namespace

KavrelloSystemNotifier& KavrelloSystemNotifier::shared()
{
    // Never destroyed: the bus connection outlives every window.
    static KavrelloSystemNotifier* notifier = [] {
        auto* made = new KavrelloSystemNotifier(QDBusConnection::sessionBus());
        made->bringWindowToFront = [] { Shell::ShellWindowChrome::bringContentWindowToFront(); };
        return made;
    }();
    return *notifier;
}

KavrelloSystemNotifier::KavrelloSystemNotifier(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , connection_(std::move(connection))
{
    const QString objectPath = QString::fromLatin1(path);
    // The slots are looked up by these strings at run time, so their parameter types must match
    // the signal's arguments. Both signals also report other applications' notifications, which is
    // why the slots check the ID.
    connection_.connect(interfaceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(actionInvoked(uint, QString)));
    connection_.connect(interfaceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(notificationClosed(uint, uint)));
}

KavrelloSystemNotifier::~KavrelloSystemNotifier() = default;

QString KavrelloSystemNotifier::requestIdentifier(const QString& paneID)
{
    return QStringLiteral("tolva.agent.") + paneID;
}

void KavrelloSystemNotifier::post(const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered)
{
    // Without a session bus no call is ever answered, not even with an error.
    if (!connection_.isConnected()) {
        // Queued, so that undelivered never runs inside post() itself; a caller sees the failure
        // only after post() has returned.
        QMetaObject::invokeMethod(
            this, [this, post = Post { title, body, paneID, std::move(undelivered) }] { notDelivered(post, connection_.lastError().message()); },
            Qt::QueuedConnection);
        return;
    }
    if (bodyMarkup_ == BodyMarkup::read || bodyMarkup_ == BodyMarkup::ignored) {
        send({ title, body, paneID, std::move(undelivered) });
        return;
    }
    // Queued before asking, as the reply sends whatever is in the list. Posts made while the
    // question is open join the same list.
    waiting_.append({ title, body, paneID, std::move(undelivered) });
    askCapabilities();
}

void KavrelloSystemNotifier::askCapabilities()
{
    // One question at a time: the reply already under way serves all waiting posts.
    if (bodyMarkup_ == BodyMarkup::asking)
        return;
    bodyMarkup_ = BodyMarkup::asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(interfaceName, QString::fromLatin1(path), interfaceName,
        QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        // Without an answer the service is missing, for now: asked again at the next post.
        bodyMarkup_ = reply.isError() ? BodyMarkup::unknown
            : reply.value().contains(QStringLiteral("body-markup")) ? BodyMarkup::read
                                                                     : BodyMarkup::ignored;
        // The waiting posts go out even after an error. The state is then unknown, so their bodies
        // are escaped, and a service that is still missing fails each call and reaches its
        // undelivered callback. The list is emptied first, so no post is sent twice.
        const QList<Post> posts = std::exchange(waiting_, {});
        for (const Post& each : posts)
            send(each);
    });
}

void KavrelloSystemNotifier::send(const Post& post)
{
    const QString& paneID = post.paneID;
    // Escaped unless the desktop said it shows bodies as plain text: no program's text is ever read
    // as markup.
    const QString body = bodyMarkup_ == BodyMarkup::ignored ? post.body : post.body.toHtmlEscaped();
    QDBusMessage call = QDBusMessage::createMethodCall(interfaceName, QString::fromLatin1(path), interfaceName,
        QStringLiteral("Notify"));
    const QVariantMap hints {
        { QStringLiteral("desktop-entry"), QStringLiteral("tolva") },
        { QStringLiteral("sound-name"), QStringLiteral("message-new-instant") },
        { QStringLiteral("x-tolva-thread"), QString::fromLatin1(threadIdentifier) },
        { QStringLiteral("x-tolva-request"), requestIdentifier(paneID) },
        { QStringLiteral("x-tolva-pane-id"), paneID },
    };
    // The arguments follow the order and types Notify expects, as D-Bus checks the signature. An
    // ID of 0 asks for a new notification, any other replaces that one, and a timeout of -1 leaves
    // the duration to the service.
    call << QStringLiteral("Tolva") << notificationOfPane_.value(paneID, 0u) << QString() << post.title << body
         << QStringList { defaultAction, QStringLiteral("Show") } << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    // The post is captured by copy, because the one passed in may be gone by the time the reply
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, post](QDBusPendingCallWatcher* finished) { delivered(finished, post); });
}

void KavrelloSystemNotifier::delivered(QDBusPendingCallWatcher* call, const Post& post)
{
    call->deleteLater();
    const QString& paneID = post.paneID;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        notDelivered(post, reply.error().message());
        return;
    }
    const uint id = reply.value();
    // If the pane had notification 7 and the service answers 9, the entry for 7 goes, so a late
    // click on 7 no longer reveals the pane. When the same ID comes back, the entries are simply
    // written again.
    if (const auto old = notificationOfPane_.constFind(paneID); old != notificationOfPane_.constEnd() && *old != id)
        paneOfNotification_.remove(*old);
    notificationOfPane_.insert(paneID, id);
    paneOfNotification_.insert(id, paneID);
}

void KavrelloSystemNotifier::notDelivered(const Post& post, const QString& reason)
{
    // The reason is logged once per notifier, while the callback below runs for every failed post.
    if (!reportedMissingService_) {
        reportedMissingService_ = true;
        qCInfo(lcNotifier).noquote() << "notifications are not shown:" << (reason.isEmpty() ? QStringLiteral("no session bus") : reason);
    }
    if (post.undelivered)
        post.undelivered();
}

void KavrelloSystemNotifier::actionInvoked(uint id, const QString& actionKey)
{
    Q_UNUSED(actionKey); // every answer counts as a click
    const auto pane = paneOfNotification_.constFind(id);
    if (pane == paneOfNotification_.constEnd())
        return; // another application's notification
    // Copied out of the map, so the ID stays valid if a callback changes the entries.
    const QString paneID = *pane;
    // The window comes forward before the pane is revealed in it; either hook may be unset.
    if (bringWindowToFront)
        bringWindowToFront();
    if (onRevealPane)
        onRevealPane(paneID);
}

void KavrelloSystemNotifier::notificationClosed(uint id, uint)
{
    // An unknown ID yields a null string and is ignored.
    const QString pane = paneOfNotification_.take(id);
    // The pane may have a newer notification by now; its entry is dropped only while it still
    // names the closed one.
    if (!pane.isNull() && notificationOfPane_.value(pane) == id)
        notificationOfPane_.remove(pane);
}

} // namespace Notifications

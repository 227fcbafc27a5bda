/*
 * Asks the file manager over D-Bus to show an item, without waiting for the answer, and opens the
 * parent folder when the bus is missing or the call fails.
 */
#include "Kavrello/Desktop/KavrelloFileManager.h"

#include "Kavrello/Desktop/KavrelloExternalOpener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace Kavrello {

void KavrelloFileManager::reveal(const QUrl& url, OpenFolder openFolder)
{
    const QUrl parent = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    // Captures copies, because the reply arrives after reveal has returned and its parameters are
    // gone.
    const auto fallBack = [parent, openFolder] {
        if (openFolder)
            openFolder(parent);
        else
            KavrelloExternalOpener::openFolder(parent);
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes URIs, not paths, hence the full encoding: a space travels as "%20".
    message << QStringList { url.toString(QUrl::FullyEncoded) } << QString();
    // After 3000 ms without a reply the call finishes as an error, so a hung file manager also
    // leads to the fallback.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [fallBack](QDBusPendingCallWatcher* call) {
        if (QDBusPendingReply<>(*call).isError())
            fallBack();
        // The watcher has no parent, so it frees itself once finished; deleteLater because it is
        // still emitting the signal.
        call->deleteLater();
    });
}

} // namespace Kavrello

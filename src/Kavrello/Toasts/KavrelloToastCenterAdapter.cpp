/*
 * Forwards the key bindings' toast requests to the shared toast center, choosing the icon, the
 * tint and the click action for each kind. It keeps no state of its own.
 */
#include "Kavrello/Toasts/KavrelloToastCenterAdapter.h"

#include "Kavrello/Desktop/KavrelloFileManager.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"

#include <QUrl>

namespace Kavrello {

void KavrelloToastCenterAdapter::confirmDestructive(const QString& title, std::function<void()> onConfirm)
{
    Notifications::KavrelloToastCenter::shared().confirmDelete(title, std::move(onConfirm));
}

void KavrelloToastCenterAdapter::reportToastState(const std::optional<QString>& lastToast)
{
    Notifications::KavrelloToastCenter::shared().reportToastState(lastToast);
}

void KavrelloToastCenterAdapter::notifyDone(const QString& title, const QString& detail)
{
    using Notifications::KavrelloToastCenter;
    // The null action means a click on this toast runs nothing from here.
    KavrelloToastCenter::shared().notify(title, detail, KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), nullptr);
}

void KavrelloToastCenterAdapter::notifyFileWritten(const QString& title, const QString& path)
{
    using Notifications::KavrelloToastCenter;
    // The click comes after this call has returned, so the action holds its own copy of the path;
    // the reference would be dangling by then.
    KavrelloToastCenter::shared().notify(title, path, KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(),
        [path] { KavrelloFileManager::reveal(QUrl::fromLocalFile(path)); }, Notifications::KavrelloInfoToast::Detail::wholePath);
}

void KavrelloToastCenterAdapter::notifyFailed(const QString& title, const QString& detail)
{
    using Notifications::KavrelloToastCenter;
    // Differs from `notifyDone` only in the attention icon and tint.
    KavrelloToastCenter::shared().notify(title, detail, KavrelloToastCenter::attentionIcon, KavrelloToastCenter::attentionTint(), nullptr);
}

} // namespace Kavrello

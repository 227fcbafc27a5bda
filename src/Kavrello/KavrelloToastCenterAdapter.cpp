/*
 * Passes confirmations and toast state on to the shared toast center, moving the confirm callback
 * along; the adapter keeps no state of its own.
 */
#include "Kavrello/KavrelloToastCenterAdapter.h"

#include "Notifications/KavrelloToastCenter.h"

namespace Kavrello {

void KavrelloToastCenterAdapter::confirmDestructive(const QString& title, std::function<void()> onConfirm)
{
    Notifications::KavrelloToastCenter::shared().confirmDelete(title, std::move(onConfirm));
}

void KavrelloToastCenterAdapter::reportToastState(const std::optional<QString>& lastToast)
{
    Notifications::KavrelloToastCenter::shared().reportToastState(lastToast);
}

} // namespace Kavrello

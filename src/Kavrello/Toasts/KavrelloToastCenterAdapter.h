/*
 * Declares the adapter that puts the process-wide toast center behind the key bindings' interface,
 * so they can ask for confirmations and notices without depending on the center itself; it has no
 * members to set up.
 */
#pragma once

#include "Kavrello/Toasts/KavrelloToastCenterInterface.h"

namespace Kavrello {

// The key bindings' confirmations shown by the application's toast center.
class KavrelloToastCenterAdapter final : public KavrelloToastCenterInterface {
public:
    void confirmDestructive(const QString& title, std::function<void()> onConfirm) override;
    void reportToastState(const std::optional<QString>& lastToast) override;
    void notifyDone(const QString& title, const QString& detail) override;
    void notifyFailed(const QString& title, const QString& detail) override;
    void notifyFileWritten(const QString& title, const QString& path) override;
};

} // namespace Kavrello

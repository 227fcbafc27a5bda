#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Kavrello {

// What the key bindings use of the process-wide toast center.
class KavrelloToastCenterInterface {
public:
    virtual ~KavrelloToastCenterInterface() = default;
    // A confirmation panel ("This can’t be undone.", a red trash icon, a "Delete" button) over the
    // active window; confirming runs `onConfirm`, cancelling only dismisses it.
    virtual void confirmDestructive(const QString& title, std::function<void()> onConfirm) = 0;
    // Publishes the last toast for automation, with the number of visible toasts.
    virtual void reportToastState(const std::optional<QString>& lastToast) = 0;
    // An info toast over the active window that goes by itself: what was done, and a detail line.
    virtual void notifyDone(const QString& title, const QString& detail) = 0;
    // The same for something that failed.
    virtual void notifyFailed(const QString& title, const QString& detail) = 0;
    // A file was written for the user: the toast shows its whole path, and a click on it shows
    // the file in the file manager.
    virtual void notifyFileWritten(const QString& title, const QString& path) = 0;
};

} // namespace Kavrello

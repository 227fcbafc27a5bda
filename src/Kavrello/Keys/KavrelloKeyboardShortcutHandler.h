#pragma once

#include "Kavrello/Diagnostics/KavrelloDiagnosticsInterface.h"
#include "Kavrello/Keys/KavrelloKeyBindingExecutor.h"

#include <QString>

#include <memory>

class QKeyEvent;

namespace Kavrello {

// A window's front door for key presses. In order: Ctrl's release commits the workspace switcher;
// Ctrl+Shift+L exports the diagnostics log and says where in a toast; keyboard resize mode (toggled by Ctrl+R, Ctrl+Shift+R
// in a terminal) takes the arrows and Escape; Escape closes the cheat sheet; then the binding
// table (never for auto-repeats), then the terminal's special keys. Escape also closes an open
// workspace switcher (before the cheat sheet). Main thread only.
class KavrelloKeyboardShortcutHandler {
public:
    KavrelloKeyboardShortcutHandler(std::shared_ptr<KavrelloKeyBindingExecutor> executor, std::shared_ptr<KavrelloCommandBus> commandBus,
        std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics, std::shared_ptr<KavrelloToastCenterInterface> toasts);

    // True when the event is handled and must go no further.
    bool handle(const QKeyEvent& event, const KavrelloKeyPress& press);

    // Resize mode's toggle in the context: its chord exactly.
    bool isResizeModeToggle(const KavrelloKeyPress& press, KavrelloKeyContext context) const;
    bool isResizeModeActive() const { return isResizeModeActive_; }
    KavrelloKeyBindingExecutor& executor() const { return *executor_; }

    // The latest trace line of any handler, process-wide ("none" at first).
    static QString keyboardShortcutTrace();
    // "tag:type:key:modifiers", the modifiers named in the order shift, control, alt, meta.
    static void traceEvent(const QKeyEvent& event, const KavrelloKeyPress& press, QStringView tag);
    // "dispatch:<command>:<handled|unhandled>".
    static void recordDispatch(const KavrelloCommand& command, const AppMessaging::AppCommandDispatchResult& result);

private:
    void dispatch(KavrelloCommand command);

    std::shared_ptr<KavrelloKeyBindingExecutor> executor_;
    std::shared_ptr<KavrelloCommandBus> commandBus_;
    std::shared_ptr<KavrelloDiagnosticsInterface> diagnostics_;
    std::shared_ptr<KavrelloToastCenterInterface> toasts_;
    bool isResizeModeActive_ = false;
};

} // namespace Kavrello

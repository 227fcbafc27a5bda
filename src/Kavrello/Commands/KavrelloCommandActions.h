#pragma once

#include "AppMessaging/CommandBus.h"
#include "Kavrello/Commands/KavrelloCommand.h"

#include <functional>
#include <memory>

namespace Kavrello {

using KavrelloCommandBus = AppMessaging::CommandBus<KavrelloCommand>;

// A window's send function, as its menus and chrome hold it. Main thread only.
struct KavrelloCommandActions {
    std::function<void(KavrelloCommand)> send;

    // Sends on the bus fire-and-forget: the command is dispatched on a later turn of the event
    // loop, so `send` returns before any store changes, and the result is dropped. Holds the bus
    // weakly: once the window's bus is gone a send does nothing.
    static KavrelloCommandActions forBus(const std::shared_ptr<KavrelloCommandBus>& bus);
};

} // namespace Kavrello

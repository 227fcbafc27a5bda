/*
 * Wraps a bus in a plain send function. The lambda captures a weak pointer, so menus holding it
 * never keep the bus alive.
 */
#include "Kavrello/Commands/KavrelloCommandActions.h"

namespace Kavrello {

KavrelloCommandActions KavrelloCommandActions::forBus(const std::shared_ptr<KavrelloCommandBus>& bus)
{
    return { [weakBus = std::weak_ptr<KavrelloCommandBus>(bus)](KavrelloCommand command) {
        // The locked pointer keeps the bus alive until dispatch has returned.
        if (const std::shared_ptr<KavrelloCommandBus> bus = weakBus.lock())
            bus->dispatch(std::move(command));
    } };
}

} // namespace Kavrello

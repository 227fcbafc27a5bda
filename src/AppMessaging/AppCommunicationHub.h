#pragma once

#include "AppMessaging/CommandBus.h"
#include "AppMessaging/EventBus.h"

#include <memory>

namespace AppMessaging {

// A command bus and an event bus held together; copies share both buses.
template <typename Command, typename Event>
struct AppCommunicationHub {
    std::shared_ptr<CommandBus<Command>> commands = CommandBus<Command>::create();
    std::shared_ptr<EventBus<Event>> events = EventBus<Event>::create();
};

} // namespace AppMessaging

#pragma once

#include <QFuture>

#include <functional>

namespace AppMessaging {

// A one-function forwarding handle: sending a command awaits the function with it.
template <typename Command>
struct CommandSink {
    std::function<QFuture<void>(Command)> handler;

    QFuture<void> send(Command command) const { return handler(std::move(command)); }

    // A sink of another input type that converts each value and sends it on through this one.
    template <typename Input, typename Conversion>
    CommandSink<Input> map(Conversion conversion) const
    {
        return CommandSink<Input> { [handler = handler, conversion = std::move(conversion)](Input input) {
            return handler(conversion(std::move(input)));
        } };
    }
};

} // namespace AppMessaging

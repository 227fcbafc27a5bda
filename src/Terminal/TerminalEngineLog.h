#pragma once

#include "Marrowick/Core/Log.h"

#include <QLoggingCategory>

namespace Terminal {

// The terminal engine's diagnostic lines in the application's log, under the category
// "tolva.terminal.engine": lines a program's output can cause at will (unknown attributes) at
// debug level, off unless the logging rules turn it on; the rest at info level.
class TerminalEngineLog {
public:
    // Routes the engine's lines here; returns the sink it replaced. Call once, early in main.
    static Marrowick::LogSink install();

    static const QLoggingCategory& category();
};

} // namespace Terminal

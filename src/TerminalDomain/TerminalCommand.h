#pragma once

#include <QString>

namespace TerminalDomain {

// A command line for a terminal; nothing creates one yet.
struct TerminalCommand {
    QString text;

    bool operator==(const TerminalCommand&) const = default;
};

} // namespace TerminalDomain

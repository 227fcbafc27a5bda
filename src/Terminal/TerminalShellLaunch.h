#pragma once

#include <QString>
#include <QStringList>

namespace Terminal {

// How a pane's shell is started.
struct TerminalShellLaunch {
    QString executable;
    // Arguments after argv[0].
    QStringList args;
    // argv[0].
    QString execName;
    // KEY=VALUE, sorted by key.
    QStringList environment;

    bool operator==(const TerminalShellLaunch&) const = default;
};

} // namespace Terminal

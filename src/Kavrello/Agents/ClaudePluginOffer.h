#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QObject>
#include <QString>

#include <optional>

namespace Terminal {
class TerminalProcesses;
}

namespace Kavrello {

// The Claude Code plug-in capsule's state.
struct ClaudePluginInstallState {
    enum class Kind { suggested, updateAvailable, installing, installed, restarting, failed };
    Kind kind = Kind::suggested;
    // The installer's message of `failed`.
    QString message;
    bool operator==(const ClaudePluginInstallState&) const = default;
    static ClaudePluginInstallState of(Kind kind) { return { kind, {} }; }
    static ClaudePluginInstallState failed(QString message) { return { Kind::failed, std::move(message) }; }
};

// What the Claude Code plug-in's capsule shows and asks of a window's application store: the
// offer's state, the pane it is about with that window's terminals, and what its buttons do. It
// lives as long as the store; `changed` is signalled whenever the state changes. Main thread only.
class ClaudePluginOffer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::optional<ClaudePluginInstallState>& state() const = 0;
    // The capsule writes it too (restarting, or none when it closes without a pane).
    virtual void setState(const std::optional<ClaudePluginInstallState>& state) = 0;
    virtual const std::optional<TerminalDomain::TerminalPaneID>& paneID() const = 0;
    virtual Terminal::TerminalProcesses& terminalProcesses() const = 0;
    // What starts the pane's Claude again.
    virtual QString restartCommand(const TerminalDomain::TerminalPaneID& pane) const = 0;
    virtual void install() = 0;
    virtual void dismiss() = 0;
    // The restart was typed: the notice goes once the shell has taken it.
    virtual void clearRestartNotice() = 0;

Q_SIGNALS:
    void changed();
};

} // namespace Kavrello

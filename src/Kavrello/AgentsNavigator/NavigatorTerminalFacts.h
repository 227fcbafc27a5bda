#pragma once

#include "AgentLifecycleDomain/AgentRunState.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace Kavrello {

// What the agents navigator asks the window's terminals about a pane: its agent's lifecycle and
// the program in its foreground. The window answers from its live terminals; tests answer from a
// table.
class NavigatorTerminalFacts {
public:
    virtual ~NavigatorTerminalFacts() = default;
    // An agent hook has reported for the pane at least once.
    virtual bool isCooperativeAgent(const TerminalDomain::TerminalPaneID& pane) const = 0;
    virtual std::optional<AgentLifecycleDomain::AgentRunState> lifecycleState(const TerminalDomain::TerminalPaneID& pane) const = 0;
    // Each none while the shell itself holds the foreground.
    virtual std::optional<QString> foregroundProcessName(const TerminalDomain::TerminalPaneID& pane) const = 0;
    virtual std::optional<QString> foregroundCommandName(const TerminalDomain::TerminalPaneID& pane) const = 0;
    virtual std::optional<QString> foregroundProcessPath(const TerminalDomain::TerminalPaneID& pane) const = 0;
    // The environment the pane's foreground program was started with: where an agent looks for
    // its own files.
    virtual std::optional<QProcessEnvironment> foregroundEnvironment(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return std::nullopt;
    }
    // The words of the permission question the pane's agent asks, while that is its last report.
    virtual std::optional<QString> pendingQuestion(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return std::nullopt;
    }
    // Monotonic seconds, the clock tool activities are stamped with.
    virtual double clock() const = 0;
};

} // namespace Kavrello

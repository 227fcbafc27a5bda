#pragma once

namespace TerminalProcessDomain {

struct ProcessLifecyclePolicy {
    // How long a finished command shows before the pane falls back to idle, in seconds.
    double finishedDecay = 4.0;
    // A failed or killed command stays shown until the next command or prompt.
    bool failureSticky = true;

    // The policy every pane's machine is made with (4 s, sticky failures).
    static constexpr ProcessLifecyclePolicy defaultPolicy() { return {}; }

    bool operator==(const ProcessLifecyclePolicy&) const = default;
};

} // namespace TerminalProcessDomain

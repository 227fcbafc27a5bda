#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QUrl>

namespace Kavrello {

// A live agent pane and the top-level folder of the worktree it works in, for the worktrees panel.
struct WorktreeLiveAgent {
    QUrl worktreePath;
    TerminalDomain::TerminalPaneID paneID;

    bool operator==(const WorktreeLiveAgent&) const = default;
};

} // namespace Kavrello

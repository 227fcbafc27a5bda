#pragma once

#include "TerminalProcessDomain/ActivityStatus.h"
#include "TerminalProcessDomain/PullRequestRef.h"

#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace TerminalProcessDomain {

// The flat record a pane header, the status bar, the tab rows and the agents navigator show.
struct TerminalActivityDTO {
    QString paneID;
    QUuid workspaceAreaID;
    QString title;
    std::optional<QString> detail;
    ActivityStatus status = ActivityStatus::idle;
    std::optional<QString> agentName;
    bool isAgent = false;
    QString folder;
    std::optional<QString> branch;
    std::optional<std::int64_t> additions;
    std::optional<std::int64_t> deletions;
    std::optional<PullRequestRef> pr;
    std::optional<double> elapsedSeconds;
    QUrl cwd;
    std::optional<QUrl> editRoot;

    // Where the pane's work happens: the agent's repository when known, else the folder.
    const QUrl& effectiveRoot() const { return editRoot ? *editRoot : cwd; }
    bool hasDiff() const { return (additions && *additions > 0) || (deletions && *deletions > 0); }

    bool operator==(const TerminalActivityDTO&) const = default;
};

} // namespace TerminalProcessDomain

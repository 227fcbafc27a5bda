#pragma once

#include "AgentLifecycleDomain/AgentRunState.h"
#include "AgentLifecycleDomain/AgentToolActivity.h"
#include "AgentLifecycleDomain/AgentWork.h"
#include "AgentLifecycleDomain/DiffStats.h"
#include "GitInfrastructure/GitHubPR.h"
#include "GitInfrastructure/GitWorktreeInfo.h"
#include "Kavrello/Agents/AgentKind.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace Kavrello {

// One terminal pane and the agent running in it, as the agents navigator describes it to its
// readers. At most one per pane: `id` is the pane id's raw string.
struct AgentSession {
    QString id;
    TerminalDomain::TerminalPaneID paneID;
    QUuid workspaceAreaID;
    QString workspaceTitle;
    AgentKind kind = AgentKind::unknown;
    QString title;
    QUrl cwd;
    AgentLifecycleDomain::AgentRunState state;
    // The agent has reported through its hooks at least once.
    bool isCooperative = false;
    std::optional<QString> goal;
    std::optional<QString> lastDetail;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> awaitingSince;
    std::optional<GitInfrastructure::GitWorktreeInfo> worktree;
    std::optional<AgentLifecycleDomain::AgentWork> work;
    std::optional<QString> closingSummary;
    std::optional<AgentLifecycleDomain::AgentToolActivity> lastTool;
    std::optional<AgentLifecycleDomain::DiffStats> diffStats;
    std::optional<QString> activeTask;
    std::optional<GitInfrastructure::GitHubPR> activePR;

    // The declared repository's folder, else the checkout's top-level folder, else the working
    // directory: its last component.
    QString folderName() const;
    // The declared branch, else a linked worktree's branch or repository name; none for a main
    // checkout without declared work.
    std::optional<QString> branchName() const;

    bool operator==(const AgentSession&) const = default;
};

} // namespace Kavrello

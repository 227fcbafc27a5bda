#pragma once

#include <QString>

#include <optional>

namespace WorktreeActivityDomain {

// What the agent in a worktree is doing; stored as the case's name.
enum class WorktreeTaskPhase { idle, working, needsApproval, yourTurn, done, error };

QString rawValue(WorktreeTaskPhase phase);
// Only the six names, exactly; anything else is no phase.
std::optional<WorktreeTaskPhase> worktreeTaskPhase(const QString& raw);

} // namespace WorktreeActivityDomain

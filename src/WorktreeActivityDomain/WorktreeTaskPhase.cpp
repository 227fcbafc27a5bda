/*
 * Translates phases to and from their stored names by scanning one table in both directions.
 */
#include "WorktreeActivityDomain/WorktreeTaskPhase.h"

#include <array>
#include <utility>

namespace WorktreeActivityDomain {

namespace {

// These names are in saved files: changing one makes a file that uses the old name fail to decode.
constexpr std::array<std::pair<WorktreeTaskPhase, const char*>, 6> names { {
    { WorktreeTaskPhase::idle, "idle" },
    { WorktreeTaskPhase::working, "working" },
    { WorktreeTaskPhase::needsApproval, "needsApproval" },
    { WorktreeTaskPhase::yourTurn, "yourTurn" },
    { WorktreeTaskPhase::done, "done" },
    { WorktreeTaskPhase::error, "error" },
} };

} // namespace

QString rawValue(WorktreeTaskPhase phase)
{
    for (const auto& [each, name] : names) {
        if (each == phase)
            return QString::fromLatin1(name);
    }
    // Reached only by a value without a row; worktreeTaskPhase does not accept the empty string.
    return {};
}

std::optional<WorktreeTaskPhase> worktreeTaskPhase(const QString& raw)
{
    for (const auto& [each, name] : names) {
        if (raw == QLatin1String(name))
            return each;
    }
    return std::nullopt;
}

} // namespace WorktreeActivityDomain

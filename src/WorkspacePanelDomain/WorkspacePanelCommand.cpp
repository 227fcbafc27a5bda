#include "WorkspacePanelDomain/WorkspacePanelCommand.h"

#include <array>

namespace WorkspacePanelDomain {

namespace {

QString gitDescription(const GitDomain::GitCommand& command)
{
    using GitDomain::GitCommand;
    static constexpr std::array names { "loadDiff", "loadAllChanges", "loadLog", "stage", "unstage", "discard", "commit",
        "commitAndPush", "checkout", "createBranch", "stashPush", "stashApply", "stashPop", "stashDrop", "refresh",
        "loadBranches", "fetch", "pull", "push", "sync", "loadStashes" };
    static_assert(names.size() == std::variant_size_v<GitCommand::Case>, "a name for every git command");
    const QString name = QLatin1String(names[command.value.index()]);
    if (const auto* load = command.as<GitCommand::LoadAllChanges>()) {
        return QStringLiteral("%1(revealPath: %2)")
            .arg(name, load->revealPath ? QStringLiteral("\"%1\"").arg(*load->revealPath) : QStringLiteral("nil"));
    }
    return name;
}

} // namespace

QString WorkspacePanelCommand::description() const
{
    return QStringLiteral("git(%1)").arg(gitDescription(std::get<Git>(value).command));
}

} // namespace WorkspacePanelDomain

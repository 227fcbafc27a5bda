/*
 * Turns a panel command into one line of text. The description visits the held case and wraps its
 * payload in the case's name; the two git cases pass their inner command to gitDescription, so
 * calls nest as in git(stage(paths: [a.txt, b.txt])). Item sets go through ids, which fixes their
 * order.
 */
#include "WorkspacePanelDomain/WorkspacePanelCommand.h"

#include "Common/Overloaded.h"

#include <array>

namespace WorkspacePanelDomain {

namespace {

// Quotes inside the text are not escaped.
QString quoted(const QString& text) { return u'"' + text + u'"'; }

QString gitDescription(const GitDomain::GitCommand& command)
{
    using GitDomain::GitCommand;
    // Indexed by the variant's index, so the order must be that of the alternatives in
    // GitCommand::Case. The assertion below compares counts only: two swapped names would still
    // compile and mislabel both commands.
    static constexpr std::array names { "loadDiff", "loadAllChanges", "loadLog", "stage", "unstage", "discard", "commit",
        "commitAndPush", "checkout", "createBranch", "stashPush", "stashApply", "stashPop", "stashDrop", "refresh",
        "loadBranches", "fetch", "pull", "push", "sync", "loadStashes" };
    static_assert(names.size() == std::variant_size_v<GitCommand::Case>, "a name for every git command");
    const QString name = QLatin1String(names[command.value.index()]);
    // A missing path prints as a bare nil, which stays distinct from a file called nil, since a
    // real path is quoted.
    if (const auto* load = command.as<GitCommand::LoadAllChanges>())
        return QStringLiteral("%1(revealPath: %2)").arg(name, load->revealPath ? quoted(*load->revealPath) : QStringLiteral("nil"));
    // Paths are joined without quotes, so one that contains a comma and a space reads like two.
    const auto paths = [&](const QStringList& list) { return QStringLiteral("%1(paths: [%2])").arg(name, list.join(u", ")); };
    if (const auto* stage = command.as<GitCommand::Stage>())
        return paths(stage->paths);
    if (const auto* unstage = command.as<GitCommand::Unstage>())
        return paths(unstage->paths);
    if (const auto* discard = command.as<GitCommand::Discard>())
        return paths(discard->paths);
    // Any other command is given by name alone, whatever it carries.
    return name;
}

QString ids(const WorkspacePanelItemIDSet& set)
{
    // A QSet has no dependable iteration order; sorting first makes equal sets give equal text.
    QStringList raw;
    for (const WorkspacePanelItemID& id : sortedIDs(set))
        raw << id.rawValue;
    return u'[' + raw.join(u", ") + u']';
}

} // namespace

QString WorkspacePanelCommand::description() const
{
    using C = WorkspacePanelCommand;
    const auto call = [](const char* name, const QString& payload) { return QLatin1String(name) + u'(' + payload + u')'; };
    // The visit needs a handler for every alternative of Value, so a case added there does not
    // compile until it gets a line here.
    return std::visit(
        Common::Overloaded {
            [&](const C::OpenItem& c) { return call("openItem", c.item.rawValue); },
            [&](const C::SelectItem& c) { return call("selectItem", c.item.rawValue); },
            [&](const C::CreateFile& c) { return call("createFile", c.parent.rawValue + QStringLiteral(", ") + quoted(c.name)); },
            [&](const C::CreateFolder& c) { return call("createFolder", c.parent.rawValue + QStringLiteral(", ") + quoted(c.name)); },
            [&](const C::RenameItem& c) { return call("renameItem", c.item.rawValue + QStringLiteral(", ") + quoted(c.name)); },
            [&](const C::DeleteItems& c) { return call("deleteItems", ids(c.items)); },
            [&](const C::MoveItems& c) { return call("moveItems", ids(c.items) + QStringLiteral(", ") + c.destination.rawValue); },
            [&](const C::RevealItem& c) { return call("revealItem", c.item.rawValue); },
            [&](const C::CopyPath& c) { return call("copyPath", c.item.rawValue); },
            [&](const C::OpenPath& c) { return call("openPath", quoted(c.path)); },
            [&](const C::OpenItemInTerminal& c) { return call("openItemInTerminal", c.item.rawValue); },
            [&](const C::LoadChildren& c) { return call("loadChildren", c.folder.rawValue); },
            [&](const C::Search& c) {
                // The flag appears only when set: a case-sensitive search for foo gives
                // search("foo", caseSensitive), a plain one search("foo").
                return call("search", quoted(c.query.text) + (c.query.isCaseSensitive ? QStringLiteral(", caseSensitive") : QString()));
            },
            [&](const C::OpenSearchResult& c) { return call("openSearchResult", c.resultID); },
            [&](const C::Git& c) { return call("git", gitDescription(c.command)); },
            [&](const C::GitRepository& c) { return call("gitRepository", c.repository.rawValue + QStringLiteral(", ") + gitDescription(c.command)); },
        },
        value);
}

} // namespace WorkspacePanelDomain

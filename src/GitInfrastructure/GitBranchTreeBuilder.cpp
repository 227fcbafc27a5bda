/*
 * Turns flat ref names into a nested tree by cutting each name at its slashes and walking the
 * pieces down through folder nodes, which are created as needed. The build overload that takes one
 * mixed list sorts names into three groups by prefix and passes them to the other, which makes the
 * four roots. Each group is sorted before insertion, so siblings appear in the order their first
 * name was met.
 */
#include "GitInfrastructure/GitBranchTreeBuilder.h"

#include <algorithm>

namespace GitInfrastructure::GitBranchTreeBuilder {

using namespace GitDomain;

namespace {

// Places one name below `nodes`, one path piece per call: "a/b/c" finds or makes folder a, then b,
// and ends as leaf c, which keeps the full name as its id.
void insert(QList<QStringView> pieces, const QString& fullName, GitBranchKind kind, const std::optional<QString>& currentBranch,
            QList<GitBranchNode>& nodes)
{
    // A name that is empty or made of slashes only has no pieces and gets no node.
    if (pieces.isEmpty())
        return;
    if (pieces.size() == 1) {
        const bool isCurrent = currentBranch && *currentBranch == fullName;
        nodes.append({fullName, pieces.front().toString(), fullName, kind, isCurrent, {}});
        return;
    }
    const QStringView folderName = pieces.takeFirst();
    auto folder = std::find_if(nodes.begin(), nodes.end(), [&](const GitBranchNode& node) {
        // The kind is compared too, so a leaf "a" is never used as the folder for "a/b".
        return node.kind == GitBranchKind::folder && node.name == folderName;
    });
    if (folder == nodes.end()) {
        const QString name = folderName.toString();
        nodes.append({QStringLiteral("folder-") + name, name, name, GitBranchKind::folder, false, {}});
        // Appending may move the list's storage, so the iterator is taken afresh.
        folder = nodes.end() - 1;
    }
    insert(std::move(pieces), fullName, kind, currentBranch, folder->children);
}

QList<GitBranchNode> children(QStringList names, GitBranchKind kind, const std::optional<QString>& currentBranch)
{
    // Plain code-point order; equal names keep their order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QList<GitBranchNode> nodes;
    // The pieces are views into `name`, so the list must stay unchanged while the loop runs.
    for (const QString& name : std::as_const(names))
        insert(QStringView(name).split(u'/', Qt::SkipEmptyParts), name, kind, currentBranch, nodes);
    return nodes;
}

} // namespace

QList<GitBranchNode> build(const QStringList& localNames, const QStringList& remoteNames, const QStringList& tagNames,
                           const std::optional<QString>& currentBranch)
{
    return {
        {QStringLiteral("head"), QStringLiteral("HEAD"), currentBranch.value_or(QStringLiteral("HEAD")), GitBranchKind::head, true, {}},
        {QStringLiteral("local"), QStringLiteral("Local"), QStringLiteral("Local"), GitBranchKind::folder, false,
         children(localNames, GitBranchKind::local, currentBranch)},
        {QStringLiteral("remote"), QStringLiteral("Remote"), QStringLiteral("Remote"), GitBranchKind::folder, false,
         children(remoteNames, GitBranchKind::remote, currentBranch)},
        {QStringLiteral("tags"), QStringLiteral("Tags"), QStringLiteral("Tags"), GitBranchKind::folder, false,
         children(tagNames, GitBranchKind::tag, currentBranch)},
    };
}

QList<GitBranchNode> build(const QStringList& refNames, const std::optional<QString>& currentBranch)
{
    QStringList local, remote, tags;
    for (const QString& name : refNames) {
        // "remotes/origin/main" loses 8 characters and lands as main in folder origin.
        if (name.startsWith(u"remotes/"))
            remote.append(name.sliced(8));
        else if (name.startsWith(u"tags/"))
            tags.append(name.sliced(5));
        else
            local.append(name);
    }
    return build(local, remote, tags, currentBranch);
}

} // namespace GitInfrastructure::GitBranchTreeBuilder

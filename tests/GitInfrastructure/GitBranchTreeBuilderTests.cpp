/*
 * Flattens the tree that GitBranchTreeBuilder::build returns into indented text lines, so one list
 * comparison covers nesting, sibling order, ids, kinds and the current mark together. The first
 * checks pass one mixed list of names, which the builder sorts into groups by prefix; the last
 * passes names already split into groups.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include "GitInfrastructure/GitBranchTreeBuilder.h"

using namespace GitDomain;
using namespace GitInfrastructure;

namespace {

// A tree as text, one node per line, indented by depth: "id|name|fullName|kind|*" (* current).
void describe(const QList<GitBranchNode>& nodes, int depth, QStringList& out)
{
    // A node is written before its children and siblings keep their order, so a wrongly sorted
    // tree fails just as a wrongly nested one does.
    for (const GitBranchNode& node : nodes) {
        out << QString(depth * 2, u' ') + QStringList{node.id, node.name, node.fullName, rawValue(node.kind)}.join(u'|')
                + (node.isCurrent ? "|*" : "");
        describe(node.children, depth + 1, out);
    }
}

QStringList tree(const QList<GitBranchNode>& roots)
{
    QStringList out;
    describe(roots, 0, out);
    return out;
}

} // namespace

TEST(GitBranchTreeBuilder, GroupsFoldersAndTheCurrentBranch)
{
    // The prefix picks the group and is dropped from the full name, so "remotes/origin/main"
    // becomes "origin/main" under Remote. "a//b" has an empty segment that makes no folder, though
    // its id keeps both slashes. "Zeta" comes before "a" because the order is case-sensitive.
    const QStringList names = {"main", "feature/b", "remotes/origin/main", "feature/a", "tags/release-1", "a//b", "Zeta",
                               "remotes/origin/feature/x", "tags/v/2"};
    EXPECT_EQ(tree(GitBranchTreeBuilder::build(names, QString("main"))),
              QStringList({
                  "head|HEAD|main|head|*",
                  "local|Local|Local|folder",
                  "  Zeta|Zeta|Zeta|local",
                  "  folder-a|a|a|folder",
                  "    a//b|b|a//b|local",
                  "  folder-feature|feature|feature|folder",
                  "    feature/a|a|feature/a|local",
                  "    feature/b|b|feature/b|local",
                  "  main|main|main|local|*",
                  "remote|Remote|Remote|folder",
                  "  folder-origin|origin|origin|folder",
                  "    folder-feature|feature|feature|folder",
                  "      origin/feature/x|x|origin/feature/x|remote",
                  "    origin/main|main|origin/main|remote",
                  "tags|Tags|Tags|folder",
                  "  release-1|release-1|release-1|tag",
                  "  folder-v|v|v|folder",
                  "    v/2|2|v/2|tag",
              }));

    // The four roots exist even without names, which is what lets the checks below index Local as
    // 1 and Tags as 3.
    EXPECT_EQ(tree(GitBranchTreeBuilder::build(QStringList{}, std::nullopt)),
              QStringList({"head|HEAD|HEAD|head|*", "local|Local|Local|folder", "remote|Remote|Remote|folder", "tags|Tags|Tags|folder"}));
    // Names already sorted into groups keep their group whatever their text.
    const QList<GitBranchNode> grouped = GitBranchTreeBuilder::build({"tags/x"}, {}, {}, std::nullopt);
    // Stops the test before the indexing below could run past an empty list.
    ASSERT_EQ(grouped[1].children.size(), 1);
    EXPECT_EQ(grouped[1].children[0].children[0].fullName, "tags/x");
    EXPECT_TRUE(grouped[3].children.isEmpty());
}

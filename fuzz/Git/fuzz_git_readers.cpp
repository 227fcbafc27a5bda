/*
 * Runs one of several git output readers on each input and aborts when its result breaks a rule
 * that holds for any text. The branch case also compares the built tree with a count worked out
 * here from the names alone.
 */
#include <cstdint>
#include <cstdlib>

#include "GitInfrastructure/GitBranchRefParser.h"
#include "GitInfrastructure/GitBranchTreeBuilder.h"
#include "GitInfrastructure/GitLogParser.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/GitStashParser.h"
#include "GitInfrastructure/GitWorktreeListParser.h"

using namespace GitDomain;
using namespace GitInfrastructure;

namespace {

// Counts the nodes that are not folders at any depth; a folder without children adds nothing.
qsizetype leafCount(const QList<GitBranchNode>& nodes)
{
    qsizetype count = 0;
    for (const GitBranchNode& node : nodes)
        count += node.kind == GitBranchKind::folder ? leafCount(node.children) : 1;
    return count;
}

} // namespace

// The first byte picks the reader; the rest is its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // The remainder maps every byte to a case, so 7 picks case 2. Renumbering the cases changes
    // which reader a saved input exercises.
    switch (data[0] % 5) {
    case 0:
        for (const GitCommit& commit : GitLogParser::parse(text))
            if (commit.hash.isEmpty() || !commit.date || !commit.date->isValid())
                std::abort();
        break;
    case 1:
        for (const GitStashEntry& entry : GitStashParser::parse(text))
            if (entry.name.isEmpty())
                std::abort();
        break;
    case 2:
        // A ref may lack a date, but a date that is present must be valid; the commits above must
        // have one.
        for (const GitBranchRef& ref : GitBranchRefParser::parse(text))
            if (ref.name.isEmpty() || (ref.committerDate && !ref.committerDate->isValid()))
                std::abort();
        break;
    case 3: {
        // The first listing, and no later one, must be the main worktree; an empty list passes.
        const QList<GitWorktreeListing> listings = GitWorktreeListParser::parse(text);
        for (qsizetype i = 0; i < listings.size(); ++i)
            if (listings[i].isMain != (i == 0))
                std::abort();
        break;
    }
    case 4: {
        // Every name with a non-empty component becomes exactly one leaf; quoting round-trips.
        const QStringList names = text.split(u'\n');
        qsizetype placeable = 0;
        for (const QString& name : names) {
            // At most one prefix is dropped. "remotes/" alone then adds 0, while "tags/a//b"
            // leaves two parts and adds 1. A repeated name counts each time.
            QString rest = name;
            if (rest.startsWith(u"remotes/"))
                rest = rest.sliced(8);
            else if (rest.startsWith(u"tags/"))
                rest = rest.sliced(5);
            placeable += !rest.split(u'/', Qt::SkipEmptyParts).isEmpty();
            if (GitOutputText::path(GitOutputText::quoted(name)) != name)
                std::abort();
        }
        // The HEAD node stands first and is no leaf of a group.
        if (leafCount(GitBranchTreeBuilder::build(names, names.value(0)).sliced(1)) != placeable)
            std::abort();
        break;
    }
    }
    return 0;
}

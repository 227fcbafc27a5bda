/*
 * Runs git for worktrees, branches and the comparisons between them, and turns its text output
 * into values. Methods hand git's output to a parser or read it line by line, and nothing is kept
 * from one call to the next. Creating a worktree passes git's error on; elsewhere a failed run
 * becomes an empty result, zero counts or a fallback, so callers can't tell a failure from a
 * repository with nothing to report. Where a caller's ref goes straight into a git command line, a
 * leading "-" is turned away first.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include <QDir>
#include <QHash>
#include <QFileInfo>

#include "GitInfrastructure/GitBranchRefParser.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/GitWorktreeListParser.h"
#include "Platform/AtomicFile.h"
#include "GitInfrastructure/BranchLineage.h"
#include "GitInfrastructure/LocalGitCommands.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

const QString worktreeFolder = QStringLiteral(".worktrees");
// The leading "/" ties the pattern to the top of the repository and the trailing "/" limits it to
// folders. It has to name the same folder as worktreeFolder.
const QString worktreeExcludePattern = QStringLiteral("/.worktrees/");

// Drops git's error. A run that succeeds but prints nothing gives an empty string, not nullopt,
// which is why callers test for both.
std::optional<QString> trimmedOutput(const GitResult<QString>& output)
{
    if (!output)
        return std::nullopt;
    return output->trimmed();
}

// Git would read a ref with a leading "-" as an option instead of a name.
bool optionLike(std::initializer_list<QString> refs)
{
    for (const QString& ref : refs)
        if (ref.startsWith(u'-'))
            return true;
    return false;
}

// "HEAD" is what `rev-parse --abbrev-ref` prints when no branch is checked out, so a detached
// checkout counts as trunk too.
bool isTrunk(const QString& branch)
{
    return branch == u"HEAD" || branch == u"main" || branch == u"master" || branch == u"develop" || branch.startsWith(u"release/");
}

} // namespace

QList<GitWorktreeListing> LocalGitCommands::listWorktrees() const
{
    const GitResult<QString> output = runGit({QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")});
    if (!output)
        return {};
    return GitWorktreeListParser::parse(*output);
}

// A worktree with a detached HEAD has no "branch" line in the porcelain output, so it gets no
// entry here.
QHash<QString, QUrl> LocalGitCommands::worktreePathsByBranch() const
{
    const GitResult<QString> output = runGit({QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")});
    QHash<QString, QUrl> paths;
    if (!output)
        return paths;
    // Each record opens with its "worktree" line, and a later "branch" line belongs to the path
    // seen last.
    std::optional<QUrl> current;
    for (const QStringView line : QStringView(*output).split(u'\n')) {
        // 9 and 18 are the lengths of the matched prefixes: "branch refs/heads/feature/x" leaves
        // "feature/x".
        if (line.startsWith(u"worktree "))
            current = QUrl::fromLocalFile(line.sliced(9).toString());
        else if (line.startsWith(u"branch refs/heads/") && current)
            paths.insert(line.sliced(18).toString(), *current);
    }
    return paths;
}

// Checks the branch out in a new folder under the top level of the checkout git runs in, and
// returns that folder. An error means no worktree was added.
GitResult<QUrl> LocalGitCommands::addWorktree(const QString& branch) const
{
    const QStringList topArguments{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
    if (auto refused = refuseOptionLikeName(branch, {QStringLiteral("worktree"), QStringLiteral("add"), branch}))
        return std::unexpected(*refused);
    const GitResult<QString> top = runGit(topArguments);
    if (!top)
        return std::unexpected(top.error());
    // Only the last part of the branch name becomes the folder: "feature/login" goes to
    // ".worktrees/login". "fix/login" would want the same folder, so it gets "login-2". A name
    // made only of slashes has no parts and is used whole.
    const QStringList pieces = branch.split(u'/', Qt::SkipEmptyParts);
    const QString name = pieces.isEmpty() ? branch : pieces.last();
    const QString base = QDir::cleanPath(top->trimmed()) + u'/' + worktreeFolder;
    QString candidate = base + u'/' + name;
    // exists() follows links and is false for a dangling one, so links are tested separately to
    // keep their names from being picked.
    for (int suffix = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++suffix)
        candidate = base + u'/' + name + u'-' + QString::number(suffix);

    const GitResult<QString> added = runGit({QStringLiteral("worktree"), QStringLiteral("add"), candidate, branch});
    if (!added)
        return std::unexpected(added.error());

    // Otherwise the main checkout lists its worktrees as untracked content, and staging it would
    // commit them as embedded repositories. The worktree exists either way, so a failure to
    // write the exclude file does not fail the creation.
    if (const auto excludePath = trimmedOutput(runGit({QStringLiteral("rev-parse"), QStringLiteral("--git-path"), QStringLiteral("info/exclude")}));
        excludePath && !excludePath->isEmpty()) {
        // Git may answer with a relative path, which is taken from workspacePath_ and not from
        // this process's current directory.
        const QString path = QDir::cleanPath(excludePath->startsWith(u'/') ? *excludePath : workspacePath_ + u'/' + *excludePath);
        QFile existing(path);
        QByteArray content;
        if (existing.exists() && existing.open(QIODevice::ReadOnly))
            content = existing.readAll();
        bool listed = false;
        for (const QByteArray& line : content.split('\n'))
            listed = listed || line.trimmed() == worktreeExcludePattern.toUtf8();
        // A file that exists but could not be opened is left alone: writing then would replace its
        // unread patterns with this one line.
        if (!listed && (!existing.exists() || existing.isOpen())) {
            // Without this newline the pattern would run on from the last line: "*.log" would
            // become "*.log/.worktrees/", and both patterns would be lost.
            if (!content.isEmpty() && !content.endsWith('\n'))
                content += '\n';
            content += worktreeExcludePattern.toUtf8() + '\n';
            Platform::AtomicFile::Options options;
            options.makesFolder = true;
            Platform::AtomicFile::write(path, content, options);
        }
    }
    return QUrl::fromLocalFile(candidate);
}

// Git is asked for the branch with the newest commit first. The format argument and parse() come
// from the same parser and have to agree on the fields.
QList<GitBranchRef> LocalGitCommands::localBranchRefs() const
{
    const GitResult<QString> output = runGit({QStringLiteral("for-each-ref"), QStringLiteral("--sort=-committerdate"),
                                              QStringLiteral("refs/heads"), QString(GitBranchRefParser::format)});
    if (!output)
        return {};
    return GitBranchRefParser::parse(*output);
}

// The result is either a remote-tracking name such as "origin/main" or a plain local name such as
// "main". The remote's own choice wins; the local names are only tried when origin/HEAD is not
// set.
std::optional<QString> LocalGitCommands::defaultBranch() const
{
    if (const auto head = trimmedOutput(runGit({QStringLiteral("symbolic-ref"), QStringLiteral("--quiet"), QStringLiteral("refs/remotes/origin/HEAD")}));
        head && head->startsWith(u"refs/remotes/origin/"))
        return QStringLiteral("origin/") + head->sliced(20);
    for (const QString& candidate : {QStringLiteral("main"), QStringLiteral("master")}) {
        if (runGit({QStringLiteral("show-ref"), QStringLiteral("--verify"), QStringLiteral("--quiet"), QStringLiteral("refs/heads/") + candidate}))
            return candidate;
    }
    return std::nullopt;
}

// Finds the commit where the current branch left its nearest trunk, by comparing how many commits
// HEAD has gained since its merge base with each candidate. With 12 commits since main and 3 since
// develop, the merge base with develop is returned. On a trunk, or when no candidate qualifies,
// the answer is "HEAD" itself.
QString LocalGitCommands::diffBaseRef() const
{
    const QString head = QStringLiteral("HEAD");
    const auto current = trimmedOutput(runGit({QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), head}));
    if (!current || isTrunk(*current))
        return head;
    QStringList candidates{QStringLiteral("main"), QStringLiteral("master"), QStringLiteral("develop")};
    if (const GitResult<QString> releases =
            runGit({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname:short)"), QStringLiteral("refs/heads/release/*")}))
        GitOutputText::forEachLine(*releases, [&](QStringView line) {
            if (!line.isEmpty())
                candidates << line.toString();
        });

    std::optional<QString> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QString& candidate : candidates) {
        if (candidate == *current || optionLike({candidate}))
            continue;
        // main, master and develop are guesses, so each name has to exist as a local branch before
        // it is compared.
        if (!runGit({QStringLiteral("show-ref"), QStringLiteral("--verify"), QStringLiteral("--quiet"), QStringLiteral("refs/heads/") + candidate}))
            continue;
        const auto base = trimmedOutput(runGit({QStringLiteral("merge-base"), candidate, head}));
        if (!base || base->isEmpty())
            continue;
        const auto count = trimmedOutput(runGit({QStringLiteral("rev-list"), QStringLiteral("--count"), *base + QStringLiteral("..HEAD")}));
        if (!count || count->isEmpty())
            continue;
        const std::optional<qint64> distance = GitOutputText::decimalInteger(*count);
        // The strict "<" lets the earlier candidate win a tie, so main goes before master, develop
        // and the release branches.
        if (distance && *distance >= 0 && *distance < bestDistance) {
            best = *base;
            bestDistance = *distance;
        }
    }
    return best.value_or(head);
}

// Histories with no common commit make git fail, so they give nullopt just as an unknown ref does.
std::optional<QString> LocalGitCommands::mergeBase(const QString& first, const QString& second) const
{
    if (optionLike({first, second}))
        return std::nullopt;
    const auto base = trimmedOutput(runGit({QStringLiteral("merge-base"), first, second}));
    if (!base || base->isEmpty())
        return std::nullopt;
    return base;
}

// The first number counts commits only `first` reaches, the second those only `second` reaches.
// Output of "3", a tab and "5" gives {3, 5}: `first` is 3 ahead and 5 behind.
std::optional<std::pair<qint64, qint64>> LocalGitCommands::aheadBehindCounts(const QString& first, const QString& second) const
{
    if (optionLike({first, second}))
        return std::nullopt;
    const GitResult<QString> output =
        runGit({QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"), first + QStringLiteral("...") + second});
    if (!output)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QStringView piece : QStringView(*output).split(u' ', Qt::SkipEmptyParts)) {
        for (const QStringView part : piece.split(u'\t', Qt::SkipEmptyParts))
            for (const QStringView word : part.split(u'\n', Qt::SkipEmptyParts))
                if (const auto number = GitOutputText::decimalInteger(word))
                    numbers << *number;
    }
    // Anything but exactly two numbers is rejected, so a half-read line never passes as a count.
    if (numbers.size() != 2)
        return std::nullopt;
    return std::pair{numbers[0], numbers[1]};
}

// With no branches to look up, git is not run at all. Otherwise each output line holds a reflog
// selector, a tab (%x09) and the entry's message, which BranchLineage matches to the branches.
QHash<QString, QString> LocalGitCommands::recordedBranchParents(const QStringList& branches) const
{
    if (branches.isEmpty())
        return {};
    // One run for every reflog, each worktree's HEAD among them; read only, never expired here.
    const GitResult<QString> output = runGit({QStringLiteral("reflog"), QStringLiteral("show"), QStringLiteral("--all"), QStringLiteral("--date=unix"),
                                              QStringLiteral("--format=%gD%x09%gs")});
    if (!output)
        return {};
    return BranchLineage::recordedParents(*output, branches);
}

// Compares every pair of tips in one history walk. The result is a flat table of count × count:
// entry [from * count + other] is the number of commits tips[from] reaches and tips[other] does
// not. If A has 2 commits and B has 3 since they split, {A, B} gives 0, 2, 3, 0. Two tips on the
// same commit count 0 against each other.
std::optional<QList<qint64>> LocalGitCommands::exclusiveCommitCounts(const QStringList& tips) const
{
    const qsizetype count = tips.size();
    if (count == 0)
        return std::nullopt;
    // One unusable tip voids the whole call, because the table's positions have to match the
    // caller's list.
    for (const QString& tip : tips)
        if (tip.isEmpty() || tip.startsWith(u'-'))
            return std::nullopt;
    // The walk names commits by id: names are resolved first.
    QStringList ids = tips;
    // A full id is 40 (SHA-1) or 64 (SHA-256) lowercase hex digits, the form rev-list prints, so
    // it can be looked up in the output as it is.
    const auto isCommitID = [](const QString& tip) {
        return (tip.size() == 40 || tip.size() == 64)
            && std::all_of(tip.cbegin(), tip.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
    };
    if (!std::all_of(tips.cbegin(), tips.cend(), isCommitID)) {
        const GitResult<QString> resolved = runGit(QStringList{QStringLiteral("rev-parse")} + tips);
        if (!resolved)
            return std::nullopt;
        ids = resolved->split(u'\n', Qt::SkipEmptyParts);
        // rev-parse prints one line per name in the order given, so the ids keep the tips'
        // positions only while the sizes match.
        if (ids.size() != count)
            return std::nullopt;
    }
    // What every tip reaches counts for no pair: the walk stops at the tips' common ancestors.
    QStringList walk{QStringLiteral("rev-list"), QStringLiteral("--topo-order"), QStringLiteral("--parents")};
    walk += ids;
    if (count > 1) {
        // If no common ancestor is found, the walk covers the full histories. The counts stay the
        // same, since commits that every tip reaches add to no pair; it only takes longer.
        if (const auto bases = runGit(QStringList{QStringLiteral("merge-base"), QStringLiteral("--octopus")} + ids))
            GitOutputText::forEachLine(*bases, [&](QStringView line) {
                if (!line.trimmed().isEmpty())
                    walk << u'^' + line.trimmed().toString();
            });
    }
    const GitResult<QString> output = runGit(walk);
    if (!output)
        return std::nullopt;

    // One reachability bit per tip on each commit, carried from children to parents (the walk
    // lists every child before its parents).
    const qsizetype words = (count + 63) / 64;
    // The keys and the parent lists are views into `output`, which has to stay alive and unchanged
    // until the masks are filled.
    QHash<QStringView, qsizetype> index;
    QList<QList<QStringView>> parents;
    GitOutputText::forEachLine(*output, [&](QStringView line) {
        const QList<QStringView> ids = line.split(u' ', Qt::SkipEmptyParts);
        if (ids.isEmpty())
            return;
        // parents.size() is the row this commit is about to take, so the insert has to come before
        // the append.
        index.insert(ids.first(), parents.size());
        parents.append(ids.mid(1));
    });
    // One flat array, with `words` entries per commit in walk order.
    std::vector<quint64> masks(size_t(parents.size() * words), 0);
    for (qsizetype tip = 0; tip < count; ++tip) {
        // A tip that is itself the common ancestor was left out of the walk and sets no bit. That
        // is still right: if B is the base and A is 2 ahead, both commits carry only A's bit,
        // giving A 2 and B 0. Tip 70 would be bit 6 of word 1.
        if (const auto found = index.constFind(QStringView(ids[tip])); found != index.cend())
            masks[size_t(*found * words + tip / 64)] |= quint64(1) << (tip % 64);
    }
    // When a commit's turn comes, all its children have already added their bits, so its mask is
    // final. Without --topo-order a commit could pass on an incomplete mask.
    for (qsizetype commit = 0; commit < parents.size(); ++commit) {
        for (const QStringView parent : parents[commit]) {
            const auto found = index.constFind(parent);
            // Parents beyond the point where the walk stopped have no row and need none.
            if (found == index.cend())
                continue;
            for (qsizetype word = 0; word < words; ++word)
                masks[size_t(*found * words + word)] |= masks[size_t(commit * words + word)];
        }
    }
    // Commits with the same tips reaching them count together.
    std::map<std::vector<quint64>, qint64> alike;
    // Long runs of commits usually share a mask, so the loop over pairs below runs once per
    // distinct mask and not once per commit.
    for (qsizetype commit = 0; commit < parents.size(); ++commit) {
        const auto begin = masks.begin() + commit * words;
        ++alike[std::vector<quint64>(begin, begin + words)];
    }
    QList<qint64> counts(count * count, 0);
    const auto has = [](const std::vector<quint64>& mask, qsizetype tip) { return (mask[size_t(tip / 64)] >> (tip % 64)) & 1; };
    for (const auto& [mask, commits] : alike) {
        for (qsizetype from = 0; from < count; ++from) {
            if (!has(mask, from))
                continue;
            // A group adds to the row of each tip that reaches it, in the columns of those that
            // don't. The diagonal therefore stays 0.
            for (qsizetype other = 0; other < count; ++other)
                if (!has(mask, other))
                    counts[from * count + other] += commits;
        }
    }
    return counts;
}

// The three dots compare `branch` with its merge base with `base`, so later changes on `base` are
// not counted. The returned value carries `base` even when nothing could be compared and both
// counts are 0.
GitWorktreeDiffStat LocalGitCommands::worktreeDiffStat(const QString& branch, const std::optional<QString>& base) const
{
    GitWorktreeDiffStat stat{0, 0, base};
    if (!base || branch.isEmpty() || optionLike({*base, branch}))
        return stat;
    const GitResult<QString> output = runGit({QStringLiteral("diff"), QStringLiteral("--numstat"), *base + QStringLiteral("...") + branch});
    if (!output)
        return stat;
    GitOutputText::forEachLine(*output, [&](QStringView line) {
        const QList<QStringView> pieces = line.split(u'\t', Qt::SkipEmptyParts);
        if (pieces.size() < 3)
            return;
        // Git prints "-" in place of both numbers for a binary file; a piece that is not a number
        // adds 0.
        stat.additions += GitOutputText::decimalInteger(pieces[0]).value_or(0);
        stat.deletions += GitOutputText::decimalInteger(pieces[1]).value_or(0);
    });
    return stat;
}

} // namespace GitInfrastructure

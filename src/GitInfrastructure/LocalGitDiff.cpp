#include <algorithm>
#include <deque>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "FileSystemInfrastructure/LinkedWorktree.h"
#include "GitInfrastructure/GitDiffParser.h"
#include "Platform/AtomicFile.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/LocalGitCommands.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

const QString context = QStringLiteral("--unified=") + QString::number(GitDiffParser::wholeFileContext);
constexpr qsizetype untrackedFileLimit = 200;
constexpr qint64 untrackedFileSizeLimit = 5242880;

// Never a configured external diff or text conversion: the readers need git's own patch text,
// and a folder a terminal reported must not run programs of its configuration.
const QStringList diffOptions = {QStringLiteral("--no-color"), QStringLiteral("--no-textconv")};

} // namespace

GitResult<GitDiffSnapshot> LocalGitCommands::diff(const GitDiffScope& scope) const
{
    const QStringList pathFilter = scope.path ? QStringList{QStringLiteral("--"), literalPathspec(*scope.path)} : QStringList{};
    const QString diff = QStringLiteral("diff");
    const QString cached = QStringLiteral("--cached");
    const QString noExternal = QStringLiteral("--no-ext-diff");
    const QString ours = QStringLiteral("--ours");
    QStringList nameStatus, numstat, patch;
    switch (scope.kind) {
    case GitDiffScope::Kind::unstaged:
        // An unmerged file is compared with our side, so it reads as one file whose conflict
        // markers are added lines, not as a combined diff no view shows.
        nameStatus = QStringList{diff, QStringLiteral("--name-status")} + diffOptions + pathFilter;
        numstat = QStringList{diff, QStringLiteral("--numstat"), ours} + diffOptions + pathFilter;
        patch = QStringList{diff, noExternal, context, ours} + diffOptions + pathFilter;
        break;
    case GitDiffScope::Kind::staged:
        nameStatus = QStringList{diff, cached, QStringLiteral("--name-status")} + diffOptions + pathFilter;
        numstat = QStringList{diff, cached, QStringLiteral("--numstat")} + diffOptions + pathFilter;
        patch = QStringList{diff, cached, noExternal, context} + diffOptions + pathFilter;
        break;
    case GitDiffScope::Kind::commit:
    case GitDiffScope::Kind::workingTree: {
        const QString range = scope.kind == GitDiffScope::Kind::commit ? scope.parent + QStringLiteral("..") + scope.commit : scope.baseRef;
        if (auto refused = refuseOptionLikeName(range, {diff, QStringLiteral("--name-status"), range}))
            return std::unexpected(*refused);
        nameStatus = QStringList{diff, QStringLiteral("--name-status")} + diffOptions + QStringList{range};
        numstat = QStringList{diff, QStringLiteral("--numstat")} + diffOptions + QStringList{range};
        patch = QStringList{diff, noExternal, context} + diffOptions + QStringList{range};
        break;
    }
    }

    QFuture<GitResult<QString>> nameStatusRun = startGit(nameStatus);
    QFuture<GitResult<QString>> numstatRun = startGit(numstat);
    const GitResult<QString> nameStatusText = nameStatusRun.result();
    const GitResult<QString> numstatText = numstatRun.result();
    if (!nameStatusText)
        return std::unexpected(nameStatusText.error());
    if (!numstatText)
        return std::unexpected(numstatText.error());

    QStringList exclusions;
    for (const GitDiffParser::LargeFile& file : GitDiffParser::largeFiles(*numstatText)) {
        exclusions << excludedPathspec(file.path);
        if (file.oldPath)
            exclusions << excludedPathspec(*file.oldPath);
    }
    if (!exclusions.isEmpty()) {
        if (pathFilter.isEmpty())
            patch << QStringLiteral("--");
        patch << exclusions;
    }
    const GitResult<QString> patchText = runGit(patch);
    if (!patchText)
        return std::unexpected(patchText.error());

    GitDiffSnapshot snapshot{GitDiffParser::parse(*nameStatusText, *numstatText, *patchText)};
    completeHunks(scope, snapshot.files);
    if (scope.kind == GitDiffScope::Kind::unstaged || scope.kind == GitDiffScope::Kind::workingTree) {
        const GitResult<QList<GitDiffFile>> untracked =
            untrackedFileDiffs(scope.kind == GitDiffScope::Kind::unstaged ? scope.path : std::nullopt);
        if (!untracked)
            return std::unexpected(untracked.error());
        snapshot.files << *untracked;
    }
    return snapshot;
}

void LocalGitCommands::completeHunks(const GitDiffScope& scope, QList<GitDiffFile>& files) const
{
    // The old side's version: the index for unstaged changes, else the scope's base revision.
    QString revision;
    switch (scope.kind) {
    case GitDiffScope::Kind::unstaged:
        break;
    case GitDiffScope::Kind::staged:
        revision = QStringLiteral("HEAD");
        break;
    case GitDiffScope::Kind::commit:
        revision = scope.parent;
        break;
    case GitDiffScope::Kind::workingTree:
        revision = scope.baseRef;
        break;
    }
    const auto isUnmerged = [&](const GitDiffFile& file) { return scope.kind == GitDiffScope::Kind::unstaged && file.status == GitChangeStatus::conflict; };
    // An unmerged file that holds no markers (deleted on one side, say) is shown as our side has it.
    const auto isUnmergedWithoutChange = [&](const GitDiffFile& file) {
        return isUnmerged(file) && file.hunks.isEmpty() && !file.isBinary && !file.isCollapsedLarge;
    };
    std::vector<std::pair<qsizetype, QFuture<GitResult<QString>>>> reads;
    for (qsizetype i = 0; i < files.size(); ++i) {
        // An unmerged file's base is our side of the merge, its stage 2.
        const QString base = isUnmerged(files[i]) ? QStringLiteral(":2") : revision;
        if (GitDiffParser::leavesBaseLinesOut(files[i]) || isUnmergedWithoutChange(files[i]))
            reads.emplace_back(i, startGit({QStringLiteral("cat-file"), QStringLiteral("blob"), base + u':' + files[i].oldPath.value_or(files[i].path)}));
    }
    for (auto& [index, read] : reads) {
        GitDiffFile& file = files[index];
        if (isUnmergedWithoutChange(file)) {
            // Our side may have no such file: then there is nothing to show but the conflict.
            if (const GitResult<QString> text = read.result()) {
                QStringList lines;
                GitOutputText::forEachLine(*text, [&](QStringView line) { lines.append(line.toString()); });
                if (auto whole = GitDiffParser::wholeFileHunk(file, lines); whole && !lines.isEmpty())
                    file.hunks = {std::move(*whole)};
            }
            continue;
        }
        const GitResult<QString> text = read.result();
        std::optional<GitDiffHunk> whole;
        if (text) {
            QStringList lines;
            GitOutputText::forEachLine(*text, [&](QStringView line) { lines.append(line.toString()); });
            whole = GitDiffParser::wholeFileHunk(file, lines);
        }
        if (whole) {
            file.hunks = {std::move(*whole)};
        } else {
            // Lines shown at the wrong numbers would mislead: the file keeps only its counts.
            file.hunks.clear();
            file.isCollapsedLarge = true;
        }
    }
}

GitResult<QList<GitDiffFile>> LocalGitCommands::untrackedFileDiffs(const std::optional<QString>& path) const
{
    QStringList listing{QStringLiteral("ls-files"), QStringLiteral("--others"), QStringLiteral("--exclude-standard")};
    if (path)
        listing << QStringLiteral("--") << literalPathspec(*path);
    const GitResult<QString> output = runGit(listing);
    if (!output)
        return std::unexpected(output.error());
    QStringList candidates;
    const QString folder = QDir::cleanPath(workspacePath_);
    GitOutputText::forEachLine(*output, [&](QStringView line) {
        if (line.isEmpty())
            return;
        const QString candidate = GitOutputText::path(line);
        // A checkout linked as a worktree of its own is listed as a folder: it is another
        // workspace, not a change of this one.
        if (candidate.endsWith(u'/') && FileSystemInfrastructure::isLinkedWorktree(QFile::encodeName(folder + u'/' + candidate)))
            return;
        // The temporary file of a save under way, or of one that ended since git looked, is no
        // change of the user's.
        if (Platform::AtomicFile::isPassingTemporaryFile(QString(folder + u'/' + candidate)))
            return;
        candidates << candidate;
    });
    if (candidates.size() > untrackedFileLimit) {
        return std::unexpected(GitError(GitProcessError{
            listing, -1, QStringLiteral("too many untracked files to diff (%1); limit is %2").arg(candidates.size()).arg(untrackedFileLimit)}));
    }

    auto placeholder = [](const QString& candidate, bool isBinary) {
        GitDiffFile file;
        file.path = candidate;
        file.status = GitChangeStatus::untracked;
        file.isBinary = isBinary;
        return file;
    };
    auto fileFromDiff = [&](const QString& candidate, const QString& diffText) {
        const QList<GitDiffFile> parsed = GitDiffParser::parse(QStringLiteral("A\t") + GitOutputText::quoted(candidate), u"", diffText);
        if (parsed.isEmpty())
            return placeholder(candidate, false);
        GitDiffFile file = parsed.front();
        file.status = GitChangeStatus::untracked;
        file.additions = 0;
        for (const GitDiffHunk& hunk : file.hunks)
            file.additions += std::count_if(hunk.parsedLines.begin(), hunk.parsedLines.end(),
                                            [](const GitDiffLine& line) { return line.kind == GitDiffLineKind::addition; });
        return file;
    };

    // At most `width` diffs run at once, started in candidate order; results keep that order.
    const qsizetype width = std::clamp(QThread::idealThreadCount(), 4, 12);
    QList<GitDiffFile> files(candidates.size());
    std::deque<std::pair<qsizetype, QFuture<GitResult<QString>>>> running;
    std::optional<GitError> failure;
    auto finishOldest = [&] {
        auto [index, run] = std::move(running.front());
        running.pop_front();
        const GitResult<QString> text = run.result();
        if (!text) {
            if (!failure)
                failure = text.error();
            return;
        }
        files[index] = fileFromDiff(candidates[index], *text);
    };
    for (qsizetype i = 0; i < candidates.size() && !failure; ++i) {
        if (shouldSkipUntrackedDiff(candidates[i])) {
            files[i] = placeholder(candidates[i], true);
            continue;
        }
        if (qsizetype(running.size()) >= width)
            finishOldest();
        if (failure)
            break;
        running.emplace_back(i, startGit(QStringList{QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--no-ext-diff"),
                                                     context} + diffOptions
                                             + QStringList{QStringLiteral("--"), QStringLiteral("/dev/null"), candidates[i]},
                                         1));
    }
    // Leaving early still waits for every started run.
    while (!running.empty())
        finishOldest();
    if (failure)
        return std::unexpected(*failure);
    return files;
}

bool LocalGitCommands::shouldSkipUntrackedDiff(const QString& path) const
{
    if (path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral("..")))
        return true;
    const QString folder = QDir::cleanPath(workspacePath_);
    const QString candidate = QDir::cleanPath(folder + u'/' + path);
    if (candidate != folder && !candidate.startsWith(folder + u'/'))
        return true;
    // The entry itself, not what a symbolic link points at.
    const QFileInfo info(candidate);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isFile())
        return true;
    return info.size() > untrackedFileSizeLimit;
}

} // namespace GitInfrastructure

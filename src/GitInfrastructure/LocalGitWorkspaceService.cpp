#include "GitInfrastructure/LocalGitWorkspaceService.h"

#include <algorithm>
#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPromise>

#include "GitInfrastructure/GitLogParser.h"
#include "GitInfrastructure/GitOperationPool.h"
#include "GitInfrastructure/GitOutputText.h"
#include "GitInfrastructure/GitStashParser.h"
#include "GitInfrastructure/LocalGitCommands.h"
#include "FileSystemDomain/NaturalOrder.h"

namespace GitInfrastructure {

using namespace GitDomain;

namespace {

QUrl standardized(const QUrl& url) { return QUrl::fromLocalFile(LocalGitWorkspaceService::standardizedPath(url)); }

bool listsRef(QStringView listing, QStringView ref)
{
    bool found = false;
    GitOutputText::forEachLine(listing, [&](QStringView line) { found = found || line == ref; });
    return found;
}

// The repository probe also lists the refs a section shows, saving a ref listing per
// repository: branches, remote branches and tags, and refs/stash when there is one. The top
// level comes first, so a listing that fails after it still names the repository.
const QStringList& probeArguments()
{
    static const QStringList arguments{QStringLiteral("rev-parse"),          QStringLiteral("--show-toplevel"),
                                       QStringLiteral("--symbolic"),         QStringLiteral("--glob=refs/heads"),
                                       QStringLiteral("--glob=refs/remotes"), QStringLiteral("--glob=refs/tags"),
                                       QStringLiteral("--glob=refs/sta[s]h")};
    return arguments;
}

// The top level and the ref listing in the probe's output. A ref name holds no line break and
// a top level is absolute, so the trailing lines that begin with "refs/" are the refs and
// everything before them is the top level, line breaks in its path included.
std::pair<QString, QString> splitProbeOutput(const QString& text)
{
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    qsizetype first = lines.size();
    while (first > 0 && lines[first - 1].startsWith(u"refs/"))
        --first;
    return {lines.first(first).join(u'\n').trimmed(), lines.sliced(first).join(u'\n')};
}

std::optional<QUrl> rootFromTopLevel(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

// What one repository gave: its section, or why git would not read it, or neither when the folder
// is no active repository.
struct SectionOutcome {
    std::optional<GitRepositorySection> section;
    std::optional<GitUnreadableRepository> unreadable;
};

// A section's status, then its commits and (unless the probe listed them) its refs at once, and
// its stashes when the refs show any; git's reason when the status fails.
QFuture<SectionOutcome> startSection(const QUrl& root, const std::optional<QString>& probedRefs, const LocalGitService::Options& options)
{
    const auto commands = std::make_shared<const LocalGitCommands>(root, options.executable, options.environment);
    // The root is the top level git reported for it a moment ago.
    return commands->startStatus(root)
        .then(QtFuture::Launch::Sync,
              [commands, root, probedRefs](const GitResult<GitStatusSnapshot>& status) -> QFuture<SectionOutcome> {
            if (!status) {
                // A git that could not run at all says nothing about the repository.
                if (!status.error().processError())
                    return QtFuture::makeReadyFuture(SectionOutcome());
                return QtFuture::makeReadyFuture(SectionOutcome{std::nullopt, GitUnreadableRepository{root, status.error().reason()}});
            }
            if (status->repository.state.kind() != GitRepositoryState::Kind::active)
                return QtFuture::makeReadyFuture(SectionOutcome());
            const QUrl top = status->repository.rootURL.value_or(root);
            GitRepositorySection section;
            section.id = LocalGitWorkspaceService::repositoryID(LocalGitWorkspaceService::standardizedPath(top));
            section.snapshot = *status;
            // Whichever listing ends last assembles the section; a listing that fails leaves
            // its list empty.
            struct Gather {
                GitRepositorySection section;
                GitResult<QString> refs;
                GitResult<QString> log;
                GitResult<QString> stashes;
                std::atomic<int> pending{2};
                QPromise<SectionOutcome> promise;

                void arrived()
                {
                    if (--pending != 0)
                        return;
                    // The branch tree takes the current branch from the status instead of
                    // reading a second one a moment later.
                    if (refs)
                        section.branches = LocalGitCommands::branchTree(*refs, section.snapshot.repository.currentBranch);
                    if (log)
                        section.commits = GitLogParser::parse(*log);
                    if (stashes)
                        section.stashes = GitStashParser::parse(*stashes);
                    promise.addResult(SectionOutcome{std::move(section), std::nullopt});
                    promise.finish();
                }
            };
            auto gather = std::make_shared<Gather>();
            gather->section = std::move(section);
            gather->promise.start();
            QFuture<SectionOutcome> assembled = gather->promise.future();
            commands->startGit(LocalGitCommands::logArguments(20)).then(QtFuture::Launch::Sync, [gather](const GitResult<QString>& log) {
                gather->log = log;
                gather->arrived();
            });
            // Stashes are the reflog of refs/stash, so the ref listing also tells whether there
            // is any: without the ref, `stash list` prints nothing and need not run.
            auto refsArrived = [commands, gather](const GitResult<QString>& refs) {
                gather->refs = refs;
                if (refs && !listsRef(*refs, u"refs/stash")) {
                    gather->arrived();
                    return;
                }
                commands->startGit({QStringLiteral("stash"), QStringLiteral("list"), QString(GitStashParser::format)})
                    .then(QtFuture::Launch::Sync, [gather](const GitResult<QString>& stashes) {
                        gather->stashes = stashes;
                        gather->arrived();
                    });
            };
            if (probedRefs)
                refsArrived(*probedRefs);
            else
                commands->startGit(LocalGitCommands::branchRefArguments() << QStringLiteral("refs/stash")).then(QtFuture::Launch::Sync, refsArrived);
            return assembled;
        })
        .unwrap();
}

} // namespace

LocalGitWorkspaceService::LocalGitWorkspaceService(const QList<QUrl>& workspaceURLs, LocalGitService::Options options)
    : workspaceURLs_(uniqueStandardized(workspaceURLs))
    , options_(std::move(options))
{
}

const QSet<QString>& LocalGitWorkspaceService::excludedDirectoryNames()
{
    static const QSet<QString> names{QStringLiteral(".build"), QStringLiteral(".git"), QStringLiteral(".swiftpm"),
                                     QStringLiteral("DerivedData"), QStringLiteral("node_modules")};
    return names;
}

QString LocalGitWorkspaceService::standardizedPath(const QUrl& url) { return QDir::cleanPath(url.toLocalFile()); }

GitRepositoryID LocalGitWorkspaceService::repositoryID(const QString& path)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : path.toUtf8()) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return GitRepositoryID{QString::number(hash, 16)};
}

QList<QUrl> LocalGitWorkspaceService::uniqueStandardized(const QList<QUrl>& urls)
{
    QList<QUrl> result;
    QSet<QString> seen;
    for (const QUrl& url : urls) {
        const QString path = standardizedPath(url);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        result << QUrl::fromLocalFile(path);
    }
    return result;
}

QList<QUrl> LocalGitWorkspaceService::childDirectories(const QUrl& folder)
{
    QList<QUrl> result;
    const QDir directory(standardizedPath(folder));
    const QFileInfoList entries = directory.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (excludedDirectoryNames().contains(entry.fileName()))
            continue;
        if (entry.isSymLink() || !entry.isDir())
            continue;
        result << QUrl::fromLocalFile(QDir::cleanPath(entry.absoluteFilePath()));
    }
    return result;
}

QList<QUrl> LocalGitWorkspaceService::candidateDirectories() const
{
    QList<QUrl> candidates;
    for (const QUrl& root : workspaceURLs_) {
        candidates << standardized(root);
        candidates << childDirectories(root);
    }
    return uniqueStandardized(candidates);
}

QList<LocalGitWorkspaceService::ProbedRoot> LocalGitWorkspaceService::findRepositoryRoots(bool withRefs) const
{
    QList<QFuture<std::optional<ProbedRoot>>> probes;
    for (const QUrl& candidate : candidateDirectories()) {
        const LocalGitCommands commands(candidate, options_.executable, options_.environment);
        auto plainProbe = [commands, candidate] {
            return commands.startGit({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")})
                .then(QtFuture::Launch::Sync, [candidate](const GitResult<QString>& output) -> std::optional<ProbedRoot> {
                    if (!output)
                        return refusal(candidate, output.error());
                    if (std::optional<QUrl> root = rootFromTopLevel(output->trimmed()))
                        return ProbedRoot{*root, std::nullopt};
                    return std::nullopt;
                });
        };
        if (!withRefs) {
            probes << plainProbe();
            continue;
        }
        probes << commands.startRun(probeArguments())
                      .then(QtFuture::Launch::Sync,
                            [plainProbe, candidate](const GitResult<GitProcessRunner::Output>& output) -> QFuture<std::optional<ProbedRoot>> {
                                // The run itself failed (a timeout, an output cap): the plain probe
                                // decides, as it would have alone.
                                if (!output)
                                    return plainProbe();
                                const auto [topLevel, refs] = splitProbeOutput(QString::fromUtf8(output->stdout));
                                const std::optional<QUrl> root = rootFromTopLevel(topLevel);
                                if (!root) {
                                    if (output->exitCode == 0)
                                        return QtFuture::makeReadyFuture(std::optional<ProbedRoot>());
                                    const GitError error(GitProcessError{probeArguments(), output->exitCode, QString::fromUtf8(output->stderr)});
                                    return QtFuture::makeReadyFuture(refusal(candidate, error));
                                }
                                // Git printed the top level and then failed to list the refs: the
                                // section lists them itself, and fails the same way.
                                const std::optional<QString> listed = output->exitCode == 0 ? std::optional<QString>(refs) : std::nullopt;
                                return QtFuture::makeReadyFuture(std::optional<ProbedRoot>(ProbedRoot{*root, listed}));
                            })
                      .unwrap();
    }
    QList<ProbedRoot> roots;
    QSet<QString> seen;
    for (QFuture<std::optional<ProbedRoot>>& probe : probes) {
        std::optional<ProbedRoot> probed = probe.result();
        if (!probed)
            continue;
        const QString path = probed->root.toLocalFile();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        roots << std::move(*probed);
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const ProbedRoot& a, const ProbedRoot& b) { return FileSystemDomain::NaturalOrder::less(a.root.toLocalFile(), b.root.toLocalFile()); });
    return roots;
}

std::optional<LocalGitWorkspaceService::ProbedRoot> LocalGitWorkspaceService::refusal(const QUrl& candidate, const GitError& error)
{
    const GitProcessError* failed = error.processError();
    if (!failed)
        return std::nullopt;
    // git names the top of a repository whose owner is another user, from any folder inside it.
    static const QString dubious = QStringLiteral("detected dubious ownership in repository at '");
    if (const qsizetype at = failed->stderr.indexOf(dubious); at >= 0) {
        const qsizetype start = at + dubious.size();
        const qsizetype end = failed->stderr.indexOf(u'\'', start);
        if (end > start)
            return ProbedRoot{QUrl::fromLocalFile(QDir::cleanPath(failed->stderr.sliced(start, end - start))), std::nullopt, error.reason()};
    }
    // Any other refusal of a folder that holds a repository's ".git" is that repository's.
    if (failed->stderr.contains(QStringLiteral("not a git repository")) || !QFileInfo::exists(standardizedPath(candidate) + QStringLiteral("/.git")))
        return std::nullopt;
    return ProbedRoot{standardized(candidate), std::nullopt, error.reason()};
}

GitWorkspaceSnapshot LocalGitWorkspaceService::buildSnapshot() const
{
    GitWorkspaceSnapshot snapshot;
    QList<QFuture<SectionOutcome>> sections;
    for (const ProbedRoot& probed : findRepositoryRoots(true)) {
        if (probed.refusal)
            snapshot.unreadable << GitUnreadableRepository{probed.root, *probed.refusal};
        else
            sections << startSection(probed.root, probed.refs, options_);
    }
    QHash<QString, GitRepositorySection> byID;
    for (QFuture<SectionOutcome>& future : sections) {
        SectionOutcome outcome = future.result();
        if (outcome.section)
            byID.insert(outcome.section->id.rawValue, std::move(*outcome.section));
        else if (outcome.unreadable)
            snapshot.unreadable << std::move(*outcome.unreadable);
    }
    snapshot.sections = byID.values();
    std::stable_sort(snapshot.sections.begin(), snapshot.sections.end(), [](const GitRepositorySection& a, const GitRepositorySection& b) {
        return FileSystemDomain::NaturalOrder::less(a.snapshot.repository.workspaceURL.toLocalFile(), b.snapshot.repository.workspaceURL.toLocalFile());
    });
    std::stable_sort(snapshot.unreadable.begin(), snapshot.unreadable.end(), [](const GitUnreadableRepository& a, const GitUnreadableRepository& b) {
        return FileSystemDomain::NaturalOrder::less(a.folder.toLocalFile(), b.folder.toLocalFile());
    });
    return snapshot;
}

QFuture<GitWorkspaceSnapshot> LocalGitWorkspaceService::snapshot() const
{
    return inBackground([service = *this] { return service.buildSnapshot(); });
}

QFuture<QList<QUrl>> LocalGitWorkspaceService::repositoryRoots() const
{
    return inBackground([service = *this] {
        QList<QUrl> roots;
        for (const ProbedRoot& probed : service.findRepositoryRoots(false)) {
            if (!probed.refusal)
                roots << probed.root;
        }
        return roots;
    });
}

QFuture<std::optional<std::shared_ptr<LocalGitService>>> LocalGitWorkspaceService::service(const GitRepositoryID& id) const
{
    return inBackground([service = *this, id]() -> std::optional<std::shared_ptr<LocalGitService>> {
        for (const GitRepositorySection& section : service.buildSnapshot().sections) {
            if (section.id == id)
                return std::make_shared<LocalGitService>(section.snapshot.repository.workspaceURL, service.options_);
        }
        return std::nullopt;
    });
}

} // namespace GitInfrastructure

#include "Kavrello/KavrelloRootContext.h"

#include "Common/WhenFinished.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "GitInfrastructure/LocalGitService.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

namespace {

// Runs `done` on `context`'s thread with the result unless `context` is gone first: the watcher
// belongs to it, so a result arriving while it is destroyed is never dispatched to it.
template <typename T, typename F>
void whenDone(QFuture<T> future, QObject* context, F done)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        const QFuture<T> finished = watcher->future();
        if (!finished.isCanceled() && finished.resultCount() > 0)
            done(finished.result());
    });
    watcher->setFuture(std::move(future));
}

} // namespace

void KavrelloRootContext::openWorktreeComparison(const QUrl& worktreeURL, const QString& title, std::function<void(KavrelloCommand)> send,
    QObject* context, const QProcessEnvironment& environment)
{
    if (!send)
        return;
    const QString id = QStringLiteral("worktree-diff-") + worktreeURL.toLocalFile();
    send(KavrelloCommand::OpenComparisonBundle { { id, title + QStringLiteral(" \u2014 Loading\u2026"), {} } });
    auto service = std::make_shared<GitInfrastructure::LocalGitService>(worktreeURL, GitInfrastructure::LocalGitService::Options { std::nullopt, environment });
    // The current branch's tip: the working tree's changes since it.
    const GitDomain::GitDiffScope scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    Common::whenFinished(context, service->diff(scope), [=](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
        if (!diff)
            return;
        Common::whenFinished(context, service->status(), [=](const GitDomain::GitResult<GitDomain::GitStatusSnapshot>& status) {
            QUrl root = worktreeURL;
            if (status)
                root = status->repository.rootURL.value_or(status->repository.workspaceURL);
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            Common::whenFinished(context, QtConcurrent::run([snapshot, scope, root] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, std::nullopt, std::nullopt, root);
            }), [=](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                send(KavrelloCommand::OpenComparisonBundle { { id, QStringLiteral("%1 (%2)").arg(title).arg(documents.size()), documents } });
            });
        });
    });
}

void KavrelloRootContext::openBranchComparison(const QUrl& repositoryURL, const QString& ref, const QString& baseRef,
    std::function<void(KavrelloCommand)> send, QObject* context, const QProcessEnvironment& environment)
{
    if (!send || !context)
        return;
    const QString id = QStringLiteral("branch-diff-") + QFileInfo(repositoryURL.toLocalFile()).fileName() + u'-' + ref + QStringLiteral("-vs-") + baseRef;
    const QString title = ref + QStringLiteral(" \u2194 ") + baseRef;
    send(KavrelloCommand::OpenComparisonBundle { { id, title + QStringLiteral(" \u2014 Loading\u2026"), {} } });
    auto service = std::make_shared<GitInfrastructure::LocalGitService>(repositoryURL, GitInfrastructure::LocalGitService::Options { std::nullopt, environment });
    whenDone(service->mergeBase(baseRef, ref), context, [=](const std::optional<QString>& mergeBase) {
        const GitDomain::GitDiffScope scope = GitDomain::GitDiffScope::commitRange(mergeBase.value_or(baseRef), ref);
        whenDone(service->diff(scope), context, [=](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
            if (!diff)
                return;
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            whenDone(QtConcurrent::run([snapshot, scope, baseRef, ref, repositoryURL] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, baseRef, ref, repositoryURL);
            }),
                context, [=](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                    send(KavrelloCommand::OpenComparisonBundle { { id, QStringLiteral("%1 (%2)").arg(title).arg(documents.size()), documents } });
                });
        });
    });
}

} // namespace Kavrello

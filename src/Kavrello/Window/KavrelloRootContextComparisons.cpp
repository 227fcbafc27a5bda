/*
 * Opens a git comparison as a review in two steps: a placeholder is sent at once, then a chain of
 * asynchronous git calls and a conversion on a worker thread sends the files under the same id.
 * The two functions differ in what they compare: the working tree with HEAD, or a ref with its
 * merge base. Each passes along a reload closure that calls it again with refreshes set, which
 * skips the placeholder. Both are static, so their state lives in captured values.
 */
#include "Kavrello/Window/KavrelloRootContext.h"

#include "Common/WhenFinished.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "GitInfrastructure/LocalGitService.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

void KavrelloRootContext::openWorktreeComparison(const QUrl& worktreeURL, const QString& title, std::function<void(KavrelloCommand)> send,
    QObject* context, const QProcessEnvironment& environment, bool refreshes)
{
    if (!send)
        return;
    // Both sends carry this id, which ties the files to the placeholder. The folder /work/app
    // gives worktree-diff-/work/app.
    const QString id = QStringLiteral("worktree-diff-") + worktreeURL.toLocalFile();
    if (!refreshes)
        send(KavrelloCommand::OpenComparisonBundle { { id, title + QStringLiteral(" \u2014 Loading\u2026"), {} } });
    // Reload asks git again, the review keeping its place.
    auto reload = std::make_shared<const std::function<void()>>([worktreeURL, title, send, guard = QPointer<QObject>(context), environment] {
        // Reload may be asked for after the window is gone, so the guard is tested before the
        // captured arguments are used again.
        if (guard)
            openWorktreeComparison(worktreeURL, title, send, guard, environment, true);
    });
    auto service = std::make_shared<GitInfrastructure::LocalGitService>(worktreeURL, GitInfrastructure::LocalGitService::Options { std::nullopt, environment });
    // The current branch's tip: the working tree's changes since it.
    const GitDomain::GitDiffScope scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    Common::whenFinished(context, service->diff(scope), [=](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
        if (!diff)
            return;
        // Capturing by value copies the diff out of the callback's reference parameter, as the
        // status answer arrives after that callback has returned.
        Common::whenFinished(context, service->status(), [=](const GitDomain::GitResult<GitDomain::GitStatusSnapshot>& status) {
            QUrl root = worktreeURL;
            // A failed status doesn't lose the review: root stays worktreeURL. On success the
            // repository's root is preferred, then its workspace folder.
            if (status)
                root = status->repository.rootURL.value_or(status->repository.workspaceURL);
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            // The conversion works on its own copies on a pool thread, and the documents come back
            // through whenFinished.
            Common::whenFinished(context, QtConcurrent::run([snapshot, scope, root] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, std::nullopt, std::nullopt, root);
            }), [=](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                send(KavrelloCommand::OpenComparisonBundle { { id, QStringLiteral("%1 (%2)").arg(title).arg(documents.size()), documents }, reload, refreshes });
            });
        });
    });
}

void KavrelloRootContext::openBranchComparison(const QUrl& repositoryURL, const QString& ref, const QString& baseRef,
    std::function<void(KavrelloCommand)> send, QObject* context, const QProcessEnvironment& environment, bool refreshes)
{
    if (!send || !context)
        return;
    // For /work/app with ref feature and base main this is branch-diff-app-feature-vs-main.
    // Swapping ref and base gives a different id, hence a separate review.
    const QString id = QStringLiteral("branch-diff-") + QFileInfo(repositoryURL.toLocalFile()).fileName() + u'-' + ref + QStringLiteral("-vs-") + baseRef;
    const QString title = ref + QStringLiteral(" \u2194 ") + baseRef;
    if (!refreshes)
        send(KavrelloCommand::OpenComparisonBundle { { id, title + QStringLiteral(" \u2014 Loading\u2026"), {} } });
    auto reload = std::make_shared<const std::function<void()>>([repositoryURL, ref, baseRef, send, guard = QPointer<QObject>(context), environment] {
        if (guard)
            openBranchComparison(repositoryURL, ref, baseRef, send, guard, environment, true);
    });
    // Shared so that the merge base callback can hold a copy: it still needs the service for the
    // diff after this function has returned.
    auto service = std::make_shared<GitInfrastructure::LocalGitService>(repositoryURL, GitInfrastructure::LocalGitService::Options { std::nullopt, environment });
    Common::whenFinished(context, service->mergeBase(baseRef, ref), [=](const std::optional<QString>& mergeBase) {
        // If main has moved on since feature left it, starting at the merge base keeps main's
        // newer commits out of the diff. With no merge base the range starts at baseRef itself.
        const GitDomain::GitDiffScope scope = GitDomain::GitDiffScope::commitRange(mergeBase.value_or(baseRef), ref);
        Common::whenFinished(context, service->diff(scope), [=](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
            if (!diff)
                return;
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            Common::whenFinished(context, QtConcurrent::run([snapshot, scope, baseRef, ref, repositoryURL] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, baseRef, ref, repositoryURL);
            }), [=](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                // With 3 documents the title feature ↔ main becomes feature ↔ main (3).
                send(KavrelloCommand::OpenComparisonBundle { { id, QStringLiteral("%1 (%2)").arg(title).arg(documents.size()), documents }, reload, refreshes });
            });
        });
    });
}

} // namespace Kavrello

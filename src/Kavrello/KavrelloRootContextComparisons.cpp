/*
 * Opens a worktree's changes as a comparison bundle in two sends: an empty placeholder at once,
 * then the finished documents under the same id. In between, diff, status and document building
 * run one after another, with the continuations delivered in the thread of the context object.
 */
#include "Kavrello/KavrelloRootContext.h"

#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "GitInfrastructure/LocalGitService.h"

#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

void KavrelloRootContext::openWorktreeComparison(const QUrl& worktreeURL, const QString& title, std::function<void(KavrelloCommand)> send,
    QObject* context, const QProcessEnvironment& environment)
{
    if (!send)
        return;
    // Built from the path alone, so both sends, and a later request for the same worktree, carry
    // the same id.
    const QString id = QStringLiteral("worktree-diff-") + worktreeURL.toLocalFile();
    send(KavrelloCommand::OpenComparisonBundle { { id, title + QStringLiteral(" \u2014 Loading\u2026"), {} } });
    auto service = std::make_shared<GitInfrastructure::LocalGitService>(worktreeURL, GitInfrastructure::LocalGitService::Options { std::nullopt, environment });
    // The current branch's tip: the working tree's changes since it.
    const GitDomain::GitDiffScope scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
    service->diff(scope).then(context, [=](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
        if (!diff)
            return;
        service->status().then(context, [=](const GitDomain::GitResult<GitDomain::GitStatusSnapshot>& status) {
            QUrl root = worktreeURL;
            // A failed status does not stop the comparison: the root stays the worktree's own URL.
            if (status)
                root = status->repository.rootURL.value_or(status->repository.workspaceURL);
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            // Runs on a pool thread, so it captures copies and shares nothing with the
            // continuations.
            QtConcurrent::run([snapshot, scope, root] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, std::nullopt, std::nullopt, root);
            }).then(context, [=](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                send(KavrelloCommand::OpenComparisonBundle { { id, QStringLiteral("%1 (%2)").arg(title).arg(documents.size()), documents } });
            });
        });
    });
}

} // namespace Kavrello

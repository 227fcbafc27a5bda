#pragma once

// The review of a repository's changes in tolva's window, opened as a pane's diff button opens it.
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Store/KavrelloStore.h"

#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "GitTestSupport/GitTestRepository.h"
#include "WindowTestSupport.h"

namespace Kavrello::Testing {

// Each file committed with its first text, the second left in the working tree.
struct ChangedFile {
    QString name;
    QByteArray committed;
    QByteArray changed;
};
inline void commitThenChange(const GitTestSupport::GitTestRepository& repository, const QList<ChangedFile>& files)
{
    for (const ChangedFile& file : files)
        repository.write(file.name, file.committed);
    repository.commitAll(QStringLiteral("base"));
    for (const ChangedFile& file : files)
        repository.write(file.name, file.changed);
}

// The review, once it is shown with `files` files; none when it does not come.
inline EditorUI::MultibufferAllChangesView* openReview(KavrelloMainWindow& window, const GitTestSupport::GitTestRepository& repository, qsizetype files)
{
    KavrelloStore& store = window.rootView().context().store();
    if (!::Testing::processEventsUntil([&] { return store.workspaceStore().activeWorkspaceArea() != nullptr; }))
        return nullptr;
    TerminalProcessDomain::TerminalActivityDTO activity;
    activity.workspaceAreaID = *store.workspaceStore().activeWorkspaceAreaID();
    activity.folder = QStringLiteral("repo");
    activity.branch = QStringLiteral("main");
    activity.cwd = repository.url();
    window.rootView().shellView().mainContent()->performChromeAction(TerminalChromeAction { TerminalChromeAction::Plain::openDiff }, activity);
    EditorUI::MultibufferAllChangesView* review = nullptr;
    const bool shown = ::Testing::processEventsUntil([&] {
        review = window.findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == files && !review->model().isBuilding();
    }, 20000);
    return shown ? review : nullptr;
}

} // namespace Kavrello::Testing

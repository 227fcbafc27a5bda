/*
 * Builds panel stores from fixed values, so that the panels can be shown without a real workspace,
 * search or repository. Each store function fills a state, then moves it into a new store together
 * with the command bus it was given. Stores built on the same bus report their commands to one
 * place, while their states stay separate.
 */
#include "WorkspacePanel/Preview/WorkspacePanelFixtures.h"

namespace WorkspacePanel::WorkspacePanelFixtures {

using GitDomain::GitChangeStatus;
using GitDomain::GitResourceGroup;
using WorkspacePanelDomain::WorkspacePanelGitDecoration;
using WorkspacePanelDomain::WorkspacePanelItemKind;

namespace {

// Shortens the nested sample tree below. The values are given by position, so their order must
// follow the fields of WorkspacePanelItem.
WorkspacePanelItem item(const QString& id, const QString& name, WorkspacePanelItemKind kind, QList<WorkspacePanelItem> children = {},
    std::optional<WorkspacePanelGitDecoration> decoration = std::nullopt)
{
    return WorkspacePanelItem { WorkspacePanelItemID { id }, name, kind, std::move(children), std::move(decoration) };
}

} // namespace

std::unique_ptr<FileTreePanelStore> fileTreeStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus)
{
    using Kind = WorkspacePanelItemKind;
    WorkspacePanelState state;
    // Each nested id repeats its parent's id and adds a "/", as in "Sources/Editor" under
    // "Sources", so the ids show the same nesting as the child lists.
    state.rootItems = {
        item("Sources", "Sources", Kind::folder,
            { item("Sources/App", "App", Kind::file, {}, WorkspacePanelGitDecoration { "M", GitChangeStatus::modified, false }),
                item("Sources/Editor", "Editor", Kind::folder, { item("Sources/Editor/ZirkoTextEditor", "ZirkoTextEditor", Kind::file) }) }),
        item("README.md", "README.md", Kind::file, {}, WorkspacePanelGitDecoration { "A", GitChangeStatus::added, false }),
    };
    // Must be an id from the tree above, or the panel would start with a selection that matches no
    // row.
    state.selection.selectedIDs = { WorkspacePanelItemID { "Sources/App" } };
    return std::make_unique<FileTreePanelStore>(std::move(state), std::move(commandBus));
}

std::unique_ptr<SearchPanelStore> searchStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus,
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers)
{
    SearchPanelState state;
    state.query = { "editor", false };
    state.results = {
        { "1", "Sources/Editor/ZirkoTextEditor", 18, "ZirkoTextEditor(initialText: sample)" },
        { "2", "docs/editor-architecture.md", 42, "EditorDomain owns comparison contracts" },
    };
    return std::make_unique<SearchPanelStore>(std::move(state), std::move(commandBus), std::move(timers));
}

std::unique_ptr<GitPanelStore> gitStore(std::shared_ptr<WorkspacePanelCommandBus> commandBus)
{
    GitDomain::GitRepository repository;
    repository.workspaceURL = QUrl::fromLocalFile("/tmp/zirko");
    repository.rootURL = QUrl::fromLocalFile("/tmp/zirko");
    repository.currentBranch = "codex/editor-architecture";
    repository.state = GitDomain::GitRepositoryState::active();
    // One file for each of the three groups: changes, staged and untracked. The untracked entry
    // leaves out the two trailing numbers, so they take their defaults.
    GitDomain::GitStatusSnapshot snapshot { repository,
        {
            { "Sources/App", std::nullopt, GitChangeStatus::modified, GitResourceGroup::changes, 12, 4 },
            { "README.md", std::nullopt, GitChangeStatus::added, GitResourceGroup::staged, 20, 0 },
            { "Docs/Architecture.md", std::nullopt, GitChangeStatus::untracked, GitResourceGroup::untracked },
        } };
    GitPanelState state;
    state.snapshot = snapshot;
    GitDomain::GitCommit commit;
    commit.hash = "abc123";
    commit.subject = "Extract editor packages";
    state.commits = { commit };
    return std::make_unique<GitPanelStore>(std::move(state), std::move(commandBus));
}

std::shared_ptr<WorkspacePanelCommandBus> commandBus()
{
    // The handler can be replaced later with setHandler, so a caller may start with this bus and
    // attach its own behaviour once its stores exist.
    return std::make_shared<WorkspacePanelCommandBus>([](const WorkspacePanelCommand&) {});
}

} // namespace WorkspacePanel::WorkspacePanelFixtures

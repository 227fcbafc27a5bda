// The right panel in tolva's window on a private X display: a shell's folder becomes the Files
// tab, a file is renamed in the tree, deleted only once the confirmation is answered, and a
// change is staged and committed with real git from the Source Control tab; a file's diff opened
// from its row follows what happens to the file afterwards; with two repositories the commit goes
// to the one whose rows were used; a file tab clicked in the editor is selected in the Files tab;
// a file opens in the editor group the user last used; the Search tab reads every file, names what
// it left out and follows the active workspace; a new folder's name with "/" in it is refused
// aloud.
#include "../MainWindowFixture.h"
#include "UnreadableFolder.h"

#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/QtPrinting.h"
#include "EditorUI/Diff/EditorDiffEmptyState.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "CommandPalette/CommandPaletteStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Notifications/KavrelloConfirmationToast.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"
#include "WorkspacePanel/Views/GitResourceListView.h"
#include "WorkspacePanel/Views/GitResourceRowView.h"
#include "WorkspacePanel/Views/SearchPanelSearchField.h"
#include "WorkspacePanel/Views/SearchPanelView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>

namespace Kavrello::Testing {

namespace {

using GitTestSupport::GitTestRepository;
using WorkspacePanelDomain::WorkspacePanelItemID;
using WorkspacePanelDomain::WorkspacePanelTab;

class WorkspacePanelWindow : public MainWindowFixture {
protected:
    KavrelloWorkspacePanelModel& model() const { return *window->rootView().context().workspacePanelModel(); }
    KavrelloWorkspacePanelHost& host() const { return *window->rootView().shellView().rightPanel(); }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    WorkspacePanelItemID item(const QString& relative) const
    {
        return WorkspacePanelItemID { model().fileSystemAdapter().rootIDs().value(0).rawValue + u'/' + relative };
    }
    // The window's delays run on the fixture's clock: it moves on while the loop waits.
    bool until(const std::function<bool()>& condition, int timeoutMs = 20000) const
    {
        return processEventsUntil(
            [&] {
                folders->timers->advance(50);
                return condition();
            },
            timeoutMs);
    }
    static Notifications::KavrelloConfirmationToast* confirmation()
    {
        QWidget* panel = Notifications::KavrelloToastCenter::shared().confirmationPanel();
        return panel ? panel->findChild<Notifications::KavrelloConfirmationToast*>() : nullptr;
    }
    // The window's shell goes into the repository, whose folder becomes the panel's root; git
    // runs as the window runs it: the repository's identity, none of this machine's settings.
    void enter(const GitTestRepository& repository, const QString& folder = {}) const
    {
        useGitIdentityOf(repository);
        enter(folder.isEmpty() ? repository.path() : folder);
    }
    void enter(const QString& folder) const
    {
        ASSERT_TRUE(until([&] { return focusedPrompt(); }, 20000));
        // A plain bash says where it is as a shell's integration would (OSC 7).
        ASSERT_TRUE(type(QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"").arg(folder)));
        ASSERT_TRUE(key("Return"));
        ASSERT_TRUE(until([&] { return model().rootsSignature() == folder; }, 20000));
    }
    // The tree's row whose accessible identifier is given, or an invalid index.
    static QModelIndex treeRow(const QAbstractItemView& tree, const QString& identifier)
    {
        const QAbstractItemModel* rows = tree.model();
        for (int row = 0; rows && row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(Qt::AccessibleTextRole).toString() == identifier)
                return index;
        }
        return {};
    }
    bool inTree(const QString& relative) const
    {
        return WorkspacePanelDomain::WorkspacePanelTreeService().findItem(item(relative), model().fileTreeStore().state().rootItems) != nullptr;
    }
    // The Source Control tab, shown with the panel's keys and a click on its tab.
    WorkspacePanel::GitPanelView* showSourceControl() const
    {
        if (!key("ctrl+alt+shift+e") || !until([&] { return host().isVisible(); }) || !click(host().tabButton(WorkspacePanelTab::sourceControl)))
            return nullptr;
        return qobject_cast<WorkspacePanel::GitPanelView*>(host().panelView());
    }
    WorkspacePanel::SearchPanelSearchField* searchField() const
    {
        return host().findChild<WorkspacePanel::SearchPanelSearchField*>(QStringLiteral("rightPanel.search.input"));
    }
    // The Search tab, shown with the panel's keys and a click on its tab, its field given the keys.
    bool showSearch() const
    {
        return key("ctrl+alt+shift+e") && until([&] { return host().isVisible(); }) && click(host().tabButton(WorkspacePanelTab::search))
            && until([&] { return searchField() && QApplication::focusWidget() == searchField(); });
    }
    // The Source Control list's row of a changed path, or an invalid index.
    static QModelIndex changeRow(const WorkspacePanel::GitPanelView& panel, const QString& path)
    {
        const QAbstractItemModel* rows = panel.list()->model();
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->index(i, 0).data().toString() == path)
                return rows->index(i, 0);
        }
        return {};
    }
    // A left click through the X server at a point of a widget.
    bool clickAt(const QWidget& widget, QPoint at) const
    {
        const QPoint global = widget.mapToGlobal(at);
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    // The one shown of the panel's widgets of that name (each layout has its own commit box).
    template <typename Widget>
    static Widget* shown(const QWidget& panel, const QString& name)
    {
        for (Widget* each : panel.findChildren<Widget*>(name)) {
            if (each->isVisible())
                return each;
        }
        return nullptr;
    }
    // A right click on the row through the X server; the menu it opens, once shown.
    QMenu* rightClick(const QAbstractItemView& view, const QModelIndex& row) const
    {
        const QPoint at = view.viewport()->mapToGlobal(view.visualRect(row).center());
        if (!tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }) || !tool({ QStringLiteral("click"), QStringLiteral("3") }))
            return nullptr;
        const auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
        return until([&] { return menu() != nullptr && menu()->isVisible(); }) ? menu() : nullptr;
    }
    // A click on the menu's entry of that text; false when it has none.
    bool choose(const QMenu& menu, const QString& text) const
    {
        for (QAction* action : menu.actions()) {
            if (action->text() != text)
                continue;
            const QPoint entry = menu.mapToGlobal(menu.actionGeometry(action).center());
            return tool({ QStringLiteral("mousemove"), QString::number(entry.x()), QString::number(entry.y()) })
                && tool({ QStringLiteral("click"), QStringLiteral("1") });
        }
        return false;
    }
};

// A repository holding what a crash of an earlier tolva left beside a saved file: temporary files
// of saves cut short, one of them named in the journal that tolva keeps of its saves under way.
class WorkspacePanelAfterACrash : public WorkspacePanelWindow {
protected:
    void prepareFolders() override
    {
        repository = std::make_unique<GitTestRepository>();
        repository->write(QStringLiteral("notes.txt"), "notes\n");
        repository->commitAll(QStringLiteral("first"));
        // A pid above the kernel's largest: a writer that is surely gone.
        listed = QStringLiteral(".notes.txt.tolva-2147483646-aB3dE9");
        repository->write(listed, "half a save\n");
        repository->write(unlisted, "another half\n");
        repository->write(olderShape, "an older half\n");
        const QString journals = folders->data.filePath(QStringLiteral("tolva/Saves Under Way"));
        ASSERT_TRUE(QDir().mkpath(journals));
        QFile journal(QDir(journals).filePath(QStringLiteral("2147483646-7.list")));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QFile::encodeName(repository->absolute(listed)) + '\n');
    }

    std::unique_ptr<GitTestRepository> repository;
    QString listed;
    const QString unlisted = QStringLiteral(".other.txt.tolva-2147483646-Zz9Yy8");
    const QString olderShape = QStringLiteral(".notes.txt.tolva-47LOgn");
};

} // namespace

// A save's temporary file left by a crash stayed hidden from Source Control for good, as every
// name of that shape was left out. Now the next start removes the ones its journal names, and the
// others show among the untracked files, for the user to see.
TEST_F(WorkspacePanelAfterACrash, ACrashsTemporaryFilesAreRemovedOrShown)
{
    EXPECT_FALSE(repository->exists(listed)) << "removed at the start";
    ASSERT_NO_FATAL_FAILURE(enter(*repository));
    WorkspacePanel::GitPanelView* panel = showSourceControl();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(until([&] { return changeRow(*panel, unlisted).isValid() && changeRow(*panel, olderShape).isValid(); }, 30000));
    EXPECT_FALSE(changeRow(*panel, listed).isValid());
    EXPECT_TRUE(repository->exists(unlisted)) << "never the user's to lose";
}

TEST_F(WorkspacePanelWindow, RenamesDeletesOnlyWhenConfirmedStagesAndCommits)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.append(QStringLiteral("README.md"), "two\n");
    repository.write(QStringLiteral("notes.txt"), "notes\n");
    ASSERT_NO_FATAL_FAILURE(enter(repository));

    // The Files tab's chord from the terminal shows the panel with the focus in the tree.
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && host().isFocused(); }));
    ASSERT_TRUE(until([&] { return !model().fileTreeStore().selectedIDs().isEmpty(); }));
    ASSERT_TRUE(key("Right"));
    ASSERT_TRUE(until([&] { return inTree(QStringLiteral("notes.txt")); }));

    // Shift+R renames in place.
    model().fileTreeStore().selectItem(item(QStringLiteral("notes.txt")));
    ASSERT_TRUE(key("shift+r"));
    // The field takes the keys once it has the focus, a moment after its row appears.
    ASSERT_TRUE(until([&] {
        return model().fileTreeStore().state().inlineEdit.has_value() && QApplication::focusWidget() != nullptr
            && QApplication::focusWidget()->objectName() == QStringLiteral("rightPanel.files.inlineEditor");
    }));
    ASSERT_TRUE(key("ctrl+a"));
    ASSERT_TRUE(type(QStringLiteral("ideas.txt")));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(until([&] { return inTree(QStringLiteral("ideas.txt")); }));
    EXPECT_TRUE(repository.exists(QStringLiteral("ideas.txt")));
    EXPECT_FALSE(repository.exists(QStringLiteral("notes.txt")));

    // Delete asks; Cancel keeps the file.
    Notifications::KavrelloToastCenter& toasts = Notifications::KavrelloToastCenter::shared();
    ASSERT_TRUE(until([&] { return model().fileTreeStore().selectedIDs() == QList { item(QStringLiteral("ideas.txt")) }; }));
    ASSERT_TRUE(key("Delete"));
    ASSERT_TRUE(until([&] { return toasts.confirmationPanel() != nullptr && toasts.confirmationPanel()->isVisible(); }));
    EXPECT_TRUE(repository.exists(QStringLiteral("ideas.txt")));
    ASSERT_TRUE(click(confirmation()->cancelButton()));
    ASSERT_TRUE(until([&] { return toasts.confirmationPanel() == nullptr; }));
    EXPECT_TRUE(repository.exists(QStringLiteral("ideas.txt")));
    // Confirmed: gone from disk and from the tree.
    ASSERT_TRUE(until([&] { return host().isFocused(); }));
    ASSERT_TRUE(key("Delete"));
    ASSERT_TRUE(until([&] { return toasts.confirmationPanel() != nullptr && toasts.confirmationPanel()->isVisible(); }));
    ASSERT_TRUE(click(confirmation()->confirmButton()));
    ASSERT_TRUE(until([&] { return !repository.exists(QStringLiteral("ideas.txt")) && !inTree(QStringLiteral("ideas.txt")); }));

    // Source Control: README.md's change is staged and committed.
    ASSERT_TRUE(click(host().tabButton(WorkspacePanelTab::sourceControl)));
    ASSERT_TRUE(until([&] { return model().selectedTab() == WorkspacePanelTab::sourceControl; }));
    WorkspacePanel::GitPanelStore& git = model().gitStore();
    const auto readme = [&]() -> std::optional<GitDomain::GitChangedResource> {
        if (!git.state().snapshot)
            return std::nullopt;
        for (const GitDomain::GitChangedResource& resource : git.state().snapshot->resources) {
            if (resource.path == QStringLiteral("README.md"))
                return resource;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(until([&] { return readme() && readme()->group == GitDomain::GitResourceGroup::changes; }, 20000));
    git.stage(*readme());
    ASSERT_TRUE(until([&] { return readme() && readme()->group == GitDomain::GitResourceGroup::staged; }, 20000));
    git.setCommitMessage(QStringLiteral("Say two"));
    git.commit();
    ASSERT_TRUE(until(
        [&] { return repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }) == QStringLiteral("Say two\n"); },
        20000));
    ASSERT_TRUE(until([&] { return git.state().statusMessage == QStringLiteral("Ready") && !readme(); }, 20000));
    EXPECT_EQ(git.commitMessage(*git.state().selectedRepositoryID), QString());
}

// A push the remote refuses is said beside the repository with what the remote said, in the
// layout the tab shows, and stays said after the refresh that follows it. The "…" menu it is run
// from opens within the window, though its button sits at the window's right edge.
TEST_F(WorkspacePanelWindow, APushTheRemoteRefusesShowsItsFailureAndGitsReasonBesideTheRepository)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    const QString remote = repository.addBareRemote();
    QFile hook(remote + QStringLiteral("/hooks/pre-receive"));
    ASSERT_TRUE(hook.open(QIODevice::WriteOnly));
    hook.write("#!/bin/sh\necho 'rejected: policy' >&2\nexit 1\n");
    hook.close();
    hook.setPermissions(hook.permissions() | QFileDevice::ExeOwner);
    repository.append(QStringLiteral("README.md"), "two\n");
    repository.commitAll(QStringLiteral("second"));
    const QString pushedBefore = repository.git({ QStringLiteral("rev-parse"), QStringLiteral("main") }, remote);
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible(); }));
    ASSERT_TRUE(click(host().tabButton(WorkspacePanelTab::sourceControl)));
    ASSERT_TRUE(until([&] { return model().selectedTab() == WorkspacePanelTab::sourceControl && model().gitStore().state().workspaceSnapshot; }, 20000));
    auto* panel = qobject_cast<WorkspacePanel::GitPanelView*>(host().panelView());
    ASSERT_TRUE(panel);

    // More git actions, then Push, with the pointer.
    auto* more = panel->findChild<QToolButton*>(QStringLiteral("rightPanel.sourceControl.moreButton"));
    QMenu* menu = panel->moreMenu();
    ASSERT_TRUE(more && menu);
    ASSERT_TRUE(until([&] { return more->isEnabled(); }, 20000));
    QAction* push = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Push"))
            push = action;
    }
    ASSERT_TRUE(push);
    // Where the menu opens, and a click on its entry, from a timer: a menu may run a loop of its
    // own until it closes.
    QTimer entryClick;
    std::optional<QRect> opened;
    QObject::connect(&entryClick, &QTimer::timeout, [&] {
        if (opened || !menu->isVisible())
            return;
        opened = menu->frameGeometry();
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(push).center());
        QProcess::startDetached(xdotool, { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                             QStringLiteral("1") });
    });
    entryClick.start(50);
    ASSERT_TRUE(click(more));
    ASSERT_TRUE(until([&] { return opened && !menu->isVisible(); }));
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_TRUE(inside.contains(*opened)) << "the menu leaves the window";

    // Beside the repository: its header in the list, whose tip holds git's whole reason, and the
    // status lines over the Commit button, tall enough for all of it.
    const QString reason = QStringLiteral("Push failed\nremote: rejected: policy\n! [remote rejected] main -> main (pre-receive hook declined)\n"
                                          "error: failed to push some refs to '%1'")
                               .arg(remote);
    const QModelIndex repositoryRow = panel->list()->model()->index(0, 0);
    const auto header = [&] { return repositoryRow.data(Qt::AccessibleDescriptionRole).toString(); };
    ASSERT_TRUE(until([&] { return header().startsWith(QStringLiteral("Push failed")); }, 30000)) << header().toStdString();
    EXPECT_EQ(header(), reason);
    EXPECT_EQ(repositoryRow.data(Qt::ToolTipRole).toString(), reason);
    const auto* status = panel->findChild<QLabel*>(QStringLiteral("rightPanel.sourceControl.repositoryStatus"));
    ASSERT_TRUE(status);
    const auto shownWhole = [&] { return status->isVisible() && status->text() == reason && status->height() >= status->heightForWidth(status->width()); };
    ASSERT_TRUE(until(shownWhole)) << status->text().toStdString() << " in " << status->height() << " of " << status->heightForWidth(status->width());
    EXPECT_EQ(repository.git({ QStringLiteral("rev-parse"), QStringLiteral("main") }, remote), pushedBefore) << "the remote kept its branch";
    // A refresh of the state that follows (a change on disk) leaves it in view.
    repository.write(QStringLiteral("notes.txt"), "x\n");
    ASSERT_TRUE(until([&] { return model().gitStore().state().snapshot && model().gitStore().state().snapshot->resources.size() == 1; }, 30000));
    EXPECT_EQ(header(), reason);
    EXPECT_EQ(status->text(), reason);
}

// Two repositories side by side in the workspace's folder: the commit box belongs to the one whose
// rows the user last used, says which it is, and keeps each one's message; Commit commits there.
TEST_F(WorkspacePanelWindow, ACommitGoesToTheRepositoryWhoseRowsWereLastUsedAndTheBoxSaysWhich)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("hello.txt"), "hello\n");
    // "other" sorts before "repo": its section comes first.
    const QString other = repository.sandbox() + QStringLiteral("/other");
    repository.git({ QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main"), other });
    repository.write(QStringLiteral("../other/notes.txt"), "notes\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("notes.txt") }, other);
    repository.git({ QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("other's first") }, other);
    repository.write(QStringLiteral("../other/notes.txt"), "notes, changed\n");
    const auto lastCommit = [&](const QString& folder) {
        return repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }, folder).trimmed();
    };
    ASSERT_NO_FATAL_FAILURE(enter(repository, repository.sandbox()));
    auto* panel = showSourceControl();
    ASSERT_TRUE(panel);
    const auto row = [&](const QString& path) { return changeRow(*panel, path); };
    ASSERT_TRUE(until([&] { return panel->list()->isVisible() && row(QStringLiteral("notes.txt")).isValid() && row(QStringLiteral("hello.txt")).isValid(); },
        30000));
    const auto cell = [&](const QString& path) { return panel->list()->visualRect(row(path)); };
    const auto target = [&] { return shown<QLabel>(*panel, QStringLiteral("rightPanel.sourceControl.commitRepository")); };
    const auto editor = [&] { return shown<QPlainTextEdit>(*panel, QStringLiteral("rightPanel.sourceControl.commitEditor")); };
    const auto says = [&](const QString& text) { return target() && target()->text() == text; };
    QWidget* rows = panel->list()->viewport();
    // A click on a row opens All Changes at it, which takes the keys once it is built.
    const auto reviewShown = [&](const QString& path) {
        const auto* view = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return view && view->isVisible() && !view->model().isBuilding() && view->model().fileIndex(path) && QApplication::focusWidget()
            && view->isAncestorOf(QApplication::focusWidget());
    };

    // A click on a row of other: its box. Staging hello.txt in repo: repo's box.
    ASSERT_TRUE(clickAt(*rows, cell(QStringLiteral("notes.txt")).center()));
    ASSERT_TRUE(until([&] { return says(QStringLiteral("Commit to other")); })) << (target() ? target()->text().toStdString() : "no box names its repository");
    ASSERT_TRUE(until([&] { return reviewShown(QStringLiteral("notes.txt")); }));
    ASSERT_TRUE(clickAt(*rows, WorkspacePanel::GitResourceRowView::checkBox(cell(QStringLiteral("hello.txt"))).center()));
    ASSERT_TRUE(until([&] {
        return repository.git({ QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only") }) == QStringLiteral("hello.txt\n")
            && row(QStringLiteral("hello.txt")).isValid();
    }));
    ASSERT_TRUE(until([&] { return says(QStringLiteral("Commit to repo")); }));
    ASSERT_TRUE(editor());
    ASSERT_TRUE(click(editor()));
    ASSERT_TRUE(type(QStringLiteral("Add hello")));
    ASSERT_TRUE(until([&] { return editor()->toPlainText() == QStringLiteral("Add hello"); }));

    // other's row again: its own, empty message; repo's row: the message typed for repo.
    ASSERT_TRUE(clickAt(*rows, cell(QStringLiteral("notes.txt")).center()));
    ASSERT_TRUE(until([&] { return says(QStringLiteral("Commit to other")) && editor()->toPlainText().isEmpty(); }));
    ASSERT_TRUE(clickAt(*rows, cell(QStringLiteral("hello.txt")).center()));
    ASSERT_TRUE(until([&] { return says(QStringLiteral("Commit to repo")) && editor()->toPlainText() == QStringLiteral("Add hello"); }));

    auto* commit = shown<QPushButton>(*panel, QStringLiteral("rightPanel.sourceControl.commitButton"));
    ASSERT_TRUE(commit);
    ASSERT_TRUE(until([&] { return commit->isEnabled(); }));
    ASSERT_TRUE(click(commit));
    ASSERT_TRUE(until([&] { return lastCommit(repository.path()) == QStringLiteral("Add hello"); }, 30000))
        << model().gitStore().state().statusMessage.value_or(QString()).toStdString();
    EXPECT_EQ(lastCommit(other), QStringLiteral("other's first"));
    const auto* failure = shown<QLabel>(*panel, QStringLiteral("rightPanel.sourceControl.repositoryStatus"));
    EXPECT_FALSE(model().gitStore().state().failure.has_value()) << (failure ? failure->text().toStdString() : std::string());
}

// With a merge conflict, a click on the file under CONFLICTS opens All Changes with that file once,
// its conflict markers shown; an untracked folder is listed by its name.
TEST_F(WorkspacePanelWindow, AConflictOpensOnceWithItsMarkersAndAnUntrackedFolderHasItsName)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("story.txt"), "one\ntwo\nthree\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("theirs") });
    repository.write(QStringLiteral("story.txt"), "one\nTWO theirs\nthree\n");
    repository.commitAll(QStringLiteral("theirs"));
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    repository.write(QStringLiteral("story.txt"), "one\nTWO ours\nthree\n");
    repository.commitAll(QStringLiteral("ours"));
    ASSERT_FALSE(repository.tryGit({ QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("theirs") }).ok());
    repository.write(QStringLiteral("build/out.o"), "x");
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    auto* panel = showSourceControl();
    ASSERT_TRUE(panel);
    const auto row = [&](const QString& path) { return changeRow(*panel, path); };
    ASSERT_TRUE(until([&] { return panel->list()->isVisible() && row(QStringLiteral("story.txt")).isValid() && row(QStringLiteral("build/")).isValid(); }, 30000));

    // The untracked folder's row writes its name on its upper line.
    const QRect folderCell = panel->list()->visualRect(row(QStringLiteral("build/")));
    const QImage folderRow = panel->list()->viewport()->grab(folderCell).toImage();
    const QRect nameLine = WorkspacePanel::GitResourceRowView::nameLine(QRect(QPoint(0, 0), folderCell.size()));
    const QColor background = folderRow.pixelColor(nameLine.right() - 2, nameLine.top());
    int ink = 0;
    for (int y = nameLine.top(); y <= nameLine.bottom(); ++y) {
        for (int x = nameLine.left(); x < nameLine.left() + 60 && x <= nameLine.right(); ++x)
            ink += std::abs(qGray(folderRow.pixel(x, y)) - qGray(background.rgb())) > 60;
    }
    EXPECT_GT(ink, 20) << "the folder's row shows no name";

    // A click on the conflicted file: All Changes with it once, markers and both sides in it.
    const QPoint at = panel->list()->viewport()->mapToGlobal(panel->list()->visualRect(row(QStringLiteral("story.txt"))).center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    const auto review = [&] {
        auto* view = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return view && view->isVisible() && !view->model().isBuilding() && view->model().fileCount() >= 1 ? view : nullptr;
    };
    ASSERT_TRUE(until([&] { return review() != nullptr; }, 30000)) << "All Changes did not open";
    const auto conflicted = review()->model().fileIndex(QStringLiteral("story.txt"));
    ASSERT_TRUE(conflicted);
    EXPECT_EQ(review()->model().fileCount(), 2) << "story.txt once, and build/out.o";
    // What the buffer shows.
    const QString text = review()->model().coordinator().text();
    EXPECT_TRUE(text.contains(QStringLiteral("<<<<<<< HEAD\nTWO ours\n=======\nTWO theirs\n>>>>>>> theirs\n"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<<<<<<< HEAD")), 1);
}

// A file's diff, opened from its row's menu, shows what git says of the file whenever that
// changes, with the Files tab shown instead of Source Control: an edit saved by another program,
// `git add`, then a new edit and `git checkout --` of it. The tab stays the one tab, unselected
// by nothing and opened by nothing else.
TEST_F(WorkspacePanelWindow, AFilesDiffFollowsEditsStagingAndCheckoutWhileItIsOpen)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("story.txt"), "one\ntwo\nthree\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("story.txt"), "one\nTWO\nthree\n");
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    auto* panel = showSourceControl();
    ASSERT_TRUE(panel);
    const auto row = [&] { return changeRow(*panel, QStringLiteral("story.txt")); };
    ASSERT_TRUE(until([&] { return panel->list()->isVisible() && row().isValid(); }, 30000));

    QMenu* menu = rightClick(*panel->list(), row());
    ASSERT_TRUE(menu);
    ASSERT_TRUE(choose(*menu, QStringLiteral("Open Diff in New Tab")));

    // What the diff on screen shows: its text, or the line of its empty state.
    const auto shown = [&] {
        for (const auto* view : window->findChildren<EditorUI::UnifiedDiffEditorView*>()) {
            if (!view->isVisible())
                continue;
            if (const auto* empty = view->findChild<EditorUI::EditorDiffEmptyState*>(); empty && empty->isVisible())
                return empty->message();
            return view->model().coordinator().text();
        }
        return QString();
    };
    ASSERT_TRUE(until([&] { return shown().contains(QStringLiteral("TWO")); }, 30000)) << shown().toStdString();
    ASSERT_TRUE(click(host().tabButton(WorkspacePanelTab::files)));
    ASSERT_TRUE(until([&] { return !model().isSourceControlShown(); }));
    const auto tabs = [&] {
        const auto& groups = activeWorkbench().windowState().groups;
        return groups.isEmpty() ? 0 : groups.cbegin()->tabs.size();
    };
    ASSERT_EQ(tabs(), 1);
    const auto stored = [&] {
        const auto& groups = activeWorkbench().windowState().groups;
        const auto document = groups.isEmpty() || groups.cbegin()->tabs.empty() ? std::nullopt
                                                                               : activeWorkbench().comparisonDocument(groups.cbegin()->tabs.front());
        return document ? document->right.text : QString();
    };

    // Typed into the diff: written to the file, and the diff that follows the write is the one
    // on screen already, which keeps the keyboard for the next key.
    auto* diffView = window->findChild<EditorUI::UnifiedDiffEditorView*>();
    ASSERT_TRUE(diffView && diffView->isVisible() && diffView->model().isEditable());
    auto* text = diffView->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(click(text->viewport()));
    ASSERT_TRUE(until([&] { return text->hasFocus(); }));
    ASSERT_TRUE(key("ctrl+Home"));
    ASSERT_TRUE(type(QStringLiteral("!")));
    ASSERT_TRUE(until([&] { return stored().startsWith(QStringLiteral("!one")); }, 30000)) << stored().toStdString();
    EXPECT_EQ(repository.read(QStringLiteral("story.txt")), "!one\nTWO\nthree\n");
    EXPECT_EQ(window->findChild<EditorUI::UnifiedDiffEditorView*>(), diffView);
    EXPECT_TRUE(diffView->isVisible());
    EXPECT_TRUE(text->hasFocus());
    ASSERT_TRUE(type(QStringLiteral("?")));
    EXPECT_TRUE(until([&] { return repository.read(QStringLiteral("story.txt")) == "!?one\nTWO\nthree\n"; }, 30000));
    ASSERT_TRUE(until([&] { return stored().startsWith(QStringLiteral("!?one")); }, 30000)) << stored().toStdString();

    // An agent saves another line.
    repository.write(QStringLiteral("story.txt"), "one\nTWO\nthree\nfour, from the agent\n");
    ASSERT_TRUE(until([&] { return shown().contains(QStringLiteral("four, from the agent")); }, 30000)) << shown().toStdString();

    // Staged: no unstaged change is left to show.
    repository.git({ QStringLiteral("add"), QStringLiteral("story.txt") });
    EXPECT_TRUE(until([&] { return shown() == QStringLiteral("No textual changes to display"); }, 30000)) << shown().toStdString();

    // Changed again, then checked out: the change comes, then goes.
    repository.write(QStringLiteral("story.txt"), "one\nTWO\nthree\nfour, from the agent\nfive\n");
    EXPECT_TRUE(until([&] { return shown().contains(QStringLiteral("five")); }, 30000)) << shown().toStdString();
    repository.git({ QStringLiteral("checkout"), QStringLiteral("--"), QStringLiteral("story.txt") });
    EXPECT_TRUE(until([&] { return shown() == QStringLiteral("No textual changes to display"); }, 30000)) << shown().toStdString();
    EXPECT_EQ(tabs(), 1);
    EXPECT_EQ(repository.read(QStringLiteral("story.txt")), "one\nTWO\nthree\nfour, from the agent\n");
}

// Clicking a file's editor tab selects that file in the Files tab, its folder opened, as the tree
// shows it (the row's accessible state), without the user looking for it.
TEST_F(WorkspacePanelWindow, ClickingAFileTabSelectsItsFileInTheFilesTab)
{
    QTemporaryDir project;
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("src")));
    for (const char* name : { "src/main.c", "README.md" }) {
        QFile file(project.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
    const QString root = QDir::cleanPath(project.path());

    ASSERT_TRUE(until([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(type(QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"").arg(root)));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(until([&] { return model().rootsSignature() == root; }, 20000));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && model().selectedTab() == WorkspacePanelTab::files; }));

    // Two files open in tabs, README.md last and so in front.
    store().perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(project.filePath(QStringLiteral("src/main.c"))) });
    store().perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(project.filePath(QStringLiteral("README.md"))) });
    const auto tab = [&](const char* name) {
        auto* view = window->findChild<EditorWorkbench::EditorWorkbenchTabView*>(QString::fromLatin1(name));
        return view != nullptr && view->isVisible() ? view : nullptr;
    };
    ASSERT_TRUE(until([&] { return tab("editor.tab.main-c") && tab("editor.tab.README-md"); }));
    ASSERT_TRUE(until([&] { return tab("editor.tab.README-md")->accessibleDescription() == QStringLiteral("selected"); }));

    ASSERT_TRUE(click(tab("editor.tab.main-c")));
    ASSERT_TRUE(until([&] { return tab("editor.tab.main-c")->accessibleDescription() == QStringLiteral("selected"); }));
    // The tree shows src opened and main.c as its one selected row.
    auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("rightPanel.files.tree"));
    ASSERT_NE(tree, nullptr);
    const auto rowState = [&](const QString& identifier) { return treeRow(*tree, identifier).data(Qt::AccessibleDescriptionRole).toString(); };
    EXPECT_TRUE(until([&] {
        return tree->isVisible() && rowState(QStringLiteral("rightPanel.files.item.main.c")) == QStringLiteral("selected")
            && rowState(QStringLiteral("rightPanel.files.item.README.md")) == QStringLiteral("notSelected");
    }));
    EXPECT_EQ(model().fileTreeStore().selectedIDs(), QList { item(QStringLiteral("src/main.c")) });
}

// A file opens in the group the user last used: after a tab's Split Right, the new group, where a
// click in the tree on a file the left group shows opens it too; after a click in the left
// group's text, that group, where the palette opens the next file.
TEST_F(WorkspacePanelWindow, AFileOpensInTheGroupTheUserLastUsed)
{
    QTemporaryDir project;
    for (const char* name : { "a.txt", "b.txt" }) {
        QFile file(project.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name) + " text\n");
    }
    const QString root = QDir::cleanPath(project.path());
    enter(root);
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && model().selectedTab() == WorkspacePanelTab::files; }));
    const QUrl a = QUrl::fromLocalFile(project.filePath(QStringLiteral("a.txt")));
    const QUrl b = QUrl::fromLocalFile(project.filePath(QStringLiteral("b.txt")));
    store().perform(KavrelloCommand::OpenWorkspacePath { a });
    EditorWorkbench::EditorWorkbenchStore& bench = activeWorkbench();
    const auto holds = [&](const EditorDomain::EditorGroupID& id, const QUrl& file) {
        const EditorDomain::EditorGroup group = bench.windowState().groups.value(id);
        return std::ranges::any_of(group.tabs, [&](const EditorDomain::EditorTab& tab) {
            return EditorWorkbench::EditorWorkbenchStore::standardized(tab.bufferID) == EditorWorkbench::EditorWorkbenchStore::standardized(file);
        });
    };
    const auto shows = [&](const EditorDomain::EditorGroupID& id, const QUrl& file) {
        const EditorDomain::EditorTab* tab = bench.windowState().groups.value(id).activeTab();
        return tab && EditorWorkbench::EditorWorkbenchStore::standardized(tab->bufferID) == EditorWorkbench::EditorWorkbenchStore::standardized(file);
    };
    const auto textOf = [&](const EditorDomain::EditorGroupID& id) -> EditorUI::EditorTextView* {
        for (auto* view : window->findChildren<EditorWorkbench::EditorWorkbenchGroupView*>()) {
            if (view->isVisible() && view->groupID() == id && view->editor())
                return view->editor()->findChild<EditorUI::EditorTextView*>();
        }
        return nullptr;
    };
    ASSERT_TRUE(until([&] { return bench.windowState().focusedGroupID && textOf(*bench.windowState().focusedGroupID); }));
    const EditorDomain::EditorGroupID left = *bench.windowState().focusedGroupID;
    ASSERT_TRUE(click(textOf(left)));
    ASSERT_TRUE(until([&] { return textOf(left)->hasFocus(); }));

    // Split Right from the tab's menu.
    auto* tab = window->findChild<EditorWorkbench::EditorWorkbenchTabView*>(QStringLiteral("editor.tab.a-txt"));
    ASSERT_TRUE(tab != nullptr && tab->isVisible());
    const QPoint onTab = tab->mapToGlobal(tab->rect().center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(onTab.x()), QString::number(onTab.y()) }) && tool({ QStringLiteral("click"), QStringLiteral("3") }));
    QMenu* menu = nullptr;
    ASSERT_TRUE(until([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr && menu->isVisible(); }));
    ASSERT_TRUE(choose(*menu, QStringLiteral("Split Right")));
    ASSERT_TRUE(until([&] { return bench.windowState().groups.size() == 2 && QApplication::activePopupWidget() == nullptr; }));
    EditorDomain::EditorGroupID right = left;
    for (auto it = bench.windowState().groups.cbegin(); it != bench.windowState().groups.cend(); ++it) {
        if (it.key() != left)
            right = it.key();
    }
    ::Testing::drainPostedEvents();
    EXPECT_EQ(bench.windowState().focusedGroupID, right) << "the new group is the one in use";

    // A click in the tree on the file the left group shows opens it in the new group.
    auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("rightPanel.files.tree"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(until([&] { return tree->isVisible() && treeRow(*tree, QStringLiteral("rightPanel.files.item.a.txt")).isValid(); }));
    const QPoint row = tree->viewport()->mapToGlobal(tree->visualRect(treeRow(*tree, QStringLiteral("rightPanel.files.item.a.txt"))).center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(row.x()), QString::number(row.y()) }) && tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(until([&] { return shows(right, a) && textOf(right) && textOf(right)->hasFocus(); })) << "the new group stayed empty";
    EXPECT_TRUE(shows(left, a));

    // A click in the left group's text, which then has the keyboard: the palette opens there.
    CommandPalette::CommandPaletteStore& palette = window->rootView().context().commandPaletteStore();
    const auto open = [&](const char* chord, const QString& query, const QString& title) {
        return key(chord) && until([&] { return palette.state().isPresented; }) && type(query) && until([&] {
            const auto selected = palette.state().selectedItem();
            return selected && selected->title == title;
        }) && key("Return") && until([&] { return !palette.state().isPresented; });
    };
    ASSERT_TRUE(click(textOf(left)));
    EXPECT_TRUE(until([&] { return textOf(left)->hasFocus(); })) << "the keyboard went to the other group's text";
    EXPECT_TRUE(until([&] { return bench.windowState().focusedGroupID == left; }));
    ASSERT_TRUE(open("ctrl+p", QStringLiteral("b.txt"), QStringLiteral("b.txt")));
    EXPECT_TRUE(until([&] { return shows(left, b); })) << "b.txt did not open on the left";
    EXPECT_FALSE(holds(right, b));
    EXPECT_TRUE(shows(right, a)) << "the right group changed";
}

// With the keyboard in an editor, a click on the Search tab gives its field the keys: what the user
// types is the search, and the file in the editor is left as it was.
TEST_F(WorkspacePanelWindow, ClickingTheSearchTabPutsTheKeysInItsField)
{
    QTemporaryDir project;
    QFile readme(project.filePath(QStringLiteral("README.md")));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("text\n");
    readme.close();
    const QString root = QDir::cleanPath(project.path());
    ASSERT_NO_FATAL_FAILURE(enter(root));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && model().selectedTab() == WorkspacePanelTab::files; }));

    store().perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(project.filePath(QStringLiteral("README.md"))) });
    ASSERT_TRUE(until([&] {
        return window->rootView().context().focusCoordinator()->focusedTarget() == KavrelloFocusTarget::editorPanel()
            && QApplication::focusWidget() != nullptr && !host().isAncestorOf(QApplication::focusWidget());
    }));

    ASSERT_TRUE(click(host().tabButton(WorkspacePanelTab::search)));
    ASSERT_TRUE(until([&] { return model().selectedTab() == WorkspacePanelTab::search; }));
    const auto field = [&] { return host().findChild<WorkspacePanel::SearchPanelSearchField*>(QStringLiteral("rightPanel.search.input")); };
    ASSERT_TRUE(until([&] { return field() != nullptr && field()->isVisible(); }));
    // The field has the keys once the tab's click and the window's focus have settled.
    EXPECT_TRUE(until([&] { return QApplication::focusWidget() == field() && host().isFocused(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    ASSERT_TRUE(type(QStringLiteral("text")));
    EXPECT_TRUE(until([&] { return field()->text() == QStringLiteral("text"); })) << field()->text().toStdString();
    // The search it starts finds the file, and is over before the window goes.
    EXPECT_TRUE(until([&] { return model().searchStore().state().results.size() == 1; }));
    EXPECT_EQ(readFile(project.filePath(QStringLiteral("README.md"))), QByteArray("text\n"));
}

// A search reads every file the tree could show and says under its results what it did: a word
// only in a file too large to read, which it names; a word only in a checkout git linked under
// the folder as a worktree, which it names as left out; a word in the last of 401 files, found; a
// word in every file, shown up to the result limit.
TEST_F(WorkspacePanelWindow, ASearchReadsEveryFileAndSaysWhatItLeftOut)
{
    GitTestRepository repository;
    repository.write("README.md", "read me\n");
    repository.commitAll("base");
    repository.git({ "worktree", "add", "-q", "-b", "manual", ".worktrees/manual" });
    repository.write(".worktrees/manual/only-here.txt", "worktreeonlyword\n");
    QByteArray large(1'300'000, 'x');
    large += "\nlargefileword\n";
    repository.write("logs/big.log", large);
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    ASSERT_TRUE(showSearch());
    const auto field = [&] { return searchField(); };
    const auto* summary = host().findChild<QLabel*>(QStringLiteral("rightPanel.search.summary"));
    ASSERT_TRUE(summary);
    int searches = 0;
    const QObject counting; // ends the count with the test's body
    QObject::connect(&model(), &KavrelloWorkspacePanelModel::searchFinished, &counting, [&] { ++searches; });
    // Types a query into the field and waits for the search of the whole text to be shown.
    const auto searchFor = [&](const QString& text) {
        field()->clear();
        EXPECT_TRUE(type(text));
        EXPECT_TRUE(until([&] { return field()->text() == text; }));
        const int before = searches;
        return until([&] { return searches > before && model().searchStore().state().coverage && summary->text() == WorkspacePanel::SearchPanelView::summaryText(model().searchStore().state()); });
    };

    const QString name = QFileInfo(repository.path()).fileName();
    ASSERT_TRUE(searchFor(QStringLiteral("largefileword")));
    const QString leftOut = QStringLiteral("1 file over 500 KB not searched: %1/logs/big.log\nNested worktree not searched: %1/.worktrees/manual").arg(name);
    EXPECT_EQ(summary->text(), QStringLiteral("No results\nSearched 1 file\n") + leftOut) << summary->text().toStdString();
    ASSERT_TRUE(searchFor(QStringLiteral("worktreeonlyword")));
    EXPECT_TRUE(model().searchStore().state().results.isEmpty());
    EXPECT_EQ(summary->text(), QStringLiteral("No results\nSearched 1 file\n") + leftOut) << summary->text().toStdString();
    // Right under the input, not at the panel's foot.
    EXPECT_LT(summary->geometry().top(), host().height() / 2);

    // 400 more files than the README, the word in the last the tree lists: found.
    for (int i = 0; i < 400; ++i)
        repository.write(QStringLiteral("src/f%1.c").arg(i), i == 399 ? "int other;\nint func_0_1;\n" : "int other;\n");
    ASSERT_TRUE(searchFor(QStringLiteral("func_0_1")));
    ASSERT_EQ(model().searchStore().state().results.size(), 1);
    EXPECT_EQ(model().searchStore().state().results.constFirst().path, name + QStringLiteral("/src/f399.c"));
    EXPECT_EQ(summary->text(), QStringLiteral("Searched 401 files\n") + leftOut) << summary->text().toStdString();
    auto* results = host().findChild<QAbstractItemView*>(QStringLiteral("rightPanel.search.results"));
    ASSERT_TRUE(results);
    ASSERT_EQ(results->model()->rowCount(), 1);
    EXPECT_EQ(results->model()->index(0, 0).data().toString(), name + QStringLiteral("/src/f399.c"));
    // A word in every one of them: the search stops at its most results, and says that too.
    ASSERT_TRUE(searchFor(QStringLiteral("int other")));
    ASSERT_EQ(model().searchStore().state().results.size(), 120);
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("Showing the first 120 results\nSearched 120 files\n"))) << summary->text().toStdString();
}

// What git ignores is left out of the Files tab and the Search tab: a build folder listed in the
// repository's info/exclude, and a folder a nested ignore file names; a file git tracks in spite of
// the rules stays.
TEST_F(WorkspacePanelWindow, TheFilesAndSearchTabsLeaveOutWhatGitIgnores)
{
    GitTestRepository repository;
    repository.write(".gitignore", "*.log\n");
    repository.write("pkg/.gitignore", "gen/\n");
    repository.write(".git/info/exclude", "build/\n");
    for (const char* file : { "main.c", "pkg/src.c", "pkg/gen/g.c", "build/out.c", "a.log", "tracked.log" })
        repository.write(QString::fromLatin1(file), "int needle;\n");
    repository.commitAll("base");
    // Tracked in spite of the rules: git does not ignore it.
    repository.git({ "add", "-f", "tracked.log" });
    ASSERT_NO_FATAL_FAILURE(enter(repository));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && host().isFocused() && !model().fileTreeStore().selectedIDs().isEmpty(); }));
    auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("rightPanel.files.tree"));
    ASSERT_NE(tree, nullptr);
    const auto shows = [&](const char* name) { return treeRow(*tree, QStringLiteral("rightPanel.files.item.") + QLatin1String(name)).isValid(); };
    ASSERT_TRUE(key("Right"));
    ASSERT_TRUE(until([&] { return shows("main.c") && shows("pkg"); }));
    EXPECT_FALSE(shows("build"));
    EXPECT_FALSE(shows("a.log"));
    EXPECT_TRUE(shows("tracked.log"));
    model().fileTreeStore().selectItem(item(QStringLiteral("pkg")));
    ASSERT_TRUE(key("Right"));
    ASSERT_TRUE(until([&] { return shows("src.c"); }));
    EXPECT_FALSE(shows("gen"));

    ASSERT_TRUE(showSearch());
    ASSERT_TRUE(type(QStringLiteral("needle")));
    const QString name = QFileInfo(repository.path()).fileName();
    const auto found = [&] {
        QStringList paths;
        for (const auto& result : model().searchStore().state().results)
            paths << result.path;
        paths.sort();
        return paths;
    };
    EXPECT_TRUE(until([&] { return model().searchStore().state().coverage && found() == QStringList { name + "/main.c", name + "/pkg/src.c", name + "/tracked.log" }; }))
        << found().join(u' ').toStdString();
}

// The window with file modes applied to root as to a user (set before it starts the threads that
// list folders), so that a folder of mode 000 is one it cannot read.
class WorkspacePanelWindowUnderFileModes : public WorkspacePanelWindow {
protected:
    void SetUp() override
    {
        permissions_ = std::make_unique<::Testing::FilePermissionsApply>();
        WorkspacePanelWindow::SetUp();
    }
    void TearDown() override
    {
        WorkspacePanelWindow::TearDown();
        permissions_.reset();
    }

    std::unique_ptr<::Testing::FilePermissionsApply> permissions_;
};

// A folder the system will not list shows in the Files tab as one that cannot be read, not as an
// empty one, and the Search tab names it among what it did not search.
TEST_F(WorkspacePanelWindowUnderFileModes, AFolderThatCannotBeReadSaysSoInFilesAndSearch)
{
    QTemporaryDir project;
    const QString root = QDir::cleanPath(project.path());
    for (const char* name : { "locked/secret.txt", "open.txt" }) {
        QDir(root).mkpath(QFileInfo(root + u'/' + QLatin1String(name)).path());
        QFile file(root + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("needle\n");
    }
    const ::Testing::UnreadableFolder locked(root + QStringLiteral("/locked"));
    // The listings run on the pool's threads: they must be refused there too (a thread an earlier
    // test of this process made keeps root's override; ctest runs each test on its own).
    const QByteArray lockedPath = QFile::encodeName(root + QStringLiteral("/locked"));
    const bool refusedOnThePool = QtConcurrent::run([lockedPath] {
        DIR* listed = ::opendir(lockedPath.constData());
        const bool refused = !listed && errno == EACCES;
        if (listed)
            ::closedir(listed);
        return refused;
    }).result();
    if (!locked.refused || !refusedOnThePool)
        GTEST_SKIP() << "this process lets the test list a folder of mode 000";
    ASSERT_NO_FATAL_FAILURE(enter(root));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && host().isFocused() && !model().fileTreeStore().selectedIDs().isEmpty(); }));
    auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("rightPanel.files.tree"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(key("Right"));
    const auto lockedRow = [&] { return treeRow(*tree, QStringLiteral("rightPanel.files.item.locked")); };
    ASSERT_TRUE(until([&] { return lockedRow().isValid(); }));
    model().fileTreeStore().selectItem(item(QStringLiteral("locked")));
    ASSERT_TRUE(key("Right"));
    EXPECT_TRUE(until([&] { return lockedRow().data(Qt::ToolTipRole).toString() == QStringLiteral("Cannot be read: Permission denied"); }))
        << lockedRow().data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_FALSE(treeRow(*tree, QStringLiteral("rightPanel.files.item.secret.txt")).isValid());

    ASSERT_TRUE(showSearch());
    ASSERT_TRUE(type(QStringLiteral("needle")));
    const auto* summary = host().findChild<QLabel*>(QStringLiteral("rightPanel.search.summary"));
    ASSERT_TRUE(summary);
    const QString name = QFileInfo(root).fileName();
    EXPECT_TRUE(until([&] { return summary->text() == QStringLiteral("Searched 1 file\nFolder that cannot be read, not searched: %1/locked").arg(name); }))
        << summary->text().toStdString();
}

// The Search tab shows the active workspace's results: the text searched in one workspace is
// searched again in the next one opened, and in the first once it is active again.
TEST_F(WorkspacePanelWindow, TheSearchTabFollowsTheActiveWorkspace)
{
    QTemporaryDir first, second;
    for (const auto& [folder, file] : { std::pair { &first, "first.txt" }, std::pair { &second, "second.txt" } }) {
        QFile text(folder->filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("a sharedword here\n");
    }
    const QString firstRoot = QDir::cleanPath(first.path()), secondRoot = QDir::cleanPath(second.path());
    ASSERT_NO_FATAL_FAILURE(enter(firstRoot));
    ASSERT_TRUE(showSearch());
    ASSERT_TRUE(type(QStringLiteral("sharedword")));
    // The rows the tab shows.
    const auto shown = [&] {
        QStringList rows;
        auto* results = host().findChild<QAbstractItemView*>(QStringLiteral("rightPanel.search.results"));
        for (int row = 0; results && row < results->model()->rowCount(); ++row)
            rows << results->model()->index(row, 0).data().toString();
        return rows;
    };
    const QString firstRow = QFileInfo(firstRoot).fileName() + QStringLiteral("/first.txt");
    const QString secondRow = QFileInfo(secondRoot).fileName() + QStringLiteral("/second.txt");
    ASSERT_TRUE(until([&] { return shown() == QStringList { firstRow }; })) << shown().join(u' ').toStdString();

    // A new workspace, its shell taken into the other folder.
    KavrelloWorkspaceStore& workspaces = store().workspaceStore();
    const QUuid firstWorkspace = *workspaces.activeWorkspaceAreaID();
    store().perform(KavrelloCommand::CreateWorkspaceArea {});
    ASSERT_TRUE(until([&] { return workspaces.activeWorkspaceAreaID() != firstWorkspace; }));
    ASSERT_NO_FATAL_FAILURE(enter(secondRoot));
    EXPECT_TRUE(until([&] { return shown() == QStringList { secondRow }; })) << shown().join(u' ').toStdString();
    EXPECT_EQ(model().searchStore().state().query.text, QStringLiteral("sharedword"));

    // Back to the first with Ctrl+Tab.
    ASSERT_TRUE(tool({ QStringLiteral("keydown"), QStringLiteral("ctrl") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Tab") }));
    ASSERT_TRUE(tool({ QStringLiteral("keyup"), QStringLiteral("ctrl") }));
    ASSERT_TRUE(until([&] { return workspaces.activeWorkspaceAreaID() == firstWorkspace; }));
    EXPECT_TRUE(until([&] { return shown() == QStringList { firstRow }; })) << shown().join(u' ').toStdString();
}

// A right-click on a row selects it, as a left one does, before its menu opens; its Rename puts the
// name without its extension in the field's selection, so typing keeps ".txt".
TEST_F(WorkspacePanelWindow, RightClickSelectsTheRowAndRenameSelectsTheNameWithoutItsExtension)
{
    QTemporaryDir project;
    for (const char* name : { "alpha.md", "notes.txt" }) {
        QFile file(project.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text\n");
    }
    const QString root = QDir::cleanPath(project.path());
    ASSERT_NO_FATAL_FAILURE(enter(root));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && host().isFocused(); }));
    ASSERT_TRUE(key("Right"));
    auto* tree = window->findChild<QAbstractItemView*>(QStringLiteral("rightPanel.files.tree"));
    ASSERT_NE(tree, nullptr);
    const auto rowIndex = [&](const QString& identifier) { return treeRow(*tree, identifier); };
    const QString notesRow = QStringLiteral("rightPanel.files.item.notes.txt");
    ASSERT_TRUE(until([&] { return tree->isVisible() && rowIndex(notesRow).isValid(); }));
    // Another row holds the selection: the root's, selected as the panel took the keys.
    ASSERT_TRUE(until([&] { return rowIndex(QStringLiteral("rightPanel.files.item.alpha.md")).isValid(); }));
    ASSERT_FALSE(model().fileTreeStore().selectedIDs().isEmpty());
    ASSERT_FALSE(model().fileTreeStore().selectedIDs().contains(item(QStringLiteral("notes.txt"))));

    QMenu* menu = rightClick(*tree, rowIndex(notesRow));
    ASSERT_TRUE(menu);
    EXPECT_EQ(rowIndex(notesRow).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("selected"));
    EXPECT_EQ(model().fileTreeStore().selectedIDs(), QList { item(QStringLiteral("notes.txt")) });
    ASSERT_TRUE(choose(*menu, QStringLiteral("Rename")));
    const auto field = [] {
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return focused && focused->objectName() == QStringLiteral("rightPanel.files.inlineEditor") ? focused : nullptr;
    };
    ASSERT_TRUE(until([&] { return field() != nullptr; }));
    EXPECT_EQ(field()->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(field()->selectedText(), QStringLiteral("notes"));
    ASSERT_TRUE(type(QStringLiteral("ideas")));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(until([&] { return QFileInfo::exists(project.filePath(QStringLiteral("ideas.txt"))); }));
}

// New Folder with a name holding "/" makes nothing, and a toast says so and why.
TEST_F(WorkspacePanelWindow, ANewFolderNamedWithASlashIsRefusedAndSaysWhy)
{
    QTemporaryDir project;
    const QString root = QDir::cleanPath(project.path());
    ASSERT_NO_FATAL_FAILURE(enter(root));
    ASSERT_TRUE(key("ctrl+alt+shift+e"));
    ASSERT_TRUE(until([&] { return host().isVisible() && model().selectedTab() == WorkspacePanelTab::files; }));
    auto* files = qobject_cast<WorkspacePanel::FileTreePanelView*>(host().panelView());
    ASSERT_TRUE(files && files->header() && files->header()->newFolderButton());
    ASSERT_TRUE(until([&] { return files->header()->newFolderButton()->isVisible(); }));
    ASSERT_TRUE(click(files->header()->newFolderButton()));
    const auto field = [] {
        auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return focused && focused->objectName() == QStringLiteral("rightPanel.files.inlineEditor") ? focused : nullptr;
    };
    ASSERT_TRUE(until([&] { return field() != nullptr; }));
    ASSERT_TRUE(type(QStringLiteral("made/deep")));
    ASSERT_TRUE(until([&] { return field() && field()->text() == QStringLiteral("made/deep"); }));
    ASSERT_TRUE(key("Return"));

    const auto toastLine = [](const char* part) -> QString {
        QWidget* panel = Notifications::KavrelloToastCenter::shared().notifyPanel();
        const auto* label = panel ? panel->findChild<QLabel*>(QStringLiteral("kavrello.toast.info.") + QLatin1String(part)) : nullptr;
        return label && label->isVisible() ? label->text() : QString();
    };
    ASSERT_TRUE(until([&] { return !toastLine("title").isEmpty(); })) << "nothing said";
    EXPECT_EQ(toastLine("title"), QStringLiteral("Could not create the folder"));
    EXPECT_EQ(toastLine("detail"), QStringLiteral("\u201cmade/deep\u201d: a name cannot contain \u201c/\u201d."));
    EXPECT_FALSE(QFileInfo::exists(project.filePath(QStringLiteral("made"))));
    EXPECT_FALSE(model().fileTreeStore().state().inlineEdit.has_value());
}

} // namespace Kavrello::Testing

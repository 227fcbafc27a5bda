/*
 * Works the source control panel from outside: keys, clicks, menu entries and typed text go in,
 * and the tests read the commands on the bus, the store's state and the texts on show. The store
 * comes from a fixture whose first rows are a staged file and a changed one. Tests about several
 * repositories hand it a workspace snapshot, which switches the view to its other layout. Click
 * delays run on timers that the test advances itself, so waiting costs no real time. Toolbar
 * commands leave the store busy, so the test that runs them in a row clears that flag before each.
 */
#include "PanelViewTestSupport.h"

#include "WorkspacePanel/Preview/WorkspacePanelFixtures.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/GitResourceListView.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace PanelTesting;
using namespace WorkspacePanel;
using C = WorkspacePanelCommand;
using GitDomain::GitCommand;
using GitDomain::GitResourceGroup;

namespace {

// The initialisers run in the order the members are written. The store needs the recorder's bus,
// and the view needs the store and the services, so the view stays last; it is also destroyed
// first, while the store it was given still exists.
struct GitView {
    RecordingBus recording;
    std::unique_ptr<GitPanelStore> store = WorkspacePanelFixtures::gitStore(recording.bus);
    ViewServices services;
    int focused = 0;
    GitPanelView view { *store, { {}, {}, [this] { ++focused; } }, services.services() };

    GitView()
    {
        view.resize(300, 600);
        view.show();
    }
    GitResourceListView& list() { return *view.list(); }
    // Rows count headers and files together. In the fixture's list 0 is the Staged header, 1
    // README.md, 2 the Changes header and 3 Sources/App.
    QRect rowRect(int row) { return list().visualRect(list().model()->index(row, 0)); }
};

// Two repositories that both change src/a.c.
GitDomain::GitWorkspaceSnapshot twoRepositories()
{
    // Shown in the view this makes six rows: the header of "one" at 0, its Changes at 1 and a.c at
    // 2, then the same for "two" at 3, 4 and 5. The path is the same in both, so a command for one
    // can be told from a command for the other by its repository id alone.
    GitDomain::GitWorkspaceSnapshot snapshot;
    for (const char* name : { "one", "two" }) {
        GitDomain::GitRepositorySection section;
        section.id = GitRepositoryID { QString::fromLatin1(name) };
        section.snapshot.repository.workspaceURL = QUrl::fromLocalFile(QStringLiteral("/w/") + QLatin1StringView(name));
        section.snapshot.resources = { { "src/a.c", std::nullopt, GitDomain::GitChangeStatus::modified, GitResourceGroup::changes } };
        snapshot.sections << section;
    }
    return snapshot;
}

} // namespace

// With nothing selected, Down takes the first file; from there it goes to the next file and steps
// over the group header between them. An id is the group and the path joined by a colon, so the
// same path can be told apart in two groups.
TEST(GitPanelView, KeysDriveTheSelectionAndSpaceStages)
{
    GitView g;
    EXPECT_TRUE(press(&g.list(), Qt::Key_Down));
    EXPECT_EQ(g.store->state().selectedResourceID, QStringLiteral("staged:README.md"));
    EXPECT_TRUE(press(&g.list(), Qt::Key_Down));
    EXPECT_EQ(g.store->state().selectedResourceID, QStringLiteral("changes:Sources/App"));
    EXPECT_FALSE(press(&g.list(), Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_FALSE(press(&g.list(), Qt::Key_Return, Qt::ControlModifier));
    // Checked again to show that the two keys with modifiers were not only reported as unhandled
    // but also left the selection alone.
    EXPECT_EQ(g.store->state().selectedResourceID, QStringLiteral("changes:Sources/App"));
    g.recording.take();
    EXPECT_TRUE(press(&g.list(), Qt::Key_Space));
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::Stage { { "Sources/App" } } } }));
    EXPECT_TRUE(press(&g.list(), Qt::Key_Return));
    // back() looks at the last command alone. The selected file is in Changes, so the diff asked
    // for is the unstaged one.
    EXPECT_TRUE(g.recording.take().back().as<C::Git>()->command == GitCommand(GitCommand::LoadDiff { GitDomain::GitDiffScope::unstaged("Sources/App") }));
    // Left folds the selected file's group; Right opens it again.
    EXPECT_TRUE(press(&g.list(), Qt::Key_Left));
    EXPECT_TRUE(g.store->state().collapsedGroups.contains(GitResourceGroup::changes));
    // The file's own row is folded away by now, and Right still has to find the group to open.
    EXPECT_TRUE(press(&g.list(), Qt::Key_Right));
    EXPECT_FALSE(g.store->state().collapsedGroups.contains(GitResourceGroup::changes));
}

// The menu entry sends nothing itself. It asks, and Discard goes out from the callback that the
// request carries.
TEST(GitPanelView, RollbackAsksFirstNamingTheFile)
{
    GitView g;
    const int row = 3; // Changes: Sources/App
    // Guards the row number: if the fixture's rows were to change, the test stops here instead of
    // going on with another file's menu.
    ASSERT_EQ(g.list().model()->index(row, 0).data().toString(), QStringLiteral("Sources/App"));
    const GitResourceRowView view = g.list().rowView(row);
    std::unique_ptr<QMenu> menu(view.contextMenu(g.view.actions(view.row), nullptr));
    EXPECT_EQ(entries(*menu), QStringList({ "Reveal in All Changes", "Open Diff in New Tab", "Rollback...", "Jump to Source", "-", "Stage" }));
    g.recording.take();
    entry(*menu, "Rollback...")->trigger();
    ASSERT_EQ(g.services.confirmation->asked.size(), 1u);
    // Looks for the path within the title, so the wording around it may change but the file has to
    // be named.
    EXPECT_TRUE(g.services.confirmation->asked[0].request.title.contains(QStringLiteral("Sources/App")));
    EXPECT_TRUE(g.recording.take().empty()) << "nothing is discarded before the user confirms";
    g.services.confirmation->asked[0].onConfirm();
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::Discard { { "Sources/App" } } } }));
}

TEST(GitPanelView, RowsShowTheirFolderWithinTheRepository)
{
    // Untracked folders come whole, with git's trailing slash: named by their last component.
    const std::tuple<const char*, const char*, const char*> cases[] = { { "src/a.c", "a.c", "src" }, { "a.c", "a.c", "" },
        { "a/b/c d.txt", "c d.txt", "a/b" }, { "build/", "build/", "" }, { "src/new/", "new/", "src" } };
    // The closing slash belongs to the name: "src/new/" gives the name "new/" and the folder
    // "src". Cutting at the last slash would leave "build/" with an empty name. A path without a
    // folder, such as "a.c", gives an empty folder text.
    for (const auto& [path, name, folder] : cases) {
        EXPECT_EQ(GitResourceRowView::name(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
        EXPECT_EQ(GitResourceRowView::folder(QString::fromLatin1(path)), QString::fromLatin1(folder)) << path;
    }
    EXPECT_EQ(GitPanelView::syncHelpText(0, 0), QStringLiteral("Sync (pull, then push)"));
    // The 3 comes out as the count to pull, so the second argument is the number of commits behind
    // and the first the number ahead. Swapped, the text would read pull 0 and push 3. Two zeros
    // give the general text above.
    EXPECT_EQ(GitPanelView::syncHelpText(0, 3), QStringLiteral("Sync \u2014 pull 3 and push 0"));
    // The title is followed through three states: no snapshot at all, a snapshot with a detached
    // head, and one that is attached but has no branch name filled in, which falls back to
    // "Repository".
    GitPanelState state;
    EXPECT_EQ(GitPanelView::summaryTitle(state), QStringLiteral("No repository"));
    state.snapshot.emplace();
    state.snapshot->repository.isDetached = true;
    EXPECT_EQ(GitPanelView::summaryTitle(state), QStringLiteral("Detached HEAD"));
    state.snapshot->repository.isDetached = false;
    EXPECT_EQ(GitPanelView::summaryTitle(state), QStringLiteral("Repository"));
}

TEST(GitPanelView, ClicksRevealOnceADoubleClickIsRuledOutAndBoxesStage)
{
    GitView g;
    // Kept for the whole test, which relies on no row moving while it runs.
    const QRect app = g.rowRect(3);
    g.recording.take();
    QTest::mouseClick(g.list().viewport(), Qt::LeftButton, {}, app.center() + QPoint(40, 0));
    EXPECT_TRUE(g.recording.take().empty()) << "a single click waits";
    EXPECT_EQ(g.focused, 1) << "and the click gives the panel focus";
    // The click is held back until a second one can no longer follow. The 1000 ms have to be
    // longer than that wait.
    g.services.timers->advance(1000);
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::LoadAllChanges { "Sources/App" } } }));

    QTest::mouseDClick(g.list().viewport(), Qt::LeftButton, {}, app.center() + QPoint(40, 0));
    // Time is advanced before the commands are counted, so a reveal still waiting from the first
    // click would have gone out and be counted as well.
    g.services.timers->advance(1000);
    const auto sent = g.recording.take();
    ASSERT_EQ(sent.size(), 1u) << "a double click opens the diff only";
    EXPECT_TRUE(sent[0].as<C::Git>()->command == GitCommand(GitCommand::LoadDiff { GitDomain::GitDiffScope::unstaged("Sources/App") }));

    // A double click as the window system delivers it: press, release, press with the double
    // click, release. The last release is no click of its own.
    const QPoint at = app.center() + QPoint(40, 0);
    QWidget* viewport = g.list().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Built by hand so that the double click comes after the second press, with the same point
    // given in local and global coordinates. The release after it must not start the single-click
    // wait again, or a reveal would follow the diff once the 1000 ms have passed.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &second);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    g.services.timers->advance(1000);
    const auto opened = g.recording.take();
    ASSERT_EQ(opened.size(), 1u) << "the diff, and no reveal after it";
    EXPECT_TRUE(opened[0].as<C::Git>()->command == GitCommand(GitCommand::LoadDiff { GitDomain::GitDiffScope::unstaged("Sources/App") }));

    // The row's box stages; the Staged group's box unstages the group.
    QTest::mouseClick(g.list().viewport(), Qt::LeftButton, {}, GitResourceRowView::checkBox(app).center());
    // No time is advanced here: a click on the box acts at once, without the wait that a click on
    // the row has.
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::Stage { { "Sources/App" } } } }));
    QTest::mouseClick(g.list().viewport(), Qt::LeftButton, {}, GitResourceRowView::groupCheckBox(g.rowRect(0)).center());
    // The group's box acts on the files of its group, and README.md is the one staged file.
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::Unstage { { "README.md" } } } }));
}

TEST(GitPanelView, CommitTakesTheTypedMessage)
{
    GitView g;
    auto* button = g.view.findChild<QPushButton*>(QStringLiteral("rightPanel.sourceControl.commitButton"));
    auto* editor = g.view.findChild<QPlainTextEdit*>(QStringLiteral("rightPanel.sourceControl.commitEditor"));
    // Both widgets are looked up by object name. If a name changes in the view, the lookup gives
    // null and the test stops here before using it.
    ASSERT_TRUE(button && editor);
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClicks(editor, " ");
    // Puts a line break between two spaces, so the message is not empty but still has nothing in
    // it to read.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, " ");
    EXPECT_FALSE(button->isEnabled()) << "blank messages do not commit";
    editor->clear();
    QTest::keyClicks(editor, "Fix the parser");
    // Typing reaches the store by itself; no separate step hands the message over before the
    // commit.
    EXPECT_EQ(g.store->state().commitMessage, QStringLiteral("Fix the parser"));
    ASSERT_TRUE(button->isEnabled());
    g.recording.take();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::Git { GitCommand::Commit { "Fix the parser", false } } }));
    EXPECT_FALSE(button->isEnabled()) << "busy";
}

TEST(GitPanelView, SeveralRepositoriesActOnTheRowsOwnRepository)
{
    GitView g;
    g.store->setWorkspaceSnapshot(twoRepositories(), std::nullopt);
    // Handing over a workspace snapshot is what brings up this layout.
    ASSERT_TRUE(g.view.isMultiRepositoryLayout());
    // repository one, its Changes, a.c; repository two, its Changes, a.c.
    ASSERT_EQ(g.list().model()->rowCount(), 6);
    g.recording.take();
    QTest::mouseClick(g.list().viewport(), Qt::LeftButton, {}, GitResourceRowView::checkBox(g.rowRect(5)).center());
    // The path exists in both repositories, so it is the id "two" that shows the box acted on row
    // 5 and not on row 2.
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::GitRepository { GitRepositoryID { "two" }, GitCommand::Stage { { "src/a.c" } } } }));

    // The commit box belongs to the selected repository; typing into it selects it.
    g.store->setWorkspaceSnapshot(twoRepositories(), std::nullopt);
    auto* editor = g.view.findChild<QPlainTextEdit*>(QStringLiteral("rightPanel.sourceControl.commitEditor"), Qt::FindChildrenRecursively);
    QPlainTextEdit* box = nullptr;
    // The object name need not be unique within the view, so findChild could return an editor that
    // is hidden at the moment. The keys have to go to the one that is on show.
    for (QPlainTextEdit* candidate : g.view.findChildren<QPlainTextEdit*>(QStringLiteral("rightPanel.sourceControl.commitEditor"))) {
        if (candidate->isVisible())
            box = candidate;
    }
    ASSERT_TRUE(editor && box);
    // A click on repository two's header folds it and makes it current.
    QTest::mouseClick(g.list().viewport(), Qt::LeftButton, {}, g.rowRect(3).center());
    // One click has two effects, the selection and the fold. Folding the repository does not stop
    // its message from being typed: the text below still lands in "two".
    EXPECT_EQ(g.store->state().selectedRepositoryID, GitRepositoryID { "two" });
    EXPECT_TRUE(g.store->state().collapsedRepositoryIDs.contains(GitRepositoryID { "two" }));
    QTest::keyClicks(box, "Two's change");
    EXPECT_EQ(g.store->commitMessage(GitRepositoryID { "two" }), QStringLiteral("Two's change"));
    g.recording.take();
    // Clicks the commit buttons that are on show. The comparison below allows for a single
    // command, so a second button that also committed would fail it.
    for (QPushButton* button : g.view.findChildren<QPushButton*>(QStringLiteral("rightPanel.sourceControl.commitButton"))) {
        if (button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(g.recording.take(), (std::vector<WorkspacePanelCommand> { C::GitRepository { GitRepositoryID { "two" }, GitCommand::Commit { "Two's change", false } } }));
}

TEST(GitPanelView, TheToolbarActsUnlessBusyAndCountsWhatToSync)
{
    GitView g;
    const auto tool = [&](const char* name) { return g.view.findChild<QToolButton*>(QString::fromLatin1(name)); };
    auto* more = tool("rightPanel.sourceControl.moreButton");
    ASSERT_TRUE(more && g.view.moreMenu());
    // Each control, and each entry of the menu in its order, sends its own command.
    struct Case {
        // use carries out the action. sent is the command's description as text, which spells out
        // its arguments too, as in "revealPath: nil".
        std::function<void()> use;
        QString sent;
    };
    // The name is copied because the inner lambda runs after the outer call has returned and its
    // parameter is gone. tool is a local of the test and outlives the cases, so a reference to it
    // will do.
    const auto button = [&](const char* name) { return [&, name] { QTest::mouseClick(tool(name), Qt::LeftButton); }; };
    // This local hides the helper of the same name, so the helper has to be called with its
    // namespace.
    const auto entry = [&](const char* text) { return [&, text] { PanelTesting::entry(*g.view.moreMenu(), QString::fromLatin1(text))->trigger(); }; };
    const Case cases[] = {
        { button("rightPanel.sourceControl.refreshButton"), "git(refresh)" },
        { button("rightPanel.sourceControl.allChangesButton"), "git(loadAllChanges(revealPath: nil))" },
        { button("rightPanel.sourceControl.syncButton"), "git(sync)" },
        { entry("Fetch"), "git(fetch)" },
        { entry("Pull"), "git(pull)" },
        { entry("Push"), "git(push)" },
        { entry("Stash Changes"), "git(stashPush)" },
        { entry("Pop Latest Stash"), "git(stashPop)" },
    };
    EXPECT_EQ(entries(*g.view.moreMenu()), QStringList({ "Fetch", "Pull", "Push", "-", "Stash Changes", "Pop Latest Stash" }));
    for (const Case& c : cases) {
        // From the second case on, the command before has left the store busy, which switches the
        // toolbar off. Without clearing the flag the next button would be disabled and its click
        // would send nothing.
        GitPanelState idle = g.store->state();
        idle.isBusy = false;
        g.store->setState(idle);
        g.recording.take();
        c.use();
        const auto sent = g.recording.take();
        ASSERT_EQ(sent.size(), 1u) << c.sent.toStdString();
        EXPECT_EQ(sent[0].description(), c.sent);
    }
    // Busy: every control of the toolbar is off.
    ASSERT_TRUE(g.store->state().isBusy);
    // Relies on the last case above, whose command has left the store busy.
    for (const char* name : { "rightPanel.sourceControl.refreshButton", "rightPanel.sourceControl.allChangesButton",
             "rightPanel.sourceControl.syncButton", "rightPanel.sourceControl.moreButton" })
        EXPECT_FALSE(tool(name)->isEnabled()) << name;

    // Behind 3, ahead 0: only the count to pull shows, and the help says both.
    GitPanelState behind = g.store->state();
    // The copy was taken while the store was busy, so the flag has to be cleared for the button to
    // come on again.
    behind.isBusy = false;
    behind.snapshot->repository.behind = 3;
    g.store->setState(behind);
    QToolButton* sync = tool("rightPanel.sourceControl.syncButton");
    EXPECT_TRUE(sync->isEnabled());
    EXPECT_EQ(sync->toolTip(), QStringLiteral("Sync \u2014 pull 3 and push 0"));
    QStringList shown;
    // isVisibleTo asks whether a label would show once the button does, so the answer rests on
    // what is hidden inside the button and not on the window around it.
    for (const QLabel* label : sync->findChildren<QLabel*>()) {
        if (label->isVisibleTo(sync))
            shown << label->text();
    }
    // The escape takes exactly four hex digits, so this is U+2193, a downward arrow, followed by
    // the digit 3. The label for commits to push is not in the list, as that count is 0.
    EXPECT_EQ(shown, QStringList({ QStringLiteral("\u21933") }));
}

TEST(GitPanelView, AFailureStaysBesideItsRepositoryInEitherLayoutUntilTheNextAction)
{
    GitView g;
    // Collects the texts of the status lines on show, under the object name of either layout.
    // Comparing the whole list catches a message shown twice as well as a wrong one.
    const auto shownStatus = [&] {
        QStringList shown;
        for (const QLabel* label : g.view.findChildren<QLabel*>()) {
            const QString name = label->objectName();
            if ((name == QStringLiteral("rightPanel.sourceControl.status") || name == QStringLiteral("rightPanel.sourceControl.repositoryStatus"))
                && label->isVisible())
                shown << label->text();
        }
        return shown;
    };
    // A repository's header gives its failure as its accessible description; an empty string means
    // it has none to tell.
    const auto header = [&](int row) { return g.list().model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString(); };

    // Several repositories: the push failed in "two"; a refresh that follows leaves it in view.
    g.store->setWorkspaceSnapshot(twoRepositories(), QStringLiteral("Ready"));
    ASSERT_TRUE(g.view.isMultiRepositoryLayout());
    g.store->push();
    // findChild returns hidden widgets too, so being found and being visible are checked apart.
    // The pointer is used again below to see the indicator go away.
    const auto* busy = g.view.findChild<QWidget*>(QStringLiteral("rightPanel.sourceControl.repositoryBusy"));
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible()) << "what runs shows in the several-repository layout too";
    EXPECT_EQ(shownStatus(), QStringList { QStringLiteral("Pushing...") });
    // The end of the failed push is written into the state by hand: no longer busy, with the
    // message and the failure set together and the failure tied to "two".
    GitPanelState failed = g.store->state();
    failed.isBusy = false;
    failed.statusMessage = QStringLiteral("Push failed");
    failed.failure = GitPanelState::Failure { GitRepositoryID { "two" }, QStringLiteral("Push failed") };
    g.store->setState(failed);
    g.store->setWorkspaceSnapshot(twoRepositories(), QStringLiteral("Ready"));
    EXPECT_FALSE(busy->isVisible());
    // The snapshot brought "Ready" with it, yet the failure is what shows. It is held in a field
    // of its own, which a new snapshot leaves in place.
    EXPECT_EQ(shownStatus(), QStringList { QStringLiteral("Push failed") });
    EXPECT_EQ(header(0), QString()) << "repository one's header";
    EXPECT_EQ(header(3), QStringLiteral("Push failed")) << "repository two's header";

    // The next action starts afresh.
    g.store->refresh();
    // Starting an action clears the failure from the status line and from the header of "two", and
    // the line then tells what is running.
    EXPECT_EQ(shownStatus(), QStringList { QStringLiteral("Refreshing...") });
    EXPECT_EQ(header(3), QString());

    // One repository: the status line under its commit box says it, past a refresh too.
    GitView single;
    GitPanelState one = single.store->state();
    // Without a workspace snapshot the view keeps to the layout for one repository, which this
    // half is about.
    ASSERT_FALSE(one.workspaceSnapshot);
    one.statusMessage = QStringLiteral("Ready");
    // The failure names no repository here. The status message is "Ready" at the same time, so the
    // label has to prefer the failure over it.
    one.failure = GitPanelState::Failure { std::nullopt, QStringLiteral("Commit failed") };
    single.store->setState(one);
    const auto* status = single.view.findChild<QLabel*>(QStringLiteral("rightPanel.sourceControl.status"));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Commit failed"));
}

// A pane's diff action in the window: its folder's changes open as one review in the editor,
// edits made there reach the files, and the review switches between unified and side by side.
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Window/KavrelloMainContent.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "WorkspacePanel/Views/GitPanelView.h"
#include "WorkspacePanel/Views/GitResourceListView.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "WindowTestSupport.h"

#include "EditorUI/Diff/EditorAllChangesView.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "GitTestSupport/GitTestRepository.h"

#include <QApplication>
#include <QWindow>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;

QString marker(const QWidget& view, const QString& name)
{
    const auto* label = view.findChild<QLabel*>(QStringLiteral("editor.allChanges.") + name);
    return label ? label->accessibleName() : QString();
}

// A repository with two changed files (notes.txt's line 12, other.txt's only line) and a window
// whose pane's diff action opened it as a review (or the diff action of the pane's row in the left
// panel).
struct ReviewWindow {
    GitTestSupport::GitTestRepository repository;
    WindowTesting::WindowFolders folders;
    std::unique_ptr<KavrelloApplication> application;
    KavrelloMainWindow* window = nullptr;

    void open(bool fromNavigatorRow = false)
    {
        QByteArray lines;
        for (int i = 1; i <= 30; ++i)
            lines += "line " + QByteArray::number(i) + "\n";
        repository.write("notes.txt", lines);
        repository.write("other.txt", "other\n");
        repository.commitAll("base");
        repository.write("notes.txt", QByteArray(lines).replace("line 12\n", "line twelve\n"));
        repository.write("other.txt", "other, changed\n");

        application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
        window = application->openWindow();
        window->resize(1200, 800);
        window->show();
        KavrelloStore& store = window->rootView().context().store();
        ASSERT_TRUE(processEventsUntil([&] { return store.workspaceStore().activeWorkspaceArea() != nullptr; }));

        TerminalProcessDomain::TerminalActivityDTO activity;
        activity.workspaceAreaID = *store.workspaceStore().activeWorkspaceAreaID();
        activity.folder = QStringLiteral("repo");
        activity.branch = QStringLiteral("main");
        activity.cwd = repository.url();
        if (fromNavigatorRow) {
            WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
            ASSERT_TRUE(navigator && navigator->tabsPanel()->callbacks().onOpenDiff);
            navigator->tabsPanel()->callbacks().onOpenDiff(activity);
            return;
        }
        window->rootView().shellView().mainContent()->performChromeAction(TerminalChromeAction { TerminalChromeAction::Plain::openDiff }, activity);
    }
};

TEST(DiffReviewWindowTest, APanesDiffActionOpensItsFolderAsAnEditableReview)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    ReviewWindow fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.open());
    auto& repository = fixture.repository;
    auto* window = fixture.window;
    auto& application = fixture.application;

    EditorUI::MultibufferAllChangesView* review = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == 2;
    }));
    EXPECT_EQ(marker(*review, QStringLiteral("bundleTitle")), QStringLiteral("main (2)"));
    EXPECT_EQ(review->viewMode(), EditorDomain::EditorDiffViewMode::unified);

    // Typed at the start of the review: the first file's first line.
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    // The view takes the built text on a later turn: keys typed before then reach nothing.
    ASSERT_TRUE(processEventsUntil([&] { return text->document()->text() == review->model().coordinator().text(); }));
    text->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return text->hasFocus(); }));
    review->model().coordinator().select(0, 0);
    QTest::keyClicks(text, QStringLiteral("# "));
    ASSERT_TRUE(processEventsUntil([&] { return repository.read("notes.txt").startsWith("# line 1\n"); }));
    EXPECT_TRUE(repository.read("notes.txt").endsWith("line 30\n"));
    EXPECT_EQ(repository.read("other.txt"), "other, changed\n");

    // Side by side: the old side of every file on the left.
    auto* toggle = window->findChild<QToolButton*>(QStringLiteral("editor.diff.viewModeToggle.sideBySide"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] {
        review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->viewMode() == EditorDomain::EditorDiffViewMode::sideBySide && review->baseEditor()->isVisible()
            && review->baseModel().fileCount() == 2;
    }));
    application.reset();
}

TEST(DiffReviewWindowTest, ARowsDiffActionInTheLeftPanelOpensItsFolderAsOneReviewTitledByItsBranch)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    ReviewWindow fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.open(true));
    EditorUI::MultibufferAllChangesView* review = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        review = fixture.window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == 2;
    }));
    EXPECT_EQ(marker(*review, QStringLiteral("bundleTitle")), QStringLiteral("main (2)"));
    fixture.application.reset();
}

TEST(DiffReviewWindowTest, TheReviewShowsEachFilesDiffInAListSteppedByKeys)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    ReviewWindow fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.open());
    auto* window = fixture.window;
    EditorUI::MultibufferAllChangesView* review = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() == 2;
    }));
    // Source Control is shown beside the review, whose editor has the keyboard: hiding the editor
    // must not hand the keyboard on to the next widget of the window, the Source Control list.
    window->rootView().shellView().commandActions().send(KavrelloCommand::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::sourceControl });
    WorkspacePanel::GitPanelView* git = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        git = window->findChild<WorkspacePanel::GitPanelView*>();
        return git && git->isVisible();
    })) << "Source Control is not shown";
    // Its late claims of the keyboard are over before the user goes on.
    QTest::qWait(600);
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(60, 30));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == text; }));
    QTest::qWait(600);
    ASSERT_EQ(QApplication::focusWidget(), text);

    auto* showList = review->findChild<QToolButton*>(QStringLiteral("editor.allChanges.showList"));
    ASSERT_TRUE(showList);
    QTest::mouseClick(showList, Qt::LeftButton);
    EditorUI::EditorAllChangesView* list = review->listView();
    ASSERT_TRUE(list);
    ASSERT_TRUE(processEventsUntil([&] { return list->isVisible() && list->list()->hasFocus(); }));
    const auto& documents = review->model().files();
    ASSERT_EQ(documents.size(), 2u);
    const QString notes = documents[0].document->id;
    const QString other = documents[1].document->id;
    EXPECT_TRUE(list->sectionDiff(notes));

    // Keys go where the user's keys go, after the window's late focus claims have run.
    QTest::qWait(600);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_EQ(focused, list->list()) << (focused ? focused->metaObject()->className() : "no focus");

    // Back from no change: other.txt's line, the last change. Typed at the window, as a user does.
    QTest::keyClick(window->windowHandle(), Qt::Key_Up);
    ASSERT_TRUE(list->controller().reveal());
    EXPECT_EQ(list->controller().reveal()->docID, other);
    EXPECT_EQ(list->controller().reveal()->line, 1);
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(list->controller().reveal()->docID, notes);
    EXPECT_EQ(list->controller().reveal()->line, 12);

    // The review keeps showing the list when it is built again for the other mode.
    auto* toggle = window->findChild<QToolButton*>(QStringLiteral("editor.diff.viewModeToggle.sideBySide"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] {
        review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->viewMode() == EditorDomain::EditorDiffViewMode::sideBySide && review->showsList() && review->listView()->isVisible();
    }));
    ASSERT_TRUE(processEventsUntil([&] { return review->listView()->sectionDiff(notes) != nullptr; }));
    EXPECT_TRUE(qobject_cast<EditorUI::EditorDiffPaneView*>(review->listView()->sectionDiff(notes)));
    fixture.application.reset();
}

// Ctrl+= over a review: the review lays its text out at the new size at once, as an editor
// does, and Ctrl+0 brings the default back.
TEST(DiffReviewWindowTest, TheOpenReviewFollowsTheEditorFontSize)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    ReviewWindow fixture;
    ASSERT_NO_FATAL_FAILURE(fixture.open());
    auto* window = fixture.window;
    const auto shownText = [&]() -> EditorUI::EditorTextView* {
        for (auto* review : window->findChildren<EditorUI::MultibufferAllChangesView*>()) {
            if (review->isVisible() && review->model().fileCount() == 2)
                return review->editor()->findChild<EditorUI::EditorTextView*>();
        }
        return nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return shownText() != nullptr && shownText()->isVisible(); }));
    const double before = shownText()->linesLayout().lineHeight;
    QTest::mouseClick(shownText()->viewport(), Qt::LeftButton, {}, QPoint(60, 30));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == shownText(); }));

    for (int step = 0; step < 5; ++step)
        QTest::keyClick(window->windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return shownText() && shownText()->linesLayout().lineHeight > before; }));
    // The keyboard stays in the review, so the next chord still reaches it.
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == shownText(); }));
    QTest::keyClick(window->windowHandle(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return shownText() && shownText()->linesLayout().lineHeight == before; }));
    fixture.application.reset();
}

} // namespace
} // namespace Kavrello

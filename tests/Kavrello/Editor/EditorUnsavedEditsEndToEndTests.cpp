// Unsaved editor text against another program's change, a deletion and a failing write, in
// tolva's window on an X display (Xvfb, started by the test), typed, clicked and quit through the
// X server: closing the tab, closing the workspace and quitting ask before anything is written
// over what the user has not seen, and a write that fails keeps the tab and its text.
#include "../MainWindowFixture.h"
#include "SmallDisk.h"
#include "UnwritableFile.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorGroupBanner.h"
#include "EditorWorkbench/Views/ExternalChangeBanner.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "EditorWorkbench/Views/TabTrailingControl.h"
#include "EditorWorkbench/Views/UnsavedEditsQuestion.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"

#include <QAbstractButton>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace Kavrello::Testing {
namespace {

using ::Testing::processEventsUntil;
using EditorWorkbench::UnsavedEditsQuestion;

class EditorUnsavedEdits : public MainWindowFixture {
protected:
    KavrelloEditorStore& editors() const { return static_cast<KavrelloEditorStore&>(store().editorStore()); }
    EditorWorkbench::EditorWorkbenchStore& workbench() const { return editors().workbench(*store().editorStore().activeAreaID()); }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text }); }

    // Another program adds a line to the file.
    static void appendAsAnotherProgram(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    template <typename T>
    T* visible(const QString& name = QString()) const
    {
        const auto found = window->findChildren<T*>(name);
        const auto shown = std::find_if(found.cbegin(), found.cend(), [](T* each) { return each->isVisible(); });
        return shown == found.cend() ? nullptr : *shown;
    }
    // Opens the file in the active workspace, clicks into its editor and types at its end.
    void openAndType(const QString& path, const QString& typed)
    {
        ASSERT_TRUE(processEventsUntil([&] { return store().editorStore().activeAreaID().has_value(); }));
        const QUrl url = QUrl::fromLocalFile(path);
        store().editorStore().openFileInActiveArea(url, std::nullopt, true);
        ASSERT_TRUE(processEventsUntil([&] { return workbench().isLoaded(url); }));
        EditorUI::EditorTextView* view = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (view = visible<EditorUI::EditorTextView>()) != nullptr; }));
        const QString before = workbench().existingCoordinator(url)->text();
        ASSERT_TRUE(click(view));
        ASSERT_TRUE(processEventsUntil([&] { return view->hasFocus(); }));
        ASSERT_TRUE(key("ctrl+End"));
        ASSERT_TRUE(type(typed));
        ASSERT_TRUE(processEventsUntil([&] { return workbench().existingCoordinator(url)->text() == before + typed; }));
        ASSERT_TRUE(workbench().activeTab()->isDirtySnapshot);
    }
    void waitForBanner(const QString& message)
    {
        EditorWorkbench::ExternalChangeBanner* banner = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (banner = visible<EditorWorkbench::ExternalChangeBanner>()) != nullptr; }));
        EXPECT_EQ(banner->message(), message);
    }
    UnsavedEditsQuestion* waitForQuestion()
    {
        UnsavedEditsQuestion* question = nullptr;
        EXPECT_TRUE(processEventsUntil([&] {
            question = visible<UnsavedEditsQuestion>();
            return question && question->windowHandle() && question->windowHandle()->isExposed();
        }));
        return question;
    }
    void answer(UnsavedEditsQuestion* question, const char* button)
    {
        ASSERT_NE(question, nullptr);
        auto* clicked = question->findChild<QAbstractButton*>(QStringLiteral("editor.unsavedEdits.") + QString::fromLatin1(button));
        ASSERT_NE(clicked, nullptr);
        ASSERT_TRUE(click(clicked));
        ASSERT_TRUE(processEventsUntil([&] { return visible<UnsavedEditsQuestion>() == nullptr; }));
    }
    void clickTabClose(const char* slug)
    {
        EditorWorkbench::TabTrailingControl* close = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (close = visible<EditorWorkbench::TabTrailingControl>(QStringLiteral("editor.tab.close.") + QString::fromLatin1(slug))) != nullptr; }));
        ASSERT_TRUE(click(close));
    }
    EditorWorkbench::EditorGroupBanner* waitForSaveError()
    {
        EditorWorkbench::EditorGroupBanner* banner = nullptr;
        EXPECT_TRUE(processEventsUntil([&] { return (banner = visible<EditorWorkbench::EditorGroupBanner>(QStringLiteral("editor.group.saveError"))) != nullptr; }));
        return banner;
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? (status.st_mode & 07777) : 0;
    }
    bool hasTab(const char* slug) const { return visible<EditorWorkbench::EditorWorkbenchTabView>(QStringLiteral("editor.tab.") + QString::fromLatin1(slug)) != nullptr; }
};

// The tab's close button over a file another program changed: the question comes up; Cancel
// keeps the tab and the other program's text; Reload closes the tab with that text on disk.
TEST_F(EditorUnsavedEdits, ClosingATabChangedOnDiskAsksFirst)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    openAndType(path, QStringLiteral("mine"));
    appendAsAnotherProgram(path, "theirs\n");
    waitForBanner(QStringLiteral("\u201Cnotes.txt\u201D changed on disk. Your unsaved edits are kept."));

    clickTabClose("notes-txt");
    UnsavedEditsQuestion* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("\u201Cnotes.txt\u201D changed on disk."));
    answer(question, "cancel");
    EXPECT_TRUE(hasTab("notes-txt"));
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));

    clickTabClose("notes-txt");
    answer(waitForQuestion(), "dropMine");
    ASSERT_TRUE(processEventsUntil([&] { return !hasTab("notes-txt"); }));
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));
}

// Ctrl+Q over such a file asks too; Cancel keeps the application running, Keep Mine quits with
// the user's text written.
TEST_F(EditorUnsavedEdits, QuittingAsksAboutAFileChangedOnDisk)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    openAndType(path, QStringLiteral("mine"));
    appendAsAnotherProgram(path, "theirs\n");
    waitForBanner(QStringLiteral("\u201Cnotes.txt\u201D changed on disk. Your unsaved edits are kept."));

    ASSERT_TRUE(key("ctrl+q"));
    answer(waitForQuestion(), "cancel");
    EXPECT_FALSE(application->isQuitting());
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));

    ASSERT_TRUE(key("ctrl+q"));
    answer(waitForQuestion(), "keepMine");
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    EXPECT_EQ(readFile(path), QByteArray("saved\nmine"));
}

// Closing a workspace from the sidebar asks about its file changed on disk; Reload lets the
// workspace go and leaves the other program's text.
TEST_F(EditorUnsavedEdits, ClosingTheWorkspaceAsksAboutAFileChangedOnDisk)
{
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    store().createWorkspaceArea();
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().workspaceAreas().size() == 2; }));
    const QUuid closing = *store().workspaceStore().activeWorkspaceAreaID();
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    openAndType(path, QStringLiteral("mine"));
    appendAsAnotherProgram(path, "theirs\n");
    waitForBanner(QStringLiteral("\u201Cnotes.txt\u201D changed on disk. Your unsaved edits are kept."));

    // Two panes: the workspace has a row of its own in the sidebar.
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    KavrelloWorkspaceRow* row = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
        row = navigator && navigator->tabsPanel() ? navigator->tabsPanel()->workspaceRow(closing) : nullptr;
        return row && row->isVisible();
    }));
    const QPoint close = row->mapToGlobal(row->closeButtonRect().center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(close.x()), QString::number(close.y()) }));
    ASSERT_TRUE(processEventsUntil([&] { return row->isHovered(); }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    // The sidebar's own question first: two workspaces.
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (confirm = visible<QMessageBox>(QStringLiteral("workspace.closeConfirm"))) != nullptr && confirm->windowHandle()->isExposed(); }));
    ASSERT_TRUE(click(confirm->findChild<QAbstractButton*>(QStringLiteral("workspace.closeConfirm.confirm"))));

    UnsavedEditsQuestion* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(store().workspaceStore().workspaceArea(closing)) << "asked, not closed";
    answer(question, "dropMine");
    ASSERT_TRUE(processEventsUntil([&] { return !store().workspaceStore().workspaceArea(closing); }));
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));
}

// Closing a window that is not the last, over a file another program changed in its editor: the
// question comes up in that window; Cancel keeps the window, Reload lets it go with the other
// program's text on disk.
TEST_F(EditorUnsavedEdits, ClosingAnotherWindowAsksAboutAFileChangedOnDisk)
{
    KavrelloMainWindow* first = window;
    KavrelloMainWindow* second = application->openWindow();
    second->move(60, 60);
    second->resize(1100, 700);
    ASSERT_TRUE(processEventsUntil([&] { return second->windowHandle() && second->windowHandle()->isExposed(); }, 20000));
    window = second;
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    openAndType(path, QStringLiteral("mine"));
    appendAsAnotherProgram(path, "theirs\n");
    waitForBanner(QStringLiteral("\u201Cnotes.txt\u201D changed on disk. Your unsaved edits are kept."));

    // What the window manager's close button asks of the window.
    const QPointer<KavrelloMainWindow> closing(second);
    second->windowHandle()->close();
    answer(waitForQuestion(), "cancel");
    EXPECT_TRUE(closing && closing->isVisible()) << "asked, not closed";
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));

    second->windowHandle()->close();
    UnsavedEditsQuestion* question = waitForQuestion();
    // The answer lets the window go: the fixture looks at the first one from here on.
    window = first;
    answer(question, "dropMine");
    ASSERT_TRUE(processEventsUntil([&] { return !closing || !closing->isVisible(); }));
    EXPECT_EQ(readFile(path), QByteArray("saved\ntheirs\n"));
    EXPECT_FALSE(application->isQuitting());
}

// The tab's write fails (the file's place holds a folder now): the tab stays open with the
// user's text and says why; Ctrl+Q asks about it, and Cancel keeps everything.
TEST_F(EditorUnsavedEdits, ATabWhoseWriteFailsStaysOpenWithItsText)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    const QUrl url = QUrl::fromLocalFile(path);
    openAndType(path, QStringLiteral("mine"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));

    clickTabClose("notes-txt");
    EditorWorkbench::EditorGroupBanner* banner = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (banner = visible<EditorWorkbench::EditorGroupBanner>(QStringLiteral("editor.group.saveError"))) != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return !workbench().saveError(url).isEmpty(); }));
    EXPECT_EQ(banner->message(), QStringLiteral("\u201Cnotes.txt\u201D could not be saved: The path is not a regular file. Your edits are kept."));
    EXPECT_TRUE(hasTab("notes-txt"));
    EXPECT_EQ(workbench().existingCoordinator(url)->text(), QStringLiteral("saved\nmine"));

    ASSERT_TRUE(click(visible<EditorUI::EditorTextView>()));
    ASSERT_TRUE(key("ctrl+q"));
    UnsavedEditsQuestion* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("\u201Cnotes.txt\u201D could not be saved: The path is not a regular file."));
    answer(question, "cancel");
    EXPECT_FALSE(application->isQuitting());
    EXPECT_TRUE(hasTab("notes-txt"));
    EXPECT_EQ(workbench().existingCoordinator(url)->text(), QStringLiteral("saved\nmine"));
}

// A file deleted while open says so on its tab and banner; a quit asks before writing it back,
// and Discard quits with the file still gone.
TEST_F(EditorUnsavedEdits, AFileDeletedOnDiskSaysSoAndTheQuitAsksBeforeWritingItBack)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    openAndType(path, QStringLiteral("mine"));
    ASSERT_TRUE(QFile::remove(path));
    waitForBanner(QStringLiteral("\u201Cnotes.txt\u201D was deleted on disk. Your text is kept."));
    auto* tab = visible<EditorWorkbench::EditorWorkbenchTabView>(QStringLiteral("editor.tab.notes-txt"));
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->state().isDeletedOnDisk);
    EXPECT_EQ(tab->trailingControl()->toolTip(), QStringLiteral("Deleted on disk"));

    ASSERT_TRUE(key("ctrl+q"));
    UnsavedEditsQuestion* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("\u201Cnotes.txt\u201D was deleted on disk."));
    answer(question, "dropMine");
    ASSERT_TRUE(processEventsUntil([&] { return application->isQuitting(); }));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Ctrl+S on a file of mode 444 in a writable folder replaced it (the rename took the new text in
// and kept the mode). Now the save is refused with the reason and the edit kept; Overwrite, the
// user's choice, writes it and the file keeps its mode. Decided by the mode, as the kernel lets
// root write anything.
TEST_F(EditorUnsavedEdits, AReadOnlyFileIsWrittenOnlyWhenTheUserChoosesToOverwriteIt)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    const QUrl url = QUrl::fromLocalFile(path);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    openAndType(path, QStringLiteral("mine"));

    ASSERT_TRUE(key("ctrl+s"));
    EditorWorkbench::EditorGroupBanner* banner = waitForSaveError();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->message(), QStringLiteral("\u201Cnotes.txt\u201D could not be saved: The file is read-only. Your edits are kept."));
    EXPECT_EQ(readFile(path), "saved\n");
    EXPECT_TRUE(workbench().activeTab()->isDirtySnapshot);
    EXPECT_EQ(workbench().existingCoordinator(url)->text(), QStringLiteral("saved\nmine"));

    auto* overwrite = banner->findChild<QPushButton*>(QStringLiteral("editor.group.saveError.overwrite"));
    ASSERT_NE(overwrite, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return overwrite->isVisible(); }));
    ASSERT_TRUE(click(overwrite));
    ASSERT_TRUE(processEventsUntil([&] { return readFile(path) == "saved\nmine"; }));
    EXPECT_EQ(modeOf(path), 0444u);
    ASSERT_TRUE(processEventsUntil([&] { return !workbench().activeTab()->isDirtySnapshot && !banner->isVisible(); }));
}

// A writable file in a folder that takes no new file (immutable, which holds for root too) could
// not be saved: the temporary file beside it was refused. Now it is written in place; and when
// that fails too (the disk is full), the file keeps its text, the edit is kept in a copy and the
// banner says where.
TEST_F(EditorUnsavedEdits, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    ::Testing::SmallDisk disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason.toStdString();
    const QString folder = disk.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/notes.txt");
    // With the text typed, one whole page of the disk: any more needs room it does not have
    // once it is full.
    const QByteArray page = QByteArray(4091, 'p') + '\n';
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(page);
    }
    ::Testing::UnwritableFile locked(folder);
    if (locked.error != EPERM)
        GTEST_SKIP() << "the folder cannot be made immutable here";

    openAndType(path, QStringLiteral("mine"));
    ASSERT_TRUE(key("ctrl+s"));
    ASSERT_TRUE(processEventsUntil([&] { return readFile(path) == page + "mine"; })) << readFile(path).right(40).toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return !workbench().activeTab()->isDirtySnapshot; }));
    EXPECT_EQ(visible<EditorWorkbench::EditorGroupBanner>(QStringLiteral("editor.group.saveError")), nullptr);

    disk.fill();
    ASSERT_TRUE(type(QStringLiteral(" more")));
    ASSERT_TRUE(key("ctrl+s"));
    EditorWorkbench::EditorGroupBanner* banner = waitForSaveError();
    ASSERT_NE(banner, nullptr);
    const QString copy = EditorWorkbench::EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/notes.txt.unsaved");
    EXPECT_EQ(banner->message(),
        QStringLiteral("\u201Cnotes.txt\u201D could not be saved: No space left on device. Your text was kept in %1. Your edits are kept.").arg(copy));
    EXPECT_EQ(readFile(path), page + "mine");
    EXPECT_EQ(readFile(copy), page + "mine more");
    EXPECT_TRUE(workbench().activeTab()->isDirtySnapshot);
}

} // namespace
} // namespace Kavrello::Testing

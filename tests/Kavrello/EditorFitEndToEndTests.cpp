// What the editor shows fits where it is shown, in tolva's main window on a real X display
// (Xvfb), clicks sent through the X server: a newly opened tab lies wholly inside its strip, a
// narrow group's banner says all it says with its buttons beside or below it, tab titles are
// whole while their tab has room, a file deleted on disk is offered what can be done with it, a
// failed write says the system's reason once, and the Markdown toggle leaves the first line free.
#include "MainWindowFixture.h"
#include "UnwritableFile.h"

#include "Kavrello/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/MarkdownViewStyleToggle.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace Kavrello::Testing {
namespace {

using EditorWorkbench::EditorWorkbenchGroupView;

class EditorFit : public MainWindowFixture {
protected:
    EditorWorkbench::EditorWorkbenchStore& workbench() const { return activeWorkbench(); }
    EditorUI::EditorCoordinator* open(const QString& path)
    {
        return openInEditor(path, [&] { return group() && group()->editor() && group()->editor()->isVisible(); });
    }
    // The visible group that has the focus.
    EditorWorkbenchGroupView* group() const
    {
        for (auto* each : window->findChildren<EditorWorkbenchGroupView*>()) {
            if (each->isVisible() && each->store() && each->store()->windowState().focusedGroupID == std::optional(each->groupID()))
                return each;
        }
        return nullptr;
    }
    // Narrows the focused group to at most `width` (and not much less): the window narrowed, and
    // for the narrowest groups the editor split in two, the first group keeping the focus.
    void narrowGroupTo(int width)
    {
        const auto resizeTo = [&](int groupWidth) {
            for (int attempt = 0; attempt < 6 && group()->width() > groupWidth; ++attempt) {
                const int before = group()->width();
                window->resize(window->width() - (before - groupWidth) - 2, window->height());
                processEventsUntil([&] { return group()->width() != before; }, 2000);
            }
        };
        if (width >= 400) {
            resizeTo(width);
        } else {
            resizeTo(2 * width);
            const EditorDomain::EditorGroupID first = group()->groupID();
            store().editorStore().splitEditorRight();
            workbench().focusGroup(first);
            processEventsUntil([&] { return group() && group()->groupID() == first && group()->width() <= width + 10; }, 3000);
            resizeTo(width);
        }
        ASSERT_LE(group()->width(), width);
        ASSERT_GE(group()->width(), width - 40);
    }
    bool typeAtEnd(EditorUI::EditorCoordinator& editor, const QString& text) const
    {
        auto* view = group()->editor()->findChild<EditorUI::EditorTextView*>();
        return view && click(view) && processEventsUntil([&] { return view->hasFocus(); })
            && tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+End") })
            && tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text })
            && processEventsUntil([&] { return editor.text().endsWith(text); });
    }
    // A banner of the group whose message starts with `start`.
    QWidget* banner(const QString& start) const
    {
        for (auto* label : group()->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().startsWith(start) && label->parentWidget() != group())
                return label->parentWidget();
        }
        return nullptr;
    }
    static QStringList buttonTexts(const QWidget* banner)
    {
        QStringList texts;
        for (auto* button : banner->findChildren<QPushButton*>()) {
            if (button->isVisible())
                texts << button->text();
        }
        return texts;
    }
    // Everything the banner holds is inside it and whole: the message unshortened and all its
    // lines shown, each button beside or below it, none over another.
    static void expectWhole(const QWidget* banner, const QString& message)
    {
        const auto* label = banner->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), message.toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "lines cut off";
        EXPECT_LE(label->fontMetrics().boundingRect(label->rect(), Qt::TextWordWrap, label->text()).width(), label->width());
        const QRect inside = banner->rect();
        EXPECT_TRUE(inside.contains(label->geometry())) << "message outside the banner";
        QList<QRect> taken { label->geometry() };
        for (auto* button : banner->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            EXPECT_TRUE(inside.contains(button->geometry())) << button->text().toStdString() << " outside the banner";
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString() << " cut";
            for (const QRect& other : taken)
                EXPECT_FALSE(other.intersects(button->geometry())) << button->text().toStdString() << " covers another part";
            taken << button->geometry();
        }
    }
};

// Six files opened one after another in a group four tabs wide: each new tab, the active one,
// is wholly inside the strip as soon as it is shown.
TEST_F(EditorFit, EveryNewlyOpenedTabIsWhollyInsideTheStrip)
{
    open(writeFile(QStringLiteral("t0.txt"), "t0\n"));
    narrowGroupTo(4 * EditorWorkbench::EditorWorkbenchTabView::minimumWidth + 40);
    for (int index = 1; index <= 6; ++index) {
        SCOPED_TRACE(index);
        const QString name = QStringLiteral("t%1.txt").arg(index);
        open(writeFile(name, "text\n"));
        EditorWorkbench::EditorWorkbenchTabStripView* strip = group()->tabStrip();
        const auto tabs = strip->tabViews();
        const auto active = std::find_if(tabs.cbegin(), tabs.cend(), [](auto* tab) { return tab->state().isActive; });
        ASSERT_NE(active, tabs.cend());
        EXPECT_EQ((*active)->state().tab.title, name);
        QWidget* viewport = strip->scrollArea()->viewport();
        const auto shownRect = [&] { return QRect((*active)->mapTo(viewport, QPoint(0, 0)), (*active)->size()); };
        EXPECT_TRUE(processEventsUntil([&] { return viewport->rect().contains(shownRect()); }, 3000))
            << "tab at " << shownRect().x() << ".." << shownRect().right() << ", strip 0.." << viewport->width();
    }
}

// Tab titles are whole while their tab has room, also that of a tab made active with a click
// after its neighbour closed (its tab was measured while it was not the active one).
TEST_F(EditorFit, TabTitlesAreWholeWhileTheirTabHasRoom)
{
    open(writeFile(QStringLiteral("a.txt"), "a\n"));
    EditorUI::EditorCoordinator* editor = open(writeFile(QStringLiteral("notes.txt"), "saved\n"));
    open(writeFile(QStringLiteral("b.txt"), "b\n"));
    narrowGroupTo(300);
    const auto tabView = [&](const QString& title) -> EditorWorkbench::EditorWorkbenchTabView* {
        for (auto* tab : group()->tabStrip()->tabViews()) {
            if (tab->isVisible() && tab->state().tab.title == title)
                return tab;
        }
        return nullptr;
    };
    const EditorDomain::EditorTab first = workbench().windowState().groups.value(group()->groupID()).tabs.front();
    workbench().closeTab(first.id, group()->groupID());
    ASSERT_TRUE(processEventsUntil([&] { return tabView(QStringLiteral("a.txt")) == nullptr && tabView(QStringLiteral("notes.txt")); }));
    ASSERT_TRUE(click(tabView(QStringLiteral("notes.txt"))));
    ASSERT_TRUE(processEventsUntil([&] { return tabView(QStringLiteral("notes.txt"))->state().isActive && group()->editor()->coordinator() == editor; }));
    for (auto* tab : group()->tabStrip()->tabViews())
        EXPECT_EQ(tab->shownTitle().toStdString(), tab->state().tab.title.toStdString()) << "cut while its tab has room";
}

// In a group 300 wide the changed-on-disk banner says its whole message, on as many lines as it
// needs, with both answers whole.
TEST_F(EditorFit, ANarrowGroupShowsItsWholeBanner)
{
    const QString path = writeFile(QStringLiteral("notes.txt"), "saved\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    narrowGroupTo(300);
    ASSERT_TRUE(typeAtEnd(*editor, QStringLiteral("mine")));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("theirs\n");
    }
    const QString message = QStringLiteral("\u201Cnotes.txt\u201D changed on disk. Your unsaved edits are kept.");
    QWidget* shown = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (shown = banner(QStringLiteral("\u201Cnot"))) != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return shown->findChild<QLabel*>()->text() == message; }, 2000))
        << "shows " << shown->findChild<QLabel*>()->text().toStdString();
    expectWhole(shown, message);
    EXPECT_EQ(buttonTexts(shown), (QStringList { QStringLiteral("Keep Mine"), QStringLiteral("Reload") }));
}

// A file deleted on disk is offered what can be done: Save Again writes the editor's text back
// (the banner goes), Close closes the tab of another deleted file. Nothing offers Reload.
TEST_F(EditorFit, AFileDeletedOnDiskCanBeSavedAgainOrClosed)
{
    const QString kept = writeFile(QStringLiteral("kept.txt"), "saved\n");
    const QString closed = writeFile(QStringLiteral("closed.txt"), "saved\n");
    EditorUI::EditorCoordinator* editor = open(kept);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(typeAtEnd(*editor, QStringLiteral("mine")));
    ASSERT_TRUE(QFile::remove(kept));
    QWidget* shown = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (shown = banner(QStringLiteral("\u201Ckept.txt\u201D was deleted"))) != nullptr; }));
    EXPECT_EQ(buttonTexts(shown), (QStringList { QStringLiteral("Close"), QStringLiteral("Save Again") }));
    const auto button = [&](const QString& text) {
        const auto buttons = shown->findChildren<QPushButton*>();
        const auto found = std::find_if(buttons.cbegin(), buttons.cend(), [&](auto* each) { return each->isVisible() && each->text() == text; });
        return found == buttons.cend() ? nullptr : *found;
    };
    ASSERT_NE(button(QStringLiteral("Save Again")), nullptr);
    ASSERT_TRUE(click(button(QStringLiteral("Save Again"))));
    ASSERT_TRUE(processEventsUntil([&] { return readFile(kept) == "saved\nmine" && !banner(QStringLiteral("\u201Ckept.txt\u201D")); }));
    EXPECT_FALSE(workbench().activeTab()->isDirtySnapshot);

    open(closed);
    ASSERT_TRUE(QFile::remove(closed));
    ASSERT_TRUE(processEventsUntil([&] { return (shown = banner(QStringLiteral("\u201Cclosed.txt\u201D was deleted"))) != nullptr; }));
    ASSERT_NE(button(QStringLiteral("Close")), nullptr);
    ASSERT_TRUE(click(button(QStringLiteral("Close"))));
    ASSERT_TRUE(processEventsUntil([&] { return workbench().activeTab() && workbench().activeTab()->title == QStringLiteral("kept.txt"); }));
    EXPECT_FALSE(QFileInfo::exists(closed));
}

// A write the system refuses says its reason once, in a banner of the group, and the tab keeps
// the user's text.
TEST_F(EditorFit, AFailedWriteSaysTheSystemsReasonOnceInABanner)
{
    const QString path = writeFile(QStringLiteral("locked.txt"), "saved\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(typeAtEnd(*editor, QStringLiteral("mine")));
    ::Testing::UnwritableFile locked(path);
    if (locked.error == 0)
        GTEST_SKIP() << "the file cannot be made unwritable here (neither chattr +i nor a read-only folder)";
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+s") }));
    const QString message = QStringLiteral("\u201Clocked.txt\u201D could not be saved: %1. Your edits are kept.").arg(qt_error_string(locked.error));
    QWidget* shown = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (shown = banner(QStringLiteral("\u201Clocked.txt\u201D could not"))) != nullptr; }));
    expectWhole(shown, message);
    int mentions = 0;
    for (auto* label : group()->findChildren<QLabel*>())
        mentions += label->isVisible() ? int(label->text().count(qt_error_string(locked.error))) : 0;
    EXPECT_EQ(mentions, 1) << "the reason is said once";
    EXPECT_TRUE(workbench().activeTab()->isDirtySnapshot);
    EXPECT_EQ(editor->text(), QStringLiteral("saved\nmine"));
    EXPECT_EQ(readFile(path), "saved\n");
}

// A Markdown file shown as source: the style toggle at the top right does not lie over the first
// line, however long that line is.
TEST_F(EditorFit, TheMarkdownToggleLeavesTheFirstSourceLineFree)
{
    const QString path = writeFile(QStringLiteral("readme.md"),
        "# A heading long enough to run under the toggle at the top right of the editor, and further still\n\nbody\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    EditorUI::MarkdownViewStyleToggle* toggle = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (toggle = group()->editor()->findChild<EditorUI::MarkdownViewStyleToggle*>()) && toggle->isVisible(); }));
    ASSERT_TRUE(click(toggle->segment(EditorDomain::MarkdownViewStyle::source)));
    EditorUI::EditorTextView* text = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (text = group()->editor()->findChild<EditorUI::EditorTextView*>()) && text->isVisible(); }));
    const QRect caret = text->accessibleFrame(0);
    const QRect viewport(text->viewport()->mapToGlobal(QPoint(0, 0)), text->viewport()->size());
    const QRect firstLine(viewport.left(), caret.top(), viewport.width(), caret.height());
    const QRect shownToggle(toggle->mapToGlobal(QPoint(0, 0)), toggle->size());
    EXPECT_FALSE(firstLine.intersects(shownToggle)) << "toggle " << shownToggle.top() << ".." << shownToggle.bottom() << ", line "
                                                    << firstLine.top() << ".." << firstLine.bottom();
    EXPECT_TRUE(viewport.contains(firstLine.topLeft())) << "the first line is in view";
}

} // namespace
} // namespace Kavrello::Testing

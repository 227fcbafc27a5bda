// What the editor shows fits where it is shown, in tolva's main window on a real X display
// (Xvfb), clicks sent through the X server: a newly opened tab lies wholly inside its strip, a
// narrow group's banner says all it says with its buttons beside or below it, tab titles are
// whole while their tab has room, a file deleted on disk is offered what can be done with it, a
// failed write says the system's reason once, the Markdown toggle leaves the first line free,
// the gutter's numbers stand beside their lines, a narrow group's bottom bar, find bar and tab
// strip keep to the group, a message of the editor moves no line, and a tab's close glyph goes
// once its menu closed away from it.
#include "../MainWindowFixture.h"
#include "UnwritableFile.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorChip.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorFindBar.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorIconButton.h"
#include "EditorUI/Views/MarkdownViewStyleToggle.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "EditorWorkbench/Views/TabTrailingControl.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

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
    // Narrows the window until the focused group is at most `groupWidth` wide.
    void resizeTo(int groupWidth)
    {
        for (int attempt = 0; attempt < 6 && group()->width() > groupWidth; ++attempt) {
            const int before = group()->width();
            window->resize(window->width() - (before - groupWidth) - 2, window->height());
            processEventsUntil([&] { return group()->width() != before; }, 2000);
        }
    }
    void narrowGroupTo(int width)
    {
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
    // The visible group other than the focused one.
    EditorWorkbenchGroupView* otherGroup() const
    {
        for (auto* each : window->findChildren<EditorWorkbenchGroupView*>()) {
            if (each->isVisible() && each != group())
                return each;
        }
        return nullptr;
    }
    EditorUI::EditorTextView* textOf(const EditorWorkbenchGroupView& shown) const
    {
        return shown.editor() ? shown.editor()->content()->surface()->textView() : nullptr;
    }
    bool key(const QString& chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord }); }
    // The window's pixels as the X server shows them.
    QImage shot() const { return window->screen()->grabWindow(window->winId()).toImage(); }
    QRect inWindow(const QWidget* widget, const QRect& rect) const { return QRect(widget->mapTo(window, rect.topLeft()), rect.size()); }
    // The commonest colour of an area of an image: its background.
    static QRgb background(const QImage& image, const QRect& area)
    {
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        }
        QRgb commonest = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                commonest = it.key();
            }
        }
        return commonest;
    }
    static bool isInk(QRgb pixel, QRgb ground)
    {
        return std::max({ std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)), std::abs(qBlue(pixel) - qBlue(ground)) }) > 40;
    }
    // The middles of the bands of pixel rows of an area that hold ink (anything but its
    // background), leaving out bands cut by the area's top or bottom.
    static QList<double> inkBands(const QImage& image, const QRect& area)
    {
        const QRgb ground = background(image, area);
        QList<double> middles;
        constexpr int none = -1; // no band begun
        int start = none;
        for (int y = area.top(); y <= area.bottom() + 1; ++y) {
            bool ink = false;
            for (int x = area.left(); y <= area.bottom() && x <= area.right() && !ink; ++x)
                ink = isInk(image.pixel(x, y), ground);
            if (ink && start == none)
                start = y;
            if (!ink && start != none) {
                if (start > area.top() && y <= area.bottom())
                    middles.append((start + y - 1) / 2.0);
                start = none;
            }
        }
        return middles;
    }
    // Each line number in sight stands where its line is: its row's top is its line's top, and
    // the digits' band of pixels is the band of the line's text.
    void expectNumbersBesideTheirLines(const EditorWorkbenchGroupView& shown)
    {
        auto* gutter = shown.editor()->content()->gutter();
        EditorUI::EditorTextView* view = textOf(shown);
        const QWidget* viewport = view->viewport();
        const double scrolled = view->scrollOffset().y();
        const auto [first, last] = gutter->rowsMeeting(gutter->viewportOffset(), gutter->viewportOffset() + viewport->height());
        ASSERT_LT(first, last);
        for (qsizetype index = first; index < last; ++index) {
            const auto row = gutter->row(index);
            const int numberTop = gutter->mapTo(window, QPoint(0, int(std::lround(row.originY - gutter->viewportOffset())))).y();
            const double lineTop = view->caretRect(view->document()->offset(row.line, 1)).top() - scrolled;
            EXPECT_EQ(numberTop, viewport->mapTo(window, QPoint(0, int(std::lround(lineTop)))).y()) << "line " << row.line;
        }
        const QImage image = shot();
        const QList<double> numbers = inkBands(image, inWindow(gutter, QRect(0, 0, gutter->width(), viewport->height())));
        // The lines' first three letters: clear of the caret, which spans its whole row.
        const int left = int(view->grid().leadingPadding - view->scrollOffset().x());
        const QList<double> lines = inkBands(image, inWindow(viewport, QRect(left, 0, int(std::ceil(3 * view->charWidth())), viewport->height())));
        ASSERT_GE(numbers.size(), 5);
        for (const double number : numbers) {
            double nearest = 1e9;
            for (const double line : lines)
                nearest = std::min(nearest, std::abs(number - line));
            EXPECT_LE(nearest, 3.0) << "digits at y " << number << " beside no line's text";
        }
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


// The numbers stand beside their lines at the end of a text wider than its narrow group, with
// the horizontal scroll bar under the text, and in a second group newly showing the text where
// the first left it.
TEST_F(EditorFit, GutterNumbersStandBesideTheirLines)
{
    QByteArray text = "wide " + QByteArray(300, 'w') + '\n';
    for (int line = 2; line < 400; ++line)
        text += "line " + QByteArray::number(line) + '\n';
    text += "line 400";
    const QString path = writeFile(QStringLiteral("wide.txt"), text);
    ASSERT_NE(open(path), nullptr);
    narrowGroupTo(300);
    EditorUI::EditorTextView* view = textOf(*group());
    ASSERT_TRUE(click(view->viewport()) && processEventsUntil([&] { return view->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    QScrollBar* vertical = view->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return vertical->maximum() > 0 && vertical->value() == vertical->maximum(); }));
    ASSERT_TRUE(view->horizontalScrollBar()->isVisible()) << "the text must be wider than the group";
    expectNumbersBesideTheirLines(*group());

    const EditorDomain::EditorGroupID first = group()->groupID();
    EditorWorkbenchGroupView* second = otherGroup();
    ASSERT_NE(second, nullptr);
    workbench().focusGroup(second->groupID());
    ASSERT_NE(openInEditor(path, [&] { return group() == second && textOf(*second) && textOf(*second)->isVisible(); }), nullptr);
    EditorUI::EditorTextView* again = textOf(*second);
    ASSERT_TRUE(processEventsUntil([&] { return again->verticalScrollBar()->value() > 0 && again->verticalScrollBar()->value() == again->verticalScrollBar()->maximum(); }))
        << "the second group shows the text where the first left it";
    ::Testing::drainPostedEvents();
    expectNumbersBesideTheirLines(*second);
    workbench().focusGroup(first);
}

// A narrow group's bottom bar cuts no chip: at 270 the completion chip gives way and the line
// count stays whole; at the narrowest a chip shortens its text with an ellipsis (a line count cut
// short reads as another number). The find bar lies wholly inside the group, its close button too.
TEST_F(EditorFit, ANarrowGroupCutsNoChipAndKeepsItsFindBarInside)
{
    // A line count of eight digits.
    const QByteArray text = QByteArray("x\n").repeated(12345677);
    ASSERT_NE(open(writeFile(QStringLiteral("many.txt"), text)), nullptr);
    narrowGroupTo(270);
    // The window narrows no further than to a group of about 190.
    for (const int width : { 270, 160 }) {
        SCOPED_TRACE(width);
        resizeTo(width);
        ASSERT_LE(group()->width(), std::max(width, 200));
        EditorUI::BasicEditorBottomBar* bar = group()->editor()->content()->bottomBar();
        ASSERT_TRUE(processEventsUntil([&] { return bar->lineCountChip()->text() == QStringLiteral("12345678 lines"); }));
        ::Testing::drainPostedEvents();
        const QImage image = shot();
        int shortened = 0;
        for (EditorUI::BasicEditorChip* chip : { bar->lineCountChip(), bar->languageChip(), bar->problemsChip(), bar->completionChip() }) {
            SCOPED_TRACE(chip->objectName().toStdString());
            if (!chip->isVisible())
                continue;
            EXPECT_TRUE(bar->rect().contains(chip->geometry())) << "outside the bar";
            const QString shown = chip->shownText();
            if (shown != chip->text()) {
                ++shortened;
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                EXPECT_TRUE(chip->text().startsWith(shown.chopped(1))) << shown.toStdString();
            }
            // Nothing drawn in the chip's right padding: the text, whole or shortened, ends before it.
            const QRect padding = inWindow(chip, QRect(chip->width() - 5, 2, 4, chip->height() - 4));
            const QRgb fill = image.pixel(padding.topLeft());
            for (int y = padding.top(); y <= padding.bottom(); ++y) {
                for (int x = padding.left(); x <= padding.right(); ++x)
                    ASSERT_FALSE(isInk(image.pixel(x, y), fill)) << "text cut at the chip's edge, at " << x << "," << y;
            }
        }
        EXPECT_TRUE(bar->lineCountChip()->isVisible());
        if (width == 270) {
            EXPECT_EQ(bar->lineCountChip()->shownText(), QStringLiteral("12345678 lines"));
            EXPECT_FALSE(bar->completionChip()->isVisible()) << "everything fits: the group is not narrow";
        } else {
            EXPECT_GE(shortened, 1) << "nothing needed shortening: the group is not narrow enough";
        }
    }

    EditorUI::EditorTextView* view = textOf(*group());
    ASSERT_TRUE(click(view->viewport()) && processEventsUntil([&] { return view->hasFocus(); }));
    ASSERT_TRUE(key(QStringLiteral("ctrl+f")));
    EditorUI::BasicEditorFindBar* find = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (find = group()->editor()->content()->findBar()) && find->isVisible() && find->field()->hasFocus(); }));
    // At the narrowest, then wider again: the bar follows the group.
    for (const int grow : { 0, 80 }) {
        SCOPED_TRACE(grow);
        const int before = group()->width();
        window->resize(window->width() + grow, window->height());
        ASSERT_TRUE(processEventsUntil([&] { return group()->width() >= before + grow / 8; }, 3000)) << group()->width();
        ::Testing::drainPostedEvents();
        const QRect inside(group()->mapToGlobal(QPoint(0, 0)), group()->size());
        EXPECT_TRUE(inside.contains(QRect(find->mapToGlobal(QPoint(0, 0)), find->size())))
            << "bar " << find->mapToGlobal(QPoint(0, 0)).x() << "+" << find->width() << ", group " << inside.x() << "+" << inside.width();
        EXPECT_TRUE(inside.contains(QRect(find->closeButton()->mapToGlobal(QPoint(0, 0)), find->closeButton()->size())));
        EXPECT_GE(find->field()->width(), 40);
        EXPECT_TRUE(find->field()->isVisible() && find->closeButton()->isVisible());
    }
}

// What the editor says after Go to Definition (here that a plain text has none) lies over the
// group's foot: no line moves while it shows, so a click lands on the line under the pointer.
TEST_F(EditorFit, AnEditorMessageMovesNoLine)
{
    ASSERT_NE(open(writeFile(QStringLiteral("plain.txt"), "one\ntwo\nthree\nfour\n")), nullptr);
    EditorUI::EditorTextView* view = textOf(*group());
    ASSERT_TRUE(click(view->viewport()) && processEventsUntil([&] { return view->hasFocus(); }));
    const auto lineFrame = [&](qint64 line) { return view->accessibleFrame(view->document()->offset(line, 1)); };
    const QRect second = lineFrame(2);
    const QPoint viewport = view->viewport()->mapToGlobal(QPoint(0, 0));
    ASSERT_TRUE(key(QStringLiteral("F12")));
    QLabel* message = group()->feedbackLabel();
    ASSERT_TRUE(processEventsUntil([&] { return message->isVisible() && message->text() == QStringLiteral("Go to Definition unavailable"); }));
    ::Testing::drainPostedEvents();
    EXPECT_EQ(view->viewport()->mapToGlobal(QPoint(0, 0)), viewport) << "the text moved";
    EXPECT_EQ(lineFrame(2), second);
    EXPECT_TRUE(QRect(group()->mapToGlobal(QPoint(0, 0)), group()->size()).contains(QRect(message->mapToGlobal(QPoint(0, 0)), message->size())));
    const QRect third = lineFrame(3);
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(third.left() + 20), QString::number(third.center().y()) })
        && tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return view->document()->position(view->selectionModel().head).line == 3; }))
        << "the click landed on line " << view->document()->position(view->selectionModel().head).line;
    EXPECT_TRUE(message->isVisible()) << "the click came while the message showed";
}

// A dirty tab's context menu, closed with the pointer away from the tab (it moved into the menu),
// leaves the tab unhovered: its dot comes back at once, not once the pointer passes over it.
TEST_F(EditorFit, ADirtyTabShowsItsDotOnceItsMenuClosedAwayFromIt)
{
    EditorUI::EditorCoordinator* editor = open(writeFile(QStringLiteral("notes.txt"), "saved\n"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(typeAtEnd(*editor, QStringLiteral("mine")));
    EditorWorkbench::EditorWorkbenchTabView* tab = group()->tabStrip()->tabViews().value(0);
    ASSERT_NE(tab, nullptr);
    auto* trailing = tab->findChild<EditorWorkbench::TabTrailingControl*>();
    ASSERT_NE(trailing, nullptr);
    using Glyph = EditorWorkbench::TabTrailingControl::Glyph;
    ASSERT_TRUE(processEventsUntil([&] { return tab->state().tab.isDirtySnapshot && trailing->glyph() == Glyph::dot; }));
    const QPoint centre = tab->mapToGlobal(tab->rect().center());
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) }));
    ASSERT_TRUE(processEventsUntil([&] { return trailing->glyph() == Glyph::close; })) << "hovered, the tab offers to close";
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("3") }));
    QMenu* menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) && menu->isVisible(); }));
    // Down onto the menu's last entry, well clear of the tab.
    const QRect last = menu->actionGeometry(menu->actions().constLast());
    const QPoint away = menu->mapToGlobal(last.center());
    ASSERT_FALSE(QRect(tab->mapToGlobal(QPoint(0, 0)), tab->size()).contains(away));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y()) }));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
    EXPECT_TRUE(processEventsUntil([&] { return trailing->glyph() == Glyph::dot; }, 3000)) << "the close glyph stayed";
    EXPECT_FALSE(tab->isHovered());
    EXPECT_TRUE(tab->state().tab.isDirtySnapshot);
}


// Two narrow groups side by side, each with tabs, the first's cut by its end: its cut tab fades
// out before the end, so the line between the strips stands on the strip's own background and
// the next group's first tab begins after it.
TEST_F(EditorFit, TheTabStripsOfTwoGroupsAreToldApart)
{
    for (const char* name : { "the-first-of-two-long-names.txt", "the-second-of-two-long-names.txt" })
        ASSERT_NE(open(writeFile(QString::fromLatin1(name), "text\n")), nullptr);
    narrowGroupTo(270);
    const EditorDomain::EditorGroupID first = group()->groupID();
    EditorWorkbenchGroupView* second = otherGroup();
    ASSERT_NE(second, nullptr);
    workbench().focusGroup(second->groupID());
    ASSERT_NE(openInEditor(writeFile(QStringLiteral("delta.txt"), "text\n"), [&] { return group() == second && second->editor() && second->editor()->isVisible(); }), nullptr);
    // The first group shows its first tab: the second is cut at the group's end.
    const EditorDomain::EditorTab leading = workbench().windowState().groups.value(first).tabs.front();
    workbench().selectTab(leading.id, first);
    EditorWorkbench::EditorWorkbenchTabStripView* strip = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        strip = group() && group()->groupID() == first ? group()->tabStrip() : nullptr;
        return strip && strip->scrollArea()->horizontalScrollBar()->value() == 0 && strip->scrollArea()->horizontalScrollBar()->maximum() > 0;
    }));
    ::Testing::drainPostedEvents();
    const QImage image = shot();
    const QWidget* viewport = strip->scrollArea()->viewport();
    const QRect shownStrip = inWindow(viewport, viewport->rect().adjusted(0, 0, 0, -2));
    const QRgb ground = image.pixel(shownStrip.left() + 2, shownStrip.top() + 2);
    // The strip's last pixels before its end hold none of the cut tab.
    for (int x = shownStrip.right() - 3; x <= shownStrip.right(); ++x) {
        for (int y = shownStrip.top(); y <= shownStrip.bottom(); ++y)
            ASSERT_FALSE(isInk(image.pixel(x, y), ground)) << "the cut tab runs to the strip's end, at " << x << "," << y;
    }
    const QRect next = inWindow(second->tabStrip(), second->tabStrip()->rect());
    EXPECT_GT(next.left(), shownStrip.right()) << "the strips overlap";
    // And the line between them is drawn across the strips.
    bool divided = false;
    for (int x = shownStrip.right() + 1; x <= next.left() && !divided; ++x)
        divided = image.pixel(x, shownStrip.center().y()) != ground;
    EXPECT_TRUE(divided) << "nothing drawn between the strips";
}

} // namespace
} // namespace Kavrello::Testing

// The workbench's views over a real store: tab identifiers, the trailing control's glyph, the
// tab menu's entries, the file-type icons, and the banner over a file changed on disk.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/Views/EditorFileTypeIcon.h"
#include "EditorWorkbench/Views/EditorGroupBanner.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"
#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabView.h"
#include "EditorWorkbench/Views/ExternalChangeBanner.h"
#include "EditorWorkbench/Views/TabTrailingControl.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPushButton>

namespace EditorWorkbench::Testing {
namespace {

// Every character that is not a letter, mark or number becomes a hyphen, so "main_test-2.c" gives
// "main-test-2-c". The combining accent in the fourth pair has to survive as a mark. The emoji is
// two UTF-16 units in a QString but must give a single hyphen, so a replacement that emits one
// hyphen per unit would fail on the last pair.
TEST(EditorWorkbenchTabView, ASlugKeepsLettersMarksAndNumbersOnly)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("My File.md"), QStringLiteral("My-File-md") },
        { QStringLiteral("main_test-2.c"), QStringLiteral("main-test-2-c") },
        { QStringLiteral("数据.json"), QStringLiteral("数据-json") },
        { QStringLiteral("e\u0301t\u00E9"), QStringLiteral("e\u0301t\u00E9") },
        { QStringLiteral("a\u2192b"), QStringLiteral("a-b") },
        { QStringLiteral("x\U0001F600y"), QStringLiteral("x-y") },
    };
    for (const auto& [title, slug] : cases)
        EXPECT_EQ(EditorWorkbenchTabView::accessibilitySlug(title), slug) << title.toStdString();
}

// The rows run in order of precedence: hovering beats everything, then a change on disk, then
// unsaved text, then being the active tab. Each row also sets flags of lower rank where it can,
// which shows that the higher one wins.
TEST(EditorWorkbenchTabView, TheTrailingControlShowsTheFirstGlyphWhoseConditionHolds)
{
    using G = TabTrailingControl::Glyph;
    struct Case {
        bool dirty, external, active, hovered;
        G glyph;
    };
    const std::vector<Case> cases {
        { true, true, true, true, G::close },
        { true, true, false, false, G::ring },
        { true, false, true, false, G::dot },
        { false, false, true, false, G::faintClose },
        { false, false, false, false, G::none },
    };
    // One control serves all rows, so setState has to replace the whole state. A dirty flag left
    // over from the third row would turn the fourth row's faintClose into a dot.
    TabTrailingControl control;
    for (const Case& each : cases) {
        control.setState(each.dirty, each.external, each.active, each.hovered);
        EXPECT_EQ(control.glyph(), each.glyph);
    }
    // The last row left every flag false, so the ring state is set again before its tooltip is
    // read.
    control.setState(true, true, false, false);
    EXPECT_EQ(control.toolTip(), QStringLiteral("Changed on disk \u2014 your unsaved edits are kept"));
}

// Only the text after the last dot counts: "index.d.ts" is looked up as ts, and "backup.tar.gz" as
// gz, which has no icon of its own and gets doc.text. A title ending in a dot or without one falls
// back the same way.
TEST(EditorFileTypeIcon, TheLastExtensionInAnyCaseChoosesTheIcon)
{
    using T = EditorFileTypeIcon::Tint;
    const std::vector<std::tuple<QString, QString, T>> cases {
        { QStringLiteral("App.SWIFT"), QStringLiteral("swift"), T::systemOrange },
        { QStringLiteral("index.d.ts"), QStringLiteral("curlybraces"), T::fixed },
        { QStringLiteral("package.json"), QStringLiteral("curlybraces"), T::secondary },
        { QStringLiteral("main.rs"), QStringLiteral("gearshape.fill"), T::systemOrange },
        { QStringLiteral("config.yaml"), QStringLiteral("gearshape"), T::secondary },
        { QStringLiteral("logo.svg"), QStringLiteral("photo"), T::fixed },
        { QStringLiteral("backup.tar.gz"), QStringLiteral("doc.text"), T::secondary },
        { QStringLiteral("notes."), QStringLiteral("doc.text"), T::secondary },
        { QStringLiteral("Makefile"), QStringLiteral("doc.text"), T::secondary },
    };
    for (const auto& [title, symbol, tint] : cases) {
        const EditorFileTypeIcon icon = EditorFileTypeIcon::forTitle(title);
        EXPECT_EQ(icon.symbolName, symbol) << title.toStdString();
        EXPECT_EQ(icon.tint, tint) << title.toStdString();
    }
    // The table compares only symbol and tint, so the colour behind a fixed tint is checked here
    // for one title. QColor compares its stored 16-bit channels, so a colour built from rounded
    // 8-bit values could differ from this one.
    EXPECT_EQ(EditorFileTypeIcon::forTitle(QStringLiteral("server.cjs")).color, QColor::fromRgbF(0.90f, 0.74f, 0.20f));
}

// A banner at any width shows its whole message and whole buttons, none over another, and is as
// high as they need: on one row when they fit, else the message wrapped over the buttons. Only
// a file name too long for a line of its own is shortened, in its middle.
TEST(EditorGroupBanner, EverythingItSaysIsShownWholeAtAnyWidth)
{
    const QString longName = QStringLiteral("a-file-name-far-too-long-to-fit-on-one-line-of-a-narrow-group.txt");
    struct Case {
        int width;
        QString name;
        // Whether the buttons are expected beside the message rather than under it.
        bool oneRow;
    };
    const std::vector<Case> cases {
        { 900, QStringLiteral("notes.txt"), true },
        { 300, QStringLiteral("notes.txt"), false },
        { 170, QStringLiteral("notes.txt"), false },
        { 300, longName, false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.width);
        EditorGroupBanner banner;
        QPushButton* keep = banner.addButton(QStringLiteral("Keep Mine"), false, nullptr);
        QPushButton* reload = banner.addButton(QStringLiteral("Reload"), true, nullptr);
        // The name also goes to setMessage on its own, which tells the banner which part of the
        // message it may shorten.
        const QString message = QStringLiteral("\u201C%1\u201D changed on disk. Your unsaved edits are kept.").arg(each.name);
        banner.setMessage(message, each.name);
        // The height is the banner's own answer for this width. If heightForWidth came out too
        // small, the containment checks below would catch it.
        banner.resize(each.width, banner.heightForWidth(each.width));
        banner.show();
        // Pending resize and layout events have to be delivered before any geometry is read.
        QApplication::processEvents();
        const QLabel* label = banner.messageLabel();
        if (each.name == longName) {
            // The start of the name, an ellipsis (U+2026) and, in the next check, the extension
            // with the rest of the sentence must all be there. Together they show that the cut
            // falls inside the name and nowhere else.
            EXPECT_TRUE(label->text().startsWith(QStringLiteral("\u201Ca-file")) && label->text().contains(QChar(0x2026)))
                << label->text().toStdString();
            EXPECT_TRUE(label->text().endsWith(QStringLiteral(".txt\u201D changed on disk. Your unsaved edits are kept.")));
        } else {
            EXPECT_EQ(label->text(), message);
        }
        // Shortening touches only the label's text; message() still returns the full sentence,
        // even for the long name.
        EXPECT_EQ(banner.message(), message);
        // A label lower than its wrapped text needs would cut off the last line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The height of 1 << 20 leaves width as the only limit. Word wrapping does not break
        // inside a word, so a single word wider than the label makes the bounding rectangle wider
        // than the label and fails here.
        EXPECT_LE(QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text()).width(),
            label->width());
        // Equal tops alone do not prove a single row, since both buttons can stand side by side
        // underneath the message. The centre of a button must also lie above the label's bottom
        // edge.
        EXPECT_EQ(keep->y() == reload->y() && keep->geometry().center().y() < label->geometry().bottom(), each.oneRow);
        for (const QWidget* part : { static_cast<const QWidget*>(label), static_cast<const QWidget*>(keep), static_cast<const QWidget*>(reload) })
            EXPECT_TRUE(banner.rect().contains(part->geometry())) << part->objectName().toStdString();
        EXPECT_FALSE(label->geometry().intersects(keep->geometry()) || label->geometry().intersects(reload->geometry())
            || keep->geometry().intersects(reload->geometry()));
        // A squeezed button would still pass the containment and overlap checks, so its width is
        // held to its size hint.
        EXPECT_GE(reload->width(), reload->sizeHint().width());
    }
}

using ViewTest = WorkbenchFixture;

// Children nest towards the trailing side; a split without children drops out, one with a
// single child is that child.
TEST(EditorWorkbenchSplitSurface, TheLayoutBecomesABinaryTreeNestedTowardsTheTrailingSide)
{
    using EditorDomain::EditorLayout;
    using EditorDomain::EditorSplitOrientation;
    using Tree = EditorWorkbenchSplitSurface::GroupTree;
    const EditorDomain::EditorGroupID a(QUuid::createUuid()), b(QUuid::createUuid()), c(QUuid::createUuid());
    const auto h = Kavrello::SplitAxis::horizontal;
    const auto v = Kavrello::SplitAxis::vertical;
    struct Case {
        const char* what;
        EditorLayout layout;
        // Empty when the layout holds no group at all, so there is nothing to show.
        std::optional<Tree> tree;
    };
    // Three children a, b, c become a beside (b beside c), with both splits keeping the horizontal
    // axis. In the last row the empty split vanishes before nesting, so a and b form one vertical
    // split with no placeholder.
    const std::vector<Case> cases {
        { "a group", EditorLayout::group(a), Tree::leaf(a) },
        { "no children", EditorLayout::split(EditorSplitOrientation::horizontal, {}), std::nullopt },
        { "one child", EditorLayout::split(EditorSplitOrientation::vertical, { EditorLayout::group(a) }), Tree::leaf(a) },
        { "three children", EditorLayout::split(EditorSplitOrientation::horizontal, { EditorLayout::group(a), EditorLayout::group(b), EditorLayout::group(c) }),
            Tree::split(h, Tree::leaf(a), Tree::split(h, Tree::leaf(b), Tree::leaf(c))) },
        { "an empty split among them",
            EditorLayout::split(EditorSplitOrientation::vertical,
                { EditorLayout::split(EditorSplitOrientation::horizontal, {}), EditorLayout::group(a), EditorLayout::group(b) }),
            Tree::split(v, Tree::leaf(a), Tree::leaf(b)) },
    };
    for (const Case& each : cases)
        EXPECT_EQ(EditorWorkbenchSplitSurface::splitTree(each.layout), each.tree) << each.what;
}

// The menu's entries are enabled as the group allows; Split Right splits this group, not the
// focused one.
TEST_F(ViewTest, TheTabMenuFollowsTheGroupAndSplitsItsOwnGroup)
{
    open(write(QStringLiteral("a.txt"), "a"));
    open(write(QStringLiteral("b.txt"), "b"));
    // Taken before splitDown moves the focus, so it keeps naming the group that holds both files.
    const EditorDomain::EditorGroupID group = *store->windowState().focusedGroupID;
    EditorWorkbenchSplitSurface surface(*store);
    // The strip is used again after splitDown, so the surface has to keep this group's view alive
    // while the layout around it changes.
    EditorWorkbenchTabStripView* strip = surface.groupView(group)->tabStrip();
    ASSERT_EQ(strip->tabViews().size(), 2);
    EXPECT_EQ(strip->tabViews()[0]->accessibleDescription(), QStringLiteral("notSelected"));
    EXPECT_EQ(strip->tabViews()[1]->accessibleDescription(), QStringLiteral("selected"));
    // Builds a new menu on each call, because the enabled entries depend on the tab and on the
    // group's state at that moment. The menu has no parent, so the unique_ptr owns it; the texts
    // are copied out before it is destroyed.
    const auto enabled = [&](const QUuid& tab) {
        std::unique_ptr<QMenu> menu(strip->makeContextMenu(tab, nullptr));
        QStringList names;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                names << action->text();
        return names;
    };
    // A copy, so the tab identifiers stay usable after the store's state changes below.
    const auto tabs = store->windowState().groups.value(group).tabs;
    // The second tab is the last one, with nothing after it to close, so "Close to the Right" is
    // disabled. The first tab has a neighbour there and offers it.
    EXPECT_EQ(enabled(tabs[1].id), (QStringList { "Close", "Close Others", "Split Right", "Split Down" }));
    EXPECT_EQ(enabled(tabs[0].id), (QStringList { "Close", "Close Others", "Close to the Right", "Split Right", "Split Down" }));

    store->splitDown();
    // The focus must have left the first group; otherwise splitting the focused group and
    // splitting the menu's own group would look the same.
    ASSERT_NE(*store->windowState().focusedGroupID, group);
    std::unique_ptr<QMenu> menu(strip->makeContextMenu(tabs[0].id, nullptr));
    // The index counts all actions, separators and disabled entries included, so an entry added
    // above this one shifts it.
    menu->actions().at(4)->trigger(); // Split Right
    // The first group, the one from splitDown and the one from Split Right.
    EXPECT_EQ(store->windowState().groups.size(), 3);
    const auto* split = store->windowState().layout.splitNode();
    ASSERT_NE(split, nullptr);
    // The first group now sits beside a new one, inside the earlier vertical split.
    const auto* inner = split->children.front().splitNode();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->orientation, EditorDomain::EditorSplitOrientation::horizontal);
    EXPECT_EQ(*inner->children.front().groupID(), group);
    // The surface was never told of the splits by the test; it has to follow the store by itself.
    EXPECT_EQ(surface.groupViews().size(), 3);
}

// Nine tabs in a group 560 wide: each keeps its readable width and whole title, the row scrolls
// sideways under the wheel, and the active tab is in view.
TEST_F(ViewTest, ManyTabsKeepTheirWidthAndTheStripScrolls)
{
    for (int index = 1; index <= 9; ++index)
        open(write(QStringLiteral("module_%1.py").arg(index), "x"));
    const EditorDomain::EditorGroupID group = *store->windowState().focusedGroupID;
    EditorWorkbenchSplitSurface surface(*store);
    surface.resize(560, 400);
    surface.show();
    QApplication::processEvents();
    EditorWorkbenchTabStripView* strip = surface.groupView(group)->tabStrip();
    ASSERT_EQ(strip->tabViews().size(), 9);
    for (EditorWorkbenchTabView* tab : strip->tabViews()) {
        EXPECT_GE(tab->width(), EditorWorkbenchTabView::minimumWidth) << qPrintable(tab->objectName());
        EXPECT_GE(tab->width(), tab->sizeHint().width()) << qPrintable(tab->objectName()) << " shows a cut title";
    }
    QScrollBar* bar = strip->scrollArea()->horizontalScrollBar();
    // If the row did not overflow, the strip would have nothing to scroll and the wheel check
    // below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    // The last opened tab is the active one, scrolled into view.
    EditorWorkbenchTabView* last = strip->tabViews().last();
    // The tab sits in scrolled content, so its own geometry ignores the scroll offset. Mapping it
    // to the strip gives the place where it really appears.
    const QRect shown = QRect(last->mapTo(strip, QPoint(0, 0)), last->size());
    EXPECT_TRUE(strip->rect().contains(shown)) << shown.x() << " " << shown.right();

    // A wheel turned away from the user scrolls back towards the first tabs.
    const int before = bar->value();
    QWidget* viewport = strip->scrollArea()->viewport();
    // The angle delta of 120 is one notch of an ordinary wheel, and it is purely vertical: the
    // strip has to turn it into sideways movement.
    QWheelEvent wheel(QPointF(20, 10), viewport->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // sendEvent delivers at once, so the bar's value is compared without waiting and the scroll
    // has to take effect immediately.
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_LT(bar->value(), before);
}

TEST_F(ViewTest, TheBannerShowsOverAnEditedFileChangedOnDiskAndReloadTakesTheDiskText)
{
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    EditorWorkbenchSplitSurface surface(*store);
    surface.resize(800, 600);
    surface.show();
    EditorWorkbenchGroupView* group = surface.groupViews().front();
    EXPECT_FALSE(group->banner()->isVisible());
    // The edit comes before the write to disk, so the file already has unsaved text when the
    // change is noticed. That is the case in which the user has to choose.
    type(*editor, QStringLiteral("mine"));
    write(QStringLiteral("f.txt"), "theirs\n");
    // The change on disk is noticed through the event loop, so the test waits for the banner
    // rather than checking at once.
    ASSERT_TRUE(processEventsUntil([&] { return group->banner()->isVisible(); }));
    EXPECT_EQ(group->banner()->message(), QStringLiteral("\u201Cf.txt\u201D changed on disk. Your unsaved edits are kept."));
    // The tab carries the mark (drawn as the ring unless the pointer is over the tab).
    EXPECT_TRUE(group->tabStrip()->tabViews().front()->state().hasExternalChanges);
    group->banner()->reloadButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !group->banner()->isVisible(); }));
    // Reload drops the typed "mine" and leaves exactly the text on disk; the check after it makes
    // sure the store's mark for the file is cleared too.
    EXPECT_EQ(editor->text(), QStringLiteral("theirs\n"));
    EXPECT_FALSE(store->externalChangedURLs().contains(url));
}

} // namespace
} // namespace EditorWorkbench::Testing

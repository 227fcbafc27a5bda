// The workspace switcher's panel: its size for any number of workspaces, the highlighted row and
// the label, long paths, and a list that scrolls to centre a new selection.
#include "Kavrello/Window/KavrelloWorkspaceSwitcherOverlay.h"
#include "Kavrello/Window/KavrelloWorkspaceSwitcherRow.h"

#include "../../EventLoopTestSupport.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

// The ids are random, so two calls share none: a test keeps one list and picks its selection from
// it. Titles and paths count from 1, so index 0 is "Workspace 1".
QList<KavrelloWorkspaceSwitcherItem> workspaces(int count)
{
    QList<KavrelloWorkspaceSwitcherItem> items;
    for (int i = 0; i < count; ++i)
        items.append({ QUuid::createUuid(), QStringLiteral("Workspace %1").arg(i + 1), QStringLiteral("/home/u/p%1").arg(i + 1) });
    return items;
}

// Gives one flag per row in the order of rows(), so comparing the whole list also catches a
// missing row or a second highlight.
QList<bool> highlighted(const KavrelloWorkspaceSwitcherOverlay& overlay)
{
    QList<bool> flags;
    for (const KavrelloWorkspaceSwitcherRow* row : overlay.rows())
        flags.append(row->isSelected());
    return flags;
}

TEST(KavrelloWorkspaceSwitcherOverlay, SizedForOneToEightRowsAndLabelledByTheHighlightedTitle)
{
    struct Case {
        int count;
        int selected; // -1: an id no item has
        // Rows add 40 each to a fixed 42: three give 3 * 40 + 42 = 162. An empty list is as high
        // as one row (82), and twelve stop at the 362 of eight.
        int height;
        bool scrolls;
    };
    const Case cases[] = { { 0, -1, 82, false }, { 1, 0, 82, false }, { 3, 2, 162, false }, { 8, 7, 362, false }, { 12, 0, 362, true },
        { 3, -1, 162, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, selected " << c.selected);
        QWidget window;
        window.resize(900, 700);
        auto* overlay = new KavrelloWorkspaceSwitcherOverlay(&window);
        const auto items = workspaces(c.count);
        // The sign is tested before the index is used, so -1 never reaches items; a fresh random
        // id then matches no row.
        overlay->setContent(items, c.selected >= 0 ? items[c.selected].id : QUuid::createUuid());
        window.show();
        // The size and the scroll range are read only once the events posted by showing the window
        // have run.
        Testing::drainPostedEvents();

        EXPECT_EQ(overlay->panelRect().size(), QSize(320, c.height));
        EXPECT_EQ(overlay->list()->verticalScrollBar()->maximum() > 0, c.scrolls);
        QList<bool> expected(c.count, false);
        if (c.selected >= 0)
            expected[c.selected] = true;
        EXPECT_EQ(highlighted(*overlay), expected);
        EXPECT_EQ(overlay->accessibleDescription(), c.selected >= 0 ? items[c.selected].title : QString());
        EXPECT_EQ(overlay->objectName(), QStringLiteral("kavrello.workspaceSwitcher"));
    }
}

TEST(KavrelloWorkspaceSwitcherOverlay, ALongPathGivesUpItsMiddleOnOneLine)
{
    QWidget window;
    auto* overlay = new KavrelloWorkspaceSwitcherOverlay(&window);
    const QString path = QStringLiteral("/home/someone/projects/") + QString(200, u'x') + QStringLiteral("/the-end");
    // The path has 23 + 200 + 8 = 231 characters, too many for a panel 320 wide. The null id
    // selects nothing.
    overlay->setContent({ { QUuid::createUuid(), QStringLiteral("Deep"), path } }, QUuid());
    window.show();
    Testing::drainPostedEvents();
    // value(0) gives a null pointer when there is no row, so the next check fails cleanly instead
    // of reading past the end.
    const KavrelloWorkspaceSwitcherRow* row = overlay->rows().value(0);
    ASSERT_NE(row, nullptr);
    const QString shown = row->shownPath();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/")) && shown.endsWith(QStringLiteral("the-end"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LT(shown.size(), path.size());
    EXPECT_EQ(row->height(), 38);
}

TEST(KavrelloWorkspaceSwitcherOverlay, ANewSelectionScrollsItsRowToTheMiddleOnlyWhileShown)
{
    QWidget window;
    window.resize(900, 700);
    auto* overlay = new KavrelloWorkspaceSwitcherOverlay(&window);
    const auto items = workspaces(12);
    overlay->setContent(items, items[9].id);
    window.show();
    Testing::drainPostedEvents();
    QScrollBar* bar = overlay->list()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0) << "an opening switcher starts at the top";

    // No animation yet counts as not settled. The wait ends at the first look that finds it
    // stopped, so setContent has to have started it by then.
    const auto settled = [&] {
        const auto* animation = overlay->findChild<QVariantAnimation*>();
        return animation != nullptr && animation->state() == QAbstractAnimation::Stopped;
    };
    const int viewport = overlay->list()->viewport()->height();
    // Row 7 (index 6) centred: its middle at the middle of the view.
    overlay->setContent(items, items[6].id);
    ASSERT_TRUE(Testing::processEventsUntil(settled));
    // Six rows of 40 lie above and 19 is half of a row 38 high, so the row's middle is at 259.
    // With a viewport of 300, say, the bar would stand at 259 - 150 = 109.
    EXPECT_EQ(bar->value(), 6 * 40 + 19 - viewport / 2);
    // The eleventh comes only as far as the end of the list allows.
    overlay->setContent(items, items[10].id);
    ASSERT_TRUE(Testing::processEventsUntil(settled));
    // Without a range, value and maximum would both be 0 and the next check would prove nothing.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The first row's middle is at 19, so centring it would take a negative value; the bar stops
    // at 0.
    overlay->setContent(items, items[0].id);
    ASSERT_TRUE(Testing::processEventsUntil(settled));
    EXPECT_EQ(bar->value(), 0);

    // Moves the bar away from the top first, so the 0 expected at the end cannot be left over from
    // the step before.
    overlay->setContent(items, items[11].id);
    ASSERT_TRUE(Testing::processEventsUntil(settled));
    overlay->hide();
    overlay->setContent(items, items[1].id);
    overlay->show();
    Testing::drainPostedEvents();
    EXPECT_EQ(bar->value(), 0) << "shown again, the switcher opens at the top";
}

} // namespace
} // namespace Kavrello

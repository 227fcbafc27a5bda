// Splitting panes from the keyboard in the real window on an X display: a split goes on only while
// both halves keep a terminal a program can use, and one that would not is refused with the reason.
#include "../MainWindowFixture.h"

#include "Notifications/KavrelloToastCenter.h"

#include <QLabel>

namespace Kavrello::Testing {
namespace {

class PaneSplit : public MainWindowFixture {
protected:
    std::size_t paneCount() const { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size(); }
    QString toastLine(const char* name) const
    {
        const QWidget* panel = Notifications::KavrelloToastCenter::shared().notifyPanel();
        const auto* label = panel != nullptr && panel->isVisible() ? panel->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label != nullptr ? label->text() : QString();
    }
    // The smallest terminal of the active area's panes, in columns and rows.
    QSize smallestGrid() const
    {
        QSize smallest(1 << 20, 1 << 20);
        for (const TerminalDomain::TerminalPaneID& pane : store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.keys()) {
            const Marrowick::LocalProcessTerminalView* view = store().terminalProcesses().view(pane);
            if (view == nullptr || !view->isVisible())
                return {};
            smallest = smallest.boundedTo(QSize(int(view->getTerminal().cols()), int(view->getTerminal().rows())));
        }
        return smallest;
    }
};

// Split Right and Split Down in turn, as a user halves the newest pane again and again: the split
// that would leave a half under 10 columns or 2 rows is refused and says so, and every pane keeps
// at least that (after about 39 such splits panes showed only their header and footer).
TEST_F(PaneSplit, AlternatingSplitsStopBeforeAPaneIsTooSmallToUseAndSayWhy)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const char* const chords[] = { "ctrl+shift+d", "ctrl+alt+shift+d" };
    const QString refusal = QStringLiteral("No room to split this pane");
    int splits = 0;
    for (; splits < 60; ++splits) {
        const std::size_t before = paneCount();
        ASSERT_TRUE(tool({ QStringLiteral("key"), QString::fromLatin1(chords[splits % 2]) }));
        ASSERT_TRUE(processEventsUntil([&] { return (paneCount() == before + 1 && !smallestGrid().isEmpty()) || toastLine("kavrello.toast.info.title") == refusal; }, 20000))
            << "neither a new pane nor a refusal after " << splits << " splits";
        if (toastLine("kavrello.toast.info.title") == refusal)
            break;
    }
    EXPECT_LT(splits, 60) << "no split was refused";
    EXPECT_GT(splits, 2) << "the first splits have room";
    EXPECT_EQ(toastLine("kavrello.toast.info.detail"), QStringLiteral("Each pane needs 10 columns and 2 rows."))
        << toastLine("kavrello.toast.info.detail").toStdString();
    const std::size_t panes = paneCount();
    EXPECT_TRUE(processEventsUntil([&] { return smallestGrid().width() >= 10 && smallestGrid().height() >= 2; }))
        << "a pane of " << smallestGrid().width() << " columns and " << smallestGrid().height() << " rows";

    // The other axis may still have room; a refused split changes nothing.
    ASSERT_TRUE(tool({ QStringLiteral("key"), QString::fromLatin1(chords[splits % 2]) }));
    EXPECT_TRUE(processEventsUntil([&] { return toastLine("kavrello.toast.info.title") == refusal; }));
    EXPECT_EQ(paneCount(), panes);
}

} // namespace
} // namespace Kavrello::Testing

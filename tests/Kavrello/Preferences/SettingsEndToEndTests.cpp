// The settings window and the keyboard-shortcut card as a user reaches them in the real window on
// an X display: File › Settings… by its chord, a terminal following a size chosen there, and the
// card opened from the Help menu and closed by Escape, its close button and the dimmed window.
#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Preferences/KavrelloSettingsView.h"
#include "Kavrello/Keys/KavrelloShortcutsCheatSheet.h"
#include "Kavrello/Preferences/KavrelloTerminalSettingsPane.h"
#include "../MainWindowFixture.h"

#include <QAction>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;

// Runs the application in its real window and sends it keys and clicks through the X server with
// tool(). Input arrives through the event loop, so after it a test waits on a condition with
// processEventsUntil instead of reading the result at once.
class SettingsWindow : public Kavrello::Testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so without
        // this check the lines below would run on a window that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
        // The key commands name no window and go to whichever has the focus; --sync waits until
        // the focus has really moved.
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    }
    void TearDown() override
    {
        // The settings window belongs to the process, so one left open would still be there for
        // the next test. When none was opened the delete acts on null and does nothing.
        delete KavrelloSettingsView::presented();
        MainWindowFixture::TearDown();
    }
    // Asked anew at each use, because null is how the tests see that the card has closed.
    KavrelloCheatSheetLayer* cheatSheet() const { return window->rootView().cheatSheet(); }
};

TEST_F(SettingsWindow, TheSettingsChordOpensOneWindowWhoseSizeEveryTerminalFollows)
{
    // The focused terminal takes the window chords with Shift.
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+comma") }));
    ASSERT_TRUE(processEventsUntil([] { return KavrelloSettingsView::presented() != nullptr && KavrelloSettingsView::presented()->isVisible(); }));
    KavrelloSettingsView* settings = KavrelloSettingsView::presented();
    // The second opening goes through the menu action, which must bring back the same object.
    window->menus().action(QStringLiteral("Settings\u2026"))->trigger();
    EXPECT_EQ(KavrelloSettingsView::presented(), settings) << "one window per process";

    Marrowick::LocalProcessTerminalView* terminal = focusedView();
    ASSERT_NE(terminal, nullptr);
    const int before = terminal->terminalFont().pixelSize();
    settings->tabs()->setCurrentWidget(&settings->terminal());
    QSpinBox* size = settings->terminal().fontSize();
    // Relative to the size before, so the test holds for any default that leaves room for 6 more
    // in the spin box's range.
    size->setValue(before + 6);
    EXPECT_TRUE(processEventsUntil([&] { return terminal->terminalFont().pixelSize() == before + 6; }))
        << "the open pane is drawn at the new size; it was " << before;
}

TEST_F(SettingsWindow, TheShortcutCardOpensFromHelpAndClosesThreeWays)
{
    const auto open = [&] {
        window->menus().action(QStringLiteral("Keyboard Shortcuts"))->trigger();
        return processEventsUntil([&] { return cheatSheet() != nullptr && cheatSheet()->isVisible(); });
    };
    ASSERT_TRUE(open());
    EXPECT_EQ(cheatSheet()->geometry(), window->rootView().rect()) << "the dimming covers the window";
    // The row's object name joins its title and its chord, so a change to either makes this lookup
    // fail.
    EXPECT_NE(cheatSheet()->findChild<QWidget*>(QStringLiteral("kavrello.cheatSheet.row.Save|Ctrl+S")), nullptr);
    EXPECT_GE(cheatSheet()->card()->width(), 560);
    EXPECT_LE(cheatSheet()->card()->width(), window->rootView().width());
    EXPECT_LE(cheatSheet()->card()->height(), 560);

    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    EXPECT_TRUE(processEventsUntil([&] { return cheatSheet() == nullptr; })) << "Escape closes it";

    ASSERT_TRUE(open());
    ASSERT_TRUE(click(cheatSheet()->card()->closeButton()));
    EXPECT_TRUE(processEventsUntil([&] { return cheatSheet() == nullptr; })) << "the close button closes it";

    ASSERT_TRUE(open());
    // Five pixels in from the bottom left corner, a spot the card has to leave free. mousemove
    // takes screen coordinates, hence mapToGlobal.
    const QPoint corner = cheatSheet()->mapToGlobal(QPoint(5, cheatSheet()->height() - 5));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()) })
        && tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return cheatSheet() == nullptr; })) << "a click on the dimmed window closes it";
}

} // namespace
} // namespace Kavrello

// The toolbar band, the explorer toolbar with its pill and layout menu, and the floating panel.
#include "Shell/ExplorerDomainToolbar.h"
#include "Shell/FloatingGlassPanel.h"
#include "Shell/ShellChromeButton.h"
#include "Shell/ShellChromeMenuButton.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"
#include "Shell/ShellToolbarView.h"
#include "Shell/ToolbarPill.h"
#include "Shell/WindowDragSurface.h"
#include "ShellTestSupport.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;

// The callbacks write their names into one list, so the list shows both which buttons acted and in
// what order. The toolbar keeps no panel state of its own here: clicking the bottom toggle reports
// "bottom", and the toggles still read as active until the caller configures new values.
TEST(ExplorerToolbar, ButtonsFollowTheCallersStateAndActOnlyWhenEnabled)
{
    QStringList calls;
    // The returned callback outlives the call to record, so it holds the name by value and refers
    // only to calls, which is declared before the toolbar and therefore destroyed after it.
    const auto record = [&](const char* name) { return [&calls, name] { calls << QString::fromLatin1(name); }; };
    // The values are positional. The pair after the first three callbacks disables back and
    // enables forward, and the last three flags say that the left, right and bottom panels are
    // shown.
    ExplorerDomainToolbar::Configuration configuration { QStringLiteral("tolva"), record("open"), record("back"), record("forward"),
        false, true, record("left"), record("right"), record("bottom"), true, true, true };
    ExplorerDomainToolbar toolbar(configuration);
    toolbar.resize(900, 44);
    toolbar.show();

    QTest::mouseClick(toolbar.backButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar.forwardButton(), Qt::LeftButton);
    QTest::mouseClick(toolbar.bottomToggle(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList { "forward", "bottom" })) << "back is disabled";
    EXPECT_FALSE(toolbar.backButton()->isEnabled());

    // Opens the menu before reading it, so the texts are those a user would see at that moment. A
    // separator has no text to compare and becomes a dash, which also pins its place in the list.
    const auto menuTexts = [&] {
        toolbar.layoutMenuButton()->showMenu();
        QStringList texts;
        for (QAction* action : toolbar.layoutMenuButton()->menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        toolbar.layoutMenuButton()->menu()->hide();
        return texts;
    };
    for (ShellChromeButton* toggle : { toolbar.leftToggle(), toolbar.rightToggle(), toolbar.bottomToggle() })
        EXPECT_TRUE(toggle->configuration().isActive);
    EXPECT_EQ(menuTexts(), (QStringList { "Hide Left Panel", "Hide Right Panel", "—", "Hide Bottom Panel" }));

    configuration.leftVisible = configuration.rightVisible = configuration.bottomVisible = false;
    configuration.canBack = true;
    // Editing the local configuration is not enough; the new values take effect through
    // configure(). The buttons are fetched from the toolbar again afterwards, so no pointer is
    // kept across the call.
    toolbar.configure(configuration);
    for (ShellChromeButton* toggle : { toolbar.leftToggle(), toolbar.rightToggle(), toolbar.bottomToggle() })
        EXPECT_FALSE(toggle->configuration().isActive);
    EXPECT_EQ(menuTexts(), (QStringList { "Show Left Panel", "Show Right Panel", "—", "Show Bottom Panel" }));
    calls.clear();
    toolbar.layoutMenuButton()->showMenu();
    // The last action is the bottom panel's entry, as the text lists above show, and it runs the
    // same callback as the bottom toggle.
    toolbar.layoutMenuButton()->menu()->actions().last()->trigger();
    QTest::mouseClick(toolbar.backButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList { "bottom", "back" }));

    // The leading group starts at the band's padding: no room is kept for window buttons.
    EXPECT_EQ(toolbar.openFolderButton()->mapTo(&toolbar, QPoint(0, 0)).x(), 8);
}

TEST(ExplorerToolbar, TheBandsHairlineNeedsBothTheStyleAndTheFlag)
{
    for (const auto& [styleDivider, flag] : { std::pair(true, true), std::pair(false, true), std::pair(true, false) }) {
        ShellHeaderStyle style = ShellHeaderStyle::toolbar();
        style.showsBottomDivider = styleDivider;
        ShellToolbarView band(nullptr, nullptr, nullptr, { style, false, flag });
        band.resize(200, 44);
        ShellEnvironment::setColorScheme(&band, ColorScheme::light);
        const QImage image = snapshot(band);
        // In a band 44 high, row 43 is the last one. Comparing two booleans checks both
        // directions: the colour must be there for (true, true) and must be missing for the other
        // two pairs.
        EXPECT_EQ(image.pixelColor(100, 43) == QColor(0xD8DDE6), styleDivider && flag) << styleDivider << flag;
    }
}

TEST(ExplorerToolbar, ThePillShortensLongTitlesInTheMiddleAndRepaintsInTheNewScheme)
{
    ToolbarPill pill(QStringLiteral("square.grid.2x2"), QStringLiteral("a-very-long-workspace-name-that-does-not-fit-in-the-pill"), {});
    pill.resize(160, 26);
    // Read after the resize, because the width decides how much of the title fits.
    const QString shown = pill.displayedTitle();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-very"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("pill"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();

    Backdrop backdrop(Qt::red);
    backdrop.resize(160, 26);
    // The scheme is set on the backdrop, not on the pill, so the pill has to pick it up from its
    // parent and repaint. Against red, an exact colour match also shows that the pill covers what
    // is behind it.
    auto* shortPill = new ToolbarPill(QStringLiteral("square.grid.2x2"), QStringLiteral("x"), {}, &backdrop);
    shortPill->resize(160, 26);
    ShellEnvironment::setColorScheme(&backdrop, ColorScheme::dark);
    EXPECT_EQ(snapshot(backdrop).pixelColor(120, 13), QColor(0x2A3140));
    ShellEnvironment::setColorScheme(&backdrop, ColorScheme::light);
    EXPECT_EQ(snapshot(backdrop).pixelColor(120, 13), QColor(0xE9EEF8));
}

TEST(ExplorerToolbar, EmptySpaceBetweenTheGroupsMovesTheWindow)
{
    QWidget window;
    window.setGeometry(50, 50, 900, 44);
    auto* toolbar = new ExplorerDomainToolbar({ QStringLiteral("tolva") }, &window);
    toolbar->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));
    const QPoint start = window.pos();
    WindowDragSurface* surface = toolbar->band()->dragSurface();
    const QPoint middle = surface->mapTo(&window, surface->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, middle);
    // The pointer's global position is fixed before the move. Once the window has followed by (40,
    // 10), that same point lies at middle again in window coordinates; releasing at middle + (40,
    // 10) would mean a pointer another (40, 10) further on.
    const QPoint pointer = window.mapToGlobal(middle + QPoint(40, 10));
    QTest::mouseMove(window.windowHandle(), middle + QPoint(40, 10));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, window.mapFromGlobal(pointer));
    EXPECT_EQ(window.pos(), start + QPoint(40, 10));
}

TEST(FloatingPanel, AFramelessToolAboveOtherWindowsWhoseContentOutlivesHiding)
{
    int built = 0;
    QLineEdit* field = nullptr;
    // The counter tells whether the content is built again. The test reads it only at the end,
    // after show, hide and show, and dereferences field only once the panel has been opened.
    FloatingGlassPanelController controller(QSize(320, 120), [&] {
        ++built;
        field = new QLineEdit;
        return field;
    });
    const Qt::WindowFlags flags = controller.window().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(controller.window().testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(controller.window().geometry(), QRect(0, 0, 320, 120));

    controller.toggle();
    EXPECT_TRUE(controller.window().isVisible());
    field->setText(QStringLiteral("kept"));
    controller.toggle();
    EXPECT_FALSE(controller.window().isVisible());
    controller.show();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(controller.content(), field);
    EXPECT_EQ(field->text(), "kept");

    // Its background is no drag surface.
    const QPoint start = controller.window().pos();
    // A drag from (2, 2) to (60, 40) would shift the panel by (58, 38) if the background moved the
    // window.
    QTest::mousePress(controller.window().windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(controller.window().windowHandle(), QPoint(60, 40));
    QTest::mouseRelease(controller.window().windowHandle(), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(controller.window().pos(), start);
}

} // namespace
} // namespace Shell

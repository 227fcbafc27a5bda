// The environment values (colour scheme, shell appearance), the application's light/dark state
// and the adaptive theme colours.
#include "Shell/ApplicationAppearance.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellTheme.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;

// Paints itself in the pill colour of its scheme and counts paints and environment changes.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    // Tests wait for this to grow, as a repaint is posted and arrives only once events run.
    int paints = 0;
    int changes = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        // The colour is resolved against this widget at paint time, so a pixel read from it shows
        // the scheme that was in force at that paint.
        QPainter(this).fillRect(rect(), ShellTheme::pillBackground().resolved(this));
    }
    bool event(QEvent* event) override
    {
        // Only counted here; the event still goes on to QWidget, so the probe reacts as an
        // ordinary widget would.
        if (event->type() == ShellEnvironment::changeEventType())
            ++changes;
        return QWidget::event(event);
    }
};

// The application's appearance is one object for the whole process. Fixing it to light before each
// test keeps the machine's desktop preference out of the results, and doing so again afterwards
// keeps a test's dark state from reaching the next.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationAppearance::instance().setPreferredColorScheme(ColorScheme::light); }
    void TearDown() override { ApplicationAppearance::instance().setPreferredColorScheme(ColorScheme::light); }
};

TEST_F(AppearanceTest, ValuesComeFromTheNearestAncestorThatSetsThem)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* leaf = new Probe(panel);

    EXPECT_EQ(ShellEnvironment::colorScheme(leaf), ColorScheme::light) << "the application's state";
    EXPECT_EQ(ShellEnvironment::shellAppearance(leaf), ShellAppearance::translucent());

    // Nothing is set on the leaf itself. The appearance is found on the window, two levels up,
    // while the scheme is found on the panel before the search gets that far.
    ShellEnvironment::setShellAppearance(&window, ShellAppearance::solid());
    ShellEnvironment::setColorScheme(&window, ColorScheme::dark);
    ShellEnvironment::setPreferredColorScheme(panel, ShellDomain::ShellThemeMode::light);
    EXPECT_EQ(ShellEnvironment::shellAppearance(leaf), ShellAppearance::solid());
    EXPECT_EQ(ShellEnvironment::colorScheme(leaf), ColorScheme::light) << "the panel is nearer than the window";
    EXPECT_EQ(ShellEnvironment::colorScheme(panel->parentWidget()), ColorScheme::dark);

    // Choosing system takes away the panel's earlier light value, so the search goes on to the
    // window, which is dark.
    ShellEnvironment::setPreferredColorScheme(panel, ShellDomain::ShellThemeMode::system);
    EXPECT_EQ(ShellEnvironment::colorScheme(leaf), ColorScheme::dark) << "system sets nothing of its own";

    // Moved elsewhere, a widget reads its new ancestors.
    QWidget other;
    // The new parent sets neither value, so both come from the defaults again: light from the
    // application and the translucent appearance.
    leaf->setParent(&other);
    EXPECT_EQ(ShellEnvironment::colorScheme(leaf), ColorScheme::light);
    EXPECT_EQ(ShellEnvironment::shellAppearance(leaf), ShellAppearance::translucent());
}

TEST_F(AppearanceTest, OnlyAChangedValueRepaintsTheSubtree)
{
    QWidget window;
    window.resize(40, 40);
    auto* probe = new Probe(&window);
    probe->resize(20, 20);
    window.show();
    // Without this wait the first paint of a newly shown window could be taken for a repaint
    // caused by a change.
    ASSERT_TRUE(processEventsUntil([&] { return probe->paints > 0; }));
    // Waits until the probe paints again or the limit of 200 runs out, so a case without a repaint
    // uses up the whole wait. The change count is set back to zero on reading, so each call
    // reports only what came since the last one.
    const auto settle = [&] {
        const int before = probe->paints;
        processEventsUntil([&] { return probe->paints > before; }, 200);
        // Whether it repainted, and how many change events it was sent.
        return std::pair(probe->paints > before, std::exchange(probe->changes, 0));
    };
    // Throws away whatever showing the window still had pending, so the counts below start from
    // rest.
    settle();

    ShellEnvironment::setColorScheme(&window, ColorScheme::dark);
    EXPECT_EQ(settle(), std::pair(true, 1));
    EXPECT_EQ(snapshot(*probe).pixelColor(5, 5), QColor(0x2A3140)) << "the dark pill colour";

    ShellEnvironment::setColorScheme(&window, ColorScheme::dark);
    EXPECT_EQ(settle(), std::pair(false, 0)) << "an equal value";

    // Appearances differing in one opacity are different values; an equal one changes nothing.
    ShellAppearance thinner = ShellAppearance::solid();
    // This is still equal to solid, yet it counts as a change because the window showed the
    // translucent default until now.
    ShellEnvironment::setShellAppearance(&window, thinner);
    EXPECT_EQ(settle(), std::pair(true, 1));
    thinner.material.dividerLightOpacity = 0.11;
    // Checks first that comparison takes in this one opacity. If it did not, the next set would
    // look like an equal value and no event would be sent.
    EXPECT_NE(thinner, ShellAppearance::solid());
    ShellEnvironment::setShellAppearance(&window, thinner);
    EXPECT_EQ(settle(), std::pair(true, 1));
    ShellEnvironment::setShellAppearance(&window, thinner);
    EXPECT_EQ(settle(), std::pair(false, 0));

    // The application going dark leaves a subtree that is dark already as it looks.
    ApplicationAppearance::instance().setPreferredColorScheme(ColorScheme::dark);
    // Clearing the window's own value makes it follow the application. The scheme is dark before
    // and after, so no change event is due; whether a repaint happened is left unchecked.
    ShellEnvironment::setColorScheme(&window, std::nullopt);
    EXPECT_EQ(settle().second, 0) << "following the application, which is dark too";
    // With no value of its own left on the window, the application's change now reaches the probe.
    ApplicationAppearance::instance().setPreferredColorScheme(ColorScheme::light);
    EXPECT_EQ(settle(), std::pair(true, 1));
    EXPECT_EQ(snapshot(*probe).pixelColor(5, 5), QColor(0xE9EEF8)) << "the light pill colour";
}

TEST_F(AppearanceTest, TheDesktopPreferenceWinsOverThePaletteAndNoPreferenceFallsBackToIt)
{
    // The desktop portal reports 1 for dark, 2 for light and 0 for no preference. A number outside
    // these, such as 7, is read as no preference.
    struct Case {
        uint portalValue;
        std::optional<ColorScheme> preference;
    };
    for (const Case c : { Case { 0, std::nullopt }, Case { 1, ColorScheme::dark }, Case { 2, ColorScheme::light },
             Case { 7, std::nullopt } })
        EXPECT_EQ(ApplicationAppearance::schemeFromPortalValue(c.portalValue), c.preference) << c.portalValue;

    ApplicationAppearance& appearance = ApplicationAppearance::instance();
    // The palette belongs to the whole application, so it is kept here and put back before the
    // last check.
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));

    appearance.setPreferredColorScheme(std::nullopt);
    QApplication::setPalette(dark);
    // Runs pending events, so that a palette change announced through them has arrived before the
    // scheme is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark) << "a dark palette without a desktop preference";
    appearance.setPreferredColorScheme(ColorScheme::light);
    EXPECT_EQ(appearance.colorScheme(), ColorScheme::light);
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    appearance.setPreferredColorScheme(std::nullopt);
    // The expected scheme is worked out from the restored palette and not written as light,
    // because the platform's own palette may be either.
    EXPECT_EQ(appearance.colorScheme(), ApplicationAppearance::schemeFromWindowColor(original.color(QPalette::Window)));
}

} // namespace
} // namespace Shell

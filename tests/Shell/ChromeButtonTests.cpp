// Chrome buttons and icons: the icon vocabulary and its pictures, the fallback to system symbols,
// template drawing, and the buttons' looks probed pixel by pixel.
#include "Shell/ShellChromeButton.h"
#include "Shell/ShellChromeMenuButton.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellIconSet.h"
#include "Shell/ShellTheme.h"
#include "ShellTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSvgRenderer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace Shell {
namespace {

using namespace Shell::Testing;

// The embedded set without some names.
class StubIconSet final : public ShellIconSet {
public:
    // The names listed here are the ones the set will claim not to have.
    explicit StubIconSet(QStringList missing) : missing_(std::move(missing)) { }
    std::optional<QByteArray> svg(const QString& name) const override
    {
        // An empty result is how a set says it lacks a name. Each other name gets the same plain
        // square, so tests tell the pictures apart by their recorded source and not by their
        // shape.
        if (missing_.contains(name))
            return std::nullopt;
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)");
    }

private:
    QStringList missing_;
};

TEST(ShellIcons, ElevenNamesEachWithAPictureAndASystemSymbolBehindIt)
{
    // Raw values are the icon set's picture names and differ from the enumerators: "rows-2" stands
    // for splitDown.
    EXPECT_EQ(shellIconFromRawValue(QStringLiteral("rows-2")), ShellIcon::splitDown);
    EXPECT_EQ(shellIconFromRawValue(QStringLiteral("layout-panel-left")), ShellIcon::layout);
    // Names the icon set knows but the vocabulary does not, and near misses, make no icon.
    for (const char* name : { "activity", "", "Search", "chevron.left" })
        EXPECT_EQ(shellIconFromRawValue(QString::fromLatin1(name)), std::nullopt) << name;

    // Goes through the whole vocabulary, so an icon added without a picture or without a system
    // symbol fails here. The name must also lead back to the same icon, which rules out two icons
    // sharing one raw value. The asserts stop the test before an empty result is dereferenced.
    for (const ShellIcon icon : allShellIcons) {
        EXPECT_EQ(shellIconFromRawValue(rawValue(icon)), icon);
        const auto picture = ShellIconSet::current().svg(rawValue(icon));
        ASSERT_TRUE(picture) << rawValue(icon).toStdString();
        EXPECT_TRUE(QSvgRenderer(*picture).isValid()) << rawValue(icon).toStdString();
        const auto symbol = makeSystemSymbolImage(systemSymbolName(icon), {});
        ASSERT_TRUE(symbol) << systemSymbolName(icon).toStdString();
        EXPECT_TRUE(QSvgRenderer(symbol->svg).isValid());
    }
    // Symbols can also be asked for by name without a ShellIcon; a name with no picture gives an
    // empty result.
    EXPECT_TRUE(makeSystemSymbolImage(QStringLiteral("square.grid.2x2"), {}));
    EXPECT_FALSE(makeSystemSymbolImage(QStringLiteral("gearshape.2"), {}));
    // The codicons folder lies beside the lucide one, but a name is not followed as a path out of
    // the set's own folder.
    EXPECT_FALSE(ShellIconSet::current().svg(QStringLiteral("../codicons/search")));
    for (const char* licence : { ":/tolva/icons/lucide/LICENSE", ":/tolva/icons/codicons/LICENSE", ":/tolva/icons/codicons/LICENSE-CODE" })
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(licence))) << licence;
}

TEST(ShellIcons, ASetWithoutTheNameFallsBackToTheSystemSymbolWithTheHelpAsDescription)
{
    // The current set is shared by the process and a button takes its picture when it is
    // configured. Both buttons are therefore built while the stub is in place, and passing null
    // right afterwards brings the embedded set back before any check can end the test early.
    ShellIconSet::setCurrent(std::make_shared<StubIconSet>(QStringList { QStringLiteral("panel-left") }));
    ShellChromeButton missing({ ShellIcon::panelLeft, QStringLiteral("Toggle Left Panel") });
    ShellChromeButton present({ ShellIcon::panelRight, QStringLiteral("Toggle Right Panel") });
    ShellIconSet::setCurrent(nullptr);

    ASSERT_TRUE(missing.image());
    // The button keeps the picture it was built with, although the embedded set is current again
    // by now.
    EXPECT_EQ(missing.image()->source, ShellIconImage::Source::systemSymbol);
    EXPECT_EQ(missing.image()->name, "sidebar.left");
    EXPECT_EQ(missing.accessibleDescription(), "Toggle Left Panel");
    ASSERT_TRUE(present.image());
    EXPECT_EQ(present.image()->source, ShellIconImage::Source::iconSet);
    // The help text becomes the description only for a fallback symbol; a picture from the set
    // leaves it empty.
    EXPECT_TRUE(present.accessibleDescription().isEmpty());

    // With the set back, a reconfigured button takes the set's picture again.
    missing.configure(missing.configuration());
    EXPECT_EQ(missing.image()->source, ShellIconImage::Source::iconSet);
}

TEST(ShellIcons, TemplatesKeepOnlyTheAlphaFilledWithTheTintAndAreCached)
{
    const auto image = makeChromeIconImage(ShellIcon::folder, {});
    ASSERT_TRUE(image);
    // The size is in logical pixels: 13 by 13 at a ratio of 2 gives a pixmap of 26 by 26 device
    // pixels.
    const QPixmap red = templatePixmap(*image, QSizeF(13, 13), 2.0, Qt::red);
    EXPECT_EQ(red.size(), QSize(26, 26)) << "drawn at the device pixel ratio";
    EXPECT_EQ(red.devicePixelRatio(), 2.0);
    const QImage pixels = red.toImage().convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pixels.pixelColor(x, y);
            // Skips the empty area and the faint edge pixels, whose colour can be rounded too
            // coarsely at low alpha to compare.
            if (c.alpha() < 128)
                continue;
            ++covered;
            EXPECT_TRUE(c.red() > 240 && c.green() < 16 && c.blue() < 16) << x << "," << y << " " << describe(c);
        }
    }
    // A blank pixmap would pass the loop without a single comparison, so some covered pixels are
    // required.
    EXPECT_GT(covered, 20);
    // Equal cache keys mean the same pixmap was handed out again, not just one with equal pixels.
    // The tint is part of what tells cached entries apart, so blue gets its own.
    EXPECT_EQ(templatePixmap(*image, QSizeF(13, 13), 2.0, Qt::red).cacheKey(), red.cacheKey());
    EXPECT_NE(templatePixmap(*image, QSizeF(13, 13), 2.0, Qt::blue).cacheKey(), red.cacheKey());
}

// The palette is shared by the whole application, so each test puts it back for those that follow.
class ChromeButtonLook : public ::testing::Test {
protected:
    void SetUp() override { originalPalette = QApplication::palette(); }
    void TearDown() override { QApplication::setPalette(originalPalette); }

    // Sends the events straight to the widget, so the result does not depend on where a real
    // pointer is. False sends a leave, which also gives the button a known state.
    static void hover(QWidget& widget, bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&widget, &leave);
        }
    }

    // The icon's strongest pixel: the one least like the backdrop.
    static QColor iconInk(const QImage& image, const QColor& backdrop)
    {
        // Looks at pixels 7 to 19 both ways, the middle 13 by 13 of a 26 by 26 button, clear of
        // its rounded edge. The distance is the sum of the channel differences: on a grey of 128,
        // the colour (220, 0, 0) scores 92 + 128 + 128 = 348. Starting at -1 makes the first pixel
        // count even when it equals the backdrop.
        QColor best = backdrop;
        int bestDistance = -1;
        for (int y = 7; y < 20; ++y) {
            for (int x = 7; x < 20; ++x) {
                const QColor c = image.pixelColor(x, y);
                const int distance = std::abs(c.red() - backdrop.red()) + std::abs(c.green() - backdrop.green())
                    + std::abs(c.blue() - backdrop.blue());
                if (distance > bestDistance) {
                    bestDistance = distance;
                    best = c;
                }
            }
        }
        return best;
    }

    QPalette originalPalette;
};

TEST_F(ChromeButtonLook, BackgroundsFollowHoverPressAndTheEnabledState)
{
    struct Case {
        ColorScheme scheme;
        QColor backdrop;
        bool enabled;
        bool hovering;
        bool pressed;
        double opacity;
    };
    // Pressed wins over hovering: both together give 0.14, not a sum. A disabled button shows no
    // background even under the pointer. The dark scheme uses the same opacities with a white
    // label in place of a black one.
    const std::vector<Case> cases = {
        { ColorScheme::light, Qt::white, true, false, false, 0 },
        { ColorScheme::light, Qt::white, true, true, false, 0.08 },
        { ColorScheme::light, Qt::white, true, false, true, 0.14 },
        { ColorScheme::light, Qt::white, true, true, true, 0.14 },
        { ColorScheme::light, Qt::white, false, true, false, 0 },
        { ColorScheme::dark, Qt::black, true, true, false, 0.08 },
        { ColorScheme::dark, Qt::black, true, false, true, 0.14 },
    };
    for (const Case& c : cases) {
        Backdrop backdrop(c.backdrop);
        backdrop.resize(26, 26);
        ShellEnvironment::setColorScheme(&backdrop, c.scheme);
        // Declared after its parent, the button is destroyed first and leaves the parent's list of
        // children, so the parent does not delete it a second time.
        ShellChromeButton button({ ShellIcon::search, QStringLiteral("Search"), c.enabled }, &backdrop);
        backdrop.show();
        hover(button, c.hovering);
        // Holds the button down without a release, so the pressed look stays for the snapshot.
        button.setDown(c.pressed);
        EXPECT_DOUBLE_EQ(button.backgroundOpacity(), c.opacity);

        const QImage image = snapshot(backdrop);
        const QColor label = c.scheme == ColorScheme::dark ? Qt::white : Qt::black;
        // Black at 0.08 over white comes to about 235 in each channel, and white at 0.14 over
        // black to about 36.
        const QColor expected = over(label, c.opacity, c.backdrop);
        // The point (2, 13) is halfway down the left side: inside the background, but left of the
        // icon, so only the background's tint is measured.
        EXPECT_TRUE(near(image.pixelColor(2, 13), expected)) << describe(image.pixelColor(2, 13)) << " expected " << describe(expected);
        EXPECT_EQ(image.pixelColor(0, 0), c.backdrop) << "rounded corners leave the corner pixel";
    }
}

TEST_F(ChromeButtonLook, IconsTakeTheAccentWhenActiveAndFadeWhenDisabled)
{
    QPalette palette = originalPalette;
    // A strong red highlight makes the accent easy to tell from the neutral label colours.
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(220, 0, 0));
    QApplication::setPalette(palette);
    // A middle grey leaves room both ways, so darker ink of the light scheme and lighter ink of
    // the dark scheme can both be measured.
    const QColor grey(128, 128, 128);

    // Builds a fresh button for each configuration and returns its strongest colour by value, as
    // the widgets are gone when the call ends.
    const auto ink = [&](ShellChromeButton::Configuration configuration) {
        Backdrop backdrop(grey);
        backdrop.resize(26, 26);
        ShellEnvironment::setColorScheme(&backdrop, ColorScheme::light);
        ShellChromeButton button(std::move(configuration), &backdrop);
        return iconInk(snapshot(backdrop), grey);
    };

    // The flags after the help text are enabled, active and, where given, drawing in the dark
    // scheme.
    const QColor active = ink({ ShellIcon::panelBottom, {}, true, true });
    EXPECT_TRUE(active.red() > active.green() + 40 && active.red() > active.blue() + 40) << describe(active);

    const QColor inactive = ink({ ShellIcon::panelBottom, {}, true, false });
    EXPECT_LT(inactive.lightness(), grey.lightness() - 30) << "the light scheme's secondary label is dark";
    // Red and blue nearly equal means a neutral colour, so no accent has crept into an inactive
    // icon.
    EXPECT_LT(std::abs(inactive.red() - inactive.blue()), 4) << describe(inactive);

    const QColor disabled = ink({ ShellIcon::panelBottom, {}, false, false });
    // Fading is measured as contrast with the backdrop: a disabled icon keeps 0.35 of it. If the
    // inactive icon were 100 darker than the grey, the disabled one should be 35 darker, give or
    // take 4.
    EXPECT_NEAR(grey.lightness() - disabled.lightness(), 0.35 * (grey.lightness() - inactive.lightness()), 4);

    const QColor darkChrome = ink({ ShellIcon::panelBottom, {}, true, false, true });
    EXPECT_GT(darkChrome.lightness(), grey.lightness() + 30) << "drawn in the dark scheme inside a light window";
}

TEST(ChromeButtons, ReconfiguringInPlaceRunsTheNewActionAndMenusFollowTheirState)
{
    QStringList ran;
    ShellChromeButton button({ ShellIcon::back, QStringLiteral("Back"), true, false, false, [&] { ran << "first"; } });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // Starting from a copy keeps the icon, help text and flags, so only the action changes.
    ShellChromeButton::Configuration next = button.configuration();
    next.action = [&] { ran << "second"; };
    button.configure(next);
    QTest::mouseClick(&button, Qt::LeftButton);
    next.isEnabled = false;
    button.configure(next);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Exactly two entries also show that the first action is no longer attached after the button
    // was reconfigured, since the second click would otherwise have run both.
    EXPECT_EQ(ran, (QStringList { "first", "second" })) << "a disabled button does not act";
    EXPECT_EQ(button.toolTip(), "Back");
    // With no focus policy, a click leaves the keyboard focus where it was.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.size(), QSize(26, 26));

    bool leftVisible = false;
    // The builder holds the flag by reference and is run on opening, so the item's text follows
    // the state at that moment and not at construction.
    ShellChromeMenuButton menu({ ShellIcon::layout, QStringLiteral("Layout"), false, [&](QMenu& items) {
                                    items.addAction(leftVisible ? QStringLiteral("Hide Left Panel") : QStringLiteral("Show Left Panel"));
                                } });
    menu.show();
    EXPECT_EQ(menu.tint(), ShellTheme::secondaryText().resolved(&menu));
    // The menu is read on the next lines while open, so this call has to return at once and not
    // wait for a choice.
    menu.showMenu();
    ASSERT_NE(menu.menu(), nullptr);
    EXPECT_EQ(menu.menu()->actions().first()->text(), "Show Left Panel");
    menu.menu()->hide();
    leftVisible = true;
    // A press alone opens the menu, with no release needed. One item, now with the other text,
    // shows that the old items were cleared before the builder ran again.
    QTest::mousePress(&menu, Qt::LeftButton);
    EXPECT_EQ(menu.menu()->actions().size(), 1);
    EXPECT_EQ(menu.menu()->actions().first()->text(), "Hide Left Panel");
    menu.menu()->hide();

    ShellChromeMenuButton::Configuration active = menu.configuration();
    active.isActive = true;
    menu.configure(active);
    // The tint is resolved against the button itself, so both sides of the comparison use the same
    // scheme.
    EXPECT_EQ(menu.tint(), ShellTheme::accent().resolved(&menu));
}

} // namespace
} // namespace Shell

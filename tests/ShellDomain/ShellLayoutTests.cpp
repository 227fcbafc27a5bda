/*
 * Checks the shell layout as a value that is read from JSON, changed by commands and written back,
 * together with the fitting formulas and the raw strings of the enumerations. JSON goes through
 * decode() and ends as a state or as an error with a kind and a path; commands go through
 * applied(), which works on a copy. Tests compare whole states, so a stray change in another panel
 * fails too. Sizes are clamped by constructors and resize commands, but not by plain assignment or
 * by reading JSON. The fitting functions take plain numbers and change no state.
 */
#include "ShellDomain/ShellDomain.h"
#include "ShellDomain/ShellLayoutService.h"
#include "ShellDomain/ShellPanelSide.h"
#include "ShellDomain/ShellSurfacePresentation.h"
#include "ShellDomain/ShellThemeMode.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ShellDomain;
using DomainCoding::DecodingError;
using Kind = DecodingError::Kind;
using Command = ShellLayoutCommand;

namespace {

// Serves two purposes: as a size it must be clamped to the minimum, and as a stored value it makes
// equality fail, since NaN is unequal to itself.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

QByteArray readGolden(const char* name)
{
    // The directory macro has to expand to a string literal, because it is joined to the "/%1" at
    // compile time.
    QFile file(QStringLiteral(SHELL_GOLDEN_DIR "/%1").arg(QLatin1String(name)));
    // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. If the
    // file does not open, the result is empty and the caller's checks fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

DomainCoding::Decoded<ShellLayoutState> decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Malformed text is recorded as a failure of the test itself. Decoding still goes on, with an
    // empty object, so a decoding error that follows it is only a consequence.
    EXPECT_EQ(parseError.error, QJsonParseError::NoError) << json.constData();
    return ShellLayoutState::fromJson(document.object());
}

// Takes the state by value, so the caller's state stays as it was and can be compared with the
// result. Commands run in list order, each through a new service object, so only the state carries
// over from one to the next.
ShellLayoutState applied(ShellLayoutState state, std::initializer_list<Command> commands)
{
    for (const Command& command : commands)
        ShellLayoutService().apply(command, state);
    return state;
}

} // namespace

TEST(ShellLayoutState, GoldenFilesDecodeAndEncodeByteForByte)
{
    ShellLayoutState full;
    full.leftPanel = { true, 300, QStringLiteral("explorer") };
    // The constructor cuts this 900 down to 520, which is why the width is assigned again on the
    // next line.
    full.rightPanel = { true, 900, QStringLiteral("agents") };
    full.rightPanel.width = 900; // a stored width beyond the maximum stays as stored
    full.bottomPanel = { true, 180.5, QStringLiteral("problems") };
    full.isStatusBarVisible = false;

    const struct {
        const char* file;
        ShellLayoutState expected;
    } cases[] = {
        { "default-layout.json", ShellLayoutState() },
        { "full-layout.json", full },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray golden = readGolden(c.file);
        const auto decoded = decode(golden);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
        EXPECT_EQ(*decoded, c.expected);
        // The comparison is on bytes, so the golden files have to be in Qt's indented form, with
        // sorted keys and a newline at the end. Encoding the expected state rather than the
        // decoded one keeps the two directions independent.
        EXPECT_EQ(QJsonDocument(c.expected.toJson()).toJson(QJsonDocument::Indented), golden);
    }
    // The default layout carries no role or kind at all.
    const QJsonObject json = ShellLayoutState().toJson();
    // An optional without a value is left out when writing, not written as null, although reading
    // accepts null as well.
    EXPECT_FALSE(json[u"leftPanel"].toObject().contains(u"activeRole"));
    EXPECT_FALSE(json[u"bottomPanel"].toObject().contains(u"activeKind"));
}

TEST(ShellLayoutState, ReadingTakesOptionalsAsAbsentAndFailsWholeOnMissingOrWrongValues)
{
    // The three panels with their default values, without the status bar key. The layout helper
    // appends the rest, so those cases differ in that one key only.
    const QByteArray panels = R"("leftPanel": {"isVisible": false, "width": 260},
        "rightPanel": {"isVisible": false, "width": 260},
        "bottomPanel": {"isVisible": false, "height": 220})";
    const auto layout = [&](const char* rest) { return "{" + panels + rest + "}"; };

    // An optional may be absent or null, and an unknown key such as sidebarStyle is ignored. For a
    // required value the kinds differ: absent is keyNotFound, null is valueNotFound, and another
    // type is typeMismatch. Nothing is converted, so the string "260" is no width. The path lists
    // keys from the outside in, as in rightPanel, width.
    const struct {
        QByteArray json;
        std::optional<Kind> error; // nothing: reads as the default layout
        QStringList path;
    } cases[] = {
        { layout(R"(, "isStatusBarVisible": true)"), std::nullopt, {} },
        { layout(R"(, "isStatusBarVisible": true, "sidebarStyle": "glass")"), std::nullopt, {} },
        { R"({"leftPanel": {"isVisible": false, "width": 260, "activeRole": null},
              "rightPanel": {"isVisible": false, "width": 260},
              "bottomPanel": {"isVisible": false, "height": 220, "activeKind": null},
              "isStatusBarVisible": true})",
            std::nullopt, {} },
        { layout(""), Kind::keyNotFound, { "isStatusBarVisible" } },
        { layout(R"(, "isStatusBarVisible": null)"), Kind::valueNotFound, { "isStatusBarVisible" } },
        { layout(R"(, "isStatusBarVisible": "yes")"), Kind::typeMismatch, { "isStatusBarVisible" } },
        { R"({"leftPanel": {"isVisible": false, "width": 260}, "rightPanel": {"isVisible": false},
              "bottomPanel": {"isVisible": false, "height": 220}, "isStatusBarVisible": true})",
            Kind::keyNotFound, { "rightPanel", "width" } },
        { R"({"leftPanel": {"isVisible": false, "width": "260"}, "rightPanel": {"isVisible": false, "width": 260},
              "bottomPanel": {"isVisible": false, "height": 220}, "isStatusBarVisible": true})",
            Kind::typeMismatch, { "leftPanel", "width" } },
        { R"({"leftPanel": {"isVisible": false, "width": 260, "activeRole": 3},
              "rightPanel": {"isVisible": false, "width": 260},
              "bottomPanel": {"isVisible": false, "height": 220}, "isStatusBarVisible": true})",
            Kind::typeMismatch, { "leftPanel", "activeRole" } },
        { R"({"leftPanel": {"isVisible": false, "width": 260}, "rightPanel": {"isVisible": false, "width": 260},
              "bottomPanel": [], "isStatusBarVisible": true})",
            Kind::typeMismatch, { "bottomPanel" } },
        { R"({"leftPanel": {"isVisible": false, "width": 260}, "rightPanel": {"isVisible": false, "width": 260},
              "bottomPanel": {"height": 220}, "isStatusBarVisible": true})",
            Kind::keyNotFound, { "bottomPanel", "isVisible" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.constData());
        const auto decoded = decode(c.json);
        if (!c.error) {
            ASSERT_TRUE(decoded.has_value()) << decoded.error().description().toStdString();
            // Equal to the default state because the cases spell out its values: hidden panels at
            // 260, 260 and 220, and a visible status bar.
            EXPECT_EQ(*decoded, ShellLayoutState());
            // The checks below read the error, which a successful result does not have.
            continue;
        }
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().kind, *c.error);
        EXPECT_EQ(decoded.error().codingPath, c.path);
        EXPECT_FALSE(decoded.error().message.isEmpty());
    }
}

TEST(ShellLayoutState, ConstructorsClampSizesButSettersAndEqualityTakeThemAsGiven)
{
    // Side panels keep to 220 to 520 and the bottom panel to 140 to 420. NaN compares false with
    // both limits, so it needs a rule of its own: it becomes the minimum.
    EXPECT_EQ(ShellSidePanelState(true, 100).width, 220);
    EXPECT_EQ(ShellSidePanelState(true, 1000).width, 520);
    EXPECT_EQ(ShellSidePanelState(true, notANumber).width, 220);
    EXPECT_EQ(ShellBottomPanelState(true, 0).height, 140);
    EXPECT_EQ(ShellBottomPanelState(true, 500).height, 420);
    EXPECT_EQ(ShellBottomPanelState(true, notANumber).height, 140);

    ShellSidePanelState panel(true, 300);
    panel.width = 1000;
    EXPECT_EQ(panel.width, 1000);
    panel.width = notANumber;
    // A state holding NaN differs even from its own copy, so a caller that compares states to
    // detect a change would see one every time.
    EXPECT_NE(panel, panel) << "a NaN width is unequal to itself";

    ShellLayoutState a;
    ShellLayoutState b;
    b.rightPanel.activeRole = QStringLiteral("git");
    EXPECT_NE(a, b);
    // Roles compare as exact text: "Git" and "git" are two different roles.
    a.rightPanel.activeRole = QStringLiteral("Git");
    EXPECT_NE(a, b);

    EXPECT_NE(Command(Command::ResizeLeftPanel { notANumber }), Command(Command::ResizeLeftPanel { notANumber }));
    EXPECT_EQ(Command(Command::SetLeftPanelRole {}), Command(Command::SetLeftPanelRole {}));
    // Commands are equal only if both kind and value match. These two carry the same empty role,
    // and the next pair the same true, yet they address different parts of the layout.
    EXPECT_NE(Command(Command::SetLeftPanelRole {}), Command(Command::SetRightPanelRole {}));
    EXPECT_NE(Command(Command::SetLeftPanelVisible { true }), Command(Command::SetStatusBarVisible { true }));
}

TEST(ShellLayoutService, EachCommandMakesItsOneChange)
{
    const ShellLayoutState start;
    // Builds an expected state from the default one by a single edit. The other fields keep their
    // defaults, so a command that touches more than its own field fails the comparison.
    const auto with = [&](auto change) {
        ShellLayoutState state = start;
        change(state);
        return state;
    };
    // Two rules show in the expected states. Resizing clamps the size but does not show the panel,
    // while setting a role or kind shows the panel and keeps its size, even when the role is
    // nothing.
    const struct {
        Command command;
        ShellLayoutState expected;
    } cases[] = {
        { Command::SetLeftPanelVisible { true }, with([](auto& s) { s.leftPanel.isVisible = true; }) },
        { Command::SetRightPanelVisible { true }, with([](auto& s) { s.rightPanel.isVisible = true; }) },
        { Command::SetBottomPanelVisible { true }, with([](auto& s) { s.bottomPanel.isVisible = true; }) },
        { Command::ResizeLeftPanel { 333 }, with([](auto& s) { s.leftPanel.width = 333; }) },
        { Command::ResizeRightPanel { 100 }, with([](auto& s) { s.rightPanel.width = 220; }) },
        { Command::ResizeRightPanel { 1000 }, with([](auto& s) { s.rightPanel.width = 520; }) },
        { Command::ResizeRightPanel { notANumber }, with([](auto& s) { s.rightPanel.width = 220; }) },
        { Command::ResizeBottomPanel { 0 }, with([](auto& s) { s.bottomPanel.height = 140; }) },
        { Command::ResizeBottomPanel { 500 }, with([](auto& s) { s.bottomPanel.height = 420; }) },
        { Command::ResizeBottomPanel { notANumber }, with([](auto& s) { s.bottomPanel.height = 140; }) },
        { Command::SetLeftPanelRole { std::nullopt }, with([](auto& s) { s.leftPanel.isVisible = true; }) },
        { Command::SetRightPanelRole { QStringLiteral("git") },
            with([](auto& s) { s.rightPanel = { true, 260, QStringLiteral("git") }; }) },
        { Command::SetBottomPanelKind { QStringLiteral("terminal") },
            with([](auto& s) { s.bottomPanel = { true, 220, QStringLiteral("terminal") }; }) },
        { Command::SetStatusBarVisible { false }, with([](auto& s) { s.isStatusBarVisible = false; }) },
        { Command::ToggleLeftPanel {}, with([](auto& s) { s.leftPanel.isVisible = true; }) },
        { Command::ToggleRightPanel {}, with([](auto& s) { s.rightPanel.isVisible = true; }) },
        { Command::ToggleBottomPanel {}, with([](auto& s) { s.bottomPanel.isVisible = true; }) },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index identifies the failing case, as the commands have no name to print.
        SCOPED_TRACE(i);
        EXPECT_EQ(applied(start, { cases[i].command }), cases[i].expected);
    }
}

TEST(ShellLayoutService, ClearingARoleShowsThePanelAndTogglesKeepSizeAndContent)
{
    ShellLayoutState state;
    state.leftPanel.activeRole = QStringLiteral("explorer");
    // The panel starts hidden, so this separates clearing from hiding: the role goes and the panel
    // appears without one.
    state = applied(state, { Command::SetLeftPanelRole { std::nullopt } });
    EXPECT_TRUE(state.leftPanel.isVisible);
    EXPECT_EQ(state.leftPanel.activeRole, std::nullopt);

    // The sizes 300 and 400 differ from the defaults of 220 and 260, so a toggle that reset them
    // would be noticed. The left panel stays hidden and without a role, so the loop below toggles
    // one panel from hidden and two from shown.
    const ShellLayoutState shaped = applied(ShellLayoutState(),
        { Command::SetBottomPanelKind { QStringLiteral("output") }, Command::ResizeBottomPanel { 300 },
            Command::SetRightPanelRole { QStringLiteral("agents") }, Command::ResizeRightPanel { 400 } });
    for (const Command& toggle : { Command(Command::ToggleLeftPanel {}), Command(Command::ToggleRightPanel {}),
             Command(Command::ToggleBottomPanel {}) }) {
        const ShellLayoutState once = applied(shaped, { toggle });
        EXPECT_NE(once, shaped);
        EXPECT_EQ(applied(once, { toggle }), shaped);
    }
    // A resize leaves visibility alone.
    EXPECT_FALSE(applied(ShellLayoutState(), { Command::ResizeLeftPanel { 400 } }).leftPanel.isVisible);
    // 150 is within the limits and below the current 300, so even a strong shrink leaves the panel
    // open.
    EXPECT_TRUE(applied(shaped, { Command::ResizeBottomPanel { 150 } }).bottomPanel.isVisible);
}

TEST(ShellLayoutService, FittingFunctionsFollowTheirFormulas)
{
    // The result is the smallest of the request, 0.28 of the window, the maximum of 520 and the
    // room left over, then raised to at least 220. For 400 in a window of 1000 beside a visible
    // panel of 300, the ratio gives 280 and the room 1000 - 300 - 420 - 12 = 268, so 268 wins. The
    // minimum is applied last, so in a window of 700 the panel gets 220 although only 8 are
    // available.
    const struct {
        double requested, window, other;
        bool otherVisible;
        double expected;
    } sides[] = {
        { 300, 1400, 260, true, 300 }, // ratio limit 392, available 708
        { 300, 1000, 260, true, 280 }, // ratio limit 280
        { 300, 700, 260, true, 220 }, // available 8: never below the minimum
        { 100, 1400, 260, true, 220 },
        { 600, 3000, 260, true, 520 }, // the maximum width caps the ratio limit
        { 500, 1200, 0, false, 336 }, // ratio limit 336, available 774
        { 500, 1000, 300, false, 280 }, // a hidden other panel takes no room: available 574
        { 400, 1000, 300, true, 268 }, // available 1000 - 300 - 420 - 12
    };
    for (const auto& s : sides) {
        SCOPED_TRACE(testing::Message() << s.requested << " in " << s.window);
        // The ratios are not exact in binary, so the comparison allows for the last bits of a
        // double.
        EXPECT_DOUBLE_EQ(ShellLayoutService::fittedSidePanelWidth(s.requested, s.window, s.other, s.otherVisible), s.expected);
    }

    // The height is capped at 0.35 of the host and at 420, and raised to at least 140 once the
    // host is 400 high. That is where the two rules meet: 0.35 × 400 = 140. A host of 300
    // therefore gets 105 and not the minimum. In hosts of 500 and 600 the band limits of 274 and
    // 374 lie above the shares of 175 and 210, so the share decides.
    const struct {
        double requested, host, expected;
    } bottoms[] = {
        { 300, 800, 280 }, // 0.35 × 800
        { 300, 1400, 300 },
        { 200, 300, 105 }, // below the minimum height in a host under 400
        { 100, 1000, 140 },
        { 500, 2000, 420 },
        { 300, 500, 175 }, // band limit 274, 0.35 × 500 = 175
        { 300, 600, 210 }, // band limit 374
    };
    for (const auto& b : bottoms) {
        SCOPED_TRACE(testing::Message() << b.requested << " in " << b.host);
        EXPECT_DOUBLE_EQ(ShellLayoutService::fittedBottomPanelHeight(b.requested, b.host), b.expected);
    }
}

TEST(ShellEnumerations, RawStringsAreExactAndOrdered)
{
    using DomainCoding::allCases;
    using DomainCoding::decodeRawValue;
    using DomainCoding::fromRawValue;
    using DomainCoding::rawValue;

    // Comparing with an array fixes the order as well as the members, so inserting or reordering a
    // case has to be matched here.
    EXPECT_EQ(allCases<ShellThemeMode>(), (std::array { ShellThemeMode::system, ShellThemeMode::light, ShellThemeMode::dark }));
    EXPECT_EQ(allCases<ShellPanelSide>(), (std::array { ShellPanelSide::left, ShellPanelSide::right }));
    EXPECT_EQ(rawValue(ShellSurfacePresentation::translucent), u"translucent");
    EXPECT_EQ(fromRawValue<ShellSurfacePresentation>(u"solid"), ShellSurfacePresentation::solid);
    // Matching is case-sensitive, and an unknown string gives nothing instead of falling back to a
    // default.
    EXPECT_EQ(fromRawValue<ShellThemeMode>(u"Dark"), std::nullopt);
    EXPECT_EQ(fromRawValue<ShellPanelSide>(u""), std::nullopt);

    EXPECT_EQ(decodeRawValue<ShellThemeMode>(QJsonValue(QStringLiteral("dark")), {}), ShellThemeMode::dark);
    // A string that names no case is dataCorrupted, while a value that is no string at all, as in
    // the number below, is typeMismatch. The path handed in comes back in the error, which lets a
    // caller report where the value stood.
    const auto wrong = decodeRawValue<ShellPanelSide>(QJsonValue(QStringLiteral("Left")), QStringList { QStringLiteral("side") });
    ASSERT_FALSE(wrong.has_value());
    EXPECT_EQ(wrong.error().kind, Kind::dataCorrupted);
    EXPECT_EQ(wrong.error().codingPath, QStringList { "side" });
    EXPECT_EQ(decodeRawValue<ShellPanelSide>(QJsonValue(1), {}).error().kind, Kind::typeMismatch);
    // A literal on purpose of the comparison: changing the version constant means changing this
    // line too.
    EXPECT_EQ(ShellDomain::version, "0.1.0");
}

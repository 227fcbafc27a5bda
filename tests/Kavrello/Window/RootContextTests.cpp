// Values of the window: the shell view's reactions to what changed, and the root context's restore
// decision and automation settings.
#include "Kavrello/Window/KavrelloRootContext.h"
#include "Kavrello/Window/KavrelloRootObservedToken.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

// Two tests with no window and no shared state: they feed plain values to static functions and
// compare whole results, so an extra reaction or an extra setting fails as surely as a missing
// one. The first copies one base token per case, changes what that case is about and asks for the
// reaction to the pair. The second parses launch arguments and hands the parsed configuration to
// the restore decision and to the automation settings.
TEST(KavrelloRootObservedToken, EachChangeAsksOnlyForWhatItNeeds)
{
    using Reaction = KavrelloRootObservedToken::Reaction;
    using Focus = Reaction::Focus;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    KavrelloRootObservedToken base;
    base.workspaceAreaIDs = { a, b };
    base.activeWorkspaceAreaID = a;
    base.storedEditorTheme = QStringLiteral("system");
    base.storedLineLayoutMode = QStringLiteral("horizontalScroll");

    auto switched = base;
    switched.activeWorkspaceAreaID = b;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, switched), (Reaction { Focus::reconcile, false, false, false }));
    auto reordered = base;
    // Same areas and same active one; only the order differs, which is enough to reschedule the
    // roots but not to reconcile the focus.
    reordered.workspaceAreaIDs = { b, a };
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, reordered), (Reaction { Focus::rescheduleRootsAndRebuildMap, false, false, false }));
    auto editor = base;
    editor.isEditorAreaVisible = true;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, editor), (Reaction { Focus::rebuildMap, false, false, false }));
    auto resized = base;
    resized.shellLayout.leftPanel.width = 300;
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, resized), (Reaction { Focus::rebuildMap, true, false, false }))
        << "only a shell layout change saves the session";
    // Both settings change in one copy, so this case pins the last two flags together. The focus
    // and the session stay untouched.
    auto themed = base;
    themed.storedEditorTheme = QStringLiteral("dark");
    themed.storedLineLayoutMode = QStringLiteral("fullLineWidth");
    EXPECT_EQ(KavrelloRootObservedToken::reaction(base, themed), (Reaction { Focus::none, false, true, true }));
    // With no earlier token there is nothing to compare against, so everything is asked for, just
    // as a first observation needs.
    EXPECT_EQ(KavrelloRootObservedToken::reaction(std::nullopt, base), (Reaction { Focus::reconcile, true, true, true }));
}

TEST(KavrelloRootContext, RestoreDecisionAndAutomationSettings)
{
    // The parser expects the program name first, as in argv, so it is put in front here. The
    // restore decision receives the same list without that name.
    const auto parse = [](QStringList arguments) {
        arguments.prepend(QStringLiteral("tolva"));
        return KavrelloLaunchConfiguration::parse(arguments);
    };
    // A default-constructed environment is empty, so variables set on the machine running the
    // tests cannot change a case.
    QProcessEnvironment plain;
    QProcessEnvironment testHost;
    testHost.insert(QStringLiteral("TOLVA_TEST_HOST"), QStringLiteral("1"));
    const QStringList restoration { QStringLiteral("--uitest-session-restoration") };
    struct Case {
        const char* name;
        bool saved;
        QStringList arguments;
        QProcessEnvironment environment;
        bool restores;
    };
    // The cases read as a rule: a test host, a state reset or other automation holds back a saved
    // session, and the restoration flag brings it back under a test host as well as under
    // automation.
    const std::vector<Case> cases {
        { "ordinary launch with a saved session", true, {}, plain, true },
        { "nothing saved", false, {}, plain, false },
        { "reset state", true, { QStringLiteral("--uitest-reset-state") }, plain, false },
        { "under a test host", true, {}, testHost, false },
        { "under a test host testing restoration", true, restoration, testHost, true },
        { "automation without restoration", true, { QStringLiteral("--uitest-git-diff") }, plain, false },
        { "automation testing restoration", true, restoration, plain, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KavrelloRootContext::restoreDecision(c.saved, parse(c.arguments), c.arguments, c.environment), c.restores) << c.name;

    EXPECT_TRUE(KavrelloRootContext::automationSettingsOverrides(parse({})).isEmpty()) << "an ordinary launch overrides nothing";
    // Each pair is cut at its first equals sign, so d keeps "x=y". TRUE becomes a boolean whatever
    // its case, 42 and 1.5 become numbers, and nan stays text, since JSON has no such number.
    const QJsonObject overrides = KavrelloRootContext::automationSettingsOverrides(parse({ QStringLiteral("--uitest-git-diff"),
        QStringLiteral("--uitest-settings"), QStringLiteral("a=TRUE"), QStringLiteral("--uitest-settings"), QStringLiteral("b=42"),
        QStringLiteral("--uitest-settings"), QStringLiteral("c=1.5"), QStringLiteral("--uitest-settings"), QStringLiteral("d=x=y"),
        QStringLiteral("--uitest-settings"), QStringLiteral("e=nan"), QStringLiteral("--uitest-settings"),
        QStringLiteral("tolva.sidebar.alwaysCompact=true") }));
    EXPECT_EQ(overrides, (QJsonObject { { "a", true }, { "b", 42 }, { "c", 1.5 }, { "d", "x=y" }, { "e", "nan" },
                             { "tolva.sidebar.alwaysCompact", true } }))
        << "a launch value replaces the automation default";
    // An automation flag alone already yields this one default, false; the list above turned the
    // same key to true.
    EXPECT_EQ(KavrelloRootContext::automationSettingsOverrides(parse({ QStringLiteral("--uitest-terminal-blocks") })),
        (QJsonObject { { "tolva.sidebar.alwaysCompact", false } }));
}

} // namespace
} // namespace Kavrello

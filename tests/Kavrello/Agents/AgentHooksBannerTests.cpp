// The hooks banner's states, with a fake installation, and one banner on a real home.
#include "AgentTestSupport.h"

#include "Kavrello/Agents/AgentHooksBanner.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Kavrello {
namespace {

using BannerKind = AgentHooksBanner::State::Kind;

// An installation that waits until the test lets it finish.
struct FakeInstall {
    // Guards the fields below, because run() is executed on a pool thread while the test's own
    // thread releases it.
    std::mutex lock;
    std::condition_variable released;
    // Stays true once released, so an installation started later passes straight through. A test
    // that wants to hold a further one sets it back to false first.
    bool open = false;
    int started = 0;
    // Where the agent the installation was for keeps its files.
    QString codexHome;
    // Set before the installation starts. When it holds a text, run() returns that text as its
    // error; when it is empty, run() succeeds.
    std::optional<QString> failure;

    // Blocks the calling thread until release(), which is what keeps a banner in its installing
    // state for as long as a test needs.
    std::expected<void, QString> run(const QProcessEnvironment& environment = {})
    {
        std::unique_lock guard(lock);
        // Counted before the wait, so that a test can tell a running installation from one that
        // has not begun.
        ++started;
        codexHome = environment.value("CODEX_HOME");
        // The wait gives up the lock while it sleeps, so release() can take it. The predicate
        // covers both a release that came before the wait and a wake-up without one.
        released.wait(guard, [this] { return open; });
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
    void release()
    {
        const std::lock_guard guard(lock);
        open = true;
        released.notify_all();
    }
};

// A banner whose three callbacks read and count in this object's own fields. The callbacks capture
// this, so the object has to stay where it was built.
struct Banner {
    Banner()
        : banner("Codex", [this](const QProcessEnvironment& environment) {
            ++asked;
            askedFor = environment.value("CODEX_HOME");
            return installed;
        },
            [this](const QProcessEnvironment& environment) { return install->run(environment); },
            [this](const QString& title, const QString& detail, AgentHooksBanner::ToastKind kind) {
                toasts.append((kind == AgentHooksBanner::ToastKind::failed ? "failed: " : "") + title + " / " + detail);
            })
    {
        // The question about outdated hooks is not a constructor argument, so it is set here,
        // before the first refresh can need it.
        banner.setIsOutdated([this](const QProcessEnvironment&) {
            ++askedOutdated;
            return outdated;
        });
    }
    BannerKind kind() const { return banner.state().kind; }

    bool installed = false;
    bool outdated = false;
    int asked = 0;
    int askedOutdated = 0;
    QString askedFor;
    QStringList toasts;
    std::shared_ptr<FakeInstall> install = std::make_shared<FakeInstall>();
    // Declared last, so that the fields its callbacks use are built before it and destroyed after
    // it.
    AgentHooksBanner banner;
};

TEST(AgentHooksBanner, OffersInstallsAndAsksForARestart)
{
    Banner b;
    b.banner.refresh({});
    EXPECT_EQ(b.kind(), BannerKind::hidden) << "every agent reports through its hooks";
    // Whether hooks are installed is not even looked up until a refresh tells of a running agent.
    EXPECT_EQ(b.asked, 0);
    QProcessEnvironment pane;
    pane.insert("CODEX_HOME", "/srv/codex");
    b.banner.refresh({ .uncooperative = true, .environment = [&] { return pane; } });
    EXPECT_EQ(b.kind(), BannerKind::suggest);
    EXPECT_EQ(b.askedFor, "/srv/codex") << "asked where the running agent reads its files";
    // The fake's answer changes under the banner. Had the next refresh asked again, it would have
    // found hooks installed and left the suggestion.
    b.installed = true;
    b.banner.refresh({ .uncooperative = true });
    EXPECT_EQ(b.kind(), BannerKind::suggest) << "the answer is asked once per window";
    EXPECT_EQ(b.asked, 1);

    b.banner.startInstall(pane);
    // Comes while the first installation is still held. It also carries no environment, so a
    // second run would have replaced the recorded home with an empty one.
    b.banner.startInstall();
    EXPECT_EQ(b.kind(), BannerKind::installing);
    b.banner.refresh({});
    EXPECT_EQ(b.kind(), BannerKind::installing) << "refreshes leave an installation alone";
    b.install->release();
    // The outcome reaches the banner through the event loop, so events must be processed before
    // its state can change.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return b.kind() == BannerKind::needsRestart; }));
    EXPECT_EQ(b.install->started, 1) << "a second request starts nothing";
    EXPECT_EQ(b.install->codexHome, "/srv/codex") << "installed where that agent reads its files";
    EXPECT_EQ(b.toasts, QStringList { "Codex hooks installed / Restart Codex (quit and reopen) to activate them" });
    // The cached answer was false when the banner made its suggestion; the successful installation
    // turned it true.
    EXPECT_EQ(b.banner.installedCache(), true);
    b.banner.refresh({ .uncooperative = true, .workedUnreported = false });
    EXPECT_EQ(b.kind(), BannerKind::needsRestart) << "the agent that ran before the installation must restart, worked or not";
    // A refresh that tells of no uncooperative agent ends the wait for a restart. The two
    // refreshes after it differ only in workedUnreported, and that alone decides between hidden
    // and needsRestart.
    b.banner.refresh({});
    EXPECT_EQ(b.kind(), BannerKind::hidden) << "the restarted agent reports through its hooks";
    b.banner.refresh({ .uncooperative = true, .workedUnreported = false });
    EXPECT_EQ(b.kind(), BannerKind::hidden) << "one started after it has only not been asked anything yet";
    b.banner.refresh({ .uncooperative = true, .workedUnreported = true });
    EXPECT_EQ(b.kind(), BannerKind::needsRestart) << "it worked without a report: its hooks do not run";
}

// Hooks an earlier version installed lack events this one reports: while an agent runs on them,
// reporting or not, the banner offers their update instead of saying nothing or asking a restart.
TEST(AgentHooksBanner, OffersAnUpdateOfHooksAnEarlierVersionInstalled)
{
    struct Case {
        const char* name;
        bool uncooperative;
        bool installed;
        bool outdated;
        BannerKind shown;
    };
    // In the fourth case outdated is true but installed is false: the banner stays hidden and
    // askedOutdated stays 0, so the fake's outdated answer plays no part.
    const std::vector<Case> cases {
        { "a reporting agent on older hooks", false, true, true, BannerKind::outdated },
        { "an agent not reporting on older hooks", true, true, true, BannerKind::outdated },
        { "a reporting agent on this version's hooks", false, true, false, BannerKind::hidden },
        { "a reporting agent with no hooks of Tolva's here", false, false, true, BannerKind::hidden },
        { "an agent not reporting with no hooks", true, false, false, BannerKind::suggest },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new banner for each case, since the answers are cached for a banner's life and would
        // carry over into the next case.
        Banner b;
        b.installed = c.installed;
        b.outdated = c.outdated;
        b.banner.refresh({});
        EXPECT_EQ(b.kind(), BannerKind::hidden) << "no agent of its kind runs";
        b.banner.refresh({ .uncooperative = c.uncooperative, .workedUnreported = false, .cooperative = !c.uncooperative });
        // The same refresh a second time, so that the counts of 1 below show the cache at work and
        // not just a single refresh.
        b.banner.refresh({ .uncooperative = c.uncooperative, .workedUnreported = false, .cooperative = !c.uncooperative });
        EXPECT_EQ(b.kind(), c.shown);
        EXPECT_EQ(b.asked, 1);
        EXPECT_EQ(b.askedOutdated, c.installed ? 1 : 0) << "asked once per window, and only of installed hooks";
    }

    // "Update" rewrites them; the agents that run on the older ones report on until they restart.
    Banner b;
    b.installed = true;
    b.outdated = true;
    b.banner.refresh({ .workedUnreported = false, .cooperative = true });
    ASSERT_EQ(b.kind(), BannerKind::outdated);
    // Released before it starts, so this installation finishes without being held.
    b.install->release();
    b.banner.startInstall();
    // Waits for any state but installing, so that a wrong outcome shows up as a wrong state in the
    // next check and not as a wait that ran out.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return b.kind() != BannerKind::installing; }));
    // Unlike the first test, no restart is asked for in the banner, because the running agent does
    // report. The toast alone mentions the restart.
    EXPECT_EQ(b.kind(), BannerKind::hidden);
    EXPECT_EQ(b.toasts, QStringList { "Codex hooks installed / Restart Codex (quit and reopen) to activate them" });
    b.banner.refresh({ .workedUnreported = false, .cooperative = true });
    EXPECT_EQ(b.kind(), BannerKind::hidden) << "updated: nothing more to offer";
    // The fake still answers that the hooks are outdated. The banner stays hidden because the
    // installation settled the question and it is not asked again.
    EXPECT_EQ(b.askedOutdated, 1);

    Banner dismissed;
    dismissed.installed = dismissed.outdated = true;
    dismissed.banner.refresh({ .workedUnreported = false, .cooperative = true });
    // The refresh after this one is the same as the one before it, so only the dismissal can
    // explain the different result.
    dismissed.banner.dismiss();
    dismissed.banner.refresh({ .workedUnreported = false, .cooperative = true });
    EXPECT_EQ(dismissed.kind(), BannerKind::hidden) << "dismissed for the rest of the window's life";
}

// Each failure is also said in a toast: an installation asked for from the palette has no
// banner in view.
TEST(AgentHooksBanner, AFailureStaysUntilRetriedOrDismissed)
{
    Banner b;
    b.install->failure = QStringLiteral("Could not write ~/.codex/config.toml.");
    // The first attempt is not held: it runs through and returns the failure set above.
    b.install->release();
    b.banner.refresh({ .uncooperative = true });
    b.banner.startInstall();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return b.kind() == BannerKind::failed; }));
    EXPECT_EQ(b.banner.state().message, "Could not write ~/.codex/config.toml.");
    b.banner.refresh({});
    EXPECT_EQ(b.kind(), BannerKind::failed) << "the agent exited: the failure stays";
    // Closes the fake again, so that the retry stays in progress until the second release. The
    // failure text is still set, so the retry fails as well.
    b.install->open = false;
    b.banner.startInstall();
    EXPECT_EQ(b.kind(), BannerKind::installing) << "Retry";
    b.install->release();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return b.kind() == BannerKind::failed; }));

    b.banner.dismiss();
    EXPECT_EQ(b.kind(), BannerKind::hidden);
    b.banner.refresh({ .uncooperative = true });
    EXPECT_EQ(b.kind(), BannerKind::hidden) << "dismissed for the rest of the window's life";
    // Two attempts failed, so the same toast is expected twice. Neither the refreshes nor the
    // dismissal add one.
    const QString told = QStringLiteral("failed: Couldn’t install the Codex hooks / Could not write ~/.codex/config.toml.");
    EXPECT_EQ(b.toasts, (QStringList { told, told }));
}

TEST(AgentHooksBanner, AClosedWindowDropsTheOutcome)
{
    // Shared with the callback, which captures it by value: the installation goes on after the
    // banner is gone and still needs this state.
    auto install = std::make_shared<FakeInstall>();
    int toasts = 0;
    auto banner = std::make_unique<AgentHooksBanner>(
        "Kiro", [](const QProcessEnvironment&) { return false; }, [install](const QProcessEnvironment&) { return install->run(); },
        [&](const QString&, const QString&, AgentHooksBanner::ToastKind) { ++toasts; });
    banner->refresh({ .uncooperative = true });
    banner->startInstall();
    // The banner must be destroyed while the installation is under way; one that had not begun
    // would not show what happens to a late outcome.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return install->started == 1; }));
    banner.reset();
    install->release();
    // First the worker must finish, then whatever it posted must be delivered. Checking the count
    // before both steps would find 0 even if a toast were still on its way.
    QThreadPool::globalInstance()->waitForDone();
    Testing::drainPostedEvents();
    EXPECT_EQ(toasts, 0);
}

TEST(AgentHooksBanner, TheFiveAgentsBannersInstallTheirOwnHooks)
{
    // One home for all the cases. Each agent's hooks go into a file of their own, so one case does
    // not make another look installed.
    AgentTesting::TemporaryHome home;
    EXPECT_EQ(AgentHooksBanner::forAgent(AgentKind::claude, home.path(), {}), nullptr) << "Claude Code has a plug-in instead";
    struct Case {
        AgentKind kind;
        const char* file;
    };
    for (const Case& c : { Case { AgentKind::codex, ".codex/config.toml" }, Case { AgentKind::grok, ".grok/hooks/tolva.json" },
             Case { AgentKind::gemini, ".gemini/settings.json" }, Case { AgentKind::cursor, ".cursor/hooks.json" },
             Case { AgentKind::kiro, ".kiro/agents/tolva.json" } }) {
        // Counted afresh for each agent, so the check below means one toast for each installation.
        int toasts = 0;
        const auto banner = AgentHooksBanner::forAgent(c.kind, home.path(), [&](const QString&, const QString&, AgentHooksBanner::ToastKind) { ++toasts; });
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->displayName(), displayName(c.kind));
        banner->refresh({ .uncooperative = true });
        EXPECT_EQ(banner->state().kind, BannerKind::suggest) << c.file;
        banner->startInstall();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return banner->state().kind != BannerKind::installing; }));
        // An agent was reported as uncooperative before the installation, so success leads to
        // needsRestart. A failure would print the banner's own message here.
        EXPECT_EQ(banner->state().kind, BannerKind::needsRestart) << banner->state().message.toStdString();
        EXPECT_TRUE(home.exists(c.file)) << c.file;
        EXPECT_EQ(toasts, 1);
        // Codex runs new hooks only once the user trusts them: the restart says how.
        EXPECT_EQ(banner->restartNote().contains("Trust all and continue"), c.kind == AgentKind::codex);
        // A second banner has no cached answer, so it has to find the hooks that the first one
        // left in the home.
        const auto fresh = AgentHooksBanner::forAgent(c.kind, home.path(), {});
        fresh->refresh({ .uncooperative = true });
        EXPECT_EQ(fresh->state().kind, BannerKind::needsRestart) << "installed: the running agent must restart";
        // Another new banner, this time with an agent that reports. It would show outdated if the
        // files just written did not pass for current ones.
        const auto reporting = AgentHooksBanner::forAgent(c.kind, home.path(), {});
        reporting->refresh({ .workedUnreported = false, .cooperative = true });
        EXPECT_EQ(reporting->state().kind, BannerKind::hidden) << "this version's hooks are not outdated";
    }
}

} // namespace
} // namespace Kavrello

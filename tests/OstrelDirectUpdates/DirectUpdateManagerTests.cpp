// The update manager over a fake framework: the statuses it posts for each finding, the checks it
// runs and drops, and what a check the user asked for does beyond the status.
#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"
#include "OstrelDirectUpdates/DirectUpdateManager.h"

#include <gtest/gtest.h>

namespace OstrelDirectUpdates {
namespace {

using OstrelDirectUpdateUI::DirectUpdateNotificationCenter;

// Runs the update manager with its surroundings replaced by recorders: this framework notes each
// check, and timers, opened pages and alerts become lists and a counter. A test starts the
// manager, sets off a check through the scheduled work or an install request on the center, then
// plays the framework's part by calling `delegate` with a finding. The posted statuses show how
// the manager took it. `delegate` is null until the manager sets it, and `check` reports nothing
// by itself.
struct FakeFramework : DirectUpdateFramework {
    Delegate* delegate = nullptr;
    // A default-constructed expected<void> holds success, so start() succeeds unless a test stores
    // an error first.
    std::expected<void, QString> startResult;
    int starts = 0;
    // Set by hand: check() leaves it alone, so the fake looks busy only when a test says so.
    bool inSession = false;
    QList<bool> checks;

    void setDelegate(Delegate* d) override { delegate = d; }
    std::expected<void, QString> start() override
    {
        ++starts;
        return startResult;
    }
    bool sessionInProgress() const override { return inSession; }
    void check(bool userInitiated) override { checks.append(userInitiated); }
};

// Builds a manager on the fakes and keeps everything it sends out, so a test can compare whole
// lists.
struct Manager {
    DirectUpdateNotificationCenter center;
    // Ownership passes to the manager through the dependencies. This pointer is kept for
    // inspection and is valid as long as the manager lives.
    FakeFramework* framework = new FakeFramework;
    QList<QVariantMap> statuses;
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
    QList<QUrl> opened;
    int upToDateAlerts = 0;
    // Declared last and so destroyed first, while the center and the lists its callbacks write to
    // still exist.
    std::unique_ptr<DirectUpdateManager> manager;

    Manager()
    {
        // Connected before the manager exists, so its first status is recorded too.
        QObject::connect(&center, &DirectUpdateNotificationCenter::statusDidChange, [this](const QVariantMap& info) { statuses.append(info); });
        DirectUpdateManager::Dependencies dependencies;
        dependencies.framework.reset(framework);
        dependencies.center = &center;
        // Keeps the work and its delay instead of starting a timer; nothing runs until
        // runScheduled().
        dependencies.schedule = [this](std::chrono::milliseconds delay, QObject*, std::function<void()> work) {
            scheduled.append({ delay, std::move(work) });
        };
        dependencies.openPage = [this](const QUrl& page) { opened.append(page); };
        dependencies.showUpToDate = [this] { ++upToDateAlerts; };
        manager = std::make_unique<DirectUpdateManager>(std::move(dependencies));
    }
    // Runs the earliest scheduled check, as its timer would.
    void runScheduled()
    {
        ASSERT_FALSE(scheduled.isEmpty());
        // Taken off the list before it runs, because the work schedules the next check into the
        // same list.
        auto work = scheduled.takeFirst().second;
        work();
    }
    QStringList states() const
    {
        QStringList names;
        for (const QVariantMap& info : statuses)
            names.append(info.value(QStringLiteral("state")).toString());
        return names;
    }
};

const DirectUpdateFramework::Update release { QStringLiteral("1.4.0"), QUrl(QStringLiteral("https://example.org/releases/1.4.0")), true };

TEST(DirectUpdateManager, StartsOnceThenChecksAfterThreeSecondsAndDaily)
{
    Manager m;
    m.manager->start();
    m.manager->start();
    EXPECT_EQ(m.framework->starts, 1);
    // The second start() neither starts the framework again nor adds another first check.
    ASSERT_EQ(m.scheduled.size(), 1) << "one first check";
    EXPECT_EQ(m.scheduled.front().first, std::chrono::milliseconds(3000));
    EXPECT_TRUE(m.statuses.isEmpty()) << "nothing until the first check";

    m.runScheduled();
    EXPECT_EQ(m.framework->checks, QList<bool> { false }) << "a background check";
    EXPECT_EQ(m.states(), QStringList { "checking" });
    ASSERT_EQ(m.scheduled.size(), 1);
    // Running the first check queued the next one a day later. The list holds just that entry
    // because the first was taken out.
    EXPECT_EQ(m.scheduled.front().first, std::chrono::hours(24));

    m.framework->delegate->updateFound(release, false);
    EXPECT_EQ(m.states(), (QStringList { "checking", "available" }));
    EXPECT_EQ(m.statuses.back().value(QStringLiteral("version")), QStringLiteral("1.4.0"));
    // The key is left out altogether when there is no progress, not stored with an empty value.
    EXPECT_FALSE(m.statuses.back().contains(QStringLiteral("progress")));
    EXPECT_TRUE(m.opened.isEmpty()) << "a background finding opens nothing";
}

TEST(DirectUpdateManager, AUserCheckThatFindsAnUpdatePostsAvailableAndOpensItsPage)
{
    Manager m;
    m.manager->start();
    // The manager listens to the center, so the request starts a check at once, marked as the
    // user's, without waiting for the scheduled one.
    m.center.postInstallRequest();
    EXPECT_EQ(m.framework->checks, QList<bool> { true });
    m.framework->delegate->updateFound(release, true);
    // Nothing here can install it: it is available, never installing.
    EXPECT_EQ(m.states(), (QStringList { "checking", "available" }));
    EXPECT_EQ(m.opened, QList<QUrl> { release.releasePage });

    m.center.postInstallRequest();
    // The same kind of finding with an http page: the count stays at the one page opened before.
    m.framework->delegate->updateFound({ QStringLiteral("1.5"), QUrl(QStringLiteral("http://example.org/")), true }, true);
    EXPECT_EQ(m.opened.size(), 1) << "only an https page is opened";
}

TEST(DirectUpdateManager, NoUpdateFailuresAndBusyChecks)
{
    Manager m;
    m.manager->start();
    m.center.postInstallRequest();
    m.framework->delegate->noUpdateFound(true);
    EXPECT_EQ(m.states(), (QStringList { "checking", "idle" }));
    EXPECT_EQ(m.upToDateAlerts, 1);
    // The first check queued by start() is still waiting; a check by the user does not take it
    // away.
    m.runScheduled();
    m.framework->delegate->noUpdateFound(false);
    EXPECT_EQ(m.upToDateAlerts, 1) << "a background check says nothing";

    // Gives the manager a known version, which the failure below then carries.
    m.framework->delegate->updateFound(release, false);
    m.statuses.clear();
    m.framework->delegate->checkFailed(QStringLiteral("The update feed is not a JSON object."));
    ASSERT_EQ(m.statuses.size(), 1);
    // Compares the whole map: the failure keeps "1.4.0" from the earlier finding, has the message
    // and has no progress.
    EXPECT_EQ(m.statuses[0], DirectUpdateNotificationCenter::statusInfo(OstrelDirectUpdateUI::DirectUpdateState::failed, QStringLiteral("1.4.0"),
                                 std::nullopt, QStringLiteral("The update feed is not a JSON object.")));

    m.statuses.clear();
    m.framework->inSession = true;
    m.center.postInstallRequest();
    EXPECT_TRUE(m.statuses.isEmpty()) << "a request while a check runs is dropped";
    // Still the user's check and the background one from above; the dropped request reached
    // neither the framework nor the statuses.
    EXPECT_EQ(m.framework->checks.size(), 2);
}

TEST(DirectUpdateManager, AFrameworkThatCannotStartPostsFailedAndChecksNothing)
{
    Manager m;
    // Must be set before start(), which returns it.
    m.framework->startResult = std::unexpected(QStringLiteral("The update feed must be an https address."));
    m.manager->start();
    EXPECT_EQ(m.statuses, QList<QVariantMap> { DirectUpdateNotificationCenter::statusInfo(OstrelDirectUpdateUI::DirectUpdateState::failed,
                              std::nullopt, std::nullopt, QStringLiteral("The update feed must be an https address.")) });
    EXPECT_TRUE(m.scheduled.isEmpty());
    // After a failed start a request is ignored: no check runs, and the failure is not posted a
    // second time.
    m.center.postInstallRequest();
    EXPECT_TRUE(m.framework->checks.isEmpty());
    EXPECT_EQ(m.statuses.size(), 1);
}

} // namespace
} // namespace OstrelDirectUpdates

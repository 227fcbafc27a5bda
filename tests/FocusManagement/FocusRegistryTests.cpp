/*
 * Drives a focus registry with targets that only write down what they are sent. Each test
 * registers targets under one shared ID, asks for focus by that ID, then compares the returned
 * flag with the requests that arrived.
 */
#include "FocusManagement/FocusRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace FocusManagement {
namespace {

// Keeps copies of the requests, so they can be compared after the call that delivered them.
struct RecordingTarget : FocusableTarget {
    std::vector<FocusRequest> requests;
    void focus(const FocusRequest& request) override { requests.push_back(request); }
};

const FocusTargetID panel { QStringLiteral("kavrello.rightPanel.files") };

TEST(FocusRegistry, RequestsReachTheLiveTargetAndAreAlwaysRemembered)
{
    FocusRegistry registry;
    EXPECT_FALSE(registry.lastRequest());
    // False means no target took the request, yet it is still stored as the last one.
    EXPECT_FALSE(registry.requestFocus(panel, FocusReason::navigation()));
    ASSERT_TRUE(registry.lastRequest());
    EXPECT_EQ(registry.lastRequest()->targetID, panel);

    RecordingTarget target;
    registry.registerTarget(target, panel);
    EXPECT_TRUE(registry.requestFocus(panel, FocusReason::navigation()));
    EXPECT_TRUE(registry.requestFocus(panel, FocusReason::navigation()));
    ASSERT_EQ(target.requests.size(), 2u);
    // Same target and reason, yet two requests.
    EXPECT_NE(target.requests[0], target.requests[1]);
    EXPECT_EQ(target.requests[1], *registry.lastRequest());
    EXPECT_EQ(target.requests[0].reason, FocusReason { QStringLiteral("navigation") });

    // The target is still alive here, so it is the unregistering alone that stops delivery.
    registry.unregisterTarget(panel);
    EXPECT_FALSE(registry.requestFocus(panel, FocusReason::selectTab()));
    EXPECT_EQ(target.requests.size(), 2u);
}

TEST(FocusRegistry, ALaterRegistrationReplacesTheEarlierOne)
{
    FocusRegistry registry;
    RecordingTarget first;
    RecordingTarget second;
    registry.registerTarget(first, panel);
    registry.registerTarget(second, panel);
    registry.requestFocus(panel, FocusReason::userInteraction());
    EXPECT_TRUE(first.requests.empty());
    EXPECT_EQ(second.requests.size(), 1u);
}

TEST(FocusRegistry, AReleasedTargetIsForgottenAndTheIdCanBeReused)
{
    FocusRegistry registry;
    auto gone = std::make_unique<RecordingTarget>();
    registry.registerTarget(*gone, panel);
    // Destroyed without unregistering: the registry has to notice by itself, or the next request
    // would call into freed memory.
    gone.reset();
    EXPECT_FALSE(registry.requestFocus(panel, FocusReason::navigation()));

    RecordingTarget next;
    registry.registerTarget(next, panel);
    EXPECT_TRUE(registry.requestFocus(panel, FocusReason::navigation()));
    EXPECT_EQ(next.requests.size(), 1u);
}

} // namespace
} // namespace FocusManagement

/*
 * Drives AgentLifecycleMachine with events at made-up times and compares its state, turn context
 * and counters with what is expected. Time is just a number passed to handle, so no test has to
 * wait. The tables cover single events and timed sequences; the random runs check properties that
 * must hold over long mixes of events, with fixed seeds.
 */
#include "MallocCounter.h"

#include "AgentLifecycleDomain/AgentLifecycleMachine.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

using namespace AgentLifecycleDomain;
using E = AgentLifecycleEvent;
using State = AgentRunState;

namespace {

// The position of an event here is its row in the tables below, and the loops spell out 17 and the
// random pick 0 to 16. A new event needs a place in all of them.
constexpr E allEvents[] = { E::promptSubmitted, E::toolBoundary, E::permissionRequested, E::permissionResolved, E::turnEnded,
    E::turnFailed, E::idlePrompt, E::sessionReset, E::subagentStarted, E::subagentStopped, E::preCompact, E::outputActivity,
    E::outputSilent, E::userInput, E::bell, E::processExited, E::tick };

// One letter per state, so the tables read as grids: I idle, W working, P needs you for
// permission, R needs your reply, D done, E error.
char letter(const State& state)
{
    if (state.is<State::Idle>())
        return 'I';
    if (state.isWorking())
        return 'W';
    if (state.is<State::Done>())
        return 'D';
    if (state.is<State::Error>())
        return 'E';
    // Whatever is none of the four states above is taken as a wait for the user, and a reason
    // other than permission reads as R.
    return state.needReason() == AgentNeedReason::permission ? 'P' : 'R';
}

// Gives a machine under the default policy that has taken all these events at one and the same
// time.
AgentLifecycleMachine driven(std::initializer_list<E> events, double at)
{
    AgentLifecycleMachine machine;
    for (E event : events)
        machine.handle(event, at);
    return machine;
}

} // namespace

TEST(AgentLifecycleEvent, HookAndLivenessGroups)
{
    // Rows in the enumeration's order: hook event, liveness signal.
    const bool groups[17][2] = {
        { true, true }, { true, true }, { true, true }, { true, true }, { true, false }, { true, false }, { true, false },
        { true, false }, { true, true }, { true, false }, { true, true }, { false, true }, { false, false },
        { false, false }, { false, false }, { false, false }, { false, false },
    };
    // The groups overlap, but neither contains the other: turnEnded is a hook event and no
    // liveness signal, outputActivity the reverse.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(isHookEvent(allEvents[i]), groups[i][0]) << i;
        EXPECT_EQ(isLivenessSignal(allEvents[i]), groups[i][1]) << i;
    }
}

TEST(AgentLifecycleMachine, EveryEventInEveryState)
{
    // Start states, all reached at the time of the event so no time-out interferes. "prompted"
    // ones have seen a prompt since the last reset.
    const double now = 1000;
    const struct {
        const char* name;
        AgentLifecycleMachine machine;
    } starts[] = {
        { "idle", AgentLifecycleMachine() },
        { "idle, prompted", driven({ E::promptSubmitted, E::userInput }, now) },
        { "working", driven({ E::promptSubmitted }, now) },
        { "permission", driven({ E::permissionRequested }, now) },
        { "reply", driven({ E::promptSubmitted, E::idlePrompt }, now) },
        { "done", driven({ E::turnEnded }, now) },
        { "done, prompted", driven({ E::promptSubmitted, E::turnEnded }, now) },
        { "error", driven({ E::turnFailed }, now) },
    };
    // Columns in the order of `starts`; rows in the order of the events.
    const char* table[17] = {
        /* promptSubmitted     */ "WWWWWWWW",
        /* toolBoundary        */ "WWWWWWWW",
        /* permissionRequested */ "PPPPPPPP",
        /* permissionResolved  */ "IIWWRDDE",
        /* turnEnded           */ "DDDDDDDD",
        /* turnFailed          */ "EEEEEEEE",
        /* idlePrompt          */ "IRRPRDRE",
        /* sessionReset        */ "IIIIIIII",
        /* subagentStarted     */ "WWWPRWWE",
        /* subagentStopped     */ "IIWPRDDE",
        /* preCompact          */ "IIWPRDDE",
        /* outputActivity      */ "IIWPRDDE",
        /* outputSilent        */ "IIWPRDDE",
        /* userInput           */ "IIIIIDDE",
        /* bell                */ "IIWPRDDE",
        /* processExited       */ "IIIIIIII",
        /* tick                */ "IIWPRDDE",
    };
    // Checks the starts themselves first, since a wrongly built one would make its whole column
    // meaningless. Rows for events that change nothing here, such as bell and tick, repeat this
    // string.
    ASSERT_EQ(std::string("IIWPRDDE"), [&] {
        std::string row;
        for (const auto& start : starts)
            row += letter(start.machine.state());
        return row;
    }());

    // For example, permissionResolved is row 3 and the permission start is column 3, where
    // "IIWWRDDE" has W: the agent goes back to work.
    for (int e = 0; e < 17; ++e) {
        for (std::size_t s = 0; s < std::size(starts); ++s) {
            SCOPED_TRACE(testing::Message() << "event " << e << " in " << starts[s].name);
            // A fresh copy for each pair, so one event's effect does not leak into the next.
            AgentLifecycleMachine machine = starts[s].machine;
            // No time has passed since the start state was entered, so outputActivity leaves P and
            // R alone here; the next test shows it ending them after more than 2 s.
            const State returned = machine.handle(allEvents[e], now);
            EXPECT_EQ(letter(machine.state()), table[e][s]);
            EXPECT_EQ(returned, machine.state());
            // The flag latches: a hook event sets it, and no event, sessionReset and processExited
            // included, clears it.
            EXPECT_EQ(machine.everCooperative(), starts[s].machine.everCooperative() || isHookEvent(allEvents[e]));
        }
    }
}

TEST(AgentLifecycleMachine, TimeOutsAreStrictAndRunFromTheRightClock)
{
    // A difference with NaN is NaN, and comparing that with a limit is false, so no time-out can
    // be exceeded.
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        E event;
        double at;
        char expected;
    };
    // A limit must be exceeded, not just reached: after a prompt at 10, a tick at 85 still finds W
    // and one at 85.5 finds I. Working counts from the last sign of life, so a tool boundary at 60
    // moves that limit to 135. Done and the waits count from entering the state, so a second
    // turnEnded at 5 leaves the limit at 6. The policy's three numbers are the limits for working,
    // done and the waits, in that order.
    const struct {
        const char* name;
        std::vector<Step> steps;
        AgentLifecyclePolicy policy = AgentLifecyclePolicy::defaultPolicy();
    } cases[] = {
        { "a new machine stays idle", { { E::tick, 0, 'I' }, { E::tick, 1e9, 'I' } } },
        { "working goes stale 75 s after the prompt",
            { { E::promptSubmitted, 10, 'W' }, { E::tick, 84, 'W' }, { E::tick, 85, 'W' }, { E::tick, 85.5, 'I' } } },
        { "a tool boundary is a sign of life",
            { { E::promptSubmitted, 10, 'W' }, { E::toolBoundary, 60, 'W' }, { E::tick, 130, 'W' }, { E::tick, 135, 'W' },
                { E::tick, 135.01, 'I' } } },
        { "silence alone never ends working; output restarts the stale clock",
            { { E::promptSubmitted, 0, 'W' }, { E::outputSilent, 70, 'W' }, { E::outputActivity, 70, 'W' },
                { E::outputSilent, 140, 'W' }, { E::outputSilent, 145.5, 'I' } } },
        { "a prompt while working does not restart the state clock but is a sign of life",
            { { E::promptSubmitted, 0, 'W' }, { E::promptSubmitted, 50, 'W' }, { E::tick, 125, 'W' }, { E::tick, 126, 'I' } } },
        { "done fades after exactly more than 6 s",
            { { E::turnEnded, 20, 'D' }, { E::tick, 26, 'D' }, { E::tick, 26.01, 'I' } } },
        { "output after a turn keeps done, then the decay check ends it",
            { { E::turnEnded, 20, 'D' }, { E::outputActivity, 23, 'D' }, { E::outputActivity, 27, 'I' } } },
        { "a repeated turn end does not restart the done clock",
            { { E::turnEnded, 0, 'D' }, { E::turnEnded, 5, 'D' }, { E::tick, 6.5, 'I' } } },
        { "a repeated permission request does not restart the needs-you clock",
            { { E::permissionRequested, 0, 'P' }, { E::permissionRequested, 200, 'P' }, { E::tick, 300, 'P' },
                { E::tick, 301, 'I' } } },
        { "activity within 2 s of a question was drawn before it; later activity ends it",
            { { E::promptSubmitted, 0, 'W' }, { E::permissionRequested, 1, 'P' }, { E::outputActivity, 2.9, 'P' }, { E::outputActivity, 3, 'P' },
                { E::outputActivity, 3.01, 'W' }, { E::idlePrompt, 4, 'R' }, { E::outputActivity, 5, 'R' }, { E::outputActivity, 6.5, 'W' } } },
        { "a reply wait expires after 300 s",
            { { E::promptSubmitted, 0, 'W' }, { E::idlePrompt, 1, 'R' }, { E::tick, 301, 'R' }, { E::tick, 301.5, 'I' } } },
        { "an error stays until an event moves it",
            { { E::turnFailed, 0, 'E' }, { E::tick, 3600, 'E' }, { E::outputActivity, 3601, 'E' }, { E::toolBoundary, 3602, 'W' } } },
        { "a time that is not a number never expires",
            { { E::promptSubmitted, 0, 'W' }, { E::tick, notANumber, 'W' }, { E::tick, 10, 'W' } } },
        { "a sign of life at a time that is not a number never goes stale",
            { { E::promptSubmitted, notANumber, 'W' }, { E::tick, 1e9, 'W' } } },
        { "a state entered by the event is checked at once: a negative time-out fires",
            { { E::turnEnded, 5, 'I' } }, AgentLifecyclePolicy { 75, -1, 300 } },
        { "time-outs come from the policy",
            { { E::permissionRequested, 0, 'P' }, { E::tick, 11, 'I' } }, AgentLifecyclePolicy { 75, 6, 10 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentLifecycleMachine machine(c.policy);
        for (const Step& step : c.steps) {
            // Time-outs are noticed when an event arrives, and not only on a tick: outputSilent at
            // 145.5 ends working, and outputActivity at 27 ends done.
            machine.handle(step.event, step.at);
            EXPECT_EQ(letter(machine.state()), step.expected) << "at " << step.at;
        }
    }

    AgentLifecycleMachine stale;
    stale.handle(E::promptSubmitted, 10);
    stale.handle(E::tick, 85.5);
    // The entry time is that of the tick which noticed the time-out, not 85, when the limit was
    // reached.
    EXPECT_EQ(stale.stateEnteredAt(), 85.5) << "expiring enters idle at the event's time";
}

TEST(AgentLifecycleMachine, SubagentDepthAndTheTurnContext)
{
    AgentLifecycleMachine machine;
    // A stop without a start must leave the depth at 0 rather than take it below.
    machine.handle(E::subagentStopped, 1);
    EXPECT_EQ(machine.subagentDepth(), 0);
    EXPECT_EQ(machine.turnContext().subagentCount, 0);

    machine.handle(E::subagentStarted, 2);
    machine.handle(E::subagentStarted, 3);
    EXPECT_TRUE(machine.state().isWorking());
    EXPECT_EQ(machine.subagentDepth(), 2);
    EXPECT_EQ(machine.turnContext().subagentCount, 2);

    // A turn's end zeroes the depth but leaves the context's count until the next subagent event.
    machine.turnContext().goal = QStringLiteral("port the renderer");
    machine.handle(E::turnEnded, 4);
    EXPECT_EQ(machine.subagentDepth(), 0);
    EXPECT_EQ(machine.turnContext().subagentCount, 2);
    EXPECT_EQ(machine.turnContext().goal, QStringLiteral("port the renderer")) << "only a reset empties the context";
    // The depth is already 0 and stays there; the event brings the context's count into line, from
    // 2 to 0.
    machine.handle(E::subagentStopped, 5);
    EXPECT_EQ(machine.turnContext().subagentCount, 0);

    // A process exit resets the turn but keeps the memory of hooks.
    machine.handle(E::promptSubmitted, 6);
    machine.handle(E::subagentStarted, 7);
    machine.handle(E::processExited, 8);
    // A default State is idle, so this also checks that the exit ended the working state.
    EXPECT_EQ(machine.state(), State());
    EXPECT_EQ(machine.turnContext(), AgentTurnContext());
    EXPECT_EQ(machine.subagentDepth(), 0);
    EXPECT_FALSE(machine.hadUserPrompt());
    EXPECT_TRUE(machine.everCooperative());
    EXPECT_EQ(machine.lastAliveAt(), 7) << "neither exit nor reset is a sign of life";
}

TEST(AgentLifecycleMachine, AnAgentWithoutHooksStaysIdle)
{
    // None of these is a hook event, so nothing here may set everCooperative or move the machine
    // out of idle.
    const E observations[] = { E::outputActivity, E::outputSilent, E::userInput, E::bell, E::tick, E::processExited };
    std::mt19937 random(3);
    AgentLifecycleMachine machine;
    double now = 0;
    for (int i = 0; i < 5000; ++i) {
        // The gaps average 10 s, so 5000 steps span about 50,000 s, far beyond the longest default
        // limit of 300 s.
        now += std::uniform_real_distribution(0.0, 20.0)(random);
        machine.handle(observations[std::uniform_int_distribution(0, 5)(random)], now);
        // ASSERT ends the test at the first bad step instead of reporting the thousands that would
        // follow.
        ASSERT_EQ(machine.state(), State());
        ASSERT_FALSE(machine.everCooperative());
    }
}

TEST(AgentLifecycleMachine, HandlingAnEventAllocatesNothing)
{
    if (!MallocCounter::available())
        GTEST_SKIP() << "the allocation counter cannot replace a sanitizer's allocator";
    AgentLifecycleMachine machine;
    // The context is filled before the counter is first read, so this setup is not counted, and
    // the resets in the run have something to empty.
    machine.turnContext().goal = QStringLiteral("a goal long enough to live on the heap");
    machine.turnContext().lastTool = AgentToolActivity { AgentToolKind::Other { QStringLiteral("Grep") }, QStringLiteral("x"), 0 };
    std::mt19937 random(11);
    double now = 0;
    const std::uint64_t before = MallocCounter::allocations();
    for (int i = 0; i < 20000; ++i) {
        // Gaps of up to 40 s often exceed the 6 s limit of done, so expiry is part of what must
        // not allocate.
        now += std::uniform_real_distribution(0.0, 40.0)(random);
        machine.handle(allEvents[std::uniform_int_distribution(0, 16)(random)], now);
    }
    EXPECT_EQ(MallocCounter::allocations() - before, 0u);
    // Shows that a sessionReset or processExited really came up, since the goal set above survives
    // other events. The context also holds the subagent count, so the seed and the number of steps
    // matter to this result.
    EXPECT_EQ(machine.turnContext(), AgentTurnContext()) << "the run included resets";
}

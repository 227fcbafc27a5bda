/*
 * Pins down the transitions of the readiness machine, which follows a language server from
 * unchecked through probing to ready, blocked, being remedied or degraded. Most checks go through
 * `next`, which puts a new machine into a given state and asks what one event would lead to, so no
 * check depends on an earlier one. An event that does not fit the state must return that state
 * unchanged, and the loops over `allStates` look for this. Only the last test sends an event to a
 * machine and looks at the state it keeps.
 */
#include "LSPDomain/LanguageServerReadinessMachine.h"

#include <gtest/gtest.h>

using namespace LSPDomain;
using namespace LSPDomain::ReadinessState;
using namespace LSPDomain::ReadinessEvent;

namespace {
// Issues built from the same id and severity compare equal, so tests can write the expected ones
// afresh.
LanguageServerReadinessIssue issue(const char* id, LanguageServerReadinessSeverity severity = LanguageServerReadinessSeverity::advisory)
{
    return { id, QString(id) + " title", "why", severity, std::nullopt };
}

LanguageServerReadinessState next(LanguageServerReadinessState state, LanguageServerReadinessEvent event)
{
    return LanguageServerReadinessMachine { std::move(state) }.nextState(event);
}

// Tests refer to these by index: 2 is ready, 3 blocked, 4 remediating and 5 degraded, each
// carrying advisory "a". Append new states at the end, or those indices will point at something
// else.
const std::vector<LanguageServerReadinessState> allStates {
    Unchecked {}, Probing {}, Ready { { issue("a") } }, Blocked { { issue("b", LanguageServerReadinessSeverity::blocking) }, { issue("a") } },
    Remediating { issue("a"), {}, { issue("a") } }, Degraded { "boom", { issue("a") } },
};
} // namespace

TEST(LanguageServerReadinessMachine, ProbeCompletedDecidesOnBlockingOnlyAndOnlyWhileProbing)
{
    const LanguageServerReadinessReport advisoriesOnly { {}, { issue("x"), issue("y") } };
    // Advisories alone do not block; they travel along into the ready state.
    EXPECT_EQ(next(Probing {}, ProbeCompleted { advisoriesOnly }), LanguageServerReadinessState(Ready { { issue("x"), issue("y") } }));
    const LanguageServerReadinessReport blocking { { issue("b", LanguageServerReadinessSeverity::blocking) }, { issue("x") } };
    EXPECT_EQ(next(Probing {}, ProbeCompleted { blocking }),
        LanguageServerReadinessState(Blocked { { issue("b", LanguageServerReadinessSeverity::blocking) }, { issue("x") } }));
    for (const auto& state : allStates) {
        if (!std::holds_alternative<Probing>(state)) {
            // A report that arrives after the probe was dropped or replaced by another state must
            // not change anything.
            EXPECT_EQ(next(state, ProbeCompleted { blocking }), state) << state.index();
        }
    }
}

TEST(LanguageServerReadinessMachine, TransitionTable)
{
    // Probe restarts from everything but a running remedy; invalidate forgets from everywhere.
    for (const auto& state : allStates) {
        EXPECT_EQ(next(state, Invalidate {}), LanguageServerReadinessState(Unchecked {}));
        const bool remediating = std::holds_alternative<Remediating>(state);
        EXPECT_EQ(next(state, Probe {}), remediating ? state : LanguageServerReadinessState(Probing {}));
        // A finished remedy leads back to probing and not straight to ready, so the outcome is
        // checked again.
        EXPECT_EQ(next(state, RemediationCompleted {}), remediating ? LanguageServerReadinessState(Probing {}) : state);
    }
    EXPECT_EQ(next(allStates[4], RemediationCompleted {}), LanguageServerReadinessState(Probing {}));
    // From probing there are no known advisories to carry, so ready starts empty; a machine that
    // is already ready keeps the ones it has.
    EXPECT_EQ(next(Probing {}, AttachSucceeded {}), LanguageServerReadinessState(Ready {}));
    EXPECT_EQ(next(allStates[2], AttachSucceeded {}), allStates[2]);
    EXPECT_EQ(next(Probing {}, AttachFailed { "x" }), LanguageServerReadinessState(Degraded { "x", {} }));
    // The message is the event's, the advisories are those of the state before. A second failure
    // replaces the message but keeps the advisories.
    EXPECT_EQ(next(allStates[2], AttachFailed { "x" }), LanguageServerReadinessState(Degraded { "x", { issue("a") } }));
    EXPECT_EQ(next(allStates[5], AttachFailed { "new" }), LanguageServerReadinessState(Degraded { "new", { issue("a") } }));
    // While blocked or being remedied, a failed attach adds nothing and the state stands.
    EXPECT_EQ(next(allStates[3], AttachFailed { "x" }), allStates[3]);
    EXPECT_EQ(next(allStates[4], AttachFailed { "x" }), allStates[4]);
}

TEST(LanguageServerReadinessMachine, RemediateFindsTheIssueBlockingFirst)
{
    const auto blockingA = issue("a", LanguageServerReadinessSeverity::blocking);
    // The same id stands in both lists, with different severities, so the result shows which list
    // is searched first.
    const Blocked blocked { { blockingA }, { issue("a") } };
    // Remediating keeps both full lists, including the chosen issue.
    EXPECT_EQ(next(blocked, Remediate { "a" }), LanguageServerReadinessState(Remediating { blockingA, { blockingA }, { issue("a") } }));
    EXPECT_EQ(next(blocked, Remediate { "zzz" }), LanguageServerReadinessState(blocked));
    EXPECT_EQ(next(allStates[5], Remediate { "a" }), LanguageServerReadinessState(Remediating { issue("a"), {}, { issue("a") } }));
    EXPECT_EQ(next(allStates[2], Remediate { "a" }), LanguageServerReadinessState(Remediating { issue("a"), {}, { issue("a") } }));
    // Unchecked and probing hold no issues to find. Remediating does hold "a", but a second remedy
    // is not started while one is running.
    for (int i : { 0, 1, 4 })
        EXPECT_EQ(next(allStates[i], Remediate { "a" }), allStates[i]);
}

TEST(LanguageServerReadinessMachine, SendStoresWhatNextStateAnswers)
{
    LanguageServerReadinessMachine machine { Unchecked {} };
    // Asked before sending, so both answers start from the same unchecked state.
    const auto expected = machine.nextState(Probe {});
    EXPECT_EQ(machine.send(Probe {}), expected);
    EXPECT_EQ(machine.currentState, expected);
}

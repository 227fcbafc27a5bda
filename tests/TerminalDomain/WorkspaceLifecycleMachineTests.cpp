/*
 * Checks the workspace lifecycle rules twice, as a pure function and as a machine that remembers
 * its state. The first test runs transition() over a full grid of states and events and then over
 * rows where the event's area matters. The second feeds handle() with sequences, where each result
 * depends on the events before it. Events that do not fit the current state are expected to leave
 * it unchanged.
 */
#include "TerminalDomain/WorkspaceLifecycleMachine.h"

#include <gtest/gtest.h>

using namespace TerminalDomain;
using State = WorkspaceLifecycleState;
using Event = WorkspaceLifecycleEvent;

namespace {

// The four ids have to differ, since a result is judged by which of them it carries.
const QUuid X = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000a}"));
const QUuid Y = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
const QUuid A = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000c}"));
const QUuid Z = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000d}"));

} // namespace

TEST(WorkspaceLifecycleMachine, TransitionTableIsTotal)
{
    // Every state against every event, the events carrying Y (the active area is X, a switch goes
    // from A to X, a restore would make Z active).
    const State restoring = State::Restoring { { 3, Z } };
    const State states[] = { State::Idle {}, State::Creating {}, restoring, State::Active { X }, State::Switching { A, X },
        State::Closing { X } };
    const Event events[] = { Event::Activate { Y }, Event::SwitchTo { Y }, Event::Created { Y }, Event::Close { Y },
        Event::RestoreCompleted {}, Event::SwitchCompleted {}, Event::Create {}, Event::CloseCompleted {} };
    const auto keep = std::nullopt; // the state stays as it is
    // Rows follow the order of states and columns that of events, so reordering either array means
    // reordering the table. For example, table[3][1] is Active { X } with SwitchTo { Y }, giving
    // Switching { X, Y }.
    const std::optional<State> table[6][8] = {
        // activate           switchTo                 created           close  restoreCompleted  switchCompleted  create  closeCompleted
        { State::Active { Y }, keep, keep, keep, keep, keep, State::Creating {}, keep }, // idle
        { keep, keep, State::Active { Y }, keep, keep, keep, keep, keep }, // creating
        { State::Active { Y }, keep, keep, keep, State::Active { Z }, keep, keep, keep }, // restoring
        { State::Active { Y }, State::Switching { X, Y }, keep, keep, keep, keep, State::Creating {}, keep }, // active(X)
        { keep, State::Switching { A, Y }, keep, keep, keep, State::Active { X }, keep, keep }, // switching(A, X)
        { keep, keep, keep, keep, keep, keep, keep, State::Idle {} }, // closing(X)
    };
    for (int s = 0; s < 6; ++s) {
        for (int e = 0; e < 8; ++e) {
            SCOPED_TRACE(testing::Message() << "state " << s << " event " << e);
            // An empty cell falls back to the state the row started from.
            const State expected = table[s][e].value_or(states[s]);
            EXPECT_EQ(WorkspaceLifecycleMachine::transition(states[s], events[e]), expected);
        }
    }

    // The rows whose result depends on the event's area.
    const struct {
        // A completed restore becomes active only if the first value is not zero and an area is
        // given: { 3, Z } leads to Active { Z } in the table, while { 0, Z } and { 3, nullopt }
        // end in Idle. A new switch during a switch replaces the target and keeps the origin, even
        // when both are then the same.
        State state;
        Event event;
        State expected;
    } dependent[] = {
        { State::Active { X }, Event::SwitchTo { X }, State::Active { X } },
        { State::Active { X }, Event::Close { X }, State::Closing { X } },
        { State::Restoring { { 0, Z } }, Event::RestoreCompleted {}, State::Idle {} },
        { State::Restoring { { 3, std::nullopt } }, Event::RestoreCompleted {}, State::Idle {} },
        { State::Restoring { { 0, std::nullopt } }, Event::Activate { Z }, State::Active { Z } },
        { State::Switching { A, X }, Event::SwitchTo { A }, State::Switching { A, A } },
    };
    for (const auto& d : dependent)
        EXPECT_EQ(WorkspaceLifecycleMachine::transition(d.state, d.event), d.expected);
}

TEST(WorkspaceLifecycleMachine, HandleFollowsTheStoresSequences)
{
    WorkspaceLifecycleMachine machine;
    EXPECT_EQ(machine.currentState, State(State::Idle {}));
    machine.handle(Event::Create {});
    EXPECT_EQ(machine.handle(Event::Created { X }), State(State::Active { X }));
    // X is already active, so no switch begins and the completion that follows has nothing to
    // finish.
    machine.handle(Event::SwitchTo { X });
    EXPECT_EQ(machine.handle(Event::SwitchCompleted {}), State(State::Active { X }));

    machine.handle(Event::SwitchTo { Y });
    // Overrides the switch to Y before it completes. The origin stays X, and Y never becomes
    // active.
    machine.handle(Event::SwitchTo { Z });
    EXPECT_EQ(machine.currentState, State(State::Switching { X, Z }));
    EXPECT_EQ(machine.handle(Event::SwitchCompleted {}), State(State::Active { Z }));

    machine.handle(Event::Close { Y });
    // The close of Y was ignored, so this completion arrives in Active { Z } and must not empty
    // the workspace.
    machine.handle(Event::CloseCompleted {});
    EXPECT_EQ(machine.currentState, State(State::Active { Z })) << "closing another area leaves the active one";
    machine.handle(Event::Close { Z });
    EXPECT_EQ(machine.handle(Event::CloseCompleted {}), State(State::Idle {}));
}

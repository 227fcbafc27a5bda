/*
 * Checks how exit statuses become outcomes and how a process phase follows commands, prompts and
 * time. The status table is tested first with fixed numbers and then with statuses printed by
 * installed shells. The machine tests feed events with explicit times into handle(), so decay is
 * checked without waiting. The phases they expect contain the same outcomes that the status tests
 * cover.
 */
#include "TerminalProcessDomain/ProcessLifecycleMachine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>

using namespace TerminalProcessDomain;
using Outcome = ProcessOutcome;
using Phase = ProcessPhase;
using Event = ProcessEvent;

// Statuses 129 to 192 stand for a signal, which is the status minus 128: 137 gives signal 9. 130
// is the exception and counts as interrupted. 128 and 193 lie just outside that range and remain
// ordinary failures, as does -1.
TEST(ProcessOutcome, ExitStatusMapping)
{
    const struct {
        std::int32_t status;
        Outcome outcome;
        // Not opposites: an interruption is neither a success nor a failure.
        bool isSuccess, isFailure;
        ActivityStatus activity;
        const char* label;
    } cases[] = {
        { 0, Outcome::Success {}, true, false, ActivityStatus::succeeded, "exit 0" },
        { 1, Outcome::Failure { 1 }, false, true, ActivityStatus::failed, "exit 1" },
        { 2, Outcome::Failure { 2 }, false, true, ActivityStatus::failed, "exit 2" },
        { 127, Outcome::Failure { 127 }, false, true, ActivityStatus::failed, "exit 127" },
        { 128, Outcome::Failure { 128 }, false, true, ActivityStatus::failed, "exit 128" },
        { 129, Outcome::Killed { 1 }, false, true, ActivityStatus::failed, "killed (signal 1)" },
        { 130, Outcome::Interrupted {}, false, false, ActivityStatus::interrupted, "interrupted" },
        { 137, Outcome::Killed { 9 }, false, true, ActivityStatus::failed, "killed (signal 9)" },
        { 143, Outcome::Killed { 15 }, false, true, ActivityStatus::failed, "killed (signal 15)" },
        { 192, Outcome::Killed { 64 }, false, true, ActivityStatus::failed, "killed (signal 64)" },
        { 193, Outcome::Failure { 193 }, false, true, ActivityStatus::failed, "exit 193" },
        { 255, Outcome::Failure { 255 }, false, true, ActivityStatus::failed, "exit 255" },
        { -1, Outcome::Failure { -1 }, false, true, ActivityStatus::failed, "exit -1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const Outcome outcome = Outcome::fromExitStatus(c.status);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(outcome.isSuccess(), c.isSuccess);
        EXPECT_EQ(outcome.isFailure(), c.isFailure);
        EXPECT_EQ(outcome.activityStatus(), c.activity);
        EXPECT_EQ(outcome.label(), QString::fromUtf8(c.label));
    }
}

// The statuses a shell integration reports are the shells' own `$?`; these come from running the
// shells, so the mapping is checked against what bash and zsh really say.
TEST(ProcessOutcome, StatusesReportedByRealShells)
{
    const struct {
        // The single quotes leave $$ to the inner sh, so that process signals itself and the outer
        // shell survives to report the status.
        const char* command;
        Outcome outcome;
    } children[] = {
        { "true", Outcome::Success {} },
        { "false", Outcome::Failure { 1 } },
        { "sh -c 'kill -INT $$'", Outcome::Interrupted {} },
        { "sh -c 'kill -KILL $$'", Outcome::Killed { 9 } },
        { "sh -c 'kill -TERM $$'", Outcome::Killed { 15 } },
        { "sh -c 'exit 193'", Outcome::Failure { 193 } },
        { "sh -c 'exit 128'", Outcome::Failure { 128 } },
    };
    int shellsRun = 0;
    for (const char* shell : { "/bin/bash", "/bin/zsh", "/usr/bin/zsh" }) {
        if (access(shell, X_OK) != 0)
            continue;
        ++shellsRun;
        for (const auto& child : children) {
            SCOPED_TRACE(std::string(shell) + " -c " + child.command);
            // The child runs in the shell's foreground, then the shell prints what `$?` holds.
            const std::string script = std::string(child.command) + "; echo $?";
            // popen() passes its text through sh, so the script is wrapped in single quotes and a
            // quote inside it becomes '\''. The script sh -c 'exit 128'; echo $? is thus sent as
            // 'sh -c '\''exit 128'\''; echo $?' and reaches the tested shell unchanged.
            std::string quoted = "'";
            for (char c : script)
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            quoted += "'";
            // Discarding stderr keeps a shell's remarks about a killed child out of the test
            // output.
            FILE* pipe = popen((std::string(shell) + " -c " + quoted + " 2>/dev/null").c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char line[64] = {};
            // The result is kept until the pipe is closed, because a failed ASSERT leaves the test
            // at once and would skip pclose().
            const bool read = fgets(line, sizeof line, pipe) != nullptr;
            pclose(pipe);
            ASSERT_TRUE(read);
            // stoi() stops at the newline that echo adds.
            EXPECT_EQ(Outcome::fromExitStatus(std::stoi(line)), child.outcome) << "status " << line;
        }
        // Reached only when /bin/zsh was found; otherwise the loop goes on to /usr/bin/zsh.
        if (std::string(shell) == "/bin/zsh")
            break; // one zsh is enough
    }
    // With no shell run, nothing was compared, so the test reports a skip instead of a pass.
    if (shellsRun == 0)
        GTEST_SKIP() << "neither bash nor zsh is installed (scripts/bootstrap installs both)";
}

// Drives a machine through short event sequences and compares the phase after every step. Success
// and interruption fade to idle with time, while a failure or a kill stays under the default
// policy until a prompt or a new command replaces it.
TEST(ProcessLifecycleMachine, PhasesFollowCommandsAndDecay)
{
    // Comparisons such as "at least 4 seconds later" are false for NaN, so a tick with this time
    // must not end a phase. The valid tick after it still has to work.
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    const Phase idle = Phase::Idle {};
    const Phase running = Phase::Running { QStringLiteral("make"), 10 };
    // 10 and 12 are the times at which the steps below start and finish the command, so they must
    // change together with those steps.
    const Phase succeeded = Phase::Finished { Outcome::Success {}, QStringLiteral("make"), 10, 12 };
    const Phase failed = Phase::Finished { Outcome::Failure { 2 }, QStringLiteral("make"), 10, 12 };
    const Phase killed = Phase::Finished { Outcome::Killed { 9 }, QStringLiteral("make"), 10, 12 };
    const Phase interrupted = Phase::Finished { Outcome::Interrupted {}, QStringLiteral("make"), 10, 12 };
    const Event make = Event::CommandStarted { QStringLiteral("make") };

    struct Step {
        Event event;
        // The time handed to handle() together with the event, in seconds.
        double at;
        Phase expected;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Used by the cases that give no policy of their own. A success at 12 is then still shown
        // at 15.9 and gone at 16, exactly 4 seconds later. The case with { 4.0, false } lets a
        // failure decay at the same moment.
        ProcessLifecyclePolicy policy = ProcessLifecyclePolicy::defaultPolicy();
    } cases[] = {
        { "a finish without a start is dropped", { { Event::CommandFinished { 1 }, 5, idle } } },
        { "success decays at or after 4 s",
            { { make, 10, running }, { Event::CommandFinished { 0 }, 12, succeeded }, { Event::Tick {}, 15.9, succeeded },
                { Event::Tick {}, 16, idle } } },
        { "a failure stays through ticks, a prompt clears it",
            { { make, 10, running }, { Event::CommandFinished { 2 }, 12, failed }, { Event::Tick {}, 1e6, failed },
                { Event::PromptReady {}, 1e6, idle } } },
        { "a killed command is a sticky failure",
            { { make, 10, running }, { Event::CommandFinished { 137 }, 12, killed }, { Event::Tick {}, 100, killed } } },
        { "an interruption decays like a success",
            { { make, 10, running }, { Event::CommandFinished { 130 }, 12, interrupted }, { Event::Tick {}, 16, idle } } },
        { "without sticky failures a failure decays",
            { { make, 10, running }, { Event::CommandFinished { 2 }, 12, failed }, { Event::Tick {}, 15, failed },
                { Event::Tick {}, 16, idle } },
            ProcessLifecyclePolicy { 4.0, false } },
        { "a new start replaces the running command",
            { { make, 10, running }, { Event::CommandStarted { QStringLiteral("ls") }, 11, Phase::Running { QStringLiteral("ls"), 11 } } } },
        { "a prompt while running keeps running",
            { { make, 10, running }, { Event::PromptReady {}, 11, running }, { Event::Tick {}, 100, running } } },
        { "a second finish is dropped",
            { { make, 10, running }, { Event::CommandFinished { 0 }, 12, succeeded }, { Event::CommandFinished { 1 }, 13, succeeded } } },
        { "a start after a failure runs",
            { { make, 10, running }, { Event::CommandFinished { 2 }, 12, failed },
                { Event::CommandStarted { QStringLiteral("ls") }, 20, Phase::Running { QStringLiteral("ls"), 20 } } } },
        { "a time that is not a number never decays",
            { { make, 10, running }, { Event::CommandFinished { 0 }, 12, succeeded }, { Event::Tick {}, notANumber, succeeded },
                { Event::Tick {}, 16, idle } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine per case, so no phase or entry time carries over.
        ProcessLifecycleMachine machine(c.policy);
        for (const Step& step : c.steps) {
            const Phase& returned = machine.handle(step.event, step.at);
            EXPECT_EQ(returned, step.expected) << "at " << step.at;
            // Compares addresses: handle() returns the machine's own phase and not a copy, so a
            // caller who keeps the reference sees later changes through it.
            EXPECT_EQ(&returned, &machine.phase());
        }
    }

    ProcessLifecycleMachine prompt;
    // The phase is idle before and after, so the entry time is the one visible effect of this
    // prompt.
    prompt.handle(Event::PromptReady {}, 7);
    EXPECT_EQ(prompt.phaseEnteredAt(), 7) << "a prompt re-enters idle";
}

// Covers what can be read from a phase without a machine. A default phase is idle and has no
// command, while a finished one still names the command that ran.
TEST(ProcessPhase, CommandAndStatus)
{
    EXPECT_EQ(Phase().command(), std::nullopt);
    EXPECT_EQ(Phase(Phase::Running { QStringLiteral("ls"), 0 }).command(), QStringLiteral("ls"));
    EXPECT_EQ(Phase(Phase::Finished { Outcome::Killed { 9 }, QStringLiteral("yes"), 0, 1 }).command(), QStringLiteral("yes"));
    EXPECT_EQ(Phase().activityStatus(), ActivityStatus::idle);
    EXPECT_EQ(Phase(Phase::Running {}).activityStatus(), ActivityStatus::running);
    // A finished phase takes its activity status from its outcome, so an interruption shows as
    // interrupted.
    EXPECT_EQ(Phase(Phase::Finished { Outcome::Interrupted {}, {}, 0, 1 }).activityStatus(), ActivityStatus::interrupted);
    // Command text is compared with letter case, as part of the event's equality.
    EXPECT_NE(Event(Event::CommandStarted { QStringLiteral("Make") }), Event(Event::CommandStarted { QStringLiteral("make") }));
}

// AgentLifecycleMachine::handle per event (target: under 50 ns, no allocation).

#include "MallocCounter.h"

#include "AgentLifecycleDomain/AgentLifecycleMachine.h"

#include <benchmark/benchmark.h>

using namespace AgentLifecycleDomain;
using E = AgentLifecycleEvent;

namespace {

// The average is the growth of the counter since `before`, divided by the events handled. Callers
// read `before` after their setup, so only the loop's allocations count. With no counting
// available, or no events to divide by, the figure is left out rather than shown as zero.
void reportAllocations(benchmark::State& bench, std::uint64_t before, std::uint64_t events)
{
    if (MallocCounter::available() && events > 0)
        bench.counters["allocs/event"] = double(MallocCounter::allocations() - before) / double(events);
}

// A busy agent: output observations between tool calls, as a pane sees them.
void BM_HandleWorkingTurn(benchmark::State& bench)
{
    const E turn[] = { E::promptSubmitted, E::outputActivity, E::toolBoundary, E::outputActivity, E::outputSilent, E::tick,
        E::toolBoundary, E::outputActivity, E::permissionRequested, E::tick, E::permissionResolved, E::outputActivity,
        E::subagentStarted, E::subagentStopped, E::turnEnded, E::tick };
    AgentLifecycleMachine machine;
    machine.turnContext().goal = QStringLiteral("a goal that lives on the heap for the whole run");
    double now = 0;
    std::size_t next = 0;
    const std::uint64_t before = MallocCounter::allocations();
    for (auto _ : bench) {
        // The clock rises by 0.25 for each of the 16 events, so one pass over the turn spans 4.0,
        // and it keeps rising when `next` wraps to the first event: the machine never sees time
        // run backwards.
        now += 0.25;
        benchmark::DoNotOptimize(machine.handle(turn[next], now));
        next = (next + 1) % std::size(turn);
    }
    reportAllocations(bench, before, bench.iterations());
}

// Every event in turn, resets included.
void BM_HandleEveryEvent(benchmark::State& bench)
{
    AgentLifecycleMachine machine;
    double now = 0;
    int next = 0;
    const std::uint64_t before = MallocCounter::allocations();
    for (auto _ : bench) {
        now += 1.5;
        benchmark::DoNotOptimize(machine.handle(E(next), now));
        // Values 0 to 16 are cast to events, so this number has to follow the enumeration: an
        // event with a higher value would never be sent.
        next = (next + 1) % 17;
    }
    reportAllocations(bench, before, bench.iterations());
}

// The most frequent call: output from an idle pane.
void BM_HandleOutputWhileIdle(benchmark::State& bench)
{
    AgentLifecycleMachine machine;
    double now = 0;
    const std::uint64_t before = MallocCounter::allocations();
    for (auto _ : bench) {
        // No prompt is ever submitted to this machine; output is the only event it gets.
        now += 0.01;
        benchmark::DoNotOptimize(machine.handle(E::outputActivity, now));
    }
    reportAllocations(bench, before, bench.iterations());
}

} // namespace

BENCHMARK(BM_HandleWorkingTurn);
BENCHMARK(BM_HandleEveryEvent);
BENCHMARK(BM_HandleOutputWhileIdle);
BENCHMARK_MAIN();

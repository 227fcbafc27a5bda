// What the legacy key encoder costs for one key press on its way from the view to the program: a
// typed letter (left to the input system, which types it), a control chord, Shift+Return (a
// Return through the input system), Ctrl+/, and the keys whose bytes follow xterm's: Alt+Left,
// Ctrl+Alt+A, Alt+X, Page Up and Insert.
#include "Marrowick/View/LegacyKeyEncoder.h"

#include <benchmark/benchmark.h>

using namespace Marrowick;

namespace {

using Key = LegacyKeyEncoder::Key;

// The view's steps for a press: the direct rules, then the input system's command, if any.
void encode(benchmark::State& state, const LegacyKeyEncoder::KeyPress& press)
{
    const LegacyKeyEncoder::Modes modes {};
    for (auto _ : state) {
        LegacyKeyEncoder::Outcome outcome = LegacyKeyEncoder::keyDown(press, modes);
        if (outcome.toInputSystem) {
            if (const auto selector = LegacyKeyEncoder::selectorFor(press))
                benchmark::DoNotOptimize(LegacyKeyEncoder::command(*selector, modes));
        }
        benchmark::DoNotOptimize(outcome);
    }
}

void TypedLetter(benchmark::State& state) { encode(state, { Key::character, 0, "a", {} }); }
void ControlC(benchmark::State& state) { encode(state, { Key::character, 0, "c", { .control = true } }); }
void ShiftReturn(benchmark::State& state) { encode(state, { Key::enter, 0, {}, { .shift = true } }); }
void ControlSlash(benchmark::State& state) { encode(state, { Key::character, 0, "/", { .control = true } }); }
void AltLeft(benchmark::State& state) { encode(state, { Key::left, 0, {}, { .option = true } }); }
void ControlAltA(benchmark::State& state) { encode(state, { Key::character, 0, "a", { .control = true, .option = true } }); }
void AltX(benchmark::State& state) { encode(state, { Key::character, 0, "x", { .option = true } }); }
void PageUp(benchmark::State& state) { encode(state, { Key::pageUp, 0, {}, {} }); }
void Insert(benchmark::State& state) { encode(state, { Key::insert, 0, {}, {} }); }

} // namespace

BENCHMARK(TypedLetter);
BENCHMARK(ControlC);
BENCHMARK(ShiftReturn);
BENCHMARK(ControlSlash);
BENCHMARK(AltLeft);
BENCHMARK(ControlAltA);
BENCHMARK(AltX);
BENCHMARK(PageUp);
BENCHMARK(Insert);

BENCHMARK_MAIN();

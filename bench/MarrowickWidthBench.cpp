// Column-width lookups per second for the scalars a terminal typically prints.
#include "Marrowick/Core/UnicodeUtil.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace Marrowick;

namespace {

// Times a width function over vectors of 65,536 pseudo-random values. The input is built while the
// arguments of `run` are evaluated, so generating it stays outside the timed loop. Both generators
// seed their engine with a constant on each call, which makes the sequences repeatable.
std::vector<std::uint32_t> sample(std::uint32_t lo, std::uint32_t hi, std::size_t count)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<std::uint32_t> pick(lo, hi);
    std::vector<std::uint32_t> scalars(count);
    for (auto& s : scalars)
        s = pick(random);
    return scalars;
}

std::vector<std::uint32_t> mixed(std::size_t count)
{
    // Latin with accents and marks, CJK, Hangul, emoji with modifiers and joiners.
    const std::uint32_t pool[] = { 0x61, 0xE9, 0x301, 0x4E2D, 0x6587, 0xAC00, 0x1F600, 0x1F3FB, 0x200D, 0x2764, 0xFE0F, 0x3042 };
    std::mt19937 random(7);
    // Both bounds are inclusive, so the upper one is size minus one: 12 entries give indices 0 to
    // 11.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);
    std::vector<std::uint32_t> scalars(count);
    for (auto& s : scalars)
        s = pool[pick(random)];
    return scalars;
}

template <typename Width>
void run(benchmark::State& state, const std::vector<std::uint32_t>& scalars, Width width)
{
    for (auto _ : state) {
        int sum = 0;
        for (const std::uint32_t s : scalars)
            sum += width(s);
        // Using the sum keeps the compiler from dropping the lookups as dead work.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * scalars.size()));
}

void Ascii(benchmark::State& state) { run(state, sample(0x20, 0x7E, 1 << 16), UnicodeUtil::columnWidth); }
void Cjk(benchmark::State& state) { run(state, sample(0x4E00, 0x9FFF, 1 << 16), UnicodeUtil::columnWidth); }
void Mixed(benchmark::State& state) { run(state, mixed(1 << 16), UnicodeUtil::columnWidth); }
// This range spans the surrogates 0xD800 to 0xDFFF too, so the width function also receives values
// that are not scalars.
void AnyScalar(benchmark::State& state) { run(state, sample(0xA0, 0x10FFFF, 1 << 16), UnicodeUtil::columnWidth); }
// The rule the table is built from, for comparison.
void MixedByRule(benchmark::State& state) { run(state, mixed(1 << 16), UnicodeUtil::columnWidthByRule); }

} // namespace

BENCHMARK(Ascii);
BENCHMARK(Cjk);
BENCHMARK(Mixed);
BENCHMARK(AnyScalar);
// Gets the same sequence as `Mixed`, so only the width function differs between the two.
BENCHMARK(MixedByRule);

BENCHMARK_MAIN();

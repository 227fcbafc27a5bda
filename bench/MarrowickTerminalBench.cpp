// Terminal figures: feeding text through parser and print path, and the cost of a
// synchronized-output frame over a long scrollback.
#include "Marrowick/Core/Terminal.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Marrowick;

namespace {

class NullDelegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
};

TerminalOptions options(std::int64_t scrollback)
{
    TerminalOptions result;
    result.cols = 120;
    result.rows = 40;
    result.scrollback = scrollback;
    return result;
}

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

void feedText(benchmark::State& state, const std::string& text)
{
    NullDelegate delegate;
    Terminal terminal(&delegate, options(1000));
    for (auto _ : state)
        terminal.feed(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FeedAscii(benchmark::State& state)
{
    feedText(state, repeated("drwxr-xr-x  5 user group  4096 Mar  3 10:22 some-directory-name\r\n", 1000));
}
BENCHMARK(BM_FeedAscii);

void BM_FeedColouredAscii(benchmark::State& state)
{
    feedText(state, repeated("\x1b[32mok\x1b[0m src/Marrowick/Core/Terminal.cpp \x1b[1;34m(12 ms)\x1b[0m\r\n", 1000));
}
BENCHMARK(BM_FeedColouredAscii);

void BM_FeedMixedUnicode(benchmark::State& state)
{
    feedText(state, repeated("Grüße, 世界! caf\xc3\xa9 e\xcc\x81 \xf0\x9f\x98\x80 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd ok\r\n", 1000));
}
BENCHMARK(BM_FeedMixedUnicode);

// One frame of an agent's command-line program: begin synchronized output, redraw a few
// rows, end it. The scrollback is full, so a snapshot that copied cells would dominate.
void BM_SynchronizedFrame(benchmark::State& state)
{
    NullDelegate delegate;
    Terminal terminal(&delegate, options(state.range(0)));
    const std::string line = repeated("scrollback text ", 7) + "\r\n";
    for (std::int64_t i = 0; i < state.range(0) + 40; ++i)
        terminal.feed(line);
    const std::string frame = "\x1b[?2026h\x1b[36;1H" + repeated("\x1b[2K> status line being redrawn\r\n", 4) + "\x1b[?2026l";
    for (auto _ : state)
        terminal.feed(frame);
}
BENCHMARK(BM_SynchronizedFrame)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();

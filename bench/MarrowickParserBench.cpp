// Parser throughput over generated program output, a few MiB per stream, fed in 64 KiB reads
// as a pseudo-terminal would deliver them. The handler only counts, so this measures the
// parser itself.
#include "Marrowick/Core/EscapeSequenceParser.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

using namespace Marrowick;

namespace {

// The generators check this size only between whole lines, frames or strings, so a stream ends a
// little above 4 MiB. That makes 64 full reads of 64 KiB and at least one shorter one.
constexpr size_t streamSize = size_t{4} << 20;
constexpr size_t readSize = size_t{64} << 10;

// Gives the parser a receiver that does next to nothing. Each callback adds something from its
// arguments to a total, so the calls have a visible effect and can't be optimised away.
class CountingHandler : public ParserHandler {
public:
    void print(std::span<const uint8_t> text) override { printed += text.size(); }
    void printStateReset() override { ++resets; }
    // Adds the code itself, not 1: a line end adds 13 and 10, so 23. The totals keep the work
    // alive and are not counts of events.
    void dispatchExecute(uint8_t code) override { controls += code; }
    void dispatchEsc(std::span<const uint8_t>, uint8_t final) override { sequences += final; }
    void dispatchCsi(uint8_t final, std::span<const int64_t> parameters, std::span<const uint8_t>,
                     std::span<const uint8_t>) override
    {
        // A colour sequence ending in `m` (109) with three parameters adds 112, so both the final
        // byte and the parameter list are used.
        sequences += final + parameters.size();
    }
    void dispatchOsc(int64_t number, std::span<const uint8_t> data) override { strings += number + data.size(); }
    void handleKittyGraphics(std::span<const uint8_t> data) override { strings += data.size(); }
    void dispatchApc(uint8_t, std::span<const uint8_t> data) override { strings += data.size(); }
    // None of the streams below contains a device control string, so neither factory is asked for
    // a real handler.
    std::unique_ptr<DcsHandler> makeSixelDcsHandler() override { return nullptr; }
    std::unique_ptr<DcsHandler> makeDecrqssHandler() override { return nullptr; }

    uint64_t printed = 0;
    uint64_t resets = 0;
    uint64_t controls = 0;
    uint64_t sequences = 0;
    uint64_t strings = 0;
};

// Appends 1 to 10 lowercase letters. It draws from the caller's generator, so adding or dropping a
// call changes all the text that follows in that stream.
void appendWord(std::string& out, std::mt19937& random)
{
    std::uniform_int_distribution<int> length(1, 10);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int n = length(random); n > 0; --n)
        out += static_cast<char>(letter(random));
}

// The fixed seed gives the same text on every run with the same standard library, so figures from
// different runs compare. Each generator has its own seed.
std::string asciiLines()
{
    std::mt19937 random(1);
    std::uniform_int_distribution<int> lineLength(0, 120);
    std::string out;
    while (out.size() < streamSize) {
        // The drawn length is a lower bound: words are added whole, so a line can pass it by up to
        // 10 characters. A length of 0 gives an empty line.
        const size_t end = out.size() + static_cast<size_t>(lineLength(random));
        while (out.size() < end) {
            appendWord(out, random);
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

std::string sgrColoured()
{
    std::mt19937 random(2);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 3);
    std::string out;
    while (out.size() < streamSize) {
        for (int word = 0; word < 8; ++word) {
            // The four cases are equally likely: a palette foreground, a direct RGB foreground,
            // bold with a palette background, and a reset. A sequence before every word keeps the
            // parser switching between text and control sequences.
            switch (kind(random)) {
            case 0:
                out += "\x1b[38;5;" + std::to_string(byte(random)) + "m";
                break;
            case 1:
                out += "\x1b[38;2;" + std::to_string(byte(random)) + ";" + std::to_string(byte(random)) + ";"
                    + std::to_string(byte(random)) + "m";
                break;
            case 2:
                out += "\x1b[1;48;5;" + std::to_string(byte(random)) + "m";
                break;
            default:
                out += "\x1b[0m";
                break;
            }
            appendWord(out, random);
            out += ' ';
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

std::string unicodeText()
{
    // UTF-8 written as bytes, from one to four per character. A hex escape takes in every hex
    // digit that follows it, so a fragment with a letter from a to f right after an escape has to
    // be split into two literals.
    static const char* const fragments[] = {
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",             // CJK, wide
        "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97",             // CJK, wide
        "\xf0\x9f\x98\x80",                                 // emoji
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",     // emoji ZWJ sequence
        "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",                 // emoji with skin tone
        "e\xcc\x81",                                        // e + combining acute
        "a\xcc\x8a\xcc\xa3",                                // a + two combining marks
        "caf\xc3\xa9 na\xc3\xafve",                         // Latin-1 range
        "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1", // Greek
        "plain ascii ",
    };
    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> pick(0, std::size(fragments) - 1);
    std::uniform_int_distribution<int> perLine(4, 16);
    std::string out;
    while (out.size() < streamSize) {
        for (int n = perLine(random); n > 0; --n) {
            out += fragments[pick(random)];
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

std::string cursorAddressedScreen()
{
    std::mt19937 random(4);
    std::uniform_int_distribution<int> row(1, 50);
    std::uniform_int_distribution<int> column(1, 200);
    std::uniform_int_distribution<int> colour(0, 15);
    std::uniform_int_distribution<int> words(1, 4);
    std::string out;
    while (out.size() < streamSize) {
        // Each frame is wrapped in synchronized output (mode 2026) and starts by homing the
        // cursor, as a full-screen program redraws.
        out += "\x1b[?2026h\x1b[H";
        for (int update = 0; update < 120; ++update) {
            out += "\x1b[" + std::to_string(row(random)) + ";" + std::to_string(column(random)) + "H";
            // Every third update sets a foreground from 30 to 37 (a draw of 13 gives 35), and
            // after its words erases to the end of the line and resets the attributes.
            if (update % 3 == 0)
                out += "\x1b[" + std::to_string(30 + colour(random) % 8) + "m";
            for (int n = words(random); n > 0; --n) {
                appendWord(out, random);
                out += ' ';
            }
            if (update % 3 == 0)
                out += "\x1b[K\x1b[m";
        }
        out += "\x1b[?2026l";
    }
    return out;
}

// Kitty graphics strings, each with 4,096 payload characters; `m=1` says that more chunks follow.
// The payload is random base64 and no real image, which is enough here because the handler only
// adds up its length. With 7 bytes before and 2 after, a string takes 4,105 bytes, so 1,022 of
// them fill the stream.
std::string imageStrings()
{
    std::mt19937 random(5);
    static const char base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Stops at 63 because the array also holds a terminating zero at index 64.
    std::uniform_int_distribution<int> digit(0, 63);
    std::string out;
    while (out.size() < streamSize) {
        out += "\x1b_Gm=1;";
        for (int k = 0; k < 4096; ++k)
            out += base64[digit(random)];
        out += "\x1b\\";
    }
    return out;
}

void parseStream(benchmark::State& state, const std::string& stream)
{
    CountingHandler handler;
    // One parser serves all iterations. Each stream ends with a finished line or sequence, so the
    // next pass does not begin in the middle of one.
    EscapeSequenceParser parser(handler);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    for (auto _ : state) {
        // Reads are cut at fixed offsets, so a character or an escape sequence may be split
        // between two calls, and the parser has to carry its state across them.
        for (size_t from = 0; from < stream.size(); from += readSize)
            parser.parse({bytes + from, std::min(readSize, stream.size() - from)});
        benchmark::DoNotOptimize(handler.printed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    benchmark::DoNotOptimize(handler.resets + handler.controls + handler.sequences + handler.strings);
}

void BM_AsciiLines(benchmark::State& state)
{
    // Static, because the library calls this function several times, to settle the iteration count
    // and for each repetition; the text is generated only once, outside the timed loop.
    static const std::string stream = asciiLines();
    parseStream(state, stream);
}

void BM_SgrColoured(benchmark::State& state)
{
    static const std::string stream = sgrColoured();
    parseStream(state, stream);
}

void BM_UnicodeText(benchmark::State& state)
{
    static const std::string stream = unicodeText();
    parseStream(state, stream);
}

void BM_CursorAddressedScreen(benchmark::State& state)
{
    static const std::string stream = cursorAddressedScreen();
    parseStream(state, stream);
}

void BM_ImageStrings(benchmark::State& state)
{
    static const std::string stream = imageStrings();
    parseStream(state, stream);
}

} // namespace

// Five repetitions with only the aggregates reported, so the output shows mean, median and spread
// instead of single runs.
BENCHMARK(BM_AsciiLines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SgrColoured)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnicodeText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CursorAddressedScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImageStrings)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();

// Feeds arbitrary bytes to a terminal, whole and again in chunks whose length comes from the
// first byte, and checks that both give the same screen, scrollback and cursor, that the buffer's
// positions stay consistent and that packed scrollback lines read as their cells do. A byte of
// the input also picks a size to resize to halfway.
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/Terminal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_terminal: %s\n", what);
        std::abort();
    }
}

class Delegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t>) override { }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
};

void checkConsistent(const Terminal& terminal)
{
    const Buffer& buffer = terminal.buffer();
    check(buffer.x() >= 0 && buffer.x() <= terminal.cols(), "cursor column outside the screen");
    check(buffer.y() >= 0 && buffer.y() < terminal.rows(), "cursor row outside the screen");
    check(buffer.yBase() >= 0 && buffer.yBase() + terminal.rows() <= buffer.lines().count(), "screen outside the ring");
    check(buffer.yDisp() >= 0 && buffer.yDisp() <= buffer.yBase(), "view outside the ring");
    check(buffer.scrollTop() <= buffer.scrollBottom() && buffer.scrollBottom() < terminal.rows(), "region outside the screen");
    check(buffer.lines().count() <= buffer.lines().maxLength(), "ring over capacity");
}

std::string picture(const Terminal& terminal)
{
    std::string text;
    for (std::int64_t row = 0; row < terminal.rows(); ++row) {
        const BufferLine* line = terminal.line(row);
        check(line != nullptr, "a screen row without a line");
        for (const CharData& cell : line->cellSpan()) {
            text += terminal.stringForCharacterCode(cell.code);
            text += static_cast<char>('0' + cell.width);
        }
        text += '\n';
    }
    text += std::to_string(terminal.cursorPosition().x) + "," + std::to_string(terminal.cursorPosition().y);
    // The scrollback too, where lines are packed: their text read packed must be the text of
    // their cells.
    const CircularBufferLineList& lines = terminal.buffer().lines();
    for (std::int64_t index = 0; index < terminal.buffer().yBase(); ++index) {
        const BufferLine& line = lines.read(index);
        const bool packed = line.isPacked();
        const std::string packedText = line.text(true, 0, -1, true);
        const std::int64_t packedLength = line.trimmedLength();
        const bool packedContent = line.hasAnyContent();
        text += '\n';
        for (const CharData& cell : line.cellSpan()) {
            text += std::to_string(cell.code) + ":" + std::to_string(cell.width) + ":" + std::to_string(cell.payload.code) + ",";
            text.append(reinterpret_cast<const char*>(cell.attribute.bytes().data()), cell.attribute.bytes().size());
        }
        check(!packed || !line.isPacked(), "reading a packed line's cells left it packed");
        check(line.text(true, 0, -1, true) == packedText, "a packed line's text differs from its cells'");
        check(line.trimmedLength() == packedLength, "a packed line's length differs from its cells'");
        check(line.hasAnyContent() == packedContent, "a packed line's content differs from its cells'");
    }
    return text;
}

TerminalOptions options()
{
    TerminalOptions result;
    result.cols = 12;
    result.rows = 5;
    result.scrollback = 8;
    return result;
}

std::string run(std::span<const std::uint8_t> data, std::size_t chunk)
{
    Delegate delegate;
    Terminal terminal(&delegate, options());
    const std::size_t half = data.size() / 2;
    for (std::size_t start = 0; start < data.size();) {
        std::size_t end = std::min(start + chunk, data.size());
        // Resize at the same byte in both runs.
        if (start < half && end > half)
            end = half;
        terminal.feed(data.subspan(start, end - start));
        checkConsistent(terminal);
        if (end == half && !data.empty()) {
            terminal.resize(2 + data[0] % 20, 1 + data[0] % 7);
            checkConsistent(terminal);
        }
        start = end;
    }
    return picture(terminal);
}

} // namespace

// Diagnostic lines are expected for arbitrary input; keep the fuzzer's output readable.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Marrowick::setLogSink([](std::string_view, Marrowick::LogLevel) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const std::span<const std::uint8_t> data(bytes, size);
    const std::string whole = run(data, size);
    const std::string chunked = run(data, 1 + bytes[0] % 7);
    check(whole == chunked, "splitting the input changed the screen");
    return 0;
}

// Feeds arbitrary bytes to a small terminal, then looks up links, gathers text and selects words
// at positions the input picks, and sweeps the payload atoms. Checks that link ranges lie inside
// the buffer and cover the asked cell, that exporting as UTF-8 never loses a row, and that a
// sweep keeps every atom a cell still holds.
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/Core/Terminal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using namespace Marrowick;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_links: %s\n", what);
        std::abort();
    }
}

void checkLink(const Terminal& terminal, const Buffer& buffer, const LinkMatch& link, Position asked)
{
    check(link.row == asked.row, "link on another row than asked");
    check(link.range.lowerBound >= 0 && link.range.lowerBound < link.range.upperBound, "empty or negative link range");
    check(link.range.upperBound <= terminal.cols() + 1, "link range past the right edge");
    check(!link.rowRanges.empty(), "link without rows");
    std::int64_t previous = -1;
    bool askedRowSeen = false;
    for (const LinkMatch::RowRange& rowRange : link.rowRanges) {
        check(rowRange.row > previous, "row ranges out of order");
        check(rowRange.row >= 0 && rowRange.row < buffer.lines().count(), "row range outside the ring");
        check(rowRange.range.lowerBound < rowRange.range.upperBound, "empty row range");
        previous = rowRange.row;
        if (rowRange.row == link.row) {
            askedRowSeen = true;
            check(rowRange.range == link.range, "row range of the asked row differs from the range");
        }
    }
    check(askedRowSeen, "the asked row is not among the row ranges");
}

void checkAtomsKept(const Buffer& buffer)
{
    for (std::int64_t row = 0; row < buffer.lines().count(); ++row) {
        for (const CharData& cell : buffer.lines().read(row).cellSpan())
            check(cell.payload.code == 0 || cell.payload.payload().has_value(), "a sweep freed an atom a cell holds");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // Exports that the encoding cannot hold are logged; keep the output readable.
    static const bool quiet = (setLogSink([](std::string_view, LogLevel) { }), true);
    (void)quiet;
    TerminalOptions options;
    options.cols = 20 + data[0] % 8;
    options.rows = 6;
    options.scrollback = 30;
    Terminal terminal(nullptr, options);
    const std::uint8_t* picks = data + 1;
    terminal.feed(std::span<const std::uint8_t>(data + 4, size - 4));

    const Buffer& buffer = terminal.displayBuffer();
    const std::int64_t count = buffer.lines().count();
    SelectionService selection(terminal);
    for (int i = 0; i < 3; ++i) {
        const Position at { picks[i] % terminal.cols(), count - 1 - (picks[i] >> 3) % std::min<std::int64_t>(count, 12) };
        if (auto link = terminal.linkMatch(LinkLookupLocation::buffer(at), LinkLookupMode::explicitAndImplicit))
            checkLink(terminal, buffer, *link, at);
        selection.selectWord(at, buffer);
        check(selection.start().row >= 0 && selection.end().row >= selection.start().row - count, "word selection far outside");
        (void)terminal.textInRange(selection.start(), selection.end());
    }
    (void)terminal.bufferText({ 0, 0 }, { terminal.cols(), count });

    const auto exported = terminal.textOfBuffer(Terminal::BufferKind::active, "UTF-8");
    check(exported && exported->unconvertibleRows.empty(), "UTF-8 export lost a row");
    (void)terminal.textOfBuffer(Terminal::BufferKind::normal, "US-ASCII");

    Terminal::sweepPayloadAtoms();
    checkAtomsKept(terminal.normalBuffer());
    checkAtomsKept(terminal.altBuffer());
    return 0;
}

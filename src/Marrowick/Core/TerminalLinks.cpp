// Hyperlinks: OSC 8 marking, and finding explicit links and URLs or paths around a position.
#include "Marrowick/Core/Terminal.h"

#include "Unicode/Graphemes.h"
#include "Unicode/IcuRegex.h"
#include "Marrowick/Core/Utf16.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <map>

namespace Marrowick {

namespace {

// A URL with one of the listed schemes, a path with a leading "../", "./", "~/", "$VAR/", ".name/"
// or "/", or a relative path holding a full stop. ICU syntax, case-sensitive. In the last
// alternative the look-behind comes before the look-ahead: both hold at the same position, and
// testing the cheap one first keeps the look-ahead from scanning a long run at every character.
// A bracketed host is one run of its characters: a run of such runs matches the same text but
// backtracks exponentially when no bracket closes it.
constexpr std::u16string_view implicitLinkPatternText = uR"re((?:https?://|mailto:|ftp://|file:|ssh:|git://|ssh://|tel:|magnet:|ipfs://|ipns://|gemini://|gopher://|news:)(?:(?:\[[:0-9a-fA-F]+\](?::[0-9]+)?)|[\w\-.~:/?#@!$&*+,;=%]+(?:[\(\[]\w*[\)\]])?)+(?<![,.])|(?:\.\.\/|\.\/|(?<!\w)~\/|(?:[\w][\w\-.]*\/)*(?<!\w)\$[A-Za-z_]\w*\/|\.[\w][\w\-.]*\/|(?<![\w~\/])\/(?!\/))(?:(?=[\w\-.~:\/?#@!$&*+;=%]*\.)[\w\-.~:\/?#@!$&*+;=%]+(?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]*[\/.])*(?<!:)(?: +(?= *$))?|(?![\w\-.~:\/?#@!$&*+;=%]*\.)[\w\-.~:\/?#@!$&*+;=%]+(?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]+)*(?<!:)(?: +(?= *$))?)|(?<!\w)(?=[\w\-.~:\/?#@!$&*+;=%]*\.)[\w][\w\-.]*\/[\w\-.~:\/?#@!$&*+;=%]+(?:(?<!:) (?!\w+:\/\/)[\w\-.~:\/?#@!$&*+;=%]*[\/.])*(?<!:)(?: +(?= *$))?)re";

constexpr std::int32_t implicitLinkTimeLimit = 50;

// Compiled on first use and kept; when it does not compile, implicit links are never found.
const Unicode::IcuRegex* implicitLinkPattern()
{
    static const std::optional<Unicode::IcuRegex> compiled = []() -> std::optional<Unicode::IcuRegex> {
        auto regex = Unicode::IcuRegex::compile(implicitLinkPatternText);
        if (!regex)
            return std::nullopt;
        // The text comes from program output: no line may keep the matcher busy for long.
        regex->setTimeLimit(implicitLinkTimeLimit);
        return std::move(*regex);
    }();
    return compiled ? &*compiled : nullptr;
}

// The characters a URL or path may hold at a row's edge for the soft-wrap rule.
bool isLinkCharacter(char32_t scalar)
{
    static constexpr std::string_view others = "-._~:/?#[]@!$&*+,;=%()";
    if ((scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z') || (scalar >= '0' && scalar <= '9'))
        return true;
    return scalar < 0x80 && others.find(static_cast<char>(scalar)) != std::string_view::npos;
}

bool containsNonLinkCharacter(const std::string& text)
{
    const std::u16string wide = Utf16::fromUtf8(text);
    for (std::size_t i = 0; i < wide.size();) {
        UChar32 scalar = 0;
        U16_NEXT(wide.data(), i, wide.size(), scalar);
        if (!isLinkCharacter(static_cast<char32_t>(scalar)))
            return true;
    }
    return false;
}

bool isWhitespace(const std::string& text)
{
    return u_isUWhiteSpace(static_cast<UChar32>(Utf16::firstScalar(Utf16::fromUtf8(text))));
}

// The pattern's matches of a text, remembered for the last few texts: a pointer moving over one
// line asks about the same text again and again.
const std::vector<Unicode::IcuRegex::Match>& patternMatches(const Unicode::IcuRegex& pattern, std::u16string_view text)
{
    struct Entry {
        std::u16string text;
        std::vector<Unicode::IcuRegex::Match> matches;
        bool used = false;
    };
    static std::array<Entry, 16> entries;
    static std::size_t next = 0;
    for (const Entry& entry : entries) {
        if (entry.used && entry.text == text)
            return entry.matches;
    }
    Entry& entry = entries[next];
    next = (next + 1) % entries.size();
    entry.text.assign(text);
    entry.matches = pattern.allMatches(text);
    entry.used = true;
    return entry.matches;
}

// No match of the pattern holds one of these ASCII characters, so a match that covers a
// character lies between the nearest two of them around it.
bool endsMatches(char16_t unit)
{
    if (unit >= 0x80)
        return false;
    if ((unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9'))
        return false;
    return std::u16string_view(u"_-.~:/?#@!$&*+,;=%[]() ").find(unit) == std::u16string_view::npos;
}

// Within a run that long, only this many UTF-16 units around the pointer are searched: the
// pattern's cost grows with the square of a run without breaks (a base64 blob, say), and a
// hover must not stall the interface.
constexpr std::size_t longestSearchedRun = 4096;

// The soft-wrap test looks at no more than this many cells on each side of a row break.
constexpr std::int64_t rowBreakWindow = 96;

bool precededByDollar(std::u16string_view text, std::int32_t start)
{
    return start > 0 && text[static_cast<std::size_t>(start) - 1] == u'$';
}

// Clusters that end at or before a UTF-16 offset.
std::int64_t clustersBefore(const std::vector<std::int32_t>& boundaries, std::int32_t offset)
{
    return static_cast<std::int64_t>(std::upper_bound(boundaries.begin(), boundaries.end(), offset) - boundaries.begin()) - 1;
}

} // namespace

// ---- OSC 8 ------------------------------------------------------------------------------------

void Terminal::oscHyperlink(std::span<const std::uint8_t> data)
{
    if (data.size() == 1 && data[0] == ';') {
        if (!hyperLinkTracking)
            return;
        const HyperLinkTracking link = std::move(*hyperLinkTracking);
        hyperLinkTracking.reset();

        // The link covers the cells printed while it was open: from its start to the last
        // printed cell, when that cell lies between the start and the cursor (else nothing was
        // printed since). Not the cell under the cursor, which belongs to whatever comes next.
        Buffer& buffer = *buffer_;
        const Buffer::LastBufferStorage& printed = buffer.lastBufferStorage;
        if (printed.cols != cols_ || printed.rows != rows_)
            return;
        const Position last { printed.x, printed.y };
        const Position cursor { buffer.x(), buffer.y() + buffer.yBase() };
        if (Position::compare(last, link.start) == Position::compareResult::before
            || Position::compare(last, cursor) != Position::compareResult::before)
            return;
        CircularBufferLineList& lines = buffer.lines();
        if (last.row < 0 || last.row >= lines.count())
            return;
        // A wide character's spacer belongs to it.
        const std::int64_t lastCol = std::min(last.col + (lines.read(last.row)[last.col].width == 2 ? 1 : 0), cols_ - 1);
        const std::int64_t rightEdge = marginMode ? buffer.marginRight() : cols_ - 1;

        std::optional<TinyAtom> atom;
        for (std::int64_t row = std::max<std::int64_t>(link.start.row, 0); row <= last.row; ++row) {
            // A start in pending wrap lies past the edge: its row gets nothing.
            const std::int64_t first = row == link.start.row ? link.start.col : 0;
            const std::int64_t end = row == last.row ? lastCol : std::min(rightEdge, cols_ - 1);
            if (first > end)
                continue;
            if (!atom) {
                atom = registerPayloadAtom(link.payload);
                if (!atom)
                    return;
            }
            BufferLine& line = lines[row];
            for (std::int64_t col = first; col <= end; ++col)
                line.update(col, [&](CharData& cell) { cell.payload = *atom; });
            const std::int64_t screenRow = row - buffer.yBase();
            if (screenRow >= 0 && screenRow < rows_)
                extendRefreshRange(buffer, screenRow);
        }
        return;
    }

    std::string payload;
    if (std::all_of(data.begin(), data.end(), [](std::uint8_t byte) { return byte < 0x80; }))
        payload.assign(data.begin(), data.end());
    hyperLinkTracking = HyperLinkTracking { Position { buffer_->x(), buffer_->y() + buffer_->yBase() }, std::move(payload) };
}

// ---- Lookup -----------------------------------------------------------------------------------

std::optional<Position> Terminal::clampToBuffer(const LinkLookupLocation& location, const Buffer& buffer) const
{
    std::int64_t row = location.position.row;
    if (location.kind == LinkLookupLocation::Kind::screen)
        row += buffer.yDisp();
    const std::int64_t count = buffer.lines().count();
    if (count == 0)
        return std::nullopt;
    return Position { std::clamp<std::int64_t>(location.position.col, 0, cols_ - 1), std::clamp<std::int64_t>(row, 0, count - 1) };
}

std::optional<Terminal::LinkMatch> Terminal::linkMatch(const LinkLookupLocation& location, LinkLookupMode mode) const
{
    const Buffer& buffer = displayBuffer();
    const auto position = clampToBuffer(location, buffer);
    if (!position)
        return std::nullopt;
    if (auto link = explicitLink(position->col, position->row, buffer))
        return link;
    if (mode == LinkLookupMode::explicitAndImplicit)
        return implicitLink(position->col, position->row, buffer);
    return std::nullopt;
}

std::optional<std::string> Terminal::linkAt(const LinkLookupLocation& location, LinkLookupMode mode) const
{
    auto match = linkMatch(location, mode);
    if (!match)
        return std::nullopt;
    return std::move(match->text);
}

std::optional<std::uint16_t> Terminal::payloadAtom(std::int64_t col, std::int64_t row, const Buffer& buffer) const
{
    if (row < 0 || row >= buffer.lines().count())
        return std::nullopt;
    const BufferLine& line = buffer.lines().read(row);
    const std::int64_t width = std::min(cols_, line.dataSize());
    if (width <= 0)
        return std::nullopt;
    const std::int64_t c = std::clamp<std::int64_t>(col, 0, width - 1);
    if (line[c].payload.code != 0)
        return line[c].payload.code;
    // The spacer of a wide character belongs to the character's link.
    if (line[c].code == 0 && c > 0 && line[c - 1].width == 2 && line[c - 1].payload.code != 0)
        return line[c - 1].payload.code;
    return std::nullopt;
}

std::optional<Terminal::LinkMatch> Terminal::explicitLink(std::int64_t col, std::int64_t row, const Buffer& buffer) const
{
    const auto atom = payloadAtom(col, row, buffer);
    if (!atom)
        return std::nullopt;
    const BufferLine& line = buffer.lines().read(row);
    const std::int64_t n = std::min(line.dataSize(), cols_);
    if (n <= 0)
        return std::nullopt;
    const std::int64_t c = std::clamp<std::int64_t>(col, 0, n - 1);
    std::int64_t start = c;
    while (start > 0 && payloadAtom(start - 1, row, buffer) == atom)
        --start;
    std::int64_t end = c;
    while (end < n && payloadAtom(end, row, buffer) == atom)
        ++end;
    if (start >= end)
        return std::nullopt;

    std::optional<std::string> target;
    for (const std::int64_t candidate : { c, c <= 1 ? std::int64_t { 0 } : c - 1 }) {
        if (const auto payload = line[candidate].resolvedPayload()) {
            target = hyperlinkURI(*payload);
            if (target)
                break;
        }
    }
    if (!target)
        return std::nullopt;
    const LinkMatch::ColumnRange range { start, end };
    return LinkMatch { std::move(*target), row, range, true, { LinkMatch::RowRange { row, range } } };
}

std::optional<RowContentEdges> Terminal::rowContentEdges(std::int64_t row, const Buffer& buffer) const
{
    if (row < 0 || row >= buffer.lines().count())
        return std::nullopt;
    const BufferLine& line = buffer.lines().read(row);
    const std::int64_t m = std::min(line.dataSize(), cols_);
    const std::int64_t trimmed = line.trimmedLength();
    const std::int64_t k = std::min(trimmed, m);
    if (m <= 0 || trimmed == 0)
        return std::nullopt;
    // The character a column stands for: a spacer stands for its wide character; other empty
    // cells stand for nothing.
    const auto characterAt = [&](std::int64_t col) -> std::optional<std::string> {
        const CharData& cell = line[col];
        if (cell.code != 0)
            return stringForCharacterCode(cell.code);
        if (col > 0 && line[col - 1].width == 2)
            return stringForCharacterCode(line[col - 1].code);
        return std::nullopt;
    };
    for (std::int64_t first = 0; first < k; ++first) {
        auto firstCharacter = characterAt(first);
        if (!firstCharacter || isWhitespace(*firstCharacter))
            continue;
        for (std::int64_t last = k - 1; last >= first; --last) {
            auto lastCharacter = characterAt(last);
            if (lastCharacter && !isWhitespace(*lastCharacter))
                return RowContentEdges { first, std::move(*firstCharacter), last, std::move(*lastCharacter) };
        }
    }
    return std::nullopt;
}

bool Terminal::linkCrossesRowBreak(std::int64_t upperRow, std::int64_t lowerRow, std::int64_t lastColumn,
    std::int64_t firstColumn, const Buffer& buffer) const
{
    const Unicode::IcuRegex* pattern = implicitLinkPattern();
    const std::int64_t count = buffer.lines().count();
    if (!pattern || upperRow < 0 || upperRow >= count || lowerRow < 0 || lowerRow >= count)
        return false;

    const BufferLine& upper = buffer.lines().read(upperRow);
    const std::int64_t tailEnd = std::min(lastColumn + 1, std::min(upper.dataSize(), cols_));
    if (tailEnd < 1)
        return false;
    const std::u16string tail = Utf16::fromUtf8(textOfLine(upper, std::max<std::int64_t>(tailEnd - rowBreakWindow, 0), tailEnd));
    if (tail.empty())
        return false;

    const BufferLine& lower = buffer.lines().read(lowerRow);
    const std::int64_t headEnd = std::min({ lower.trimmedLength(), lower.dataSize(), cols_ });
    if (firstColumn >= headEnd)
        return false;
    const std::u16string head = Utf16::fromUtf8(textOfLine(lower, firstColumn, std::min(firstColumn + rowBreakWindow, headEnd)));
    if (head.empty())
        return false;

    const std::u16string joined = tail + head;
    const auto rowBreak = static_cast<std::int32_t>(tail.size());
    for (const Unicode::IcuRegex::Match& match : patternMatches(*pattern, joined)) {
        if (match.start < rowBreak && rowBreak < match.start + match.length && !precededByDollar(joined, match.start))
            return true;
    }
    return false;
}

bool Terminal::isSoftWrapped(std::int64_t upperRow, std::int64_t lowerRow, const Buffer& buffer) const
{
    const auto upper = rowContentEdges(upperRow, buffer);
    const auto lower = rowContentEdges(lowerRow, buffer);
    if (!upper || !lower)
        return false;
    // Only a row whose text runs to the last column goes on below (a program that breaks long
    // lines itself fills the row): a link that ends short of it ends there, whatever follows.
    if (upper->lastColumn < cols_ - 1)
        return false;
    if (containsNonLinkCharacter(upper->lastCharacter) || containsNonLinkCharacter(lower->firstCharacter))
        return false;
    return linkCrossesRowBreak(upperRow, lowerRow, upper->lastColumn, lower->firstColumn, buffer);
}

std::optional<Terminal::RowRange> Terminal::softWrappedSpan(std::int64_t row, const Buffer& buffer) const
{
    std::int64_t first = row;
    while (first >= 1 && isSoftWrapped(first - 1, first, buffer))
        --first;
    std::int64_t last = row;
    while (last + 1 < buffer.lines().count() && isSoftWrapped(last, last + 1, buffer))
        ++last;
    if (first == row && last == row)
        return std::nullopt;
    return RowRange { first, last };
}

bool Terminal::isLinkContinuationRow(std::int64_t row, std::int64_t firstRow, const Buffer& buffer) const
{
    if (row <= firstRow)
        return false;
    if (row >= 0 && row < buffer.lines().count() && buffer.lines().read(row).isWrapped)
        return true;
    return isSoftWrapped(row - 1, row, buffer);
}

std::optional<ImplicitLinkContext> Terminal::implicitLinkContext(std::int64_t col, std::int64_t row, const Buffer& buffer) const
{
    const CircularBufferLineList& lines = buffer.lines();
    if (row < 0 || row >= lines.count())
        return std::nullopt;
    const BufferLine& targetLine = lines.read(row);
    const std::int64_t width = std::min(cols_, targetLine.dataSize());
    if (width < 1)
        return std::nullopt;
    std::int64_t target = std::clamp<std::int64_t>(col, 0, width - 1);
    if (targetLine.isSpacer(target))
        --target;

    std::int64_t first = row;
    while (first > 0 && lines.read(first).isWrapped)
        --first;
    std::int64_t last = row;
    while (last + 1 < lines.count() && lines.read(last + 1).isWrapped)
        ++last;
    if (first == row && last == row) {
        if (const auto span = softWrappedSpan(row, buffer)) {
            first = span->start;
            last = span->end;
        }
    }

    ImplicitLinkContext context;
    context.row = row;
    context.col = target;
    context.text.reserve(static_cast<std::size_t>((last - first + 1) * cols_));
    context.cells.reserve(static_cast<std::size_t>((last - first + 1) * cols_));
    bool targetInside = false;
    for (std::int64_t q = first; q <= last; ++q) {
        const BufferLine& line = lines.read(q);
        const std::int64_t m = std::min(line.dataSize(), cols_);
        if (m <= 0)
            continue;
        std::int64_t lastFilled = m - 1;
        while (lastFilled >= 0 && line[lastFilled].code == 0)
            --lastFilled;
        if (lastFilled < 0)
            continue;
        const std::int64_t end = std::min(m, lastFilled + line[lastFilled].width);
        if (end < 1)
            continue;

        std::int64_t start = 0;
        if (isLinkContinuationRow(q, first, buffer)) {
            // A continuation's indentation is not part of the link.
            const auto blank = [&](std::int64_t c) {
                const std::int32_t code = line.isSpacer(c) ? line[c - 1].code : line[c].code;
                return code == 0 || isWhitespace(stringForCharacterCode(code));
            };
            while (start < end && blank(start))
                ++start;
            if (start >= end)
                continue;
        }
        if (q == row)
            targetInside = start <= target && target < end;
        for (std::int64_t c = start; c < end; ++c) {
            if (line.isSpacer(c))
                continue;
            const CharData& cell = line[c];
            if (q == row && c == target)
                context.targetOffset = context.text.size();
            if (cell.code == 0)
                context.text.push_back(u' ');
            else if (cell.code < 0x400000 && CharData::isValidScalar(cell.code))
                Utf16::appendScalar(context.text, static_cast<char32_t>(cell.code));
            else
                context.text += Utf16::fromUtf8(stringForCharacterCode(cell.code));
            context.cells.push_back(ImplicitLinkCellRef { q, c, std::max<std::int64_t>(cell.width, 1) });
        }
    }
    if (context.text.empty() || context.cells.empty() || !targetInside)
        return std::nullopt;
    return context;
}

std::optional<Terminal::LinkMatch> Terminal::implicitLink(std::int64_t col, std::int64_t row, const Buffer& buffer) const
{
    const auto context = implicitLinkContext(col, row, buffer);
    const Unicode::IcuRegex* pattern = implicitLinkPattern();
    if (!context || !pattern)
        return std::nullopt;
    const std::u16string& text = context->text;

    // Only the stretch between the nearest characters no match can hold is searched, with those
    // characters kept as context for the look-arounds; matches elsewhere cannot cover the target.
    std::size_t from = context->targetOffset;
    while (from > 0 && !endsMatches(text[from - 1]) && context->targetOffset - from < longestSearchedRun / 2)
        --from;
    std::size_t to = context->targetOffset;
    while (to < text.size() && !endsMatches(text[to]) && to - context->targetOffset < longestSearchedRun / 2)
        ++to;
    const std::u16string_view stretch = std::u16string_view(text).substr(from, to - from);
    // Every alternative needs a ":" (a scheme) or a "/" (a path).
    if (stretch.find_first_of(u":/") == std::u16string_view::npos)
        return std::nullopt;
    if (from > 0 && U16_IS_TRAIL(text[from]))
        --from; // a cut through a long run must not split a surrogate pair
    if (from > 0)
        --from;
    if (to < text.size() && U16_IS_TRAIL(text[to]))
        ++to;
    if (to < text.size())
        ++to;
    const auto base = static_cast<std::int32_t>(from);
    const std::u16string searched(std::u16string_view(text).substr(from, to - from));

    const std::vector<std::int32_t> boundaries = Unicode::Graphemes::boundaries(text);
    const auto cellCount = static_cast<std::int64_t>(context->cells.size());

    for (Unicode::IcuRegex::Match match : patternMatches(*pattern, searched)) {
        match.start += base;
        // A URL inside a shell variable's value ("$HOME/x", "$URL") is not a link of its own.
        if (match.length <= 0 || precededByDollar(text, match.start))
            continue;
        const std::int64_t firstIndex = clustersBefore(boundaries, match.start);
        const std::int64_t endIndex = clustersBefore(boundaries, match.start + match.length);
        if (firstIndex >= cellCount || firstIndex >= endIndex)
            continue;

        std::map<std::int64_t, LinkMatch::ColumnRange> spans;
        std::optional<LinkMatch::ColumnRange> targetSpan;
        bool coversTarget = false;
        const auto widen = [](std::optional<LinkMatch::ColumnRange>& span, std::int64_t lower, std::int64_t upper) {
            if (!span)
                span = LinkMatch::ColumnRange { lower, upper };
            else
                span = LinkMatch::ColumnRange { std::min(span->lowerBound, lower), std::max(span->upperBound, upper) };
        };
        for (std::int64_t i = firstIndex; i < std::min(endIndex, cellCount); ++i) {
            const ImplicitLinkCellRef& cell = context->cells[static_cast<std::size_t>(i)];
            const std::int64_t cellEnd = cell.col + cell.width;
            auto found = spans.find(cell.row);
            std::optional<LinkMatch::ColumnRange> rowSpan;
            if (found != spans.end())
                rowSpan = found->second;
            widen(rowSpan, cell.col, cellEnd);
            spans[cell.row] = *rowSpan;
            if (cell.row == context->row) {
                widen(targetSpan, cell.col, cellEnd);
                if (cell.col <= context->col && context->col < cellEnd)
                    coversTarget = true;
            }
        }
        if (!targetSpan || !coversTarget || targetSpan->lowerBound >= targetSpan->upperBound)
            continue;

        LinkMatch link;
        link.text = Utf16::toUtf8(std::u16string_view(text).substr(static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.length)));
        link.row = row;
        link.range = *targetSpan;
        link.isExplicit = false;
        for (const auto& [spanRow, span] : spans) {
            if (span.lowerBound < span.upperBound)
                link.rowRanges.push_back(LinkMatch::RowRange { spanRow, span });
        }
        return link;
    }
    return std::nullopt;
}

} // namespace Marrowick

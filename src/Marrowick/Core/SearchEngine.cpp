#include "Marrowick/Core/SearchEngine.h"

#include "Marrowick/Core/Terminal.h"

#include <unicode/unistr.h>

#include <algorithm>

namespace Marrowick {

namespace {

std::u16string toUtf16(std::string_view utf8)
{
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<std::size_t>(text.length()));
}

std::string toUtf8(std::u16string_view utf16)
{
    std::string result;
    icu::UnicodeString(false, utf16.data(), static_cast<int32_t>(utf16.size())).toUTF8String(result);
    return result;
}

} // namespace

SearchEngine::SearchEngine(Terminal& terminal, SearchLineCache& lineCache)
    : terminal(terminal)
    , lineCache(lineCache)
{
}

bool SearchEngine::isNonWordCharacter(std::u16string_view character)
{
    return character.size() == 1 && nonWordCharacters.find(character[0]) != std::u16string_view::npos;
}

// ---- Columns and character indexes ----------------------------------------------------------

std::int64_t SearchEngine::stringOffset(std::int64_t row, std::int64_t col) const
{
    const auto& lines = terminal.displayBuffer().lines();
    const std::int64_t n = lines.count();
    const std::int64_t cols = terminal.cols();
    std::int64_t index = 0;
    if (row < 0)
        return 0;
    // Counts the cells that give characters with the same rule the text is built by, so an
    // index from here always lands on the character of the cell it came from.
    for (std::int64_t r = row, c = col; c > 0 && r < n; c -= cols, ++r) {
        const BufferLine& line = lines.read(r);
        const BufferLine* next = r + 1 < n ? &lines.read(r + 1) : nullptr;
        const bool wrapsOn = next && next->isWrapped;
        const auto cells = line.cellSpan();
        const auto size = static_cast<std::int64_t>(cells.size());
        // A column beyond this row of a wrapped line takes the whole row, however wide it is.
        const std::int64_t limit = wrapsOn && c >= cols ? size : std::min({ cols, c, size });
        for (std::int64_t i = 0; i < limit; ++i) {
            if (SearchLineCache::contributesCharacter(cells, i))
                ++index;
        }
        if (!wrapsOn)
            break;
        if (limit == size && SearchLineCache::dropsTrailingBlank(line, *next))
            --index;
    }
    return index;
}

std::int64_t SearchEngine::cellColumn(std::int64_t row, std::int64_t stringOffset) const
{
    const auto& lines = terminal.displayBuffer().lines();
    if (row < 0 || row >= lines.count() || stringOffset <= 0)
        return 0;
    const auto cells = lines.read(row).cellSpan();
    const auto size = static_cast<std::int64_t>(cells.size());
    std::int64_t seen = 0;
    for (std::int64_t i = 0; i < size; ++i) {
        if (!SearchLineCache::contributesCharacter(cells, i))
            continue;
        if (seen == stringOffset)
            return i;
        ++seen;
    }
    return size + (stringOffset - seen);
}

// ---- One logical line -----------------------------------------------------------------------

bool SearchEngine::isWholeWordMatch(std::int64_t matchIndex, const SearchLineCache::Entry& line, std::int64_t matchLength) const
{
    const std::int64_t count = line.characterCount();
    const bool before = matchIndex <= 0
        || isNonWordCharacter(matchIndex - 1 < count ? line.character(matchIndex - 1) : std::u16string_view(u" "));
    const bool after = matchIndex + matchLength >= count || isNonWordCharacter(line.character(matchIndex + matchLength));
    return before && after;
}

const SearchEngine::PreparedTerm& SearchEngine::prepare(std::string_view term, const SearchOptions& options)
{
    if (prepared_ && prepared_->term == term && prepared_->regex == options.regex
        && prepared_->caseSensitive == options.caseSensitive)
        return *prepared_;
    PreparedTerm prepared;
    prepared.term = std::string(term);
    prepared.regex = options.regex;
    prepared.caseSensitive = options.caseSensitive;
    const std::u16string utf16 = toUtf16(term);
    if (options.regex) {
        ++compiledPatternCount_;
        // A pattern that does not compile finds nothing, on every line, without a message.
        if (auto compiled = Unicode::IcuRegex::compile(utf16, !options.caseSensitive))
            prepared.pattern = std::move(*compiled);
    } else {
        prepared.folded = SearchLineCache::foldForMatching(utf16, options.caseSensitive);
    }
    prepared_ = std::move(prepared);
    return *prepared_;
}

std::shared_ptr<SearchLineCache::Entry> SearchEngine::entryAt(std::int64_t row)
{
    auto entry = lineCache.cached(row);
    if (!entry) {
        entry = std::make_shared<SearchLineCache::Entry>(lineCache.logicalLineText(row, true));
        lineCache.store(row, entry);
    }
    return entry;
}

// Matches in the folded text count only when they start and end on character boundaries.
std::optional<SearchEngine::Candidate> SearchEngine::findLiteral(const PreparedTerm& term,
    const SearchLineCache::Entry& line, std::int64_t from, bool reverse, bool wholeWord) const
{
    const std::u16string_view needle = term.folded;
    if (needle.empty())
        return std::nullopt;
    const SearchLineCache::FoldedText folded = line.folded(term.caseSensitive);
    const std::u16string_view text = folded.text;
    const auto foldedStart = [&](std::int64_t index) -> std::size_t {
        return folded.starts.empty() ? static_cast<std::size_t>(index) : static_cast<std::size_t>(folded.starts[static_cast<std::size_t>(index)]);
    };
    const auto indexAt = [&](std::size_t offset) -> std::optional<std::int64_t> {
        if (folded.starts.empty())
            return static_cast<std::int64_t>(offset);
        const auto it = std::lower_bound(folded.starts.begin(), folded.starts.end(), static_cast<std::int32_t>(offset));
        if (it == folded.starts.end() || *it != static_cast<std::int32_t>(offset))
            return std::nullopt;
        return it - folded.starts.begin();
    };
    const auto accept = [&](std::size_t at) -> std::optional<Candidate> {
        const auto start = indexAt(at);
        const auto end = indexAt(at + needle.size());
        if (!start || !end || (wholeWord && !isWholeWordMatch(*start, line, *end - *start)))
            return std::nullopt;
        return Candidate { *start, *end, {} };
    };

    const std::size_t limit = foldedStart(from);
    if (!reverse) {
        for (std::size_t at = text.find(needle, limit); at != std::u16string_view::npos; at = text.find(needle, at + 1)) {
            if (auto candidate = accept(at))
                return candidate;
        }
        return std::nullopt;
    }
    // Backwards: occurrences lying wholly before `from`, the last one first.
    if (limit < needle.size())
        return std::nullopt;
    for (std::size_t at = text.rfind(needle, limit - needle.size()); at != std::u16string_view::npos;) {
        if (auto candidate = accept(at))
            return candidate;
        if (at == 0)
            break;
        at = text.rfind(needle, at - 1);
    }
    return std::nullopt;
}

// Empty matches, matches that do not begin and end on character boundaries and matches that
// fail the whole-word test are passed over for the next match on the line.
std::optional<SearchEngine::Candidate> SearchEngine::findPattern(const PreparedTerm& term,
    const SearchLineCache::Entry& line, std::int64_t from, bool reverse, bool wholeWord) const
{
    if (!term.pattern)
        return std::nullopt;
    const std::u16string_view text = line.text;
    const auto accept = [&](const Unicode::IcuRegex::Match& match) -> std::optional<Candidate> {
        if (match.length <= 0)
            return std::nullopt;
        const auto start = line.characterIndex(match.start);
        const auto end = line.characterIndex(match.start + match.length);
        if (!start || !end || (wholeWord && !isWholeWordMatch(*start, line, *end - *start)))
            return std::nullopt;
        return Candidate { *start, *end,
            text.substr(static_cast<std::size_t>(match.start), static_cast<std::size_t>(match.length)) };
    };

    const std::int32_t offset = line.utf16Offset(from);
    if (!reverse) {
        const auto first = term.pattern->firstMatch(text, offset);
        if (!first)
            return std::nullopt;
        if (auto candidate = accept(*first))
            return candidate;
        // The same scan again, past the first match this time.
        const auto matches = term.pattern->allMatches(text, offset);
        for (std::size_t i = 1; i < matches.size(); ++i) {
            if (auto candidate = accept(matches[i]))
                return candidate;
        }
        return std::nullopt;
    }
    const auto matches = term.pattern->allMatches(text, 0, offset);
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        if (auto candidate = accept(*it))
            return candidate;
    }
    return std::nullopt;
}

std::optional<SearchResult> SearchEngine::findInLogicalLine(
    std::string_view term, Position& position, std::optional<SearchOptions> options, bool reverse)
{
    const auto& lines = terminal.displayBuffer().lines();
    const std::int64_t n = lines.count();
    const std::int64_t cols = terminal.cols();
    for (;;) {
        const std::int64_t r = position.row;
        if (r < 0 || r >= n)
            return std::nullopt;
        // The oldest row held begins the text it holds even when it continues a line whose
        // first rows have left the scrollback; otherwise its text could never be found.
        if (r == 0 || !lines.read(r).isWrapped)
            break;
        position.col += cols;
        if (reverse)
            return std::nullopt;
        position.row = r - 1;
    }
    const std::int64_t row = position.row;
    const SearchOptions resolved = options.value_or(SearchOptions {});
    const PreparedTerm& prepared = prepare(term, resolved);
    const auto entry = entryAt(row);
    const std::int64_t from = std::min(entry->characterCount(), stringOffset(row, position.col));

    const auto candidate = resolved.regex ? findPattern(prepared, *entry, from, reverse, resolved.wholeWord)
                                          : findLiteral(prepared, *entry, from, reverse, resolved.wholeWord);
    if (!candidate)
        return std::nullopt;

    // Row i of the logical line holds the characters offsets[i] .. offsets[i + 1] - 1; a match
    // ending exactly at a row's end ends at column 0 of the next row.
    const auto& offsets = entry->offsets;
    const auto rowOf = [&](std::int64_t index, std::int64_t fromRow) {
        const auto it = std::upper_bound(offsets.begin() + fromRow + 1, offsets.end(), index);
        return static_cast<std::int64_t>(it - offsets.begin()) - 1;
    };
    const std::int64_t startRow = rowOf(candidate->start, 0);
    const std::int64_t endRow = rowOf(candidate->end, startRow);
    const std::int64_t startCol = cellColumn(row + startRow, candidate->start - offsets[static_cast<std::size_t>(startRow)]);
    const std::int64_t endCol = cellColumn(row + endRow, candidate->end - offsets[static_cast<std::size_t>(endRow)]);

    SearchResult result;
    result.term = resolved.regex ? toUtf8(candidate->text) : std::string(term);
    result.col = startCol;
    result.row = row + startRow;
    result.size = endCol - startCol + cols * (endRow - startRow);
    return result;
}

// ---- Walks ----------------------------------------------------------------------------------

std::optional<SearchResult> SearchEngine::findNext(std::string_view term, std::optional<SearchOptions> options,
    const std::optional<std::string>& previousTerm, const std::optional<SearchSelection>& selection)
{
    if (term.empty())
        return std::nullopt;
    lineCache.prepare();
    const std::int64_t n = terminal.displayBuffer().lines().count();
    const std::int64_t cols = terminal.cols();
    const bool isNew = !previousTerm || *previousTerm != term;
    const Position start = selection ? (isNew ? selection->start : selection->end) : Position {};

    // The logical line searched last, the column (counted from its first row) it was searched
    // from, and the row visited last. A continuation row that follows in the walk belongs to
    // that line; when its start lies past that column, a literal search already covered it.
    // A pattern is searched again from each row's start: anchors and look-behinds hold at the
    // start of the searched range, so a later start can find what an earlier one did not.
    const bool skipsCoveredRows = !(options && options->regex);
    std::int64_t coveredFirstRow = -1;
    std::int64_t coveredFromCol = 0;
    std::int64_t visitedRow = -2;
    const auto& lines = terminal.displayBuffer().lines();
    const auto search = [&](Position position) -> std::optional<SearchResult> {
        const std::int64_t row = position.row;
        if (skipsCoveredRows && row > 0 && row < n && row == visitedRow + 1 && coveredFirstRow >= 0 && lines.read(row).isWrapped
            && cols * (row - coveredFirstRow) >= coveredFromCol) {
            visitedRow = row;
            return std::nullopt;
        }
        auto result = findInLogicalLine(term, position, options, false);
        coveredFirstRow = position.row;
        coveredFromCol = position.col;
        visitedRow = row;
        return result;
    };

    if (auto result = search(start))
        return result;
    for (std::int64_t row = std::max<std::int64_t>(start.row + 1, 0); row < n; ++row) {
        if (auto result = search({ 0, row }))
            return result;
    }
    for (std::int64_t row = 0; row < std::min(start.row, n); ++row) {
        if (auto result = search({ 0, row }))
            return result;
    }
    if (selection) {
        Position position { 0, selection->start.row };
        return findInLogicalLine(term, position, options, false);
    }
    return std::nullopt;
}

std::optional<SearchResult> SearchEngine::findPrevious(std::string_view term, std::optional<SearchOptions> options,
    const std::optional<std::string>& previousTerm, const std::optional<SearchSelection>& selection)
{
    if (term.empty())
        return std::nullopt;
    lineCache.prepare();
    const std::int64_t n = terminal.displayBuffer().lines().count();
    const std::int64_t cols = terminal.cols();
    const std::int64_t last = n - 1;
    Position position { cols, last };
    std::int64_t startRow = last;
    if (selection) {
        position = selection->start;
        startRow = selection->start.row;
        if (!previousTerm || *previousTerm != term) {
            // A longer term typed on: the current hit stays when it still matches; when
            // nothing matches from there on, the walk starts after the hit.
            Position current = selection->start;
            if (auto result = findInLogicalLine(term, current, options, false))
                return result;
            position = selection->end;
            startRow = selection->end.row;
        }
    }
    if (auto result = findInLogicalLine(term, position, options, true))
        return result;
    // The column is never reset: it grows by a row's width at each continuation row, so the
    // first row of a logical line is searched over everything before the starting point.
    position.col = std::max(position.col, cols);
    for (std::int64_t row = std::min(startRow - 1, last); row >= 0; --row) {
        position.row = row;
        if (auto result = findInLogicalLine(term, position, options, true))
            return result;
    }
    if (startRow != last) {
        for (std::int64_t row = last; row >= std::max<std::int64_t>(startRow, 0); --row) {
            position.row = row;
            if (auto result = findInLogicalLine(term, position, options, true))
                return result;
        }
    }
    return std::nullopt;
}

} // namespace Marrowick

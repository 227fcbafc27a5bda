/*
 * Runs both search directions through one shared path that gives the engine the previous term and
 * the current selection, then records the hit as the starting point of the next search. It also
 * converts a hit into selection ends and a scroll row, treating cells as one sequence of `cols`
 * per row.
 */
#include "Marrowick/Core/SearchService.h"

#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <utility>

namespace Marrowick {

namespace {

// Floor division, so that a negative index still lands on the cell before it.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Division truncates toward zero, so -1 / 80 gives 0 and is corrected to -1.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

SearchService::SearchService(Terminal& terminal, SearchLineCache::Clock clock)
    : terminal(terminal)
    , lineCache(terminal, std::move(clock))
    , engine(terminal, lineCache)
{
}

template <typename Walk>
std::optional<SearchResult> SearchService::run(std::string_view term, const SearchOptions& options, Walk&& walk)
{
    // An empty term clears the search state but leaves the cached lines in place.
    if (term.empty()) {
        lastResult.reset();
        lastSelection.reset();
        state.cachedSearchTerm.reset();
        state.lastSearchOptions.reset();
        return std::nullopt;
    }
    state.lastSearchOptions = options;
    auto result = walk(term, options, state.cachedSearchTerm, lastSelection);
    // Updated only after the walk, which needs the old term to tell a new search from a continued
    // one; a miss is remembered too.
    state.cachedSearchTerm = std::string(term);
    lastResult = result;
    if (result)
        lastSelection = selectionForResult(*result);
    else
        lastSelection.reset();
    return result;
}

std::optional<SearchResult> SearchService::findNext(std::string_view term, const SearchOptions& options)
{
    return run(term, options, [this](auto&&... args) { return engine.findNext(args...); });
}

std::optional<SearchResult> SearchService::findPrevious(std::string_view term, const SearchOptions& options)
{
    return run(term, options, [this](auto&&... args) { return engine.findPrevious(args...); });
}

void SearchService::invalidate()
{
    lineCache.drop();
    lastResult.reset();
    lastSelection.reset();
}

void SearchService::reset()
{
    invalidate();
    state.cachedSearchTerm.reset();
    state.lastSearchOptions.reset();
}

void SearchService::useSelection(bool active, const Position& start, const Position& end)
{
    if (!active) {
        lastSelection.reset();
        return;
    }
    // Rows are compared before columns, so a selection dragged upwards is swapped.
    const bool startFirst = start.row < end.row || (start.row == end.row && start.col <= end.col);
    lastSelection = startFirst ? SearchSelection { start, end } : SearchSelection { end, start };
}

SearchSelection SearchService::selectionForResult(const SearchResult& result) const
{
    const Position start { result.col, result.row };
    if (result.size < 1)
        return { start, start };
    const std::int64_t width = std::max<std::int64_t>(terminal.cols(), 1);
    // With 80 columns, a hit at column 78 of row 2 with size 4 gives 242, so it ends at column 2
    // of row 3. Size 2 gives column 0 of row 3, not column 80 of row 2.
    const std::int64_t index = result.row * width + result.col + result.size;
    const std::int64_t row = floorDiv(index, width);
    return { start, { index - row * width, row } };
}

std::optional<std::int64_t> SearchService::scrollTargetForRow(std::int64_t row) const
{
    const Buffer& buffer = terminal.displayBuffer();
    const std::int64_t rows = buffer.rows();
    if (rows <= 0)
        return std::nullopt;
    // While a synchronized output buffer exists, its own flag decides, not the active buffer's.
    const bool alternateShown = terminal.synchronizedOutputBuffer() ? terminal.synchronizedOutputBufferIsAlternate()
                                                                    : terminal.isAlternateBufferActive();
    if (alternateShown)
        return std::nullopt;
    if (row >= buffer.yDisp() && row <= buffer.yDisp() + rows - 1)
        return std::nullopt;
    const std::int64_t lastTop = std::max<std::int64_t>(buffer.lines().count() - rows, 0);
    // With 24 rows and 1000 lines, row 500 gives 488, row 5 gives 0 and row 995 is limited to 976.
    return std::min(lastTop, std::max<std::int64_t>(row - rows / 2, 0));
}

} // namespace Marrowick

#pragma once

#include "Marrowick/Core/Position.h"
#include "Marrowick/Core/SearchEngine.h"
#include "Marrowick/Core/SearchLineCache.h"
#include "Marrowick/Core/SearchOptions.h"
#include "Marrowick/Core/SearchResult.h"
#include "Marrowick/Core/SearchSelection.h"
#include "Marrowick/Core/SearchState.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace Marrowick {

class Terminal;

// The text search of one terminal view: remembers the previous term and hit so that find
// next and find previous step from hit to hit, and keeps the logical-line cache.
//
// The view sets `lastSelection` from its selection before each search (`useSelection`), turns
// a hit into its selection (`selectionForResult`) and scrolls to `scrollTargetForRow` when it
// gives a row. It calls `invalidate` whenever it feeds output or resizes the terminal, and
// `reset` when the find field is emptied.
class SearchService {
public:
    // Without a clock the line cache reads a monotonic clock.
    explicit SearchService(Terminal& terminal, SearchLineCache::Clock clock = {});
    SearchService(const SearchService&) = delete;
    SearchService& operator=(const SearchService&) = delete;

    std::optional<SearchResult> findNext(std::string_view term, const SearchOptions& options);
    std::optional<SearchResult> findPrevious(std::string_view term, const SearchOptions& options);

    // Drops the cached lines, the last result and the last selection; the previous term stays,
    // so the same term searched again continues after the current hit.
    void invalidate();
    // Forgets everything, the previous term and options included.
    void reset();

    // Sets `lastSelection` to the view's selection, earlier end first, or to nothing when the
    // view has no active selection.
    void useSelection(bool active, const Position& start, const Position& end);

    // The ends of the selection that shows a hit: its first cell and the cell after it,
    // counted across rows of `cols` cells; both at the first cell for a hit of no cells.
    SearchSelection selectionForResult(const SearchResult& result) const;

    // The top row to scroll the displayed buffer to so that `row` shows in the middle of the
    // screen, limited to the scrollback's top and the last screenful. None when the row is on
    // screen already, when the alternate screen is shown (it has no scrollback) or the screen
    // has no rows.
    std::optional<std::int64_t> scrollTargetForRow(std::int64_t row) const;

    Terminal& terminal;
    SearchState state;
    SearchLineCache lineCache;
    SearchEngine engine;
    // Before a search: the view's selection; after it: the extent of the hit.
    std::optional<SearchSelection> lastSelection;
    std::optional<SearchResult> lastResult;

private:
    template <typename Walk>
    std::optional<SearchResult> run(std::string_view term, const SearchOptions& options, Walk&& walk);
};

} // namespace Marrowick

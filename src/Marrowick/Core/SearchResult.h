#pragma once

#include <cstdint>
#include <string>

namespace Marrowick {

// One hit, in cells of the displayed buffer.
struct SearchResult {
    // The term searched for; for a regular expression the text that matched (UTF-8).
    std::string term;
    // Column and absolute row of the hit's first cell.
    std::int64_t col = 0;
    std::int64_t row = 0;
    // Length in cells, counted across rows: (end column - start column) + cols * (end row -
    // start row), the end being the cell after the hit. A wide character counts two.
    std::int64_t size = 0;

    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

} // namespace Marrowick

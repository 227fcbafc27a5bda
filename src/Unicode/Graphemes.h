#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Unicode::Graphemes {

// Extended grapheme clusters (what a user sees as one character) of UTF-16 text, found with ICU.
// Search, selection and link detection count "characters" this way.

// UTF-16 offsets of every cluster boundary, from 0 to text.size() inclusive.
std::vector<std::int32_t> boundaries(std::u16string_view text);

// The number of clusters in the text.
std::int64_t count(std::u16string_view text);

// The UTF-16 length of the first `clusters` clusters (the whole text when it has fewer); stops
// segmenting there, so cutting a long text to a short label costs only the label.
std::int32_t prefixLength(std::u16string_view text, std::int64_t clusters);

// True when the text is exactly one cluster (false for empty text).
bool isSingleCluster(std::u16string_view text);

} // namespace Unicode::Graphemes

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

// True when the text is exactly one cluster (false for empty text).
bool isSingleCluster(std::u16string_view text);

} // namespace Unicode::Graphemes

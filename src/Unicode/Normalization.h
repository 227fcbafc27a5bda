#pragma once

#include <string_view>

namespace Unicode {

// Canonical equivalence: both texts have the same canonical decomposition (NFD), so "é" and
// "e" + U+0301 are equal, as string comparison in some platforms treats them.
bool canonicallyEquivalent(std::u16string_view a, std::u16string_view b);

// True when normalisation never combines or reorders the scalar with what precedes it: a text can
// be cut there and each piece normalised alone.
bool hasNormalizationBoundaryBefore(char32_t c);

} // namespace Unicode

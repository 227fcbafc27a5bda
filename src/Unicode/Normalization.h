#pragma once

#include <string>
#include <string_view>

namespace Unicode {

// Canonical equivalence: both texts have the same canonical decomposition (NFD), so "é" and
// "e" + U+0301 are equal, as string comparison in some platforms treats them.
bool canonicallyEquivalent(std::u16string_view a, std::u16string_view b);

// The text in Normalization Form C: canonically equivalent texts come out equal, code unit for
// code unit. Text already in that form (all ASCII text is) comes back as it is.
std::u16string toNFC(std::u16string_view text);

// True when normalisation never combines or reorders the scalar with what precedes it: a text can
// be cut there and each piece normalised alone.
bool hasNormalizationBoundaryBefore(char32_t c);

} // namespace Unicode

#pragma once

#include "Marrowick/Core/Attribute.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Marrowick {

// One cell that shows a piece of a kitty image through a Unicode placeholder (U+10EEEE): the
// image and placement named by its colours, and its row and column inside the placement named
// by combining diacritics (or continued from the placeholder to its left).
struct KittyPlaceholderCell {
    static constexpr char32_t placeholder = 0x10EEEE;
    static constexpr std::size_t diacriticCount = 297;

    std::int64_t row = 0;
    std::int64_t col = 0;
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0; // 0: any virtual placement of the image
    std::int64_t placeholderRow = 0;
    std::int64_t placeholderCol = 0;
    std::int64_t msb = 0; // the image id's most significant byte as read or inherited

    // None unless the grapheme (UTF-8) begins with U+10EEEE. `previous` and its colours are
    // given only when the cell to the left on the same line was a placeholder.
    static std::optional<KittyPlaceholderCell> resolve(std::string_view grapheme, const Attribute& attribute, std::int64_t row,
        std::int64_t column, const std::optional<KittyPlaceholderCell>& previous,
        std::optional<Attribute::Color> previousForeground, std::optional<Attribute::Color> previousUnderline);

    // The protocol's row and column diacritics, in order; a diacritic stands for its position.
    static const std::array<char32_t, diacriticCount>& diacritics();
    // The position of a diacritic, or none.
    static std::optional<std::int64_t> kittyPlaceholderDiacriticIndex(char32_t scalar);

    friend bool operator==(const KittyPlaceholderCell&, const KittyPlaceholderCell&) = default;
};

} // namespace Marrowick

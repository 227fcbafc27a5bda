#pragma once

#include "Marrowick/Core/UnderlineStyle.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <optional>

namespace Marrowick {

// The resolved look of a run of cells: font, colours and decorations, as the drawing code reads
// them. The attribute caches of a terminal view hold one of these per distinct cell attribute.
struct TextAttributes {
    // Which font of the view's font set `font` is; glyph caches are keyed by it.
    enum class FontVariant : std::uint8_t { normal, bold, italic, boldItalic };

    QFont font;
    FontVariant fontVariant = FontVariant::normal;
    QColor foreground;
    QColor background;
    std::optional<QColor> underlineColor;
    // Underline style in the platform's terms: 1 single, 9 double, 257 dotted, 513 dashed.
    std::optional<int> underlineStyle;
    // The underline to draw ("MarrowickUnderlineStyle"): the raw value of an UnderlineStyle,
    // which also tells curly, dotted and dashed lines apart.
    std::optional<int> marrowickUnderlineStyle;
    std::optional<QColor> strikethroughColor;
    // 1 single; the platform's dash (0x200) and double (0x9) bits are honoured when drawn.
    std::optional<int> strikethroughStyle;
    // Background of selected cells ("Marrowick_selectionBackgroundColor"); drawn in place of
    // `background`.
    std::optional<QColor> selectionBackground;
    // Concealed text: backgrounds are drawn, glyphs and decorations are not.
    bool invisible = false;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace Marrowick

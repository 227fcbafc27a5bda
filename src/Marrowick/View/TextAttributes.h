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

    // The line under the text: never `UnderlineStyle::none` (the underline bit alone draws a
    // single line).
    struct Underline {
        UnderlineStyle style = UnderlineStyle::single;
        QColor color;
        friend bool operator==(const Underline&, const Underline&) = default;
    };
    // The line through the text: single and solid unless it says otherwise.
    struct Strikethrough {
        QColor color;
        bool doubled = false;
        bool dashed = false;
        friend bool operator==(const Strikethrough&, const Strikethrough&) = default;
    };

    QFont font;
    FontVariant fontVariant = FontVariant::normal;
    QColor foreground;
    QColor background;
    std::optional<Underline> underline;
    std::optional<Strikethrough> strikethrough;
    // Background of selected cells; drawn in place of `background`.
    std::optional<QColor> selectionBackground;
    // Concealed text: backgrounds are drawn, glyphs and decorations are not.
    bool invisible = false;

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace Marrowick

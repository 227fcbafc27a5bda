#pragma once

#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

class QRawFont;

namespace Marrowick {

// One glyph drawn in white: B G R A bytes with premultiplied alpha, the top row first.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    // The bitmap's lower-left corner relative to the glyph origin, in pixels, y up.
    QPointF bearing;
    std::vector<std::uint8_t> pixels;
    // Some pixel is not grey: the glyph draws its own colours (emoji).
    bool isColor = false;
};

// Draws single glyphs of a raw font (already at its device-pixel size) into bitmaps for the glyph
// atlases. Antialiasing is grey only: subpixel antialiasing would give every glyph coloured
// fringes, and a coloured bitmap counts as a colour glyph.
class GlyphRasterizer {
public:
    // Copied from the terminal view before every frame; part of every glyph's key.
    bool fontSmoothing = true;

    // None for a glyph without ink (a space) or one that cannot be drawn. A stretch above 1 draws
    // the glyph that many times wider, from its outline rather than from its bitmap. A scale
    // other than 1 draws the font's glyph that many times larger, as a painter of that device
    // pixel ratio draws it: only for a face that cannot be brought to the size itself.
    std::optional<GlyphBitmap> rasterize(std::uint32_t glyph, const QRawFont& font, int stretch = 1, double scale = 1) const;

    // Qt's stand-in face for text no installed font covers: it draws every glyph as a box, names
    // no family (asking a raw font of it for its family reads past an empty list) and has no
    // pixel size of its own, so it is drawn as it is at the frame's scale.
    static bool drawsBoxes(const QRawFont& font);
};

} // namespace Marrowick

#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRawFont>

#include <cstdint>
#include <unordered_map>
#include <vector>

class QPainter;

namespace Marrowick {

// Glyphs the QPainter path draws as their coverage in the text's colour, blended over what is
// below as the GL path blends every glyph. Qt's raster engine blends glyphs of fonts with CFF
// outlines (most CJK fonts) gamma-corrected, which no other glyph gets and the GL path cannot
// do: drawn this way, both paths show the same pixels and such text keeps the weight of the rest.
class CoverageGlyphs {
public:
    // The raster engine would blend this font's glyphs gamma-corrected (FreeType's CFF driver).
    static bool blendsGammaCorrected(const QRawFont& font);
    // The same for the font of that key, asked once.
    bool drawsFont(std::uint32_t fontKey, const QRawFont& font);

    // The glyph in the colour with its origin (on the baseline) at `origin`, in the painter's
    // units of `scale` device pixels. `fontKey` names the font among those drawn so far.
    void draw(QPainter& painter, const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph, QPointF origin,
        const QColor& color, double scale);
    // The glyph's bitmap in the colour made now, for a later `draw`.
    void prepare(const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph, const QColor& color, double scale);
    // The fonts named so far are gone.
    void clear();
    std::size_t size() const { return images_.size(); }

private:
    struct Key {
        std::uint64_t glyph = 0; // font key and glyph
        QRgb color = 0;
        double scale = 1;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Entry {
        QImage image; // premultiplied, in device pixels; null for a glyph without ink
        QPointF bearing; // of its lower-left corner from the origin, device pixels, y up
    };
    const Entry& entry(const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph, const QColor& color, double scale);

    // Rarely reached; starting again costs one bitmap per glyph in view.
    static constexpr std::size_t maxImages = 2048;
    std::unordered_map<Key, Entry, KeyHash> images_;
    // By font key: 1 drawn here, 0 not, -1 not asked yet.
    std::vector<std::int8_t> fonts_;
};

} // namespace Marrowick

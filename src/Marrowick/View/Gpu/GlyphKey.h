#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>

namespace Marrowick {

// A rasterized font glyph. A face is named by family, style, weight and italic (Qt has no
// PostScript names); `size` is the pixel size the glyph was drawn at. Font smoothing is part of
// the key, so a change of the setting draws every glyph again.
struct GlyphKey {
    QString family;
    QString style;
    int weight = 400;
    bool italic = false;
    double size = 0;
    std::uint32_t glyph = 0;
    bool smoothing = true;

    friend bool operator==(const GlyphKey& a, const GlyphKey& b)
    {
        return a.glyph == b.glyph && a.size == b.size && a.weight == b.weight && a.italic == b.italic
            && a.smoothing == b.smoothing && a.family == b.family && a.style == b.style;
    }
};

// One of the program's own box-drawing or block-element glyphs at one cell size.
struct CustomGlyphKey {
    std::uint32_t codePoint = 0;
    std::int64_t cellWidthPx = 0;
    std::int64_t cellHeightPx = 0;
    std::int64_t baseThicknessPx = 0;
    std::int64_t scale = 1;
    bool antiAlias = false;
    friend bool operator==(const CustomGlyphKey&, const CustomGlyphKey&) = default;
};

inline std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace Marrowick

template <>
struct std::hash<Marrowick::GlyphKey> {
    std::size_t operator()(const Marrowick::GlyphKey& key) const noexcept
    {
        // -0 and 0 are equal sizes and hash alike.
        const double size = key.size == 0 ? 0.0 : key.size;
        std::size_t h = qHash(key.family);
        h = Marrowick::hashCombine(h, qHash(key.style));
        h = Marrowick::hashCombine(h, std::hash<int> {}(key.weight));
        h = Marrowick::hashCombine(h, key.italic ? 1 : 0);
        h = Marrowick::hashCombine(h, std::hash<double> {}(size));
        h = Marrowick::hashCombine(h, key.glyph);
        return Marrowick::hashCombine(h, key.smoothing ? 1 : 0);
    }
};

template <>
struct std::hash<Marrowick::CustomGlyphKey> {
    std::size_t operator()(const Marrowick::CustomGlyphKey& key) const noexcept
    {
        std::size_t h = key.codePoint;
        for (const std::int64_t v : { key.cellWidthPx, key.cellHeightPx, key.baseThicknessPx, key.scale })
            h = Marrowick::hashCombine(h, std::hash<std::int64_t> {}(v));
        return Marrowick::hashCombine(h, key.antiAlias ? 1 : 0);
    }
};

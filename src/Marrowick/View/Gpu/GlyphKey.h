#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>

namespace Marrowick {

// A rasterized font glyph. A face is named by family, style, weight and italic (Qt has no
// PostScript names); `size` is the pixel size the glyph was drawn at and `stretch` how many times
// wider than that (2 on double-width rows). Font smoothing is part of the key, so a change of the
// setting draws every glyph again.
struct GlyphKey {
    QString family;
    QString style;
    int weight = 400;
    bool italic = false;
    double size = 0;
    std::uint32_t glyph = 0;
    bool smoothing = true;
    int stretch = 1;

    // Family, style, weight, italic, size and stretch alike.
    static bool sameFace(const GlyphKey& a, const GlyphKey& b)
    {
        return a.size == b.size && a.stretch == b.stretch && a.weight == b.weight && a.italic == b.italic
            && a.family == b.family && a.style == b.style;
    }
    friend bool operator==(const GlyphKey& a, const GlyphKey& b)
    {
        return a.glyph == b.glyph && a.smoothing == b.smoothing && sameFace(a, b);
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

// A glyph of a face whose key and hash are at hand: looked up without copying or hashing the
// face's names again, once for every glyph drawn.
struct GlyphLookup {
    const GlyphKey& face; // its glyph and smoothing are not read
    std::size_t faceHash = 0;
    std::uint32_t glyph = 0;
    bool smoothing = true;
};

struct GlyphKeyHash {
    using is_transparent = void;
    // Of the face alone: family, style, weight, italic, size and stretch.
    static std::size_t faceHash(const GlyphKey& key) noexcept
    {
        // -0 and 0 are equal sizes and hash alike.
        const double size = key.size == 0 ? 0.0 : key.size;
        std::size_t h = qHash(key.family);
        h = hashCombine(h, qHash(key.style));
        h = hashCombine(h, std::hash<int> {}(key.weight));
        h = hashCombine(h, key.italic ? 1 : 0);
        h = hashCombine(h, std::hash<int> {}(key.stretch));
        return hashCombine(h, std::hash<double> {}(size));
    }
    static std::size_t combine(std::size_t faceHash, std::uint32_t glyph, bool smoothing) noexcept
    {
        return hashCombine(hashCombine(faceHash, glyph), smoothing ? 1 : 0);
    }
    // Not noexcept: a map keeps each key's hash then, instead of hashing the names of every key it
    // passes in a bucket again.
    std::size_t operator()(const GlyphKey& key) const { return combine(faceHash(key), key.glyph, key.smoothing); }
    std::size_t operator()(const GlyphLookup& lookup) const noexcept
    {
        return combine(lookup.faceHash, lookup.glyph, lookup.smoothing);
    }
};

struct GlyphKeyEqual {
    using is_transparent = void;
    bool operator()(const GlyphKey& a, const GlyphKey& b) const { return a == b; }
    bool operator()(const GlyphLookup& a, const GlyphKey& b) const
    {
        return a.glyph == b.glyph && a.smoothing == b.smoothing && GlyphKey::sameFace(a.face, b);
    }
    bool operator()(const GlyphKey& a, const GlyphLookup& b) const { return (*this)(b, a); }
};

} // namespace Marrowick

template <>
struct std::hash<Marrowick::GlyphKey> {
    std::size_t operator()(const Marrowick::GlyphKey& key) const { return Marrowick::GlyphKeyHash {}(key); }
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

#pragma once

#include "GuiText/CellGlyphCache.h"

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Marrowick {

// The glyphs one text shaped to in one font, run by run (a fallback font gives a run of its own).
struct ShaperGlyphRun {
    QRawFont font;
    std::vector<std::uint32_t> glyphs;
    // Relative to the text's origin on the baseline, y up, in pixels of the unscaled font.
    std::vector<QPointF> positions;
};

struct ShaperRun {
    std::vector<ShaperGlyphRun> glyphRuns;
    // Every glyph's position, run after run.
    std::vector<QPointF> positions;
    std::int64_t glyphCount = 0;
};

struct ShaperKey {
    QString fontName; // the font's identity (QFont::key)
    double fontSize = 0;
    QString text;
    friend bool operator==(const ShaperKey&, const ShaperKey&) = default;
};

// Shaped texts by font and text, so a text already shaped costs one lookup. Evicts the oldest
// insertion beyond `maxEntries` (first in, first out: lookups never reorder).
class ShaperCache {
public:
    using Shaper = std::function<std::vector<CellGlyphCache::GlyphRun>(QStringView text, const QFont& font)>;
    static constexpr std::size_t defaultMaxEntries = 2048;

    // Shapes with the cell shaper both drawing paths share unless told otherwise.
    explicit ShaperCache(std::size_t maxEntries = defaultMaxEntries, Shaper shaper = {});

    // None for an empty text or one that gave no line. The run stays valid while it is held.
    std::shared_ptr<const ShaperRun> shape(QStringView text, const QFont& font);
    // Stores a run; a key already present keeps its place in the eviction order.
    void insert(ShaperRun run, const ShaperKey& key);

    bool contains(const ShaperKey& key) const { return cache_.contains(key); }
    std::size_t size() const { return cache_.size(); }
    static ShaperKey keyFor(const QString& text, const QFont& font);

private:
    struct KeyHash {
        // Not noexcept: the map keeps each key's hash then, instead of hashing the font names of
        // the keys in a bucket again on every erase and rehash.
        std::size_t operator()(const ShaperKey& key) const;
    };
    std::size_t maxEntries_;
    Shaper shaper_;
    // The identity of a font, computed once per distinct font (QFont::key is costly), and its
    // place among the fonts seen.
    std::size_t fontIndex(const QFont& font);
    std::shared_ptr<const ShaperRun> store(ShaperRun run, const ShaperKey& key);

    std::unordered_map<ShaperKey, std::shared_ptr<const ShaperRun>, KeyHash> cache_;
    std::deque<ShaperKey> order_;
    std::vector<std::pair<QFont, QString>> fontNames_;
    // Texts of one UTF-16 unit by font name and unit: the common case, looked up without building
    // a key. Holds only what `cache_` holds.
    std::vector<std::unordered_map<char16_t, std::shared_ptr<const ShaperRun>>> units_;
};

} // namespace Marrowick

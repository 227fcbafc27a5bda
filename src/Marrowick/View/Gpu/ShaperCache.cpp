/*
 * Turns a text and a font into glyph runs once, then serves them from two tables: a full-key map,
 * and a per-font shortcut for texts of one UTF-16 unit. A lookup tries the shortcut, then the map,
 * then the shaper, whose result goes through the same store step as an inserted run. That step
 * fills both tables and evicts from both, so the shortcut never outlives its map entry.
 */
#include "Marrowick/View/Gpu/ShaperCache.h"

#include "Marrowick/View/Gpu/GlyphKey.h"

namespace Marrowick {

ShaperCache::ShaperCache(std::size_t maxEntries, Shaper shaper)
    : maxEntries_(maxEntries), shaper_(shaper ? std::move(shaper) : Shaper(&CellGlyphCache::shapeCell))
{
}

std::size_t ShaperCache::KeyHash::operator()(const ShaperKey& key) const
{
    std::size_t h = qHash(key.fontName);
    // 0.0 and -0.0 compare equal, so both must hash alike.
    h = hashCombine(h, std::hash<double> {}(key.fontSize == 0 ? 0.0 : key.fontSize));
    return hashCombine(h, qHash(key.text));
}

ShaperKey ShaperCache::keyFor(const QString& text, const QFont& font)
{
    // pixelSize() is -1 for a font sized in points, which then gives its point size. shape()
    // builds its key by the same rule; the two must agree for contains() to find a shaped run.
    return ShaperKey { font.key(), font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF(), text };
}

std::size_t ShaperCache::fontIndex(const QFont& font)
{
    for (std::size_t i = 0; i < fontNames_.size(); ++i) {
        if (fontNames_[i].first == font)
            return i;
    }
    if (fontNames_.size() >= 32) {
        // Rare: start the list again; the unit shortcuts go with it (the cache keeps its runs).
        fontNames_.clear();
        // Both vectors share one index, so they are emptied together: a 33rd distinct font gets
        // index 0 with an empty shortcut table.
        units_.clear();
    }
    fontNames_.emplace_back(font, font.key());
    units_.resize(fontNames_.size());
    return fontNames_.size() - 1;
}

std::shared_ptr<const ShaperRun> ShaperCache::shape(QStringView text, const QFont& font)
{
    if (text.isEmpty())
        return nullptr;
    const std::size_t index = fontIndex(font);
    if (text.size() == 1) {
        if (const auto found = units_[index].find(text[0].unicode()); found != units_[index].end())
            return found->second;
    }
    ShaperKey key { fontNames_[index].second, font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF(),
        text.toString() };
    if (const auto found = cache_.find(key); found != cache_.end()) {
        // Refills the shortcut, which may have been emptied when the font list started again.
        if (text.size() == 1)
            units_[index][text[0].unicode()] = found->second;
        return found->second;
    }
    const std::vector<CellGlyphCache::GlyphRun> runs = shaper_(text, font);
    ShaperRun run;
    for (const CellGlyphCache::GlyphRun& shaped : runs) {
        if (shaped.glyphs.empty())
            continue;
        ShaperGlyphRun glyphRun;
        glyphRun.font = shaped.font;
        glyphRun.glyphs = shaped.glyphs;
        for (const QPointF& p : shaped.positions) {
            // Flips the shaper's y to point up: (3, 2) becomes (3, -2).
            glyphRun.positions.emplace_back(p.x(), -p.y());
            run.positions.emplace_back(p.x(), -p.y());
        }
        run.glyphRuns.push_back(std::move(glyphRun));
    }
    run.glyphCount = static_cast<std::int64_t>(run.positions.size());
    return store(std::move(run), key);
}

void ShaperCache::insert(ShaperRun run, const ShaperKey& key)
{
    store(std::move(run), key);
}

std::shared_ptr<const ShaperRun> ShaperCache::store(ShaperRun run, const ShaperKey& key)
{
    auto shared = std::make_shared<const ShaperRun>(std::move(run));
    if (key.text.size() == 1) {
        // Matches by name because insert() brings a key without a font index.
        for (std::size_t i = 0; i < fontNames_.size(); ++i) {
            if (fontNames_[i].second == key.fontName)
                units_[i][key.text[0].unicode()] = shared;
        }
    }
    if (const auto [place, added] = cache_.try_emplace(key, shared); added)
        order_.push_back(key);
    else
        place->second = shared;
    // With room for two, storing A, B, A, C evicts A: storing it again replaced its run but not
    // its place.
    while (order_.size() > maxEntries_) {
        const ShaperKey& oldest = order_.front();
        if (oldest.text.size() == 1) {
            for (std::size_t i = 0; i < fontNames_.size(); ++i) {
                if (fontNames_[i].second == oldest.fontName)
                    units_[i].erase(oldest.text[0].unicode());
            }
        }
        // `oldest` refers into the deque, so it is popped last.
        cache_.erase(oldest);
        order_.pop_front();
    }
    return shared;
}

} // namespace Marrowick

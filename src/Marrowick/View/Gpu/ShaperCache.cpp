#include "Marrowick/View/Gpu/ShaperCache.h"

#include "Marrowick/View/Gpu/GlyphKey.h"

namespace Marrowick {

ShaperCache::ShaperCache(std::size_t maxEntries, Shaper shaper)
    : maxEntries_(maxEntries), shaper_(shaper ? std::move(shaper) : Shaper(&CellGlyphCache::shapeCell))
{
}

std::size_t ShaperCache::KeyHash::operator()(const ShaperKey& key) const noexcept
{
    std::size_t h = qHash(key.fontName);
    h = hashCombine(h, std::hash<double> {}(key.fontSize == 0 ? 0.0 : key.fontSize));
    return hashCombine(h, qHash(key.text));
}

ShaperKey ShaperCache::keyFor(const QString& text, const QFont& font)
{
    return ShaperKey { font.key(), font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF(), text };
}

std::optional<ShaperRun> ShaperCache::shape(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return std::nullopt;
    ShaperKey key = keyFor(text, font);
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    const std::vector<CellGlyphCache::GlyphRun> runs = shaper_(text, font);
    ShaperRun run;
    for (const CellGlyphCache::GlyphRun& shaped : runs) {
        if (shaped.glyphs.empty())
            continue;
        ShaperGlyphRun glyphRun;
        glyphRun.font = shaped.font;
        glyphRun.glyphs = shaped.glyphs;
        for (const QPointF& p : shaped.positions) {
            glyphRun.positions.emplace_back(p.x(), -p.y());
            run.positions.emplace_back(p.x(), -p.y());
        }
        run.glyphRuns.push_back(std::move(glyphRun));
    }
    run.glyphCount = static_cast<std::int64_t>(run.positions.size());
    insert(run, key);
    return run;
}

void ShaperCache::insert(ShaperRun run, const ShaperKey& key)
{
    if (!cache_.contains(key))
        order_.push_back(key);
    cache_[key] = std::move(run);
    while (order_.size() > maxEntries_) {
        cache_.erase(order_.front());
        order_.pop_front();
    }
}

} // namespace Marrowick

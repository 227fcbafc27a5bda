/*
 * Stores the glyph lists of drawn texts per face and hands out pointers into its maps. A frame
 * validates first, takes a face index, looks its text up and inserts on a miss. Those pointers
 * last only until the texts are forgotten, which an insert at the limit also does.
 */
#include "Marrowick/View/Gpu/CellGlyphPlacements.h"

namespace Marrowick {

void CellGlyphPlacements::validate(double scale, bool smoothing, std::uint64_t atlasEpoch)
{
    if (scale == scale_ && smoothing == smoothing_ && atlasEpoch == epoch_)
        return;
    clear();
    scale_ = scale;
    smoothing_ = smoothing;
    epoch_ = atlasEpoch;
}

void CellGlyphPlacements::atlasesRestarted(std::uint64_t atlasEpoch)
{
    // Within a frame: the faces' indexes are in use, only their texts go.
    forgetTexts();
    epoch_ = atlasEpoch;
}

void CellGlyphPlacements::forgetTexts()
{
    for (const auto& entry : faces_) {
        // These entries point into the units map, so they must be reset whenever it is emptied.
        entry->ascii.fill(nullptr);
        entry->units.clear();
        entry->texts.clear();
    }
    texts_ = 0;
}

void CellGlyphPlacements::clear()
{
    // Face indexes handed out before are void now; lastFace_ may lie past the end, which face()
    // checks before using it.
    faces_.clear();
    texts_ = 0;
}

std::size_t CellGlyphPlacements::face(const QFont& font, Form form)
{
    // Runs after runs mostly draw the face the last one drew.
    if (lastFace_ < faces_.size() && faces_[lastFace_]->form == form && faces_[lastFace_]->font == font)
        return lastFace_;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
        if (faces_[i]->form == form && faces_[i]->font == font)
            return lastFace_ = i;
    }
    auto made = std::make_unique<Face>();
    made->font = font;
    made->form = form;
    faces_.push_back(std::move(made));
    return lastFace_ = faces_.size() - 1;
}

const PlacedGlyphs* CellGlyphPlacements::findOther(std::size_t face, QStringView text) const
{
    const Face& entry = *faces_[face];
    if (text.size() == 1) {
        const char16_t unit = text[0].unicode();
        const auto found = entry.units.find(unit);
        return found != entry.units.end() ? &found->second : nullptr;
    }
    const auto found = entry.texts.find(text);
    return found != entry.texts.end() ? &found->second : nullptr;
}

const PlacedGlyphs& CellGlyphPlacements::insert(std::size_t face, QStringView text, PlacedGlyphs glyphs)
{
    // Empties the texts of every face, not just this one, but keeps the faces, so the index passed
    // in still holds.
    if (texts_ >= maxTexts)
        forgetTexts();
    Face& entry = *faces_[face];
    ++texts_;
    if (text.size() == 1) {
        const char16_t unit = text[0].unicode();
        // The map's nodes stay put when it rehashes, so the address kept below remains valid.
        PlacedGlyphs& stored = entry.units.insert_or_assign(unit, std::move(glyphs)).first->second;
        // The inline find reads only this table for units under 128: 65 is entered here, 233 is
        // found through units.
        if (unit < entry.ascii.size())
            entry.ascii[unit] = &stored;
        return stored;
    }
    return entry.texts.insert_or_assign(text.toString(), std::move(glyphs)).first->second;
}

} // namespace Marrowick

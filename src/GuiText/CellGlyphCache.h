#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace Marrowick {

// The shaped glyphs of single cells, so a drawn row never shapes the same cell text twice.
//
// Each cell's text (one scalar or one grapheme cluster) is shaped on its own, with the font
// fallback of Qt's text layout, so every glyph is known to belong to that cell: a cluster that
// shapes to several glyphs (a base with combining marks, an emoji sequence without a ligature)
// moves nothing after it. Glyph offsets are relative to the cell's left edge on the baseline.
class CellGlyphCache {
public:
    static constexpr std::size_t fontSlots = 4;

    struct Glyph {
        std::uint32_t font = 0; // index into fonts()
        std::uint32_t index = 0; // glyph index in that font
        QPointF offset;
    };

    // The glyph runs of one cell's text in a font (with Qt's font fallback), offsets relative to
    // the cell's left edge on the baseline, y down. Both drawing paths shape cells through this.
    struct GlyphRun {
        QRawFont font;
        std::vector<std::uint32_t> glyphs;
        std::vector<QPointF> positions;
    };
    static std::vector<GlyphRun> shapeCell(QStringView text, const QFont& font);

    // Sets the font of each slot; any change forgets every shaped glyph. True when they changed.
    bool useFonts(const std::array<QFont, fontSlots>& fonts);
    // The glyphs of a cell's text in the font of the slot (shaped on first use).
    std::span<const Glyph> glyphs(QStringView text, std::size_t slot);
    // The same when shaped before, else null (nothing is shaped).
    const std::vector<Glyph>* shaped(QStringView text, std::size_t slot) const;
    const QRawFont& font(std::uint32_t index) const { return rawFonts_[index]; }
    std::size_t fontCount() const { return rawFonts_.size(); }
    // Distinct cell texts shaped so far, over all slots.
    std::size_t shapedCount() const;

private:
    // A text shown as emoji, in the colour emoji font where it has every glyph.
    static std::vector<GlyphRun> shapeEmoji(QStringView text, const QFont& font);
    std::vector<Glyph> shape(QStringView text, const QFont& font);
    std::uint32_t internFont(const QRawFont& font);

    std::array<QFont, fontSlots> fonts_;
    // Texts of one UTF-16 unit, keyed by the unit and the slot: the common case, no allocation.
    std::unordered_map<std::uint32_t, std::vector<Glyph>> unitGlyphs_;
    std::array<std::unordered_map<QString, std::vector<Glyph>>, fontSlots> textGlyphs_;
    std::vector<QRawFont> rawFonts_;
};

} // namespace Marrowick

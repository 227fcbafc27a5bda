#pragma once

#include "Marrowick/View/Gpu/GpuGeometry.h"
#include "Marrowick/View/Gpu/GpuRecords.h"

#include <QFont>
#include <QHashFunctions>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Marrowick {

// One glyph of a cell's text as the row build draws it: where the shaper put it (relative to the
// cell's origin on the baseline, y up, in points of the unscaled font), its bitmap's size and
// bearing in pixels, and its place in its atlas as texture coordinates.
struct PlacedGlyph {
    QPointF position;
    QSizeF size;
    QPointF bearing;
    GpuGeometry::FloatRect texture;
    GlyphAtlasKind atlasKind = GlyphAtlasKind::grayscale;
};

// The glyphs of a cell's text, in drawing order; none for a text without ink.
using PlacedGlyphs = std::vector<PlacedGlyph>;

// The placed glyphs of the cell texts drawn so far, by face and text: a cell whose text was drawn
// before costs one lookup (an index for ASCII), not a shaping lookup, a face search and a glyph
// lookup per glyph. Valid for one scale, one font-smoothing setting and one generation of the
// atlases: a change of any forgets everything.
class CellGlyphPlacements {
public:
    // How a row draws a face: as it is, twice as tall, or twice as wide.
    enum class Form : std::uint8_t { plain, doubledHeight, doubledWidth };
    // Forgetting starts again past this many texts: a stream of ever new texts stays bounded.
    static constexpr std::size_t maxTexts = 8192;

    // Forgets everything unless the frame draws at the same scale and smoothing from the same
    // generation of the atlases.
    void validate(double scale, bool smoothing, std::uint64_t atlasEpoch);
    // The atlases started again: every place is stale. Faces keep their indexes.
    void atlasesRestarted(std::uint64_t atlasEpoch);

    // The face of a font drawn in a form; faces are few, so they are searched.
    std::size_t face(const QFont& font, Form form);
    const PlacedGlyphs* find(std::size_t face, QStringView text) const
    {
        if (text.size() == 1 && text[0].unicode() < 128)
            return faces_[face]->ascii[text[0].unicode()];
        return findOther(face, text);
    }
    const PlacedGlyphs& insert(std::size_t face, QStringView text, PlacedGlyphs glyphs);
    std::size_t size() const { return texts_; }

private:
    void clear();
    void forgetTexts();
    const PlacedGlyphs* findOther(std::size_t face, QStringView text) const;

    // Looked up by a view of the text, without copying it into a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
    };
    struct TextEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
    };
    struct Face {
        QFont font;
        Form form = Form::plain;
        std::array<const PlacedGlyphs*, 128> ascii {};
        std::unordered_map<char16_t, PlacedGlyphs> units;
        std::unordered_map<QString, PlacedGlyphs, TextHash, TextEqual> texts;
    };
    std::vector<std::unique_ptr<Face>> faces_;
    std::size_t lastFace_ = 0;
    std::size_t texts_ = 0;
    double scale_ = 0;
    bool smoothing_ = true;
    std::uint64_t epoch_ = 0;
};

} // namespace Marrowick

#include "GuiText/CellGlyphCache.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <fontconfig/fontconfig.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Marrowick {

namespace {

// The installed colour emoji family; empty when there is none. Qt's own fallback takes the first
// font that has a glyph, often a monochrome one, so emoji ask for this family first.
const QString& colorEmojiFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* preferred : { "Noto Color Emoji", "Twemoji", "JoyPixels", "Apple Color Emoji" }) {
            if (families.contains(QLatin1String(preferred)))
                return QString::fromLatin1(preferred);
        }
        for (const QString& name : families) {
            if (name.contains(QLatin1String("Emoji"), Qt::CaseInsensitive))
                return name;
        }
        return QString();
    }();
    return family;
}

// Emoji presentation: a scalar shown as emoji by default, an emoji presentation selector, or an
// emoji joined with others; a text presentation selector asks for text.
bool wantsEmojiPresentation(QStringView text)
{
    bool first = true;
    bool pictographic = false;
    bool presentation = false;
    bool emojiSelector = false;
    bool joiner = false;
    for (const char32_t scalar : text.toUcs4()) {
        if (first) {
            pictographic = u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EXTENDED_PICTOGRAPHIC);
            presentation = u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_EMOJI_PRESENTATION);
            first = false;
        }
        if (scalar == 0xFE0E)
            return false;
        emojiSelector = emojiSelector || scalar == 0xFE0F;
        joiner = joiner || scalar == 0x200D;
    }
    return presentation || emojiSelector || (joiner && pictographic);
}

// A cluster of a base and combining marks (nonspacing or enclosing).
bool hasCombiningMarks(QStringView text)
{
    bool first = true;
    for (const char32_t scalar : text.toUcs4()) {
        if (!first) {
            const auto type = u_charType(static_cast<UChar32>(scalar));
            if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK)
                return true;
        }
        first = false;
    }
    return false;
}

} // namespace

bool CellGlyphCache::useFonts(const std::array<QFont, fontSlots>& fonts)
{
    if (fonts_ == fonts)
        return false;
    fonts_ = fonts;
    unitGlyphs_.clear();
    for (auto& map : textGlyphs_)
        map.clear();
    rawFonts_.clear();
    return true;
}

std::span<const CellGlyphCache::Glyph> CellGlyphCache::glyphs(QStringView text, std::size_t slot)
{
    slot = std::min(slot, fontSlots - 1);
    if (text.size() == 1) {
        const std::uint32_t key = text[0].unicode() | static_cast<std::uint32_t>(slot) << 16;
        auto found = unitGlyphs_.find(key);
        if (found == unitGlyphs_.end())
            found = unitGlyphs_.emplace(key, shape(text, fonts_[slot])).first;
        return found->second;
    }
    auto& map = textGlyphs_[slot];
    QString key = text.toString();
    auto found = map.find(key);
    if (found == map.end())
        found = map.emplace(std::move(key), shape(text, fonts_[slot])).first;
    return found->second;
}

const std::vector<CellGlyphCache::Glyph>* CellGlyphCache::shaped(QStringView text, std::size_t slot) const
{
    slot = std::min(slot, fontSlots - 1);
    if (text.size() == 1) {
        const auto found = unitGlyphs_.find(text[0].unicode() | static_cast<std::uint32_t>(slot) << 16);
        return found != unitGlyphs_.end() ? &found->second : nullptr;
    }
    const auto& map = textGlyphs_[slot];
    const auto found = map.find(text.toString());
    return found != map.end() ? &found->second : nullptr;
}

std::size_t CellGlyphCache::shapedCount() const
{
    std::size_t count = unitGlyphs_.size();
    for (const auto& map : textGlyphs_)
        count += map.size();
    return count;
}

namespace {

// Whether any installed font (application fonts included) has the scalar: one set of every
// font's characters, gathered from fontconfig once and again when fonts are added. (Asking
// fontconfig to list the fonts with each new character cost about as much as Qt's own search:
// a flood of ideographs the cell font lacks spent most of its frames there.)
bool anyFontHas(char32_t scalar)
{
    static std::mutex mutex;
    static FcCharSet* characters = nullptr;
    static FcConfig* gatheredFrom = nullptr;
    static int applicationFonts = -1;
    const std::lock_guard lock(mutex);
    FcConfig* config = FcConfigGetCurrent();
    const FcFontSet* added = config != nullptr ? FcConfigGetFonts(config, FcSetApplication) : nullptr;
    const int addedCount = added != nullptr ? added->nfont : 0;
    if (characters == nullptr || config != gatheredFrom || addedCount != applicationFonts) {
        if (characters != nullptr)
            FcCharSetDestroy(std::exchange(characters, nullptr));
        gatheredFrom = config;
        applicationFonts = addedCount;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
        FcFontSet* fonts = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
        if (fonts != nullptr) {
            characters = FcCharSetCreate();
            for (int i = 0; characters != nullptr && i < fonts->nfont; ++i) {
                FcCharSet* own = nullptr;
                if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &own) == FcResultMatch && own != nullptr)
                    FcCharSetMerge(characters, own, nullptr);
            }
            FcFontSetDestroy(fonts);
        }
        if (objects != nullptr)
            FcObjectSetDestroy(objects);
        if (pattern != nullptr)
            FcPatternDestroy(pattern);
    }
    // Not known: Qt's own search decides.
    return characters == nullptr || FcCharSetHasChar(characters, scalar);
}

// Qt looks for a character its font lacks in every fallback font, loading each, before it gives
// up on one that no font has (about 90 ms for the first such character). A text none of whose
// characters any font has ends as the cell font's own missing glyph: it is that at once.
std::optional<CellGlyphCache::GlyphRun> missingEverywhere(QStringView text, const QFont& font)
{
    // The cell font is one of the installed fonts: a character no font has, it lacks too (and
    // finding its raw font costs more than the look-up).
    for (const char32_t scalar : text.toUcs4()) {
        if (anyFontHas(scalar))
            return std::nullopt;
    }
    const QRawFont own = QRawFont::fromFont(font);
    if (!own.isValid())
        return std::nullopt;
    return CellGlyphCache::GlyphRun { own, { 0 }, { QPointF(0, 0) } };
}

// The glyph runs of a text laid out on one line in the font; none when no line can be made.
std::vector<CellGlyphCache::GlyphRun> layOut(QStringView text, const QFont& font)
{
    std::vector<CellGlyphCache::GlyphRun> result;
    QTextLayout layout(text.toString(), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A cell's glyphs start at its left edge whatever the script's direction.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return result;
    }
    line.setLineWidth(1e6);
    layout.endLayout();
    const double baseline = line.ascent();
    // Marks that the base's font lacks come from a fallback font, laid after the base as if they
    // took a cell of their own: such a run is moved back onto the base.
    const bool hasMarks = hasCombiningMarks(text);
    // A cluster's first glyph is its base; a later glyph that no font has is a mark of a script no
    // installed font covers: the missing glyph (index 0), or a glyph of Qt's last resort, which
    // draws a box for every character and is no real font (it has no size of its own). Its box
    // would be laid after the base, over the next cells: it draws nothing. A base no font has
    // draws the cell font's own missing-glyph box, which fits the cell, not the last resort's,
    // which is wider.
    const bool cluster = text.size() > 1 && !(text.size() == 2 && text[0].isHighSurrogate());
    bool first = true;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const bool boxes = run.rawFont().isValid() && !(run.rawFont().pixelSize() > 0);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const qsizetype count = std::min(indexes.size(), positions.size());
        if (count == 0)
            continue;
        double shift = 0;
        if (hasMarks) {
            double runStart = positions[0].x();
            for (qsizetype i = 1; i < count; ++i)
                runStart = std::min(runStart, positions[i].x());
            if (runStart > 0)
                shift = runStart;
        }
        CellGlyphCache::GlyphRun shaped;
        shaped.font = run.rawFont();
        for (qsizetype i = 0; i < count; ++i) {
            const bool base = first;
            first = false;
            if (!base && (boxes || (cluster && indexes[i] == 0)))
                continue;
            if (base && boxes) {
                if (const QRawFont own = QRawFont::fromFont(font); own.isValid()) {
                    result.push_back({ own, { 0 }, { QPointF(positions[i].x() - shift, positions[i].y() - baseline) } });
                    continue;
                }
            }
            shaped.glyphs.push_back(indexes[i]);
            shaped.positions.emplace_back(positions[i].x() - shift, positions[i].y() - baseline);
        }
        if (!shaped.glyphs.empty())
            result.push_back(std::move(shaped));
    }
    return result;
}

} // namespace

namespace {

// Emoji shaped before, by font and text. Qt's layout decodes a colour emoji's bitmap again for its
// metrics every time, which costs far more than the layout itself; a few hundred distinct emoji
// fill most screens, so a small memo spares nearly all of it whatever cache shapes above it.
class EmojiShapes {
public:
    using Runs = std::vector<CellGlyphCache::GlyphRun>;
    static constexpr std::size_t maxEntries = 1024;

    template <typename Shape>
    Runs find(QStringView text, const QFont& font, Shape&& shape)
    {
        QString key = font.key();
        key += QChar(0);
        key += text;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = runs_.find(key); found != runs_.end())
                return found->second;
        }
        Runs runs = shape();
        const std::lock_guard lock(mutex_);
        // Rarely full: starting again costs one layout per emoji in view.
        if (runs_.size() >= maxEntries)
            runs_.clear();
        runs_.emplace(std::move(key), runs);
        return runs;
    }

private:
    std::mutex mutex_;
    std::unordered_map<QString, Runs> runs_;
};

EmojiShapes& emojiShapes()
{
    static EmojiShapes shapes;
    return shapes;
}

} // namespace

std::vector<CellGlyphCache::GlyphRun> CellGlyphCache::shapeCell(QStringView text, const QFont& font)
{
    if (text.isEmpty())
        return {};
    if (colorEmojiFamily().isEmpty() || !wantsEmojiPresentation(text)) {
        if (auto missing = missingEverywhere(text, font))
            return { std::move(*missing) };
        return layOut(text, font);
    }
    return emojiShapes().find(text, font, [&] { return shapeEmoji(text, font); });
}

std::vector<CellGlyphCache::GlyphRun> CellGlyphCache::shapeEmoji(QStringView text, const QFont& font)
{
    // An emoji sequence is shaped whole in the emoji font, which joins it into its one glyph: with
    // fallback, its selectors and joiners go to another font, which splits the sequence.
    QFont emojiFont = font;
    emojiFont.setFamilies({ colorEmojiFamily() });
    emojiFont.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoFontMerging));
    std::vector<GlyphRun> emoji = layOut(text, emojiFont);
    const bool complete = !emoji.empty() && std::ranges::all_of(emoji, [](const GlyphRun& run) {
        return std::ranges::find(run.glyphs, 0u) == run.glyphs.end();
    });
    if (complete)
        return emoji;
    // Something the emoji font lacks: emoji first, the rest from wherever it is found.
    QFont merged = font;
    QStringList families = font.families();
    if (families.isEmpty())
        families.push_back(font.family());
    families.prepend(colorEmojiFamily());
    merged.setFamilies(families);
    return layOut(text, merged);
}

std::vector<CellGlyphCache::Glyph> CellGlyphCache::shape(QStringView text, const QFont& font)
{
    std::vector<Glyph> result;
    for (const GlyphRun& run : shapeCell(text, font)) {
        const std::uint32_t fontIndex = internFont(run.font);
        for (std::size_t i = 0; i < run.glyphs.size(); ++i)
            result.push_back(Glyph { fontIndex, run.glyphs[i], run.positions[i] });
    }
    return result;
}

std::uint32_t CellGlyphCache::internFont(const QRawFont& font)
{
    for (std::size_t i = 0; i < rawFonts_.size(); ++i) {
        if (rawFonts_[i] == font)
            return static_cast<std::uint32_t>(i);
    }
    rawFonts_.push_back(font);
    return static_cast<std::uint32_t>(rawFonts_.size() - 1);
}

} // namespace Marrowick

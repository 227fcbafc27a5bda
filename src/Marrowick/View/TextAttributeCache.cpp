/*
 * Resolves cell attributes into fonts, colours and decorations ready for drawing, and keeps the
 * results. A lookup in attributes() tries a few recent slots, then the plain or the link map, and
 * only then builds a look through mapColor(), midpoint() and setDecorations(). Below the looks,
 * mapColor() keeps its own stores of palette and direct colours. These layers do not watch each
 * other: forgetting a palette entry leaves looks already built with the old colour, so the caller
 * must forget the looks as well.
 */
#include "Marrowick/View/TextAttributeCache.h"

#include "Marrowick/View/TerminalView.h"

#include <QRgba64>

#include <cstring>

namespace Marrowick {

namespace {

bool isPaletteOrDirect(const Attribute::Color& color)
{
    return color.kind() == Attribute::Color::Kind::ansi256 || color.kind() == Attribute::Color::Kind::trueColor;
}

TextAttributes::FontVariant fontVariant(bool bold, bool italic)
{
    if (bold)
        return italic ? TextAttributes::FontVariant::boldItalic : TextAttributes::FontVariant::bold;
    return italic ? TextAttributes::FontVariant::italic : TextAttributes::FontVariant::normal;
}

} // namespace

QColor TextAttributeCache::terminalColor(const Color& color)
{
    // The channels are handed over as 16-bit values, 0 to 65535, and alpha stays at Qt's default,
    // opaque.
    return QColor::fromRgba64(color.red, color.green, color.blue);
}

Color TextAttributeCache::asTerminalColor(const QColor& color)
{
    // Colours held in another model, such as HSV, are converted before their channels are read.
    // Alpha is lost, and an invalid colour becomes the default foreground whichever role it had.
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return Color::defaultForeground;
    const QRgba64 channels = rgb.rgba64();
    return Color(channels.red(), channels.green(), channels.blue());
}

QColor TextAttributeCache::complement(const QColor& color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return color;
    const QRgba64 c = rgb.rgba64();
    return QColor::fromRgba64(static_cast<std::uint16_t>(65535 - c.red()), static_cast<std::uint16_t>(65535 - c.green()),
        static_cast<std::uint16_t>(65535 - c.blue()), c.alpha());
}

QColor TextAttributeCache::midpoint(const QColor& color, const QColor& with)
{
    const QColor a = color.toRgb();
    const QColor b = with.toRgb();
    // If either colour is invalid there is no mean to take, and the first is returned untouched.
    // Otherwise a red of 0.8 with one of 0.2 gives 0.5.
    if (!a.isValid() || !b.isValid())
        return color;
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2,
        a.alphaF());
}

QColor TextAttributeCache::mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors)
{
    const QColor fallback = isFg ? view_.nativeForegroundColor() : view_.nativeBackgroundColor();
    switch (color.kind()) {
    case Attribute::Color::Kind::ansi256: {
        int index = color.code();
        // With bright colours on, bold text moves from the normal to the bright shade: a bold 1
        // reads entry 9. With them off, the bright codes fall back to the normal shade: 12 reads
        // entry 4, bold or not.
        if (useBrightColors) {
            if (isBold && index <= 6)
                index += 8;
        } else if (index >= 8 && index <= 15) {
            index -= 8;
        }
        std::optional<QColor>& entry = colors_[static_cast<std::size_t>(index)];
        if (!entry) {
            const Terminal* terminal = view_.terminal();
            // The fallback is returned here without being stored, so the entry is still resolved
            // from the palette once there is a terminal.
            if (terminal == nullptr)
                return fallback;
            const std::vector<Color>& palette = terminal->ansiColors();
            entry = static_cast<std::size_t>(index) < palette.size() ? terminalColor(palette[static_cast<std::size_t>(index)])
                                                                     : fallback;
        }
        return *entry;
    }
    case Attribute::Color::Kind::trueColor: {
        // Direct colours depend on nothing that can change, so an entry stays right for good; only
        // forgetAll() removes it.
        auto found = trueColors_.find(color);
        if (found == trueColors_.end())
            found = trueColors_.emplace(color, QColor(color.red(), color.green(), color.blue())).first;
        return found->second;
    }
    case Attribute::Color::Kind::defaultColor:
        return fallback;
    case Attribute::Color::Kind::defaultInvertedColor:
        // The complement is that of the role's own default: with white text on black, an inverted
        // foreground is black and an inverted background white.
        return complement(fallback);
    }
    return fallback;
}

std::size_t TextAttributeCache::AttributeHash::operator()(const Attribute& attribute) const noexcept
{
    // The twelve bytes as two words, mixed once: drawn rows look one up for every run.
    const auto bytes = attribute.bytes();
    // The first eight bytes fill low and the last four fill high; memcpy is used because the byte
    // array need not be aligned for a 64-bit read. Attributes that compare equal must give the
    // same bytes(), or the maps would miss them.
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes.data(), sizeof(low));
    std::memcpy(&high, bytes.data() + sizeof(low), sizeof(high));
    std::uint64_t h = (low ^ (std::uint64_t(high) << 29 | high)) * 0x9e3779b97f4a7c15ull;
    // The upper bits are folded down because the slot choice in attributes() uses only the lowest
    // ones.
    return static_cast<std::size_t>(h ^ (h >> 31));
}

const std::shared_ptr<const TextAttributes>& TextAttributeCache::attributes(const Attribute& attribute, bool withUrl)
{
    // The looks a row asks for again and again answer from a few slots, without the map.
    const std::size_t hash = AttributeHash {}(attribute);
    // withUrl flips the lowest bit, so the plain and link looks of one attribute use neighbouring
    // slots and do not evict each other: a hash ending in 6 of 16 goes to slot 6 plain and slot 7
    // as a link.
    Recent& recent = recent_[(hash ^ (withUrl ? 1 : 0)) % recent_.size()];
    // Different attributes can share a slot, so the whole attribute is compared, not just its
    // hash.
    if (recent.entry != nullptr && recent.withUrl == withUrl && recent.attribute == attribute)
        return *recent.entry;
    auto& cache = withUrl ? urlAttributes_ : attributes_;
    if (const auto found = cache.find(attribute); found != cache.end()) {
        // The slot keeps the address of the map's value. An unordered_map leaves its elements in
        // place when it grows, so the address holds until the map is cleared.
        recent = Recent { attribute, withUrl, &found->second };
        return found->second;
    }

    const CharacterStyle style = attribute.style;
    const bool boldBit = style.contains(CharacterStyle::bold);
    const bool italic = style.contains(CharacterStyle::italic);
    const bool useBrightColors = view_.useBrightColors();

    Attribute::Color fg = attribute.fg();
    Attribute::Color bg = attribute.bg();
    // Inverse swaps the two colours. A default colour cannot simply be swapped, since mapColor()
    // would resolve it by its new role, so it becomes the inverted default instead.
    if (style.contains(CharacterStyle::inverse)) {
        fg = isPaletteOrDirect(attribute.bg()) ? attribute.bg() : Attribute::Color::defaultInvertedColor();
        bg = isPaletteOrDirect(attribute.fg()) ? attribute.fg() : Attribute::Color::defaultInvertedColor();
    }

    TextAttributes result;
    bool boldFlag = false;
    // The test sees fg after the inverse swap, so an inverse cell with background 9 also gets the
    // bold font here, while mapColor() draws it with entry 1.
    if (fg.kind() == Attribute::Color::Kind::ansi256 && fg.code() >= 8 && fg.code() <= 15 && !useBrightColors) {
        // Bright palette colours drawn in their normal shade keep their weight through the font.
        result.fontVariant = fontVariant(true, italic);
        boldFlag = boldBit;
    } else if (boldBit) {
        result.fontVariant = fontVariant(true, italic);
        boldFlag = true;
    } else {
        result.fontVariant = fontVariant(false, italic);
    }
    result.font = view_.fontSet().variant(result.fontVariant);

    result.foreground = mapColor(fg, true, boldFlag, useBrightColors);
    // Bright on and bold off lets the code through unshifted, so background 9 stays entry 9
    // whatever the view's setting.
    result.background = mapColor(bg, false, false, true);
    // Dimming needs both colours resolved, and comes before setDecorations() so that lines drawn
    // in the text colour are dimmed too.
    if (style.contains(CharacterStyle::dim))
        result.foreground = midpoint(result.foreground, result.background);

    // Must run before the link branch, which replaces any underline set here.
    setDecorations(result, attribute, boldFlag);
    // Link text always shows a dashed underline in its own colour.
    if (withUrl)
        result.underline = TextAttributes::Underline { UnderlineStyle::dashed, result.foreground };
    result.invisible = style.contains(CharacterStyle::invisible);

    const auto& stored = cache.emplace(attribute, std::make_shared<const TextAttributes>(std::move(result))).first->second;
    recent = Recent { attribute, withUrl, &stored };
    return stored;
}

void TextAttributeCache::setDecorations(TextAttributes& result, const Attribute& attribute, bool bold)
{
    if (attribute.style.contains(CharacterStyle::underline)) {
        const std::optional<Attribute::Color> underlineColor = attribute.underlineColor();
        // An underline colour of its own is mapped in the foreground role, bold brightening
        // included; without one the line takes the finished text colour.
        const QColor color
            = underlineColor ? mapColor(*underlineColor, true, bold, view_.useBrightColors()) : result.foreground;
        // The underline bit without a style draws a single line.
        const UnderlineStyle style
            = attribute.underlineStyle == UnderlineStyle::none ? UnderlineStyle::single : attribute.underlineStyle;
        result.underline = TextAttributes::Underline { style, color };
    }
    if (attribute.style.contains(CharacterStyle::crossedOut))
        result.strikethrough = TextAttributes::Strikethrough { result.foreground };
}

TextAttributes TextAttributeCache::uncached(const Attribute& style, const QColor& fg, const QColor& bg)
{
    const CharacterStyle bits = style.style;
    const bool bold = bits.contains(CharacterStyle::bold);
    const bool inverse = bits.contains(CharacterStyle::inverse);

    TextAttributes result;
    result.fontVariant = fontVariant(bold, bits.contains(CharacterStyle::italic));
    result.font = view_.fontSet().variant(result.fontVariant);
    // Swapped before setDecorations(), so a strikethrough or an uncoloured underline follows the
    // colour the text really gets.
    result.foreground = inverse ? bg : fg;
    result.background = inverse ? fg : bg;
    setDecorations(result, style, bold);
    result.invisible = bits.contains(CharacterStyle::invisible);
    return result;
}

void TextAttributeCache::forgetPaletteEntries(std::optional<std::int64_t> index)
{
    // An index outside the table, such as -1 or 256, is ignored; testing it while still signed
    // keeps a negative one from turning into a huge subscript.
    if (!index)
        colors_.fill(std::nullopt);
    else if (*index >= 0 && *index < static_cast<std::int64_t>(colors_.size()))
        colors_[static_cast<std::size_t>(*index)].reset();
}

void TextAttributeCache::forgetAttributes()
{
    // The slots point into the two maps, so they must be emptied along with them or a later hit
    // would follow a dangling pointer.
    recent_.fill(Recent {});
    attributes_.clear();
    urlAttributes_.clear();
}

void TextAttributeCache::forgetAll()
{
    forgetAttributes();
    colors_.fill(std::nullopt);
    trueColors_.clear();
}

} // namespace Marrowick

// Cell colours and text attributes: palette and direct colours as Qt colours, and the cached
// attributes of each cell attribute that row building and drawing read.
#include "Marrowick/View/TerminalView.h"

#include <QRgba64>

#include <cstdint>

namespace Marrowick {

namespace {

// Turns a cell's attribute into the font, colours and line styles it is drawn with. On a cache
// miss getAttributes settles inverse video, picks the font, maps both colours through mapColor and
// dims the text, and only then lets setDecorations copy the finished foreground into the lines.
// textAttributes uses the same font and decoration helpers for colours its caller supplies, and
// caches nothing. mapColor fills its palette entries on demand from the terminal's palette, which
// is why installColors has to empty them.
bool isPaletteOrDirect(const Attribute::Color& color)
{
    return color.kind() == Attribute::Color::Kind::ansi256 || color.kind() == Attribute::Color::Kind::trueColor;
}

// The platform underline style and the style to draw, for each kind of underline. Curly, dotted
// and dashed share the single platform style; the drawing code tells them apart by the second.
struct UnderlineEntry {
    int platform;
    int drawn;
};

// The style none shares the entry of single: setDecorations asks only when the underline bit is
// set, so a cell with that bit and no style still gets a plain line.
constexpr UnderlineEntry underlineEntry(UnderlineStyle style)
{
    switch (style) {
    case UnderlineStyle::none:
    case UnderlineStyle::single:
        return { 1, 1 };
    case UnderlineStyle::double_:
        return { 9, 2 };
    case UnderlineStyle::curly:
        return { 1, 3 };
    case UnderlineStyle::dotted:
        return { 257, 4 };
    case UnderlineStyle::dashed:
        return { 513, 5 };
    }
    return { 1, 1 };
}

TextAttributes::FontVariant fontVariant(bool bold, bool italic)
{
    if (bold)
        return italic ? TextAttributes::FontVariant::boldItalic : TextAttributes::FontVariant::bold;
    return italic ? TextAttributes::FontVariant::italic : TextAttributes::FontVariant::normal;
}

// Returns a reference into the given set, valid only while that set lives; both callers copy the
// font at once.
const QFont& fontOf(const TerminalView::FontSet& fonts, TextAttributes::FontVariant variant)
{
    switch (variant) {
    case TextAttributes::FontVariant::normal:
        return fonts.normal;
    case TextAttributes::FontVariant::bold:
        return fonts.bold;
    case TextAttributes::FontVariant::italic:
        return fonts.italic;
    case TextAttributes::FontVariant::boldItalic:
        return fonts.boldItalic;
    }
    return fonts.normal;
}

} // namespace

// Inverts each 16-bit channel and keeps the alpha: a red of 65535 becomes 0, and black becomes
// white. An invalid colour comes back as it was.
QColor TerminalView::complement(const QColor& color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return color;
    const QRgba64 c = rgb.rgba64();
    return QColor::fromRgba64(static_cast<std::uint16_t>(65535 - c.red()), static_cast<std::uint16_t>(65535 - c.green()),
        static_cast<std::uint16_t>(65535 - c.blue()), c.alpha());
}

// Averages the channels but keeps the alpha of the first colour, so swapping the arguments can
// change the result: red 1.0 with 0.5 gives 0.75. If either colour is invalid, the first is
// returned unmixed.
QColor TerminalView::midpoint(const QColor& color, const QColor& with)
{
    const QColor a = color.toRgb();
    const QColor b = with.toRgb();
    if (!a.isValid() || !b.isValid())
        return color;
    return QColor::fromRgbF((a.redF() + b.redF()) / 2, (a.greenF() + b.greenF()) / 2, (a.blueF() + b.blueF()) / 2,
        a.alphaF());
}

// isFg chooses which native colour stands in for a default colour; isBold matters only for palette
// colours, and only while useBrightColors is on.
QColor TerminalView::mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors)
{
    switch (color.kind()) {
    case Attribute::Color::Kind::ansi256: {
        int index = color.code();
        if (useBrightColors) {
            // Bold text in colour 1 is drawn in colour 9.
            if (isBold && index <= 6)
                index += 8;
        } else if (index >= 8 && index <= 15) {
            // With bright colours off, 12 becomes 4; indexes from 16 up are left alone.
            index -= 8;
        }
        // The slot belongs to the adjusted index, so bold 1 and plain 9 share slot 9.
        std::optional<QColor>& entry = colors_[static_cast<std::size_t>(index)];
        if (!entry) {
            const std::vector<Color>& palette = terminal_->ansiColors();
            entry = static_cast<std::size_t>(index) < palette.size() ? terminalColor(palette[static_cast<std::size_t>(index)])
                                                                     : (isFg ? nativeForegroundColor() : nativeBackgroundColor());
        }
        return *entry;
    }
    case Attribute::Color::Kind::trueColor: {
        auto found = trueColors_.find(color);
        if (found == trueColors_.end())
            found = trueColors_.emplace(color, QColor(color.red(), color.green(), color.blue())).first;
        return found->second;
    }
    case Attribute::Color::Kind::defaultColor:
        return isFg ? nativeForegroundColor() : nativeBackgroundColor();
    case Attribute::Color::Kind::defaultInvertedColor:
        return complement(isFg ? nativeForegroundColor() : nativeBackgroundColor());
    }
    // Each kind listed above returns, so this serves only a value outside the enumeration.
    return isFg ? nativeForegroundColor() : nativeBackgroundColor();
}

// Links need a cache of their own because the key is the attribute alone, and the same attribute
// looks different with a link's underline. Entries are shared and const, so a caller may hold one
// but not alter it.
std::shared_ptr<const TextAttributes> TerminalView::getAttributes(const Attribute& attribute, bool withUrl)
{
    auto& cache = withUrl ? urlAttributes_ : attributes_;
    if (const auto found = cache.find(attribute); found != cache.end())
        return found->second;

    const CharacterStyle style = attribute.style;
    const bool boldBit = style.contains(CharacterStyle::bold);
    const bool italic = style.contains(CharacterStyle::italic);

    Attribute::Color fg = attribute.fg();
    Attribute::Color bg = attribute.bg();
    if (style.contains(CharacterStyle::inverse)) {
        // Palette and direct colours swap places. A default colour has no number to swap, so it is
        // marked inverted and mapColor takes the complement of the native colour: white on black
        // becomes black on white.
        fg = isPaletteOrDirect(attribute.bg()) ? attribute.bg() : Attribute::Color::defaultInvertedColor();
        bg = isPaletteOrDirect(attribute.fg()) ? attribute.fg() : Attribute::Color::defaultInvertedColor();
    }

    TextAttributes result;
    bool boldFlag = false;
    // This looks at the foreground after inversion, so an inverse cell whose background was colour
    // 12 gets the bold font here too.
    if (fg.kind() == Attribute::Color::Kind::ansi256 && fg.code() >= 8 && fg.code() <= 15 && !useBrightColors_) {
        // Bright palette colours drawn in their normal shade keep their weight through the font.
        result.fontVariant = fontVariant(true, italic);
        boldFlag = boldBit;
    } else if (boldBit) {
        result.fontVariant = fontVariant(true, italic);
        boldFlag = true;
    } else {
        result.fontVariant = fontVariant(false, italic);
    }
    result.font = fontOf(fontSet_, result.fontVariant);

    result.foreground = mapColor(fg, true, boldFlag, useBrightColors_);
    // The background is mapped with bright colours on and bold off, so it keeps its own index: 12
    // stays 12 and bold never turns 1 into 9.
    result.background = mapColor(bg, false, false, true);
    // Needs both mapped colours, and must precede the decorations so that lines drawn in the text
    // colour are dimmed with it.
    if (style.contains(CharacterStyle::dim))
        result.foreground = midpoint(result.foreground, result.background);

    setDecorations(result, attribute, boldFlag);
    // Comes after setDecorations so that the link's underline replaces the one the cell asked for;
    // a strikethrough stays.
    if (withUrl) {
        // Link text always shows a dashed underline in its own colour.
        result.underlineStyle = 1;
        result.underlineColor = result.foreground;
        result.marrowickUnderlineStyle = static_cast<int>(UnderlineStyle::dashed);
    }
    result.invisible = style.contains(CharacterStyle::invisible);

    auto stored = std::make_shared<const TextAttributes>(std::move(result));
    cache.emplace(attribute, stored);
    return stored;
}

// Expects the final foreground in result, since the strikethrough and an underline without a
// colour copy it. Fields of a decoration the cell lacks are left untouched.
void TerminalView::setDecorations(TextAttributes& result, const Attribute& attribute, bool bold)
{
    if (attribute.style.contains(CharacterStyle::underline)) {
        const std::optional<Attribute::Color> underlineColor = attribute.underlineColor();
        // A colour set for the underline goes through the same bold and bright mapping as text,
        // but is not dimmed.
        result.underlineColor
            = underlineColor ? mapColor(*underlineColor, true, bold, useBrightColors_) : result.foreground;
        const UnderlineEntry entry = underlineEntry(attribute.underlineStyle);
        result.underlineStyle = entry.platform;
        result.marrowickUnderlineStyle = entry.drawn;
    }
    if (attribute.style.contains(CharacterStyle::crossedOut)) {
        result.strikethroughColor = result.foreground;
        result.strikethroughStyle = 1;
    }
}

// Inverse here simply exchanges the two given colours, without complements, and dim is not
// applied.
TextAttributes TerminalView::textAttributes(const Attribute& style, const QColor& fg, const QColor& bg)
{
    const CharacterStyle bits = style.style;
    const bool bold = bits.contains(CharacterStyle::bold);
    const bool inverse = bits.contains(CharacterStyle::inverse);

    TextAttributes result;
    result.fontVariant = fontVariant(bold, bits.contains(CharacterStyle::italic));
    result.font = fontOf(fontSet_, result.fontVariant);
    result.foreground = inverse ? bg : fg;
    result.background = inverse ? fg : bg;
    setDecorations(result, style, bold);
    result.invisible = bits.contains(CharacterStyle::invisible);
    return result;
}

void TerminalView::installColors(std::span<const Color> colors)
{
    // The terminal takes exactly 16 colours and ignores any other count.
    terminal_->installPalette(colors);
    // Entries mapped from the old palette would otherwise be returned again. This must precede
    // colorsChanged, which schedules the redraw. Direct colours do not depend on the palette and
    // stay cached.
    colors_.fill(std::nullopt);
    colorsChanged();
}

} // namespace Marrowick

#pragma once

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/Color.h"
#include "Marrowick/View/TextAttributes.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

namespace Marrowick {

class TerminalView;

// The colours and resolved looks a terminal view draws with: palette and direct colours turned
// into Qt colours once, and one TextAttributes per distinct cell attribute (plain, and as part
// of a highlighted link). It reads the view's fonts, default colours, bright-colour setting and
// its terminal's palette; the view tells it when those change.
class TextAttributeCache {
public:
    explicit TextAttributeCache(const TerminalView& view) : view_(view) { }

    // The colour of a cell colour in the foreground or background role.
    QColor mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors);
    // The cached look of a cell attribute, plain or as part of a highlighted link; the reference
    // holds until the looks are forgotten.
    const std::shared_ptr<const TextAttributes>& attributes(const Attribute& attribute, bool withUrl);
    // An uncached look for an attribute's style bits and underline, with colours the caller picks
    // (swapped when the attribute is inverse).
    TextAttributes uncached(const Attribute& style, const QColor& fg, const QColor& bg);

    // Palette colours changed: every entry, or only one.
    void forgetPaletteEntries(std::optional<std::int64_t> index = std::nullopt);
    // Fonts or resolved colours changed: the looks are built again.
    void forgetAttributes();
    // Everything, direct colours included (the set-up and font passes).
    void forgetAll();

    // What the caches hold now.
    std::size_t cachedAttributeCount() const { return attributes_.size() + urlAttributes_.size(); }
    bool holdsPaletteEntry(std::size_t index) const { return index < colors_.size() && colors_[index].has_value(); }

    static QColor terminalColor(const Color& color);
    static Color asTerminalColor(const QColor& color);
    // (1 - r, 1 - g, 1 - b) with the same alpha.
    static QColor complement(const QColor& color);
    // The mean of the two colours' channels, with the first one's alpha.
    static QColor midpoint(const QColor& color, const QColor& with);

private:
    void setDecorations(TextAttributes& result, const Attribute& attribute, bool bold);

    struct AttributeHash {
        std::size_t operator()(const Attribute& attribute) const noexcept;
    };
    const TerminalView& view_;
    std::unordered_map<Attribute, std::shared_ptr<const TextAttributes>, AttributeHash> attributes_;
    std::unordered_map<Attribute, std::shared_ptr<const TextAttributes>, AttributeHash> urlAttributes_;
    // Entries of the maps found lately, by a few bits of their hash.
    struct Recent {
        Attribute attribute;
        bool withUrl = false;
        const std::shared_ptr<const TextAttributes>* entry = nullptr;
    };
    std::array<Recent, 16> recent_ {};
    std::array<std::optional<QColor>, 256> colors_ {};
    std::unordered_map<Attribute::Color, QColor> trueColors_;
};

} // namespace Marrowick

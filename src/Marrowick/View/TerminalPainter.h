#pragma once

#include "Marrowick/View/BlockElementRenderItem.h"
#include "Marrowick/View/BoxDrawingRenderItem.h"
#include "GuiText/CellGlyphCache.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/CoverageGlyphs.h"
#include "Marrowick/View/RowTextLayout.h"
#include "Marrowick/View/TextAttributes.h"
#include "Marrowick/View/UnderlinePatterns.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRegion>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QPainter;

namespace Marrowick {

class BufferLine;
class TerminalView;

// Draws a terminal view's rows with QPainter: each row the dirty rectangle touches is built into
// segments and drawn in layers (backgrounds, images below the text, box and block cells, text with
// its decorations, images above the text), every character at its own cell's left edge.
//
// Texts never drawn before take at most a paint's share of new glyphs (NewGlyphBudget), measured
// on the view's clock: cells past it are painted without their glyphs, and painted again once a
// frame interval has passed.
class TerminalPainter {
public:
    explicit TerminalPainter(TerminalView& view);
    ~TerminalPainter();
    TerminalPainter(const TerminalPainter&) = delete;
    TerminalPainter& operator=(const TerminalPainter&) = delete;

    // Every buffer row of the shown buffer that the dirty rectangle touches (rows counted from
    // `yDisp`), and the background around them.
    void drawRows(QPainter& painter, const QRectF& dirtyRect, std::int64_t yDisp);
    // Cells the last `drawRows` left without their glyphs, for want of time.
    std::int64_t cellsDeferredLastPaint() const { return cellsDeferred_; }
    // Underline and strikethrough of the characters at these baseline origins, each
    // `characterWidth` wide.
    void drawDecorations(const TextAttributes& attributes, std::span<const QPointF> positions, double characterWidth,
        QPainter& context, double scale);
    // A row's custom-drawn cells, the row's top-left corner at (originX, originY).
    void drawBlockElements(std::span<const BlockElementRenderItem> items, QPainter& context, double originX,
        double originY, double scale);
    void drawBoxDrawings(std::span<const BoxDrawingRenderItem> items, QPainter& context, double originX, double originY,
        double scale);

private:
    struct DrawPass;
    // Where a row's images go relative to its text.
    enum class RowImageLayer : std::uint8_t { belowText, placeholders, aboveText, inlineImages };
    // Line positions of one font, below (underline) and above (x-height) the baseline.
    struct LineMetrics {
        double underlinePosition = 0;
        double underlineThickness = 0;
        double xHeight = 0;
        // From the baseline down to the bottom of the cell.
        double baselineOffset = 0;
    };

    void drawRow(QPainter& painter, DrawPass& pass, std::int64_t row, const BufferLine& line);
    void drawRowBackgrounds(QPainter& painter, const DrawPass& pass, const RowTextLayout& layout, double top);
    void drawRowText(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, double baseline);
    void drawRowImages(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, RowImageLayer layer, double top);
    void drawPlaceholders(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, double top);
    // A cell text never drawn before, shaped, and its glyphs drawn once where nothing shows so
    // Qt's glyph cache (or the coverage glyphs) hold them when the run is drawn; nothing once this
    // paint's share of new texts is spent.
    std::optional<std::span<const CellGlyphCache::Glyph>> newText(QPainter& painter, DrawPass& pass,
        QStringView text, std::size_t slot, const QColor& color, QPointF origin, bool transformed);
    const LineMetrics& lineMetrics(TextAttributes::FontVariant variant) const;

    TerminalView& view_;
    CellGlyphCache glyphCache_;
    CoverageGlyphs coverageGlyphs_;
    UnderlinePatterns underlinePatterns_;
    // The four fonts' line metrics, measured when the drawing fonts change.
    std::array<LineMetrics, CellGlyphCache::fontSlots> lineMetrics_ {};
    // Where new glyphs are drawn before their frame draws them.
    QImage rasterCanvas_;
    // The view's area of cells deferred and not painted since, and the paint that brings them.
    QRegion deferredArea_;
    std::unique_ptr<MainLoopScheduler::Task> deferredPaint_;
    std::int64_t cellsDeferred_ = 0;
};

} // namespace Marrowick

/*
 * Paints the dirty part of a terminal view through QPainter, row by row. drawRows sets up a
 * DrawPass, refreshes the font-dependent caches and hands the rows in reach to drawRow, which lays
 * a row out once and paints it in layers from its background up to inline images. Making glyphs
 * for text not yet in the glyph cache is held to a time budget per pass. Cells beyond it go
 * without glyphs, their rows are gathered in deferredArea_, and a scheduled repaint brings them
 * in. Font setup has to come before the rows, since line metrics, baseline and glyph lookups rest
 * on it.
 */
#include "Marrowick/View/TerminalPainter.h"

#include "Marrowick/View/ScrollController.h"
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/BlockElements.h"
#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/Gpu/GpuGeometry.h"
#include "Marrowick/View/NewGlyphBudget.h"
#include "Marrowick/View/RowImageLists.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Marrowick {

// State of one drawRows call, handed by reference down to the row functions. The glyph lists and
// cellOrigins are scratch space refilled for each run; the budget counters and the picture cache
// build up over the whole pass.
struct TerminalPainter::DrawPass {
    // The buffer row shown at the top of the view: row r is painted at (r - yDisp) * cell height.
    std::int64_t yDisp = 0;
    // Columns of text outside this x range are not drawn: nothing of them shows. Glyphs may
    // overhang their cell, so the range is a few cells wider than the dirty rectangle.
    double textLeft = 0;
    double textRight = 0;
    // Cell size in view units, not device pixels; multiply by scale to get device pixels.
    QSizeF cell;
    double scale = 1;
    double viewWidth = 0;
    // A run that ends at or past this column has its background stretched to the view's right
    // edge.
    std::int64_t terminalCols = 0;
    std::int64_t bufferCols = 0;
    // Distance from a row's bottom edge up to the baseline.
    double baselineOffset = 0;
    // Glyphs of one run gathered per font, reused from run to run.
    std::vector<QList<quint32>> glyphIndexes;
    // Runs parallel to glyphIndexes: the same font number and the same place in the list belong to
    // one glyph, so both are filled and cleared together.
    std::vector<QList<QPointF>> glyphPositions;
    // Baseline origin of each cell of the run within the text range, blanks and deferred cells
    // included, because underlines and strikethroughs pass under those as well.
    std::vector<QPointF> cellOrigins;
    // The window's device pixels per point: kitty pixel offsets are device pixels.
    double imageScale = 1;
    // Virtual kitty placements of the screen in use, by image id, and the pictures decoded for
    // placeholder cells in this pass.
    std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> placements;
    TerminalView::KittyImageCache kittyImages;
    // What new texts cost this pass (view clock, nanoseconds), and the painter of the canvas
    // their glyphs are drawn on first.
    std::uint64_t newTextNs = 0;
    double newTextBudgetNs = 0;
    int newTexts = 0;
    // Opened by the first new text of the pass and ended by drawRows after the last row, so a pass
    // with nothing new never touches the canvas.
    std::optional<QPainter> rasterPainter;
    // The row being drawn left some cells without their glyphs.
    bool rowDeferred = false;
    std::int64_t cellsDeferred = 0;
};

namespace {

// Line thickness on the device-pixel grid: whole device pixels, at least half a unit.
double snappedThickness(double thickness, double scale)
{
    // At scale 2 a thickness of 1.3 is 2.6 pixels, rounds to 3 and gives 1.5 units. One of 0.1
    // would round to 0 and vanish, so the lower bound makes it 0.5.
    return std::max(0.5, std::round(thickness * scale) / scale);
}

// Qt dash patterns count in pen widths.
QList<qreal> dashPattern(std::initializer_list<double> lengths, double penWidth)
{
    QList<qreal> pattern;
    // A dash of 2 units with a pen 0.5 wide becomes 4, so the dash keeps its length whatever the
    // pen width.
    for (const double length : lengths)
        pattern.push_back(length / penWidth);
    return pattern;
}

// An empty dash list leaves the pen solid. The dashes are given in the same units as the width and
// converted to pen widths here.
void strokeLines(QPainter& painter, std::span<const QLineF> lines, const QColor& color, double width,
    std::initializer_list<double> dashes, Qt::PenCapStyle cap)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    if (dashes.size() != 0)
        pen.setDashPattern(dashPattern(dashes, width));
    painter.setPen(pen);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

} // namespace

TerminalPainter::TerminalPainter(TerminalView& view) : view_(view) { }

TerminalPainter::~TerminalPainter() = default;

const TerminalPainter::LineMetrics& TerminalPainter::lineMetrics(TextAttributes::FontVariant variant) const
{
    // The variant's value is the index, so its order must match the font array in drawRows:
    // normal, bold, italic, bold italic. The entries are filled there when the fonts change.
    return lineMetrics_[static_cast<std::size_t>(variant)];
}

void TerminalPainter::drawRows(QPainter& painter, const QRectF& dirtyRect, std::int64_t yDisp)
{
    // The view's own background shows wherever no row draws.
    painter.fillRect(dirtyRect, view_.nativeBackgroundColor());
    const Terminal* terminal = view_.terminal();
    // Without a cell size or a terminal there is no grid to paint, and the plain background
    // already filled in is the result.
    if (!view_.cellDimension() || terminal == nullptr)
        return;
    const Buffer& buffer = terminal->displayBuffer();

    // What this pass paints is no longer owed.
    deferredArea_ -= dirtyRect.toAlignedRect();
    cellsDeferred_ = 0;
    DrawPass pass;
    pass.yDisp = yDisp;
    pass.cell = *view_.cellDimension();
    // The ratio comes from the device being painted on, which need not be the view's window; the
    // view's own scale stands in when there is no device or it reports no ratio.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 0;
    pass.scale = ratio > 0 ? ratio : view_.backingScaleFactor();
    pass.viewWidth = view_.width();
    // With cells 8 wide and a dirty rectangle from 80 to 160, text is considered from 64 to 176.
    pass.textLeft = dirtyRect.left() - 2 * pass.cell.width();
    pass.textRight = dirtyRect.right() + 2 * pass.cell.width();
    pass.terminalCols = terminal->cols();
    pass.imageScale = view_.getImageScale();
    // The share is in seconds, while newText adds up nanoseconds.
    pass.newTextBudgetNs = view_.newGlyphShare(NewGlyphBudget::seconds) * 1e9;
    const bool alternate = terminal->isAlternateBufferActive();
    for (const auto& [key, record] : terminal->kittyGraphicsState.placementsByKey) {
        // Placements of the other screen stay out, or placeholder cells could show a picture that
        // belongs to it. Records of one image keep the order they are met in, and drawPlaceholders
        // takes the first that fits.
        if (record.isVirtual && record.isAlternateBuffer == alternate)
            pass.placements[record.imageId].push_back(record);
    }
    pass.bufferCols = buffer.cols();
    // The position in this array is the font slot used by the glyph cache, lineMetrics_ and
    // drawRowText alike, so the order must not change on its own.
    std::array<QFont, CellGlyphCache::fontSlots> fonts { view_.fontSet().normal, view_.fontSet().bold,
        view_.fontSet().italic, view_.fontSet().boldItalic };
    // Without font smoothing, glyphs are antialiased in grey only (no subpixel colour fringes).
    // A changed setting gives other fonts, so the glyph cache starts over.
    if (!view_.fontSmoothing()) {
        // The flag is added to the strategy the font already has, so its other preferences
        // survive.
        for (QFont& font : fonts)
            font.setStyleStrategy(static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoSubpixelAntialias));
    }
    // Line metrics follow the fonts; measuring them on every paint would be wasted.
    if (glyphCache_.useFonts(fonts)) {
        // Coverage glyphs are filed under the glyph cache's font numbers. Once that cache starts
        // over, a number may stand for another font, so the old entries must go too.
        coverageGlyphs_.clear();
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const QFontMetricsF metrics(fonts[i]);
            // The baseline offset is rounded up to a whole unit: descent 3.2 with leading 0.5
            // gives 4. Negative leading counts as zero, so it cannot cut into the descent.
            lineMetrics_[i] = LineMetrics { metrics.underlinePos(), metrics.lineWidth(), metrics.xHeight(),
                std::ceil(metrics.descent() + std::max(0.0, metrics.leading())) };
        }
    }

    // The normal font sets the baseline for the whole row, so bold and italic runs stand level
    // with the rest.
    pass.baselineOffset = lineMetrics(TextAttributes::FontVariant::normal).baselineOffset;

    const double h = pass.cell.height();
    // With rows 20 high, a dirty rectangle from 30 to 60 gives rows 1 and 2: floor(1.5) is 1 and
    // ceil(3) - 1 is 2. A rectangle that ends exactly on a row's edge does not pull in the next
    // row.
    const double firstView = std::floor(dirtyRect.top() / h);
    const double lastView = std::ceil(dirtyRect.bottom() / h) - 1;
    const std::int64_t count = buffer.lines().count();
    // A zero cell height makes these infinite or NaN, and converting such a value to an integer is
    // undefined. The clamp below likewise keeps huge finite values within what the cast can hold.
    if (std::isfinite(firstView) && std::isfinite(lastView)) {
        const std::int64_t first = yDisp + static_cast<std::int64_t>(std::clamp(firstView, -1.0, double(count)));
        const std::int64_t last = yDisp + static_cast<std::int64_t>(std::clamp(lastView, -1.0, double(count)));
        // Rows above the start or past the end of the buffer are skipped, so a read is always
        // within the line count.
        for (std::int64_t row = std::max<std::int64_t>(first, 0); row <= last && row < count; ++row) {
            pass.rowDeferred = false;
            drawRow(painter, pass, row, buffer.lines().read(row));
            if (pass.rowDeferred)
                deferredArea_ += QRectF(0, static_cast<double>(row - yDisp) * h, pass.viewWidth, h).toAlignedRect();
        }
    }
    if (pass.rasterPainter)
        pass.rasterPainter->end();
    cellsDeferred_ = pass.cellsDeferred;
    // The cells left out come with the next paint: the next output's, or one of their own after
    // a frame interval.
    if (deferredArea_.isEmpty()) {
        deferredPaint_.reset();
    } else if (!deferredPaint_) {
        // A repaint already waiting is left as it is, so steady output does not keep pushing it
        // back. The area is read when the callback runs, so rows added or painted in the meantime
        // are accounted for.
        deferredPaint_ = view_.scheduler().scheduleAfter(NewGlyphBudget::deferredFrameInterval, [this] {
            // The handle moves to a local so that it outlives the redraw, even if the painting
            // that follows puts a new one into the member.
            const auto finished = std::move(deferredPaint_);
            view_.redrawDeferredCells(deferredArea_);
        });
    }

    // The scroller's margin at the right edge keeps the terminal's default background, whatever
    // the rows beside it (a row's colour stops at the grid's leftover).
    const double gridRight = std::max(0.0, static_cast<double>(view_.width()) - ScrollController::scrollerWidth);
    // Filled after the rows, because a background in the last column runs on to the view's right
    // edge and would otherwise show here. A view narrower than the scroller is margin over its
    // whole width.
    const QRectF margin(gridRight, dirtyRect.top(), static_cast<double>(view_.width()) - gridRight, dirtyRect.height());
    if (margin.intersects(dirtyRect))
        painter.fillRect(margin, view_.nativeBackgroundColor());

    // The strip below the last whole row: a row scrolled partly into it must not show.
    const double strip = std::fmod(static_cast<double>(view_.height()), h);
    // A view 610 high with rows of 20 has a strip of 10, starting at 600. When the height is a
    // whole number of rows the strip is 0 and nothing is filled.
    const QRectF stripRect(0, view_.height() - strip, view_.width(), strip);
    if (strip > 0 && stripRect.intersects(dirtyRect))
        painter.fillRect(stripRect, view_.nativeBackgroundColor());
}

// Paints one buffer row, back to front; the order of the calls below is the stacking order. The
// helpers work in ordinary row coordinates, and any line doubling is left to the painter's
// transform.
void TerminalPainter::drawRow(QPainter& painter, DrawPass& pass, std::int64_t row, const BufferLine& line)
{
    const double h = pass.cell.height();
    const double top = static_cast<double>(row - pass.yDisp) * h;
    const double bottom = top + h;

    const bool transformed = line.renderMode != BufferLine::RenderLineMode::single;
    if (transformed) {
        painter.save();
        switch (line.renderMode) {
        case BufferLine::RenderLineMode::single:
            break;
        case BufferLine::RenderLineMode::doubleWidth:
            // Only x is stretched, about the left edge: with cells 8 wide, column 5 moves from 40
            // to 80. The height stays one row.
            painter.scale(2, 1);
            break;
        case BufferLine::RenderLineMode::doubledTop:
        case BufferLine::RenderLineMode::doubledDown: {
            // Twice the size about the top edge (the row shows the upper half) or about the
            // bottom edge (the lower half).
            const double anchor = line.renderMode == BufferLine::RenderLineMode::doubledTop ? top : bottom;
            // Set before the scaling, so the clip is one row high in view units. Without it the
            // half that does not belong here would paint over the neighbouring row.
            painter.setClipRect(QRectF(0, top, pass.viewWidth, h), Qt::IntersectClip);
            // Together the three steps map y to anchor + 2 * (y - anchor). For a row from 40 to
            // 60, the top anchor sends 40 to 50 onto 40 to 60; the bottom anchor does the same
            // with 50 to 60.
            painter.translate(0, anchor);
            painter.scale(2, 2);
            painter.translate(0, -anchor);
            break;
        }
        }
    }

    // One layout serves all the layers, so they agree on columns and attributes.
    const RowTextLayout layout = view_.buildRowText(row, line, pass.bufferCols);
    drawRowBackgrounds(painter, pass, layout, top);
    drawRowImages(painter, pass, layout, RowImageLayer::belowText, top);
    drawBoxDrawings(layout.boxDrawings, painter, 0, top, pass.scale);
    drawBlockElements(layout.blockElements, painter, 0, top, pass.scale);
    drawRowText(painter, pass, layout, bottom - pass.baselineOffset);
    drawRowImages(painter, pass, layout, RowImageLayer::placeholders, top);
    drawRowImages(painter, pass, layout, RowImageLayer::aboveText, top);
    drawRowImages(painter, pass, layout, RowImageLayer::inlineImages, top);

    if (transformed)
        painter.restore();
}

void TerminalPainter::drawRowBackgrounds(QPainter& painter, const DrawPass& pass, const RowTextLayout& layout, double top)
{
    const double w = pass.cell.width();
    const double h = pass.cell.height();
    painter.save();
    // Antialiased edges at fractional cell borders would blend with what lies beneath and leave
    // faint seams between neighbouring fills.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Neighbouring runs of one colour are filled as one rectangle.
    std::optional<QColor> pendingColor;
    double pendingX = 0;
    double pendingRight = 0;
    // Paints the gathered rectangle, if there is one, and leaves none pending, so calling it with
    // nothing gathered is harmless.
    const auto flush = [&] {
        if (pendingColor)
            painter.fillRect(QRectF(pendingX, top, pendingRight - pendingX, h), *pendingColor);
        pendingColor.reset();
    };
    for (const ViewLineSegment& segment : layout.segments) {
        for (const ViewLineSegment::Run& run : segment.attributedString.runs) {
            if (run.characterSpan <= 0 || !run.attributes)
                continue;
            // A selection colour replaces the run's own background. value_or returns a new colour,
            // and binding it to the const reference keeps it alive for this turn of the loop.
            const QColor& color = run.attributes->selectionBackground.value_or(run.attributes->background);
            // Runs count characters, not columns. In a segment at column 10 with two-column
            // characters, a run of 2 from character 3 covers columns 16 to 20, the end not
            // included.
            const std::int64_t startColumn = segment.column + run.firstCharacter * segment.columnWidth;
            const std::int64_t endColumn = startColumn + run.characterSpan * segment.columnWidth;
            const double x = static_cast<double>(startColumn) * w;
            // The last column's background runs on to the view's right edge.
            const double right
                = endColumn >= pass.terminalCols ? std::max(pass.viewWidth, x) : static_cast<double>(endColumn) * w;
            // Exact comparison of the edges works because both are the same column number times
            // the same width. A skipped run leaves a gap, so the test fails and a new rectangle
            // starts.
            if (pendingColor && *pendingColor == color && pendingRight == x) {
                pendingRight = right;
                continue;
            }
            flush();
            pendingColor = color;
            pendingX = x;
            pendingRight = right;
        }
    }
    flush();
    painter.restore();
}

// Gathers each run's glyphs by font, draws them, then puts the run's decorations on top. Cells
// whose text is not in the glyph cache go through newText, which may refuse them once the budget
// is spent.
void TerminalPainter::drawRowText(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, double baseline)
{
    const double w = pass.cell.width();
    // Rows drawn with a transform place columns elsewhere: they are drawn whole.
    const bool transformed = painter.worldTransform().type() != QTransform::TxNone;
    // Keeps a cell when it, or a second cell to its right, reaches into the text range.
    const auto visible = [&](double cellX) {
        return transformed || (cellX + 2 * w >= pass.textLeft && cellX <= pass.textRight);
    };
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const ViewLineSegment& segment : layout.segments) {
        const ViewLineSegment::AttributedString& text = segment.attributedString;
        for (const ViewLineSegment::Run& run : text.runs) {
            // Invisible text loses its underline and strikethrough as well as its glyphs; its
            // background was painted earlier.
            if (!run.attributes || run.attributes->invisible)
                continue;
            const TextAttributes& attributes = *run.attributes;
            const auto slot = static_cast<std::size_t>(attributes.fontVariant);
            pass.cellOrigins.clear();
            bool anyGlyph = false;
            for (std::int64_t i = run.firstCharacter; i < run.firstCharacter + run.characterSpan; ++i) {
                const double cellX = static_cast<double>(segment.column + i * segment.columnWidth) * w;
                if (!visible(cellX))
                    continue;
                // Recorded before the blank and budget checks below, so the underline has no holes
                // at spaces or at cells still waiting for glyphs.
                pass.cellOrigins.emplace_back(cellX, baseline);
                const QStringView character = text.character(i);
                if (character.size() == 1 && character[0] == QLatin1Char(' '))
                    continue;
                std::span<const CellGlyphCache::Glyph> cellGlyphs;
                // Text already shaped costs no budget; only a miss goes on to newText.
                if (const auto* shaped = glyphCache_.shaped(character, slot)) {
                    cellGlyphs = *shaped;
                } else if (const auto made = newText(painter, pass, character, slot, attributes.foreground,
                               QPointF(cellX, baseline), transformed)) {
                    cellGlyphs = *made;
                } else {
                    // The other cells of the row are still drawn. drawRows sees the flag and adds
                    // the whole row to the area to repaint.
                    pass.rowDeferred = true;
                    ++pass.cellsDeferred;
                    continue;
                }
                // Every glyph of the cell's text sits relative to this cell, whatever the
                // number of glyphs its cluster shaped to.
                for (const CellGlyphCache::Glyph& glyph : cellGlyphs) {
                    // Font numbers come from the glyph cache and can grow as text is shaped, so
                    // the lists grow to match. Both are resized together because they share one
                    // index.
                    if (glyph.font >= pass.glyphIndexes.size()) {
                        pass.glyphIndexes.resize(glyph.font + 1);
                        pass.glyphPositions.resize(glyph.font + 1);
                    }
                    pass.glyphIndexes[glyph.font].push_back(glyph.index);
                    pass.glyphPositions[glyph.font].push_back(QPointF(cellX, baseline) + glyph.offset);
                    anyGlyph = true;
                }
            }
            // Glyphs are drawn once per font for the whole run instead of cell by cell. A run of
            // blanks has nothing in the lists but may still need its decorations.
            if (anyGlyph) {
                painter.setPen(attributes.foreground);
                for (std::size_t font = 0; font < pass.glyphIndexes.size(); ++font) {
                    if (pass.glyphIndexes[font].isEmpty())
                        continue;
                    const auto key = static_cast<std::uint32_t>(font);
                    // Fonts that coverageGlyphs_ claims are drawn glyph by glyph through it, but
                    // just in rows without a transform; the test matches the one in newText, so
                    // what was prepared there is what is drawn here.
                    if (!transformed && coverageGlyphs_.drawsFont(key, glyphCache_.font(key))) {
                        for (qsizetype i = 0; i < pass.glyphIndexes[font].size(); ++i)
                            coverageGlyphs_.draw(painter, glyphCache_.font(key), key, pass.glyphIndexes[font][i],
                                pass.glyphPositions[font][i], attributes.foreground, pass.scale);
                        pass.glyphIndexes[font].clear();
                        pass.glyphPositions[font].clear();
                        continue;
                    }
                    QGlyphRun glyphs;
                    glyphs.setRawFont(glyphCache_.font(static_cast<std::uint32_t>(font)));
                    glyphs.setGlyphIndexes(pass.glyphIndexes[font]);
                    glyphs.setPositions(pass.glyphPositions[font]);
                    painter.drawGlyphRun(QPointF(0, 0), glyphs);
                    // Each list must be empty again before the next run, or its glyphs would be
                    // drawn a second time in that run's colour.
                    pass.glyphIndexes[font].clear();
                    pass.glyphPositions[font].clear();
                }
            }
            if (attributes.underline || attributes.strikethrough)
                drawDecorations(attributes, pass.cellOrigins, static_cast<double>(segment.columnWidth) * w, painter,
                    pass.scale);
        }
    }
}

// Shapes a text the cache does not hold and readies its glyphs ahead of the real draw, so that the
// cost is measured here. Returns nothing when the budget is spent, and the caller then defers the
// cell.
std::optional<std::span<const CellGlyphCache::Glyph>> TerminalPainter::newText(QPainter& painter, DrawPass& pass,
    QStringView text, std::size_t slot, const QColor& color, QPointF origin, bool transformed)
{
    // Both conditions must hold to refuse, so a pass gets its minimum number of texts done however
    // slow they are, and repeated passes make progress. The test comes before the work, so the
    // last text may overrun the budget.
    if (pass.newTexts >= NewGlyphBudget::textsAtLeast && static_cast<double>(pass.newTextNs) >= pass.newTextBudgetNs)
        return std::nullopt;
    const std::uint64_t start = view_.uptimeNanoseconds();
    const std::span<const CellGlyphCache::Glyph> glyphs = glyphCache_.glyphs(text, slot);
    if (!pass.rasterPainter) {
        // Big enough for a wide glyph at three device pixels a unit.
        if (rasterCanvas_.isNull())
            rasterCanvas_ = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
        pass.rasterPainter.emplace(&rasterCanvas_);
    }
    // Nothing here reads the canvas back; glyphs may overwrite each other on it, since drawing
    // them is what fills Qt's glyph cache.
    QPainter& canvas = *pass.rasterPainter;
    // Hints and colour follow the real draw, so the glyph is rendered the same way in both places.
    canvas.setRenderHints(painter.renderHints());
    canvas.setPen(color);
    // Qt's glyph cache keys a glyph by the transform (less its translation) and the glyph's
    // sub-pixel place: each is drawn with the frame's transform, moved by whole device pixels.
    const QTransform device = painter.combinedTransform();
    for (const CellGlyphCache::Glyph& glyph : glyphs) {
        const QRawFont& font = glyphCache_.font(glyph.font);
        if (!transformed && coverageGlyphs_.drawsFont(glyph.font, font)) {
            // Such a glyph is not drawn through Qt's glyph runs later, so it is prepared in its
            // own cache and skips the canvas.
            coverageGlyphs_.prepare(font, glyph.font, glyph.index, color, pass.scale);
            continue;
        }
        const QPointF at = origin + glyph.offset;
        // For a device position of (300.25, 50.5) the shift is (-204, 110), which puts the glyph
        // at (96.25, 160.5): inside the canvas, with its fractions unchanged.
        const QPointF onDevice = device.map(at);
        canvas.setWorldTransform(
            device * QTransform::fromTranslate(96 - std::floor(onDevice.x()), 160 - std::floor(onDevice.y())));
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({ glyph.index });
        run.setPositions({ at });
        canvas.drawGlyphRun(QPointF(0, 0), run);
    }
    // Covers shaping and rendering together; the next call compares the sum with the budget.
    pass.newTextNs += view_.uptimeNanoseconds() - start;
    ++pass.newTexts;
    return glyphs;
}

// Draws the underline and strikethrough of one run. Positions are baseline origins, so a positive
// offset lies below the baseline and a negative one above.
void TerminalPainter::drawDecorations(const TextAttributes& attributes, std::span<const QPointF> positions,
    double characterWidth, QPainter& context, double scale)
{
    if (positions.empty())
        return;
    // Lines run under the whole character, both cells of a wide one.
    const double cellWidth = std::ceil(characterWidth);
    context.save();
    context.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QLineF> lines;

    // A solid line under or through every position, `offset` below the baseline; touching
    // pieces are filled as one rectangle.
    const auto solid = [&](double offset, double t, const QColor& color) {
        std::optional<QRectF> pending;
        for (const QPointF& p : positions) {
            const QRectF piece(p.x(), p.y() + offset - t / 2, cellWidth, t);
            // Joining needs the same height and a left edge within the pending piece. Filled
            // separately, the overlaps would show as darker spots with a translucent colour.
            if (pending && pending->top() == piece.top() && piece.left() <= pending->right()) {
                pending->setRight(std::max(pending->right(), piece.right()));
                continue;
            }
            if (pending)
                context.fillRect(*pending, color);
            pending = piece;
        }
        if (pending)
            context.fillRect(*pending, color);
    };
    const auto linesAt = [&](double offset) {
        lines.clear();
        for (const QPointF& p : positions)
            lines.emplace_back(p.x(), p.y() + offset, p.x() + cellWidth, p.y() + offset);
    };

    if (attributes.underline) {
        const QColor& color = attributes.underline->color;
        // Underlines use the normal font's metrics whatever the run's variant, so a line stays
        // level and even across bold and italic text.
        const LineMetrics& normal = lineMetrics(TextAttributes::FontVariant::normal);
        const double t = snappedThickness(normal.underlineThickness, scale);
        switch (attributes.underline->style) {
        case UnderlineStyle::none:
            break;
        case UnderlineStyle::single:
            solid(normal.underlinePosition, t, color);
            break;
        case UnderlineStyle::double_: {
            solid(normal.underlinePosition, t, color);
            // The second line goes below the first; where that leaves the cell (the next row's
            // background would cover it) it goes above instead.
            const double below = normal.underlinePosition + 1 + t + t / 2;
            // With position 2, thickness 1 and 4 units below the baseline, the second line would
            // end at 4.5, so it moves up to offset 0. With 5 units there is room, and it goes to
            // offset 4.
            solid(normal.underlinePosition + (below <= normal.baselineOffset ? 1 + t : -(1 + t)), t, color);
            break;
        }
        case UnderlineStyle::dotted:
            underlinePatterns_.draw(context, UnderlinePatterns::Kind::dotted, positions, normal.underlinePosition,
                cellWidth, t, color, scale);
            break;
        case UnderlineStyle::dashed:
            underlinePatterns_.draw(context, UnderlinePatterns::Kind::dashed, positions, normal.underlinePosition,
                cellWidth, t, color, scale);
            break;
        case UnderlineStyle::curly:
            underlinePatterns_.draw(context, UnderlinePatterns::Kind::curly, positions, normal.underlinePosition,
                cellWidth, t, color, scale);
            break;
        }
    }

    if (attributes.strikethrough) {
        const TextAttributes::Strikethrough& strike = *attributes.strikethrough;
        const QColor& color = strike.color;
        const LineMetrics& font = lineMetrics(attributes.fontVariant);
        const double t = snappedThickness(font.underlineThickness, scale);
        // Places the line around half the x-height of the run's own font: an x-height of 7 and
        // thickness 1 give 4 units above the baseline.
        const double offset = -(font.xHeight + t) * 0.5;
        // The second turn is for doubled lines and sits 1 + t lower: with t of 1, offsets -4 and
        // -2.
        for (const double shift : { 0.0, 1 + t }) {
            if (shift != 0 && !strike.doubled)
                break;
            if (strike.dashed) {
                linesAt(offset + shift);
                strokeLines(context, lines, color, t, { 2, 2 }, Qt::FlatCap);
            } else {
                solid(offset + shift, t, color);
            }
        }
    }
    context.restore();
}

void TerminalPainter::drawBlockElements(std::span<const BlockElementRenderItem> items, QPainter& context, double originX,
    double originY, double scale)
{
    if (items.empty() || !view_.cellDimension())
        return;
    const QSizeF cell = *view_.cellDimension();
    for (const BlockElementRenderItem& item : items) {
        // A fully transparent colour would leave no mark, so the item is passed over.
        if (item.foregroundColor.alpha() == 0)
            continue;
        const double x = originX + static_cast<double>(item.column) * cell.width();
        drawBlockElementRects(context, item.rects, item.foregroundColor, x, originY,
            cell.width() * static_cast<double>(item.columnWidth), cell.height(), scale, view_.antiAliasCustomBlockGlyphs());
    }
}

void TerminalPainter::drawBoxDrawings(std::span<const BoxDrawingRenderItem> items, QPainter& context, double originX,
    double originY, double scale)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales; the code below divides by scale.
    if (items.empty() || !view_.cellDimension() || !(scale > 0))
        return;
    const QSizeF cell = *view_.cellDimension();
    context.save();
    context.setRenderHint(QPainter::Antialiasing, false);
    const std::int64_t thickness
        = boxDrawingBaseThicknessPx(lineMetrics(TextAttributes::FontVariant::normal).underlineThickness, scale);
    // Cells on whole device pixels, so lines land on the same pixels in every cell.
    const double cellWidthPx = std::max(1.0, std::round(cell.width() * scale));
    const double cellHeightPx = std::max(1.0, std::round(cell.height() * scale));
    const double y = std::round(originY * scale) / scale;
    for (const BoxDrawingRenderItem& item : items) {
        if (item.foregroundColor.alpha() == 0)
            continue;
        // Columns are multiplied in whole pixels and divided by the scale last, so rounding does
        // not differ from cell to cell: column 10 of 17-pixel cells starts at pixel 170.
        const double x = (cellWidthPx * static_cast<double>(item.column) + std::round(originX * scale)) / scale;
        drawBoxCharacter(item.codePoint, context, item.foregroundColor, thickness, x, y,
            cellWidthPx * static_cast<double>(item.columnWidth) / scale, cellHeightPx / scale, scale);
    }
    context.restore();
}

// Paints one layer of a row's pictures; drawRow calls it once per layer, at the point where that
// layer belongs in the stack. Placeholder cells take their own path, as their pictures come from
// placements and not from the row's image list.
void TerminalPainter::drawRowImages(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, RowImageLayer layer, double top)
{
    if (layer == RowImageLayer::placeholders) {
        drawPlaceholders(painter, pass, layout, top);
        return;
    }
    if (!layout.images)
        return;
    const RowImageLists lists = RowImageLists::of(layout.images);
    const std::vector<const AppleImage*>& chosen = layer == RowImageLayer::belowText ? lists.under
        : layer == RowImageLayer::aboveText                                          ? lists.over
                                                                                     : lists.other;
    // Pixel offsets apply to the layers below and above the text. An offset of 6 with picture
    // scale 1 on a window of 2 pixels per point moves the picture by 3 units.
    const bool offsets = layer != RowImageLayer::inlineImages;
    for (const AppleImage* image : chosen) {
        const double scale = image->scaleForCellHeight(pass.cell.height());
        // Not clipped to the cell: an offset picture reaches into its neighbours.
        const QRectF target(static_cast<double>(image->col()) * pass.cell.width()
                + (offsets ? static_cast<double>(image->kittyPixelOffsetX) * scale / pass.imageScale : 0),
            top + (offsets ? static_cast<double>(image->kittyPixelOffsetY) * scale / pass.imageScale : 0),
            static_cast<double>(image->pixelWidth()) * scale, static_cast<double>(image->pixelHeight()) * scale);
        painter.drawImage(target, image->image());
    }
}

// Each placeholder cell shows its own tile of a larger picture. The full picture's place is worked
// out from the cell and drawn clipped to that cell, so tiles line up without knowing of each
// other.
void TerminalPainter::drawPlaceholders(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, double top)
{
    if (layout.kittyPlaceholders.empty() || pass.placements.empty())
        return;
    const double w = pass.cell.width();
    const double h = pass.cell.height();
    for (const KittyPlaceholderCell& cell : layout.kittyPlaceholders) {
        const auto group = pass.placements.find(cell.imageId);
        if (group == pass.placements.end())
            continue;
        const KittyPlacementRecord* placement = nullptr;
        for (const KittyPlacementRecord& record : group->second) {
            // A placement id of 0 accepts any placement of the image. The cell's zero-based place
            // must lie within the grid, so column 3 needs at least 4 columns; the first record
            // that fits is used.
            if ((cell.placementId == 0 || record.placementId == cell.placementId) && record.cols > 0 && record.rows > 0
                && cell.placeholderCol < record.cols && cell.placeholderRow < record.rows) {
                placement = &record;
                break;
            }
        }
        if (!placement)
            continue;
        const QImage* image = view_.kittyImage(cell.imageId, pass.kittyImages);
        if (!image)
            continue;
        // Steps back from the cell to the picture's origin: a cell in column 12 showing picture
        // column 2 puts the left edge at column 10. The neighbour in column 13 showing column 3
        // arrives at the same place.
        const QRectF area(static_cast<double>(cell.col - cell.placeholderCol) * w + static_cast<double>(placement->pixelOffsetX) / pass.imageScale,
            top - static_cast<double>(cell.placeholderRow) * h + static_cast<double>(placement->pixelOffsetY) / pass.imageScale,
            static_cast<double>(placement->cols) * w, static_cast<double>(placement->rows) * h);
        // The negated form also skips NaN sizes, which would pass a plain test for zero or less.
        if (!(area.width() > 0) || !(area.height() > 0))
            continue;
        const QRectF fitted = GpuGeometry::aspectFitRect(QSizeF(image->size()), area);
        painter.save();
        // Keeps the tile inside its cell, so parts of the picture without a placeholder cell stay
        // unpainted. Intersecting preserves the clip already in force, such as that of a
        // double-height row.
        painter.setClipRect(QRectF(static_cast<double>(cell.col) * w, top, w, h), Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fitted, *image);
        painter.restore();
    }
}

} // namespace Marrowick

// Fonts, the cell size and the three passes that size the terminal: set-up, font change and
// frame change.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TerminalViewDelegate.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// Turns the font, line spacing and screen scale into a cell size, and the cell size into the
// terminal's columns and rows. The cell size in cellDimension_ is shared by all three passes and
// has to be computed before any grid is derived from it. Set-up creates or reconfigures the
// terminal, a font change resizes it in place, and a frame change resizes it when the whole-cell
// grid differs, after settling what becomes of the selection.
constexpr double maximumCellHeight = 8192;
constexpr int defaultFontPixelSize = 13;

// Whole cells that fit a length, toward zero; 0 for anything that is not a number.
std::int64_t cellsIn(double length, double cell)
{
    const double cells = std::trunc(length / cell);
    // Also catches an infinite quotient, as from a cell size of 0.
    if (!std::isfinite(cells))
        return 0;
    // Clamped before the cast, because converting a double outside the integer's range is
    // undefined. A length of 805 with cells of 9 gives 89.4 and so 89.
    return static_cast<std::int64_t>(std::clamp(cells, -1e9, 1e9));
}

} // namespace

TerminalView::FontSet TerminalView::FontSet::derivedFrom(const QFont& normal)
{
    // All four start as copies, so family and size stay equal and the variants differ in weight
    // and slant alone.
    FontSet set { normal, normal, normal, normal };
    set.bold.setBold(true);
    set.italic.setItalic(true);
    set.boldItalic.setBold(true);
    set.boldItalic.setItalic(true);
    return set;
}

const QFont& TerminalView::FontSet::variant(TextAttributes::FontVariant variant) const
{
    switch (variant) {
    case TextAttributes::FontVariant::normal:
        return normal;
    case TextAttributes::FontVariant::bold:
        return bold;
    case TextAttributes::FontVariant::italic:
        return italic;
    case TextAttributes::FontVariant::boldItalic:
        return boldItalic;
    }
    // Reached just for a value outside the enumeration.
    return normal;
}

TerminalView::FontMetrics TerminalView::FontMetrics::of(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The advance of one 'W' stands for every column, which fits fixed-pitch fonts. Negative
    // leading is raised to 0 so that it cannot make rows shorter than ascent plus descent.
    return FontMetrics {
        .ascent = metrics.ascent(),
        .descent = metrics.descent(),
        .leading = std::max(0.0, metrics.leading()),
        .advance = metrics.horizontalAdvance(QLatin1Char('W')),
    };
}

TerminalView::FontSet TerminalView::defaultFontSetValue()
{
    QFont font(QStringLiteral("JetBrains Mono"));
    font.setPixelSize(defaultFontPixelSize);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return FontSet::derivedFrom(font);
}

// Sets the fonts but not the cell size; one of the sizing passes has to follow before the new
// metrics count.
void TerminalView::defaultFontSet()
{
    fontSet_ = defaultFontSetValue();
    QWidget::setFont(fontSet_.normal);
}

QSizeF TerminalView::computeCellDimension(const FontMetrics& metrics, double lineSpacing, double scale)
{
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    double height = std::ceil((metrics.ascent + metrics.descent + metrics.leading) * lineSpacing);
    // Rounds up to whole device pixels, so cell edges fall on the pixel grid. At scale 1.5, a font
    // height of 16.6 becomes 17, then 25.5 pixels, then 26, which is 17.33 in view units; an
    // advance of 7.8 becomes 11.7, then 12, which is 8.
    height = std::ceil(height * scale) / scale;
    const double width = std::ceil(metrics.advance * scale) / scale;
    // NaN falls to the lower bounds.
    const double cellWidth = width >= 1 ? width : 1;
    const double cellHeight = height >= 1 ? std::min(maximumCellHeight, height) : 1;
    return QSizeF(cellWidth, cellHeight);
}

QSizeF TerminalView::computeFontDimensions() const
{
    return computeCellDimension(FontMetrics::of(fontSet_.normal), lineSpacing_, backingScaleFactor());
}

void TerminalView::resetCaches()
{
    attributeCache_->forgetAll();
}

void TerminalView::setTerminalFont(const QFont& font)
{
    // Replaced before applyFontMetrics, which measures fontSet_.
    fontSet_ = FontSet::derivedFrom(font);
    QWidget::setFont(fontSet_.normal);
    applyFontMetrics();
    deactivateSelection();
}

void TerminalView::setLineSpacing(double spacing)
{
    // Taken unchecked: a zero, negative or NaN spacing ends as a cell height of 1 in
    // computeCellDimension.
    lineSpacing_ = spacing;
    applyFontMetrics();
}

void TerminalView::resizeTerminal(std::int64_t cols, std::int64_t rows)
{
    if (!terminal_)
        return;
    terminal_->resize(cols, rows);
    // Passes on the size the terminal reports after the resize, not the one requested.
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->sizeChanged(*this, terminal_->cols(), terminal_->rows());
    refreshScroller();
}

void TerminalView::applyFontMetrics()
{
    resetCaches();
    cellDimension_ = computeFontDimensions();
    // A view without an area keeps the terminal's present grid.
    if (width() > 0 && height() > 0) {
        // The same usable width as the frame pass, so a later frame change does not reflow to a
        // different column count. No soft reset: a full-screen program keeps its modes, margins
        // and saved cursor through a font change.
        resizeTerminal(cellsIn(width() - scrollerWidth, cellDimension_->width()),
            cellsIn(height(), cellDimension_->height()));
    }
    if (caretView_ != nullptr) {
        // The caret keeps its corner, taken as the cell rectangle's corner plus the widget's
        // position, and takes the new cell size; updateCaretView places it again below.
        caretView_->setCellRect(QRectF(caretView_->cellRect().topLeft() + caretView_->pos(), *cellDimension_));
        caretView_->applyBlinkRule();
    }
    redrawAll();
    updateCaretView();
}

// Takes the width as given, with no scroller width removed, unlike applyFontMetrics.
void TerminalView::setupOptions(double width, double height)
{
    resetCaches();
    cellDimension_ = computeFontDimensions();
    const QSizeF cell = *cellDimension_;

    TerminalOptions options;
    // A size of 0 by 0 means no size is known yet: an existing terminal is not reconfigured, and a
    // new one starts with the default options.
    const bool zeroSize = width == 0 && height == 0;
    if (zeroSize && terminal_) {
        options = terminal_->options();
    } else if (!zeroSize) {
        options.cols = cellsIn(width, cell.width());
        options.rows = cellsIn(height, cell.height());
    }

    if (!terminal_) {
        terminal_ = std::make_unique<Terminal>(this, options, scheduler_);
    } else if (!zeroSize) {
        terminal_->setOptions(options);
        terminal_->configureFromOptions(false);
    }
    bindTerminal();

    // The terminal reports each colour back through setBackgroundColor/setForegroundColor, which
    // sets the native colours.
    terminal_->setBackgroundColor(Color::defaultBackground);
    terminal_->setForegroundColor(Color::defaultForeground);

    if (caretView_ != nullptr) {
        caretView_->setCellRect(QRectF(caretView_->cellRect().topLeft() + caretView_->pos(), cell));
        caretView_->applyBlinkRule();
    } else {
        // The integer rectangle is rounded up to cover a fractional cell; setCellRect then
        // supplies the exact size. The view is the parent and so owns the caret.
        caretView_ = new CaretView(QRect(0, 0, static_cast<int>(std::ceil(cell.width())),
                                       static_cast<int>(std::ceil(cell.height()))),
            terminal_->options().cursorStyle, this);
        caretView_->setCellRect(QRectF(QPointF(0, 0), cell));
        caretView_->show();
    }
    redrawAll();
}

QSize TerminalView::gridSizeFor(const QSize& size) const
{
    // The default QSize is -1 by -1, which resizeTerminalToFrame rejects as it does an empty grid.
    if (!cellDimension_)
        return {};
    return QSize(int(cellsIn(size.width() - scrollerWidth, cellDimension_->width())), int(cellsIn(size.height(), cellDimension_->height())));
}

bool TerminalView::resizeTerminalToFrame(const QSize& size)
{
    if (!cellDimension_ || !terminal_)
        return false;
    const QSize grid = gridSizeFor(size);
    const std::int64_t rows = grid.height();
    const std::int64_t cols = grid.width();
    if (cols <= 0 || rows <= 0)
        return false;
    // Most pixel-sized changes end here, before the selection or search is touched: with cells 8
    // wide, going from 800 to 803 usable pixels still gives 100 columns.
    if (cols == terminal_->cols() && rows == terminal_->rows())
        return false;
    // A find hit stays where only rows come or go (see deactivateSelectionForResize).
    const bool keepsFindHit = cols == terminal_->cols() && selectionIsFindHit();
    if (!keepsFindHit)
        deactivateSelection();
    terminal_->resize(cols, rows);
    if (keepsFindHit)
        followFindHit();
    invalidateSearch();
    if (terminalDelegate_ != nullptr)
        terminalDelegate_->sizeChanged(*this, cols, rows);
    refreshScroller();
    return true;
}

QRect TerminalView::caretFrame() const
{
    return caretView_ != nullptr ? caretView_->geometry() : QRect();
}

} // namespace Marrowick

#include "EditorUI/TextView/EditorTextView.h"

#include "EditorUI/TextView/EditorScrollBarColors.h"

#include "EditorUI/TextView/EditorFont.h"
#include "EditorUI/TextView/EditorTextViewAccessibility.h"
#include "EditorUI/TextView/EditorUndoChords.h"

#include "EditorEngine/TextDiffBuilder.h"
#include "EditorEngine/TextDocument.h"
#include "EditorEngine/Themes/EditorColor.h"
#include "EditorEngine/Themes/EditorMetrics.h"

#include "GuiText/TerminalFindPasteboard.h"

#include "Common/BackgroundWork.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QShowEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

#include <cmath>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

namespace {

constexpr double trailingPadding = 24;
constexpr int caretBlinkMs = 550;

bool isWordUnit(char16_t unit)
{
    if (QChar::isSurrogate(unit))
        return false;
    return QChar(unit).isLetterOrNumber() || unit == u'_';
}

bool isWhitespaceUnit(char16_t unit) { return unit == 9 || unit == 10 || unit == 13 || unit == 32; }

// The advance of "M", else the font's widest advance.
double monospaceAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(QLatin1Char('M'));
    return advance > 0 ? advance : metrics.maxWidth();
}

} // namespace

EditorTextView::EditorTextView(std::shared_ptr<EditableTextModel> document, EditorThemeRef theme, QWidget* parent)
    : QAbstractScrollArea(parent), document_(std::move(document)), theme_(std::move(theme))
{
    font_ = editorFont();
    charWidth_ = monospaceAdvance(font_);
    grid_ = MonospaceLineGrid { charWidth_, 4, 10 };
    foldMap_ = FoldMap(document_->lineCount(), {});
    linesLayout_.lineHeight = std::max(EditorMetrics::lineHeight(), 1.0);
    linesLayout_.lineCount = std::max<qint64>(document_->lineCount(), 0);
    lineBuilder_ = std::make_unique<EditorLineBuilder>(theme_, font_, charWidth_);
    topPadding_ = std::max(0.0, (EditorMetrics::lineHeight() - (lineBuilder_->ascent() + lineBuilder_->descent())) * 0.5);

    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(false);
    setObjectName(QStringLiteral("editor.textView"));
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, theme_->editorBackground());
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(false);

    blinkTimer_.setInterval(caretBlinkMs);
    connect(&blinkTimer_, &QTimer::timeout, this, [this] {
        caretVisible_ = !caretVisible_;
        updateCaretArea();
    });
    recomputeMaxLineWidth();
    updateFrameSize();
    EditorTextViewAccessibility::install();
}

EditorTextView::~EditorTextView() = default;

// ---- State from the host ----

void EditorTextView::setDocument(std::shared_ptr<EditableTextModel> document)
{
    document_ = std::move(document);
    longLine_ = {};
    tokens_.clear();
    tokenIndex_ = {};
    hiddenLines_.clear();
    preedit_.clear();
    rebuildFoldMap();
    pool_.rendered.clear();
    const qint64 length = document_->length();
    selectionModel_.anchor = std::min(selectionModel_.anchor, length);
    selectionModel_.head = std::min(selectionModel_.head, length);
    recomputeMaxLineWidth();
    updateFrameSize();
    updateVisibleLines();
}

void EditorTextView::applyTheme(EditorThemeRef theme)
{
    theme_ = std::move(theme);
    ++themeGeneration_;
    lineBuilder_ = std::make_unique<EditorLineBuilder>(theme_, editorFont(), charWidth_);
    deletedLineGlyphs_.clear();
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, theme_->editorBackground());
    viewport()->setPalette(palette);
    applyEditorScrollBarColors(*this, *theme_);
    pool_.rendered.clear();
    updateVisibleLines();
    viewport()->update();
}

void EditorTextView::applyTokens(QList<EditorSyntaxToken> tokens)
{
    tokens_ = std::move(tokens);
    rebuildTokenIndex();
    pool_.rendered.clear();
    updateVisibleLines();
}

void EditorTextView::setHiddenLines(const QList<EditorEngine::FoldingService::HiddenRun>& lines)
{
    if (lines == hiddenLines_)
        return;
    hiddenLines_ = lines;
    rebuildFoldMap();
    pool_.rendered.clear();
    updateVisibleLines();
}

void EditorTextView::setLineDecorations(const QList<EditorLineDecoration>& decorations)
{
    lineDecorations_.clear();
    for (const EditorLineDecoration& decoration : decorations)
        lineDecorations_.insert(decoration.line, decoration);
    updateVisibleLines();
}

void EditorTextView::setFindMatches(QList<EditorRange> matches, std::optional<qint64> activeIndex)
{
    if (matches == findMatches_ && activeIndex == findActiveMatchIndex_)
        return;
    findMatches_ = std::move(matches);
    findActiveMatchIndex_ = activeIndex;
    updateVisibleLines();
}

void EditorTextView::setGutter(double width, std::function<std::optional<qint64>(qint64)> lineNumber)
{
    gutterLineNumber_ = std::move(lineNumber);
    if (width == gutterWidth_)
        return;
    gutterWidth_ = width;
    grid_ = MonospaceLineGrid { charWidth_, 4, gutterWidth_ + 10 };
    updateFrameSize();
    updateVisibleLines();
}

void EditorTextView::setEditable(bool editable)
{
    if (editable == isEditable_)
        return;
    isEditable_ = editable;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    if (!editable)
        preedit_.clear();
    updateVisibleLines();
}

void EditorTextView::rebuildTokenIndex() { tokenIndex_ = LineTokenIndex::build(tokens_, *document_); }

void EditorTextView::rebuildFoldMap()
{
    foldMapLineCount_ = document_->lineCount();
    foldMap_ = FoldMap(foldMapLineCount_, hiddenLines_);
    linesLayout_.lineCount = std::max<qint64>(foldMap_.rowCount(), 0);
    // The rows the bands are anchored at may have moved.
    if (!deletionBlocks_.isEmpty() || !widgetRows_.isEmpty())
        rebuildGapItems();
    updateFrameSize();
}

// ---- Geometry ----

namespace {

qint64 longestLine(const TextBuffer& buffer)
{
    qint64 longest = 0;
    const auto lengths = buffer.lineContentLengths();
    for (qint64 i = 0; i < lengths.size(); ++i)
        longest = std::max(longest, lengths[i]);
    return longest;
}

} // namespace

void EditorTextView::recomputeMaxLineWidth()
{
    const auto widthFor = [this](qint64 longest) { return std::max(320.0, gutterWidth_ + 10 + double(longest) * charWidth_ + trailingPadding); };
    const qint64 generation = ++widthGeneration_;
    // Every line's length is asked for; a long document is measured on a worker, its rows
    // widening the view meanwhile as they are drawn.
    if (document_->lineCount() <= synchronousWidthLineLimit) {
        maxLineWidth_ = widthFor(longestLine(document_->makeTextBuffer()));
        return;
    }
    maxLineWidth_ = 320;
    auto* watcher = new QFutureWatcher<qint64>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, widthFor] {
        watcher->deleteLater();
        if (generation != widthGeneration_)
            return;
        maxLineWidth_ = std::max(maxLineWidth_, widthFor(watcher->future().result()));
        updateFrameSize();
    });
    watcher->setFuture(Common::runInBackground([snapshot = document_->makeTextBuffer()] { return longestLine(snapshot); }));
}

void EditorTextView::growMaxLineWidth(qint64 line)
{
    // A line of any length can be scrolled along to its end.
    const double width = double(std::max<qint64>(0, visualColumn(line, document_->lineContentLength(line)))) * grid_.charWidth + grid_.leadingPadding + trailingPadding;
    if (width > maxLineWidth_) {
        maxLineWidth_ = width;
        updateFrameSize();
    }
}

void EditorTextView::setObscuredBottom(double height)
{
    height = std::max(height, 0.0);
    if (height == obscuredBottom_)
        return;
    obscuredBottom_ = height;
    updateFrameSize();
}

void EditorTextView::updateFrameSize()
{
    // The last line can rise above what covers the viewport's bottom.
    const double height = std::max(linesLayout_.contentHeight(), linesLayout_.lineHeight) + obscuredBottom_;
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(int(std::ceil(charWidth_ * 4)));
    verticalScrollBar()->setSingleStep(int(std::ceil(linesLayout_.lineHeight)));
    // Scroll positions are ints: a line of hundreds of millions of characters ends the range early.
    const double width = std::min(maxLineWidth_, double(std::numeric_limits<int>::max() / 2));
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width)) - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - area.height()));
}

QPointF EditorTextView::scrollOffset() const { return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()); }

QRectF EditorTextView::viewportRect() const { return QRectF(scrollOffset(), QSizeF(viewport()->size())); }

qint64 EditorTextView::offsetAt(QPointF point) const
{
    const qint64 line = std::max<qint64>(1, foldMap_.line(linesLayout_.row(point.y())));
    const qint64 index = characterIndex(line, point.x());
    return document_->offset(line, index + 1);
}

QRectF EditorTextView::caretRect(qint64 offset) const
{
    const EditorPosition position = document_->position(offset);
    const qint64 v = visualColumn(position.line, position.column - 1);
    const qint64 row = linesLayout_.lineCount > 0 ? std::clamp<qint64>(foldMap_.row(position.line), 0, linesLayout_.lineCount - 1) : 0;
    return QRectF(grid_.leadingPadding + grid_.charWidth * double(std::max<qint64>(v, 0)), linesLayout_.rowTop(row), 2, linesLayout_.lineHeight);
}

std::optional<std::pair<qint64, qint64>> EditorTextView::tokenizationLineRange() const
{
    const auto rows = linesLayout_.visibleRange(viewportRect());
    if (!rows)
        return std::nullopt;
    const qint64 a = foldMap_.line(rows->first);
    const qint64 b = foldMap_.line(rows->second);
    const qint64 lo = std::min(a, b);
    const qint64 hi = std::max(a, b);
    qint64 margin = 2 * (hi - lo);
    if (margin < 101)
        margin = 100;
    return std::pair<qint64, qint64> { std::max<qint64>(lo - margin, 1), std::min(hi + margin, document_->lineCount()) };
}

qint64 EditorTextView::pageLineCount() const
{
    return std::max<qint64>(1, qint64(double(viewport()->height()) / linesLayout_.lineHeight) - 1);
}

// ---- Drawing ----

QString EditorTextView::lineString(qint64 line) const
{
    if (document_->lineContentLength(line) <= EditorLineBuilder::lengthLimit)
        return document_->lineText(line);
    const qint64 revision = document_->lineRevision(line);
    if (longLine_.document != document_.get() || longLine_.line != line || longLine_.revision != revision) {
        longLine_ = { document_.get(), line, revision, document_->lineText(line), true };
        longLine_.hasTabs = longLine_.text.contains(u'\t');
    }
    return longLine_.text;
}

bool EditorTextView::longLineHasTabs(qint64 line) const
{
    (void)lineString(line);
    return longLine_.line != line || longLine_.document != document_.get() || longLine_.hasTabs;
}

qint64 EditorTextView::visualColumn(qint64 line, qint64 index) const
{
    const QString text = lineString(line);
    if (text.size() > EditorLineBuilder::lengthLimit && !longLineHasTabs(line))
        return std::clamp<qint64>(index, 0, text.size());
    return grid_.visualColumn(index, text);
}

qint64 EditorTextView::characterIndex(qint64 line, double x) const
{
    const QString text = lineString(line);
    if (text.size() > EditorLineBuilder::lengthLimit && !longLineHasTabs(line)) {
        // The grid's rule: the left half of a unit gives the index before it.
        const double t = (x - grid_.leadingPadding) / grid_.charWidth;
        return std::clamp<qint64>(qint64(std::ceil(t - 0.5)), 0, text.size());
    }
    return grid_.characterIndex(x, text);
}

EditorLineBuilder::Window EditorTextView::lineWindow(qint64 line, const QRectF& view) const
{
    const qint64 length = document_->lineContentLength(line);
    if (length <= EditorLineBuilder::lengthLimit)
        return { 0, length, 0 };
    // The columns in sight, widened to steps of 256 so that small scrolls keep the window.
    constexpr qint64 step = 256;
    const qint64 first = qint64(std::floor((view.left() - grid_.leadingPadding) / grid_.charWidth));
    const qint64 last = qint64(std::ceil((view.right() - grid_.leadingPadding) / grid_.charWidth));
    const qint64 from = std::max<qint64>(0, first) / step * step;
    const qint64 to = (std::max<qint64>(0, last) / step + 1) * step;
    return EditorLineBuilder::window(lineString(line), from, to, grid_.tabSize, longLineHasTabs(line));
}

void EditorTextView::renderLine(qint64 line, EditorLineGlyphs& layer, const LineRenderInput& input)
{
    if (input.windowEnd > 0) {
        layer = lineBuilder_->build(lineString(line), tokenIndex_.pieces(line), { input.windowStart, input.windowEnd, visualColumn(line, input.windowStart) });
    } else {
        layer = lineBuilder_->build(document_->lineText(line), tokenIndex_.pieces(line));
    }
    pool_.rendered.insert(line, input);
    ++renderedLineCount_;
    growMaxLineWidth(line);
}

void EditorTextView::appendRangeRects(qint64 from, qint64 to, EditorDisplayItem::Layer layer, const QColor& color, qint64 firstRow, qint64 lastRow,
    bool coverBreaks)
{
    const EditorPosition start = document_->position(from);
    const EditorPosition end = document_->position(to);
    // Only lines in sight get a rectangle: a select-all over a huge file stays a few dozen.
    const qint64 firstLine = std::max(start.line, foldMap_.line(firstRow));
    const qint64 lastLine = std::min(end.line, foldMap_.line(lastRow));
    for (qint64 line = firstLine; line <= lastLine; ++line) {
        if (foldMap_.visibleLines && !std::binary_search(foldMap_.visibleLines->begin(), foldMap_.visibleLines->end(), line))
            continue;
        qint64 startIndex = line == start.line ? std::max<qint64>(0, start.column - 1) : 0;
        qint64 endIndex = line == end.line ? std::max<qint64>(0, end.column - 1) : document_->lineContentLength(line);
        double extra = coverBreaks && line < end.line ? charWidth_ : 0;
        double x = 0;
        double right = 0;
        if (const auto window = longLineWindows_.constFind(line); window != longLineWindows_.cend()) {
            // Only the part laid out is measured: a long line's ranges outside it are not in sight.
            if (endIndex < window->start || startIndex > window->end)
                continue;
            if (endIndex > window->end)
                extra = 0;
            startIndex = std::max(startIndex, window->start);
            endIndex = std::min(endIndex, window->end);
            const QString text = lineString(line);
            const QStringView laidOut = QStringView(text).mid(window->start, window->end - window->start);
            // Tab stops count from the line's start, so the walk starts at the window's column.
            const auto column = [&](qint64 index) {
                qint64 v = window->column;
                for (qint64 i = 0; i < index - window->start && i < laidOut.size(); ++i)
                    v = laidOut[i] == u'\t' ? (v / grid_.tabSize + 1) * grid_.tabSize : v + 1;
                return v;
            };
            x = grid_.x(column(startIndex));
            right = grid_.x(column(endIndex));
        } else {
            const QString text = document_->lineText(line);
            x = grid_.x(grid_.visualColumn(std::min<qint64>(text.size(), startIndex), text));
            right = grid_.x(grid_.visualColumn(std::min<qint64>(text.size(), endIndex), text));
        }
        displayList_.items.append(
            { layer, QRectF(x, linesLayout_.rowTop(foldMap_.row(line)), std::max(2.0, right - x + extra), linesLayout_.lineHeight), color, line, {} });
    }
}

void EditorTextView::updateVisibleLines()
{
    ++visibleLinePasses_;
    const QRectF view = viewportRect();
    const auto rows = linesLayout_.visibleRange(view);
    if (!rows) {
        pool_.unmountAll();
        displayList_.items.clear();
        viewport()->update();
        return;
    }
    const auto [lo, hi] = *rows;
    const QList<EditorDisplayItem> previous = std::exchange(displayList_.items, {});
    QSet<qint64> rebuilt;
    QSet<qint64> lines;
    longLineWindows_.clear();
    for (qint64 r = lo; r <= hi; ++r) {
        const qint64 line = foldMap_.line(r);
        lines.insert(line);
        if (document_->lineContentLength(line) > EditorLineBuilder::lengthLimit)
            longLineWindows_.insert(line, lineWindow(line, view));
    }
    pool_.recycle(lines);

    using Layer = EditorDisplayItem::Layer;

    // Diff tints of whole lines and their changed columns.
    appendDiffDecorations(lo, hi);

    // Find matches, current one opaque, the others at 0.35: those on the lines in sight, found by
    // a binary search, as a search of a big file can give a million.
    const qint64 firstLine = foldMap_.line(lo);
    const qint64 lastLine = foldMap_.line(hi);
    const auto firstMatch = std::partition_point(findMatches_.cbegin(), findMatches_.cend(), [&](const EditorRange& match) {
        return match.end.line < firstLine;
    });
    for (qsizetype i = firstMatch - findMatches_.cbegin(); i < findMatches_.size() && findMatches_[i].start.line <= lastLine; ++i) {
        if (const auto window = longLineWindows_.constFind(findMatches_[i].start.line); window != longLineWindows_.cend()
            && findMatches_[i].end.line == findMatches_[i].start.line
            && (findMatches_[i].end.column - 1 < window->start || findMatches_[i].start.column - 1 > window->end))
            continue;
        const qint64 from = document_->offset(findMatches_[i].start.line, findMatches_[i].start.column);
        const qint64 to = document_->offset(findMatches_[i].end.line, findMatches_[i].end.column);
        if (from >= to)
            continue;
        const bool current = findActiveMatchIndex_ && *findActiveMatchIndex_ == i;
        appendRangeRects(from, to, Layer::findHighlight, current ? theme_->selectionColor() : EditorColor(theme_->selectionColor()).withAlpha(0.35).resolved(), lo, hi, false);
    }

    if (!selectionModel_.isEmpty())
        appendRangeRects(selectionModel_.lower(), selectionModel_.upper(), Layer::selection, theme_->selectionColor(), lo, hi, true);

    // Rows: rebuilt only when what they were built from changed.
    for (qint64 r = lo; r <= hi; ++r) {
        const qint64 line = foldMap_.line(r);
        LineRenderInput input { document_->lineRevision(line), LineRenderInput::signature(tokenIndex_.pieces(line)), themeGeneration_,
            std::nullopt, false };
        if (const auto window = longLineWindows_.constFind(line); window != longLineWindows_.cend()) {
            input.windowStart = window->start;
            input.windowEnd = window->end;
        }
        auto mounted = pool_.mounted.constFind(line);
        EditorLineLayerPool::Layer layer;
        if (mounted == pool_.mounted.constEnd()) {
            layer = pool_.dequeue();
            pool_.mounted.insert(line, layer);
        } else {
            layer = *mounted;
        }
        const auto recorded = pool_.rendered.constFind(line);
        if (recorded == pool_.rendered.constEnd() || !(*recorded == input)) {
            renderLine(line, *layer, input);
            rebuilt.insert(line);
        }
        const double top = std::round(linesLayout_.rowTop(r) + topPadding_);
        // The rectangle covers the columns laid out (at least 8192 points from its left edge) and
        // changes only when they do, so unchanged rows are never painted again as the view scrolls.
        const double left = std::round(gutterWidth_ + 10) + double(layer->firstColumn) * charWidth_;
        const double width = std::max(8192.0 - (gutterWidth_ + 10), double(layer->endColumn - layer->firstColumn + 1) * charWidth_);
        displayList_.items.append({ Layer::text, QRectF(left, top, width, linesLayout_.lineHeight), {}, line, {} });
    }

    const QRectF caret = caretRect(selectionModel_.head);
    if (!preedit_.isEmpty() && isEditable_)
        displayList_.items.append(
            { Layer::preedit, QRectF(caret.left(), caret.top(), double(preedit_.size()) * charWidth_, caret.height()), theme_->textForeground(), 0, preedit_ });
    if (selectionModel_.isEmpty() && isEditable_ && hasFocus())
        displayList_.items.append({ Layer::caret, QRectF(caret.left() + (preedit_.isEmpty() ? 0 : double(preedit_.size()) * charWidth_), caret.top(), 2,
                                                      caret.height()),
            theme_->insertionPointColor(), 0, {} });

    if (gutterWidth_ > 0) {
        for (qint64 r = lo; r <= hi; ++r) {
            const qint64 line = foldMap_.line(r);
            const std::optional<qint64> number = gutterLineNumber_ ? gutterLineNumber_(line) : std::optional<qint64>(line);
            if (!number)
                continue;
            displayList_.items.append({ Layer::gutter, QRectF(0, std::round(linesLayout_.rowTop(r) + topPadding_), std::max(0.0, gutterWidth_ - 8), linesLayout_.lineHeight),
                theme_->lineNumberColor(), line, QString::number(*number) });
        }
    }

    // The bands between lines of a diff, then the sticky header.
    appendGapRows(view);
    // Painting walks the list: back to front.
    std::stable_sort(displayList_.items.begin(), displayList_.items.end(),
        [](const EditorDisplayItem& a, const EditorDisplayItem& b) { return a.layer < b.layer; });

    if (onCaretRectChange)
        onCaretRectChange(caret.translated(-view.topLeft()));
    invalidateChanges(previous, rebuilt);
}

namespace {

bool sameItem(const EditorDisplayItem& a, const EditorDisplayItem& b)
{
    return a.layer == b.layer && a.rect == b.rect && a.color == b.color && a.line == b.line && a.label == b.label && a.italic == b.italic
        && a.glyphs == b.glyphs && a.spans == b.spans;
}

size_t qHash(const EditorDisplayItem& item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.layer), item.line, item.rect.x(), item.rect.y(), item.rect.width(), item.color.rgba());
}

} // namespace

void EditorTextView::invalidateChanges(const QList<EditorDisplayItem>& previous, const QSet<qint64>& rebuilt)
{
    // Only what changed is painted again: items that came, went or moved, and rows whose glyphs
    // were rebuilt. A horizontal scroll moves the fixed gutter against the text: all of it.
    if (scrollOffset().x() != paintedScrollX_) {
        paintedScrollX_ = scrollOffset().x();
        if (gutterWidth_ > 0) {
            viewport()->update();
            return;
        }
    }
    QMultiHash<size_t, const EditorDisplayItem*> before;
    for (const EditorDisplayItem& item : previous)
        before.insert(qHash(item), &item);
    QRegion dirty;
    const QPointF origin = scrollOffset();
    const auto add = [&](const EditorDisplayItem& item) {
        QRectF rect = item.rect;
        if (item.layer == EditorDisplayItem::Layer::text)
            rect = QRectF(0, rect.top() - topPadding_, std::max(rect.right(), double(viewport()->width()) + origin.x()), linesLayout_.lineHeight);
        if (item.layer == EditorDisplayItem::Layer::gutter)
            rect = QRectF(origin.x(), rect.top() - topPadding_, gutterWidth_, linesLayout_.lineHeight);
        dirty += rect.translated(-origin).toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    QSet<const EditorDisplayItem*> matched;
    for (const EditorDisplayItem& item : displayList_.items) {
        bool found = false;
        for (auto it = before.constFind(qHash(item)); it != before.constEnd() && it.key() == qHash(item); ++it) {
            if (sameItem(**it, item) && !matched.contains(*it)) {
                matched.insert(*it);
                found = true;
                break;
            }
        }
        if (!found || (item.layer == EditorDisplayItem::Layer::text && rebuilt.contains(item.line)))
            add(item);
    }
    for (const EditorDisplayItem& item : previous) {
        if (!matched.contains(&item))
            add(item);
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void EditorTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), theme_->editorBackground());
    const QPointF origin = scrollOffset();
    const QRectF exposed = QRectF(event->rect()).translated(origin);
    painter.translate(-origin);
    using Layer = EditorDisplayItem::Layer;
    for (const EditorDisplayItem& item : displayList_.items) {
        const bool rowWide = item.layer == Layer::text || item.layer == Layer::gutter;
        if (!(rowWide ? item.rect.top() - topPadding_ < exposed.bottom() && item.rect.top() - topPadding_ + item.rect.height() > exposed.top()
                      : item.rect.intersects(exposed)))
            continue;
        switch (item.layer) {
        case Layer::gapBackground:
        case Layer::diffDecoration:
        case Layer::findHighlight:
        case Layer::selection:
        case Layer::stickyHeaderBackground:
        case Layer::stickyHeaderSeparator:
            painter.fillRect(item.rect, item.color);
            break;
        case Layer::gapText:
        case Layer::stickyHeaderText:
            paintLabel(painter, item);
            break;
        case Layer::text: {
            const auto layer = pool_.mounted.constFind(item.line);
            if (layer == pool_.mounted.constEnd())
                break;
            const QPointF baseline(item.rect.left(), item.rect.top() + lineBuilder_->ascent());
            painter.save();
            painter.setClipRect(QRectF(item.rect.left(), item.rect.top() - topPadding_, item.rect.width(), item.rect.height()));
            for (const auto& run : (*layer)->runs) {
                painter.setPen(run.color);
                painter.drawGlyphRun(baseline, run.glyphs);
            }
            painter.restore();
            break;
        }
        case Layer::preedit: {
            painter.fillRect(item.rect, theme_->editorBackground());
            QFont font = lineBuilder_->font();
            font.setUnderline(true);
            painter.setFont(font);
            painter.setPen(item.color);
            painter.drawText(QPointF(item.rect.left(), item.rect.top() + topPadding_ + lineBuilder_->ascent()), item.label);
            break;
        }
        case Layer::caret:
            if (caretVisible_)
                painter.fillRect(item.rect, item.color);
            break;
        case Layer::gutter:
            painter.save();
            painter.translate(origin.x(), 0);
            painter.fillRect(QRectF(0, item.rect.top() - topPadding_, gutterWidth_, item.rect.height()), theme_->gutterBackground());
            painter.setFont(lineBuilder_->font());
            painter.setPen(item.color);
            painter.drawText(item.rect, Qt::AlignRight | Qt::AlignTop, item.label);
            painter.restore();
            break;
        }
    }
}

void EditorTextView::paintLabel(QPainter& painter, const EditorDisplayItem& item) const
{
    const QPointF baseline(item.rect.left(), item.rect.top() + lineBuilder_->ascent());
    painter.save();
    painter.setClipRect(QRectF(item.rect.left(), item.rect.top() - topPadding_, item.rect.width(), item.rect.height()), Qt::IntersectClip);
    if (item.glyphs) {
        for (const auto& run : item.glyphs->runs) {
            painter.setPen(run.color);
            painter.drawGlyphRun(baseline, run.glyphs);
        }
    } else {
        QFont font = lineBuilder_->font();
        font.setItalic(item.italic);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        QPointF at = baseline;
        for (const EditorDisplayItem::Span& span : item.spans.isEmpty() ? QList<EditorDisplayItem::Span> { { item.label, item.color } } : item.spans) {
            painter.setPen(span.color);
            painter.drawText(at, span.text);
            at.rx() += metrics.horizontalAdvance(span.text);
        }
    }
    painter.restore();
}

void EditorTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateFrameSize();
    updateVisibleLines();
    applyPendingScroll();
}

void EditorTextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    applyPendingScroll();
}

void EditorTextView::applyPendingScroll()
{
    // A reveal or a scroll asked for before the view had a size waits for it.
    if (!isVisible() || viewport()->height() <= 0)
        return;
    if (const auto placement = std::exchange(pendingReveal_, std::nullopt))
        revealCaret(*placement);
    if (const auto line = std::exchange(pendingScrollLine_, std::nullopt))
        scrollToLine(*line);
}

void EditorTextView::scrollContentsBy(int dx, int dy)
{
    // The drawn pixels move with the content; only the uncovered band and what changed is painted.
    if (dx == 0 || gutterWidth_ <= 0)
        viewport()->scroll(dx, dy);
    updateVisibleLines();
    if (onViewportChange)
        onViewportChange(scrollOffset());
}

// ---- Selection and scrolling ----

void EditorTextView::setSelection(qint64 anchor, qint64 head, bool reveal)
{
    const qint64 length = document_->length();
    selectionModel_ = { std::clamp<qint64>(anchor, 0, length), std::clamp<qint64>(head, 0, length) };
    if (reveal)
        revealCaret();
    updateVisibleLines();
    restartCaretBlink();
    publishPrimarySelection();
    if (onSelectionChange)
        onSelectionChange(selectionModel_.selection());
}

bool EditorTextView::scrollTo(QPointF point)
{
    const QPointF before = scrollOffset();
    horizontalScrollBar()->setValue(int(std::lround(point.x())));
    verticalScrollBar()->setValue(int(std::lround(point.y())));
    return scrollOffset() != before;
}

void EditorTextView::revealCaret(RevealPlacement placement)
{
    // A view not laid out yet has no size to reveal in: the reveal waits for its first real one.
    if (!isVisible() || viewport()->height() <= 0) {
        if (!pendingReveal_ || placement == RevealPlacement::top)
            pendingReveal_ = placement;
        return;
    }
    const QRectF c = caretRect(selectionModel_.head);
    const QRectF v = viewportRect();
    const double marginY = 2 * linesLayout_.lineHeight;
    // What floats over the viewport's bottom hides the lines under it.
    const double bottom = v.bottom() - std::min(obscuredBottom_, std::max(v.height() - c.height() - 2 * marginY, 0.0));
    double y = v.top();
    if (c.top() < v.top() + marginY || (placement == RevealPlacement::top && c.bottom() > bottom - marginY))
        y = c.top() - marginY;
    else if (c.bottom() > bottom - marginY)
        y = c.bottom() - (bottom - v.top()) + marginY;
    double x = v.left();
    if (c.left() < v.left() + 24)
        x = c.left() - 24;
    else if (c.right() > v.right() - 24)
        x = c.right() - v.width() + 24;
    scrollTo(QPointF(std::max(0.0, x), std::max(0.0, y)));
}

void EditorTextView::scrollToLine(qint64 line)
{
    if (!isVisible() || viewport()->height() <= 0) {
        pendingScrollLine_ = line;
        return;
    }
    const qint64 row = foldMap_.row(std::max<qint64>(line, 1));
    const double block = linesLayout_.blockHeight(row).value_or(0);
    const double y = linesLayout_.rowTop(row);
    // The band above the line shows from its top, or from the file's header in it: what comes
    // before that header ends the file above.
    double top = y - block;
    if (const auto items = gapItemsByRow_.constFind(row); items != gapItemsByRow_.constEnd()) {
        for (const GapItemLayout& item : *items) {
            if (std::holds_alternative<GapItemLayout::FileHeader>(item.kind)) {
                top += item.top;
                break;
            }
        }
    }
    scrollTo(QPointF(scrollOffset().x(), std::max(top, 0.0)));
}

// ---- Characters and words ----

// A CR LF pair is one line break: the caret never rests between its units, and one step or one
// deletion takes both, as a surrogate pair's two units are one character.
qint64 EditorTextView::characterOffsetAfter(qint64 i) const
{
    const qint64 length = document_->length();
    if (i >= length)
        return length;
    const auto unit = document_->character(i);
    if (i + 1 < length && ((unit && QChar::isHighSurrogate(*unit)) || (unit == u'\r' && document_->character(i + 1) == u'\n')))
        return i + 2;
    return i + 1;
}

qint64 EditorTextView::characterOffsetBefore(qint64 i) const
{
    if (i <= 0)
        return 0;
    const auto unit = document_->character(i - 1);
    if (i != 1 && ((unit && QChar::isLowSurrogate(*unit)) || (unit == u'\n' && document_->character(i - 2) == u'\r')))
        return i - 2;
    return i - 1;
}

qint64 EditorTextView::wordEnd(qint64 i) const
{
    const qint64 length = document_->length();
    if (i >= length)
        return length;
    qint64 j = i;
    while (j < length && isWhitespaceUnit(*document_->character(j)))
        ++j;
    while (j < length && isWordUnit(*document_->character(j)))
        ++j;
    return j == i ? std::min(i + 1, length) : j;
}

qint64 EditorTextView::wordStart(qint64 i) const
{
    if (i <= 0)
        return 0;
    qint64 j = i;
    while (j > 0 && isWhitespaceUnit(*document_->character(j - 1)))
        --j;
    while (j > 0 && isWordUnit(*document_->character(j - 1)))
        --j;
    return j == i ? i - 1 : j;
}

// ---- Moves ----

void EditorTextView::move(Move kind, bool forward, bool extend)
{
    const qint64 head = selectionModel_.head;
    qint64 target = head;
    switch (kind) {
    case Move::character:
        target = forward ? characterOffsetAfter(head) : characterOffsetBefore(head);
        break;
    case Move::word:
        target = forward ? wordEnd(head) : wordStart(head);
        break;
    case Move::lineBoundaryStart:
    case Move::lineBoundaryEnd: {
        const qint64 line = std::max<qint64>(1, document_->position(head).line);
        target = document_->offset(line, kind == Move::lineBoundaryStart ? 1 : document_->lineContentLength(line) + 1);
        break;
    }
    case Move::document:
        target = forward ? document_->length() : 0;
        break;
    case Move::line:
        moveVertically(forward ? 1 : -1, extend);
        return;
    case Move::page:
        moveVertically(forward ? pageLineCount() : -pageLineCount(), extend);
        return;
    }
    desiredColumn_.reset();
    target = std::max<qint64>(0, document_->clampedOffset(target));
    setSelection(extend ? selectionModel_.anchor : target, target, true);
}

void EditorTextView::moveVertically(qint64 rows, bool extend)
{
    const EditorPosition position = document_->position(selectionModel_.head);
    if (!desiredColumn_)
        desiredColumn_ = position.column;
    const qint64 row = foldMap_.row(position.line);
    const qint64 targetRow = rows < 0 ? std::max<qint64>(row + rows, 0) : std::min(row + rows, linesLayout_.lineCount - 1);
    const qint64 targetLine = foldMap_.line(targetRow);
    qint64 target = 0;
    if (targetLine == position.line)
        target = rows < 0 ? 0 : document_->length();
    else
        target = document_->offset(std::max<qint64>(targetLine, 1), std::max<qint64>(*desiredColumn_, 1));
    target = std::max<qint64>(0, document_->clampedOffset(target));
    setSelection(extend ? selectionModel_.anchor : target, target, true);
}

// ---- Edits ----

void EditorTextView::finishEdit(const TextChange& change, const Utf16Range& range)
{
    if (document_->lineCount() != foldMapLineCount_)
        rebuildFoldMap();
    growMaxLineWidth(document_->position(selectionModel_.head).line);
    updateFrameSize();
    // Revealing the caret first: when it scrolls, the scroll's pass is the only one.
    const qint64 passes = visibleLinePasses_;
    revealCaret();
    if (visibleLinePasses_ == passes)
        updateVisibleLines();
    restartCaretBlink();
    if (onEdit)
        onEdit(change, range, selectionModel_.selection());
    if (onSelectionChange)
        onSelectionChange(selectionModel_.selection());
}

void EditorTextView::replaceRange(qint64 location, qint64 length, const QString& text, qint64 anchor, qint64 head)
{
    const qint64 firstLine = document_->position(location).line;
    const qint64 lastLine = document_->position(location + length).line;
    const qint64 lineCount = document_->lineCount();
    const TextChange change = document_->replaceCharacters(location, length, text);
    if (const qint64 delta = document_->lineCount() - lineCount; delta != 0)
        followMovedLines(firstLine, lastLine, delta);
    const qint64 total = document_->length();
    selectionModel_ = { std::clamp<qint64>(anchor, 0, total), std::clamp<qint64>(head, 0, total) };
    finishEdit(change, Utf16Range { location, length });
}

void EditorTextView::followMovedLines(qint64 firstLine, qint64 lastLine, qint64 delta)
{
    tokenIndex_.followLines(firstLine, lastLine, delta);
    pool_.followLines(firstLine, lastLine, delta, [this](qint64 line) { return document_->lineRevision(line); });
    // The rows below the edit move by whole rows: their drawn pixels are moved, and the display
    // list they were painted from with them, so only what differs is painted again. With folds or
    // a diff's bands rows do not simply move by the lines added: there everything is compared
    // where it was.
    const double lineHeight = linesLayout_.lineHeight;
    if (!isVisible() || foldMap_.visibleLines || !gapItemsByRow_.isEmpty() || lineHeight != std::floor(lineHeight))
        return;
    const double scrollY = scrollOffset().y();
    const int top = int(linesLayout_.rowTop(lastLine) - scrollY);
    const int dy = int(delta * qint64(lineHeight));
    const int height = viewport()->height();
    const int from = std::max(0, std::min(top, top + dy));
    if (from >= height)
        return;
    viewport()->scroll(0, dy, QRect(0, from, viewport()->width(), height - from));
    for (EditorDisplayItem& item : displayList_.items) {
        const bool rowWide = item.layer == EditorDisplayItem::Layer::text || item.layer == EditorDisplayItem::Layer::gutter;
        if (item.rect.top() - (rowWide ? topPadding_ : 0) - scrollY >= top - 0.5) {
            item.rect.translate(0, dy);
            if (item.line > 0)
                item.line += delta;
        }
    }
}

void EditorTextView::replaceSelection(const QString& text)
{
    if (!isEditable_)
        return;
    const qint64 start = selectionModel_.lower();
    desiredColumn_.reset();
    replaceRange(start, selectionModel_.upper() - start, text, start + text.size(), start + text.size());
}

void EditorTextView::insertTypedText(const QString& text)
{
    if (!isEditable_ || text.isEmpty())
        return;
    const auto resolution = autoPair_.resolve(text, *document_, selectionModel_.selection());
    switch (resolution.kind) {
    case EditorAutoPairResolver::Resolution::Kind::edit: {
        const qint64 start = selectionModel_.lower();
        desiredColumn_.reset();
        replaceRange(start, selectionModel_.upper() - start, resolution.edit->replacement, std::max<qint64>(0, resolution.edit->anchor),
            std::max<qint64>(0, resolution.edit->head));
        return;
    }
    case EditorAutoPairResolver::Resolution::Kind::skipOver: {
        const qint64 next = selectionModel_.head + 1;
        desiredColumn_.reset();
        selectionModel_ = { next, next };
        updateVisibleLines();
        restartCaretBlink();
        if (onSelectionChange)
            onSelectionChange(selectionModel_.selection());
        return;
    }
    case EditorAutoPairResolver::Resolution::Kind::none:
        replaceSelection(text);
        return;
    }
}

void EditorTextView::performSmartEdit(EditorSmartEditCommand command)
{
    if (!isEditable_)
        return;
    const EditorSelection selection = selectionModel_.selection();
    const LineInfo line = document_->lineInfo(document_->position(selection.location).line);
    desiredColumn_.reset();
    if (const auto change = indentationPolicy_.smartEditChange(command, *document_, line, selection)) {
        replaceRange(change->range.location, change->range.length, change->replacement, change->caret, change->caret);
        return;
    }
    // The whole-text forms (indenting a block, outdenting) become one replacement.
    const TextBuffer buffer = document_->makeTextBuffer();
    const TextEditResult result = indentationPolicy_.apply(command, buffer, selection);
    const auto diff = TextDiffBuilder::diff(buffer, result.text);
    if (!diff) {
        setSelection(result.selection.location, result.selection.location, true);
        return;
    }
    replaceRange(diff->range.location, diff->range.length, diff->replacement, result.selection.location,
        result.selection.location + result.selection.length);
}

bool EditorTextView::deleteSelectionFirst()
{
    if (!isEditable_)
        return true;
    if (selectionModel_.isEmpty())
        return false;
    replaceSelection(QString());
    return true;
}

void EditorTextView::deleteBackward()
{
    if (deleteSelectionFirst())
        return;
    const qint64 caret = selectionModel_.head;
    if (caret == 0)
        return;
    Utf16Range range { characterOffsetBefore(caret), 0 };
    range.length = caret - range.location;
    if (const auto pair = autoPair_.backspaceRange(*document_, caret))
        range = *pair;
    desiredColumn_.reset();
    replaceRange(range.location, range.length, QString(), range.location, range.location);
}

void EditorTextView::deleteForward()
{
    if (deleteSelectionFirst())
        return;
    const qint64 caret = selectionModel_.head;
    if (caret >= document_->length())
        return;
    replaceRange(caret, characterOffsetAfter(caret) - caret, QString(), caret, caret);
}

void EditorTextView::deleteToOffset(qint64 target)
{
    if (deleteSelectionFirst())
        return;
    const qint64 from = std::min(selectionModel_.head, target);
    const qint64 to = std::max(selectionModel_.head, target);
    if (from == to)
        return;
    desiredColumn_.reset();
    replaceRange(from, to - from, QString(), from, from);
}

void EditorTextView::applyLineCommand(const std::function<std::optional<TextRangeEdit>(const TextDocument&, const EditorSelection&)>& command)
{
    if (!isEditable_)
        return;
    // The line commands work on a whole-text snapshot; they run on a user's command, not per key.
    const TextDocument snapshot(document_->text());
    if (const auto edit = command(snapshot, selectionModel_.selection())) {
        desiredColumn_.reset();
        replaceRange(edit->range.location, edit->range.length, edit->replacement, edit->selection.location, edit->selection.location + edit->selection.length);
    }
}

void EditorTextView::moveLines(bool up)
{
    applyLineCommand([up](const TextDocument& d, const EditorSelection& s) { return d.movingLines(s.location, s.length, up); });
}

void EditorTextView::duplicateLines(bool down)
{
    applyLineCommand([down](const TextDocument& d, const EditorSelection& s) { return std::optional(d.duplicatingLines(s.location, s.length, down)); });
}

void EditorTextView::deleteLines()
{
    applyLineCommand([](const TextDocument& d, const EditorSelection& s) { return std::optional(d.deletingLines(s.location, s.length)); });
}

void EditorTextView::toggleLineComment()
{
    if (!lineCommentToken)
        return;
    const QString token = *lineCommentToken;
    applyLineCommand([token](const TextDocument& d, const EditorSelection& s) { return d.togglingLineComment(s.location, s.length, token); });
}

void EditorTextView::openLineBelow()
{
    if (!isEditable_)
        return;
    const qint64 line = document_->position(selectionModel_.lower()).line;
    const qint64 end = document_->offset(line, document_->lineContentLength(line) + 1);
    selectionModel_ = { end, end };
    desiredColumn_.reset();
    performSmartEdit(EditorSmartEditCommand::newline);
}

void EditorTextView::openLineAbove()
{
    if (!isEditable_)
        return;
    const qint64 start = document_->offset(document_->position(selectionModel_.lower()).line, 1);
    desiredColumn_.reset();
    replaceRange(start, 0, QStringLiteral("\n"), start, start);
}

void EditorTextView::selectNextOccurrence()
{
    if (selectionModel_.isEmpty()) {
        const qint64 e = wordEnd(selectionModel_.head);
        setSelection(wordStart(e), e, true);
        return;
    }
    const QString needle = selectedText();
    if (needle.isEmpty())
        return;
    const QString text = document_->text();
    qsizetype found = text.indexOf(needle, selectionModel_.upper(), Qt::CaseSensitive);
    if (found < 0) {
        found = text.indexOf(needle, 0, Qt::CaseSensitive);
        if (found >= selectionModel_.lower())
            found = -1;
    }
    if (found >= 0)
        setSelection(found, found + needle.size(), true);
}

QString EditorTextView::selectedText() const { return document_->substring(selectionModel_.lower(), selectionModel_.upper() - selectionModel_.lower()); }

void EditorTextView::copy()
{
    if (!selectionModel_.isEmpty())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Clipboard);
}

void EditorTextView::cut()
{
    if (selectionModel_.isEmpty() || !isEditable_)
        return;
    copy();
    replaceSelection(QString());
}

void EditorTextView::paste()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!text.isEmpty())
        replaceSelection(text);
}

void EditorTextView::publishPrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!selectionModel_.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void EditorTextView::restartCaretBlink()
{
    caretVisible_ = true;
    if (isEditable_ && hasFocus())
        blinkTimer_.start();
    else
        blinkTimer_.stop();
    updateCaretArea();
}

void EditorTextView::updateCaretArea()
{
    for (const EditorDisplayItem& item : displayList_.items) {
        if (item.layer == EditorDisplayItem::Layer::caret)
            viewport()->update(item.rect.translated(-scrollOffset()).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

// ---- Keys ----

bool EditorTextView::handleCommandKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const qint64 head = selectionModel_.head;
    const auto call = [](const std::function<void(qint64)>& f, qint64 at) {
        if (f)
            f(at);
    };
    // Control+Space by the table's rule is Meta+Space; Ctrl+Space is what Linux editors use.
    if (key == Qt::Key_Space && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
        call(onCompletionRequest, head);
        return true;
    }
    // These are the editor's own: in an editor the window's chords on the same keys take Shift.
    if (key == Qt::Key_B && mods == Qt::ControlModifier) {
        call(onDefinitionRequest, head);
        return true;
    }
    if (key == Qt::Key_T && mods == Qt::ControlModifier) {
        call(onReferencesRequest, head);
        return true;
    }
    if (key == Qt::Key_D && mods == Qt::ControlModifier) {
        selectNextOccurrence();
        return true;
    }
    if (key == Qt::Key_F12) {
        call(mods & Qt::ShiftModifier ? onReferencesRequest : onDefinitionRequest, head);
        return true;
    }
    if (key == Qt::Key_D && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        call(onDefinitionRequest, head);
        return true;
    }
    if (isUndoChord(event)) {
        if (onUndo)
            onUndo();
        return true;
    }
    if (isRedoChord(event)) {
        if (onRedo)
            onRedo();
        return true;
    }
    if (event->matches(QKeySequence::Find) && onFindShortcut) {
        onFindShortcut();
        return true;
    }
    if (key == Qt::Key_E && mods == Qt::ControlModifier) {
        if (!selectionModel_.isEmpty())
            Marrowick::TerminalFindPasteboard::setString(selectedText());
        if (onFindShortcut)
            onFindShortcut();
        return true;
    }
    if (!isEditable_)
        return false;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        mods & Qt::ShiftModifier ? openLineAbove() : openLineBelow();
        return true;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
        if (mods & Qt::ShiftModifier)
            duplicateLines(key == Qt::Key_Down);
        else
            moveLines(key == Qt::Key_Up);
        return true;
    }
    if (key == Qt::Key_K && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        deleteLines();
        return true;
    }
    if ((key == Qt::Key_Slash || event->text() == QStringLiteral("/")) && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        toggleLineComment();
        return true;
    }
    return false;
}

void EditorTextView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // An open completion list takes its keys first.
    if (mods == Qt::NoModifier && onCompletionKey) {
        const char* name = nullptr;
        switch (event->key()) {
        case Qt::Key_Up:
            name = "up";
            break;
        case Qt::Key_Down:
            name = "down";
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            name = "return";
            break;
        case Qt::Key_Tab:
            name = "tab";
            break;
        case Qt::Key_Escape:
            name = "escape";
            break;
        default:
            break;
        }
        if (name != nullptr && onCompletionKey(QString::fromLatin1(name)))
            return;
    }
    if (handleCommandKey(event))
        return;

    struct StandardMove {
        QKeySequence::StandardKey key;
        Move move;
        bool forward;
        bool extend;
    };
    static const StandardMove moves[] = {
        { QKeySequence::MoveToNextChar, Move::character, true, false },
        { QKeySequence::MoveToPreviousChar, Move::character, false, false },
        { QKeySequence::SelectNextChar, Move::character, true, true },
        { QKeySequence::SelectPreviousChar, Move::character, false, true },
        { QKeySequence::MoveToNextWord, Move::word, true, false },
        { QKeySequence::MoveToPreviousWord, Move::word, false, false },
        { QKeySequence::SelectNextWord, Move::word, true, true },
        { QKeySequence::SelectPreviousWord, Move::word, false, true },
        { QKeySequence::MoveToNextLine, Move::line, true, false },
        { QKeySequence::MoveToPreviousLine, Move::line, false, false },
        { QKeySequence::SelectNextLine, Move::line, true, true },
        { QKeySequence::SelectPreviousLine, Move::line, false, true },
        { QKeySequence::MoveToStartOfLine, Move::lineBoundaryStart, false, false },
        { QKeySequence::MoveToEndOfLine, Move::lineBoundaryEnd, true, false },
        { QKeySequence::SelectStartOfLine, Move::lineBoundaryStart, false, true },
        { QKeySequence::SelectEndOfLine, Move::lineBoundaryEnd, true, true },
        { QKeySequence::MoveToStartOfDocument, Move::document, false, false },
        { QKeySequence::MoveToEndOfDocument, Move::document, true, false },
        { QKeySequence::SelectStartOfDocument, Move::document, false, true },
        { QKeySequence::SelectEndOfDocument, Move::document, true, true },
        { QKeySequence::MoveToNextPage, Move::page, true, false },
        { QKeySequence::MoveToPreviousPage, Move::page, false, false },
        { QKeySequence::SelectNextPage, Move::page, true, true },
        { QKeySequence::SelectPreviousPage, Move::page, false, true },
    };
    for (const StandardMove& m : moves) {
        if (event->matches(m.key)) {
            move(m.move, m.forward, m.extend);
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        setSelection(0, document_->length(), true);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleteToOffset(wordStart(selectionModel_.head));
        return;
    }
    if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteToOffset(wordEnd(selectionModel_.head));
        return;
    }
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const qint64 line = document_->position(selectionModel_.head).line;
        deleteToOffset(document_->offset(line, document_->lineContentLength(line) + 1));
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        deleteForward();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        deleteBackward();
        return;
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        performSmartEdit(EditorSmartEditCommand::newline);
        return;
    }
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (mods & Qt::ShiftModifier))) {
        performSmartEdit(EditorSmartEditCommand::outdent);
        return;
    }
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        performSmartEdit(EditorSmartEditCommand::indent);
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) && text.at(0).isPrint()) {
        insertTypedText(text);
        return;
    }
    event->ignore();
}

bool EditorTextView::focusNextPrevChild(bool) { return false; }

// ---- Accessibility ----

void EditorTextView::setAccessibleValue(const QString& text)
{
    if (!isEditable_)
        return;
    const qint64 length = document_->length();
    preedit_.clear();
    desiredColumn_.reset();
    // The same refresh as a typed edit, so rows, folds and width follow the new text at once.
    replaceRange(0, length, text, text.size(), text.size());
}

QString EditorTextView::accessibleSelectedText() const
{
    const qint64 length = document_->length();
    const qint64 lower = std::clamp<qint64>(selectionModel_.lower(), 0, length);
    const qint64 upper = std::clamp<qint64>(selectionModel_.upper(), 0, length);
    return upper - lower < 1 ? QString(QLatin1String("")) : document_->substring(lower, upper - lower);
}

void EditorTextView::setAccessibleSelectedRange(qint64 location, qint64 length)
{
    const qint64 total = document_->length();
    const qint64 anchor = std::clamp<qint64>(location, 0, total);
    const qint64 end = std::min(total, location + length);
    setSelection(anchor, std::max(anchor, end), true);
}

QString EditorTextView::accessibleString(qint64 location, qint64 length) const
{
    const qint64 total = document_->length();
    const qint64 start = std::max<qint64>(location, 0);
    return document_->substring(std::min(total, start), std::min(std::max<qint64>(total - start, 0), std::max<qint64>(length, 0)));
}

qint64 EditorTextView::accessibleLineForIndex(qint64 index) const
{
    return document_->position(std::clamp<qint64>(index, 0, document_->length())).line - 1;
}

Utf16Range EditorTextView::accessibleRangeForLine(qint64 line) const
{
    if (line < 0 || line + 1 > document_->lineCount())
        return {};
    return { document_->offset(line + 1, 1), document_->lineContentLength(line + 1) };
}

QRect EditorTextView::accessibleFrame(qint64 location) const
{
    const QRectF caret = caretRect(std::clamp<qint64>(location, 0, document_->length())).translated(-scrollOffset());
    return QRect(viewport()->mapToGlobal(caret.topLeft().toPoint()), caret.size().toSize());
}

// ---- Input methods ----

void EditorTextView::inputMethodEvent(QInputMethodEvent* event)
{
    // A read-only view takes no composed text at all.
    if (!isEditable_) {
        event->ignore();
        return;
    }
    // The composition stays outside the document, drawn at the caret; only its commit edits.
    preedit_ = event->preeditString();
    if (!event->commitString().isEmpty()) {
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            const qint64 start = std::clamp<qint64>(selectionModel_.head + event->replacementStart(), 0, document_->length());
            const qint64 end = std::clamp<qint64>(start + event->replacementLength(), start, document_->length());
            selectionModel_ = { start, end };
        }
        replaceSelection(event->commitString());
    } else {
        updateVisibleLines();
    }
    event->accept();
}

QVariant EditorTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return isEditable_;
    case Qt::ImCursorRectangle: {
        const QRectF caret = caretRect(selectionModel_.head).translated(-scrollOffset());
        return caret.translated(viewport()->pos()).toRect();
    }
    case Qt::ImFont:
        return font_;
    case Qt::ImCursorPosition: {
        const EditorPosition position = document_->position(selectionModel_.head);
        return int(position.column - 1);
    }
    case Qt::ImAnchorPosition: {
        const EditorPosition head = document_->position(selectionModel_.head);
        const EditorPosition anchor = document_->position(selectionModel_.anchor);
        return anchor.line == head.line ? int(anchor.column - 1) : int(head.column - 1);
    }
    case Qt::ImSurroundingText:
        return document_->lineText(document_->position(selectionModel_.head).line);
    case Qt::ImCurrentSelection:
        return selectedText();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- Mouse ----

void EditorTextView::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + scrollOffset();
    const qint64 offset = offsetAt(point);
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (isEditable_ && clipboard->supportsSelection()) {
            const QString text = clipboard->text(QClipboard::Selection);
            selectionModel_ = { offset, offset };
            if (!text.isEmpty())
                replaceSelection(text);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A separator of collapsed lines expands them; nothing else happens, read-only or not.
    if (const auto expand = gapExpandRange(point.y())) {
        if (onExpandGap)
            onExpandGap(*expand);
        return;
    }
    if (const auto path = fileDiffToOpen(point.y())) {
        if (onOpenFileDiff)
            onOpenFileDiff(*path);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    if (event->modifiers() & Qt::ControlModifier) {
        if (onDefinitionRequest)
            onDefinitionRequest(offset);
        return;
    }
    const bool quick = lastPress_.isValid() && lastPress_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (event->position() - lastPressPosition_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    clickCount_ = quick ? clickCount_ % 3 + 1 : 1;
    lastPress_.start();
    lastPressPosition_ = event->position();
    dragging_ = true;
    if (clickCount_ == 2) {
        const qint64 e = wordEnd(offset);
        setSelection(wordStart(e), e, false);
        return;
    }
    if (clickCount_ == 3) {
        const qint64 line = document_->position(offset).line;
        const qint64 next = line < document_->lineCount() ? document_->offset(line + 1, 1) : document_->length();
        setSelection(document_->offset(line, 1), next, false);
        return;
    }
    desiredColumn_.reset();
    setSelection(event->modifiers() & Qt::ShiftModifier ? selectionModel_.anchor : offset, offset, false);
}

void EditorTextView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void EditorTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const qint64 offset = offsetAt(event->position() + scrollOffset());
    if (offset != selectionModel_.head)
        setSelection(selectionModel_.anchor, offset, true);
}

void EditorTextView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void EditorTextView::contextMenuEvent(QContextMenuEvent* event)
{
    const qint64 offset = offsetAt(QPointF(event->pos()) - QPointF(viewport()->pos()) + scrollOffset());
    QMenu menu(this);
    QAction* definition = menu.addAction(tr("Go to Definition"));
    definition->setEnabled(bool(onDefinitionRequest));
    connect(definition, &QAction::triggered, this, [this, offset] { onDefinitionRequest(offset); });
    QAction* references = menu.addAction(tr("Find References"));
    references->setEnabled(bool(onReferencesRequest));
    connect(references, &QAction::triggered, this, [this, offset] { onReferencesRequest(offset); });
    menu.exec(event->globalPos());
}

void EditorTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    updateVisibleLines();
    if (onDidBecomeFirstResponder)
        onDidBecomeFirstResponder();
}

void EditorTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A click elsewhere came between: the next press here starts a new click, never a double.
    if (event->reason() != Qt::PopupFocusReason)
        lastPress_.invalidate();
    blinkTimer_.stop();
    updateVisibleLines();
}

} // namespace EditorUI

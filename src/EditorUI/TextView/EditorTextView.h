#pragma once

#include "EditorUI/TextView/EditorDisplayList.h"
#include "EditorUI/TextView/EditorGapItemLayout.h"
#include "EditorUI/TextView/EditorLineBuilder.h"
#include "EditorUI/TextView/EditorLineLayerPool.h"
#include "EditorUI/TextView/EditorSelectionModel.h"
#include "EditorUI/TextView/FoldMap.h"
#include "EditorUI/TextView/LineTokenIndex.h"
#include "EditorUI/TextView/LinesLayout.h"
#include "EditorUI/TextView/MonospaceLineGrid.h"

#include "EditorEngine/EditableTextModel.h"
#include "EditorEngine/EditorAutoPairResolver.h"
#include "EditorEngine/EditorIndentationPolicy.h"
#include "EditorEngine/TextDocument.h"
#include "EditorEngine/TextRangeEdit.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorLineDecoration.h"
#include "EditorDomain/EditorRange.h"
#include "EditorDomain/EditorSyntaxToken.h"
#include "EditorDomain/EditorWidgetRow.h"
#include "EditorDomain/TextChange.h"
#include "EditorDomain/Utf16Range.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace EditorUI {

// The editor's own code view: it shows a document (`EditableTextModel`) one painted row per
// visible line and keeps no text of its own. The visible-line pass builds a display list (a
// diff's gap rows, diff tints, find matches, selection, rows, caret, the sticky header, line
// numbers) for the rows in sight; a row keeps its glyph runs until its render input changes, so
// scrolling over drawn rows only moves them.
// Keys, mouse, clipboard and input-method text edit the document in place and are reported
// through `onEdit` with the change, the replaced range in offsets and the new selection.
// Main thread.
class EditorTextView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    EditorTextView(std::shared_ptr<EditorEngine::EditableTextModel> document, EditorEngine::EditorThemeRef theme, QWidget* parent = nullptr);
    ~EditorTextView() override;

    // ---- State from the host ----
    const std::shared_ptr<EditorEngine::EditableTextModel>& document() const { return document_; }
    void setDocument(std::shared_ptr<EditorEngine::EditableTextModel> document);
    void applyTheme(EditorEngine::EditorThemeRef theme);
    const EditorEngine::EditorThemeRef& theme() const { return theme_; }
    void applyTokens(QList<EditorDomain::EditorSyntaxToken> tokens);
    const QList<EditorDomain::EditorSyntaxToken>& tokens() const { return tokens_; }
    // Sorted, disjoint runs of folded lines.
    void setHiddenLines(const QList<EditorEngine::FoldingService::HiddenRun>& runs);
    void setLineDecorations(const QList<EditorDomain::EditorLineDecoration>& decorations);
    void setFindMatches(QList<EditorDomain::EditorRange> matches, std::optional<qint64> activeIndex);
    // The matches highlighted now.
    const QList<EditorDomain::EditorRange>& findMatches() const { return findMatches_; }
    void setGutter(double width, std::function<std::optional<qint64>(qint64)> lineNumber);
    bool isEditable() const { return isEditable_; }
    void setEditable(bool editable);
    std::optional<QString> lineCommentToken;

    // ---- A diff's rows between the lines ----
    using GapItemLayout = EditorGapItemLayout;
    // Removed lines shown above their anchor lines; blocks without lines are dropped.
    void setDeletionBlocks(const QList<EditorDomain::EditorDeletionBlock>& blocks);
    // Hunk headers, file headers and separators for collapsed unchanged lines.
    void setWidgetRows(const QList<EditorDomain::EditorWidgetRow>& rows);
    // Off: deletion blocks keep their height but are left blank.
    void setShowsDeletionBlockText(bool shows);
    bool showsDeletionBlockText() const { return showsDeletionBlockText_; }
    // The items drawn in the band above each display row, top to bottom.
    const QMap<qint64, QList<GapItemLayout>>& gapItemsByRow() const { return gapItemsByRow_; }
    // The separator under a document y, when there is one: what clicking it expands.
    std::optional<EditorDomain::HalfOpenRange> gapExpandRange(double y) const;
    // The file header under a document y whose click opens the file's own diff: its path.
    std::optional<QString> fileDiffToOpen(double y) const;
    const QString& activeStickyHeader() const { return activeStickyHeader_; }
    static QString separatorLabel(qint64 hidden);
    // A file header's name, dimmed folder, added (green) and removed (red) counts and note, and
    // for a file collapsed for its size, that a click opens its diff.
    static QList<EditorDisplayItem::Span> fileHeaderSpans(const GapItemLayout::FileHeader& header, const EditorEngine::EditorTheme& theme);

    // ---- Selection and scrolling ----
    const EditorSelectionModel& selectionModel() const { return selectionModel_; }
    void setSelection(qint64 anchor, qint64 head, bool reveal);
    // Where a reveal puts a caret that is out of sight: at the nearest edge (typing, moving), or
    // near the top with two lines above it (a jump to a definition, a symbol, a reference).
    enum class RevealPlacement { nearest, top };
    void revealCaret(RevealPlacement placement = RevealPlacement::nearest);
    // The height at the bottom of the viewport that something floating over it covers: reveals
    // keep the caret above it, and the text can scroll its last line clear of it.
    void setObscuredBottom(double height);
    double obscuredBottom() const { return obscuredBottom_; }
    void scrollToLine(qint64 line);
    QPointF scrollOffset() const;
    // Scrolls to the point, clamped to the content; false when nothing moved.
    bool scrollTo(QPointF point);
    std::optional<std::pair<qint64, qint64>> tokenizationLineRange() const;
    qint64 pageLineCount() const;

    // ---- Geometry ----
    qint64 offsetAt(QPointF point) const; // document coordinates
    QRectF caretRect(qint64 offset) const; // document coordinates
    const LinesLayout& linesLayout() const { return linesLayout_; }
    const FoldMap& foldMap() const { return foldMap_; }
    const MonospaceLineGrid& grid() const { return grid_; }
    double charWidth() const { return charWidth_; }
    double maxLineWidth() const { return maxLineWidth_; }

    // ---- Drawing ----
    void updateVisibleLines();
    const EditorDisplayList& displayList() const { return displayList_; }
    const EditorLineLayerPool& pool() const { return pool_; }
    // Rows whose glyph runs were built, since construction.
    qint64 renderedLineCount() const { return renderedLineCount_; }
    const QString& preeditText() const { return preedit_; }

    // ---- Accessibility: one text area; lines from 0, ranges clamped to the text ----
    QString accessibleValue() const { return document_->text(); }
    // Replaces the whole text (editable views only), caret at its end, as one reported edit.
    void setAccessibleValue(const QString& text);
    QString accessibleSelectedText() const;
    void setAccessibleSelectedRange(qint64 location, qint64 length);
    qint64 accessibleInsertionPointLine() const { return document_->position(selectionModel_.head).line - 1; }
    QString accessibleString(qint64 location, qint64 length) const;
    qint64 accessibleLineForIndex(qint64 index) const;
    EditorDomain::Utf16Range accessibleRangeForLine(qint64 line) const;
    // The caret's rectangle at the location, on the screen.
    QRect accessibleFrame(qint64 location) const;

    // ---- Editing commands (also reached by keys) ----
    void insertTypedText(const QString& text);
    void replaceSelection(const QString& text);
    void performSmartEdit(EditorEngine::EditorSmartEditCommand command);
    void deleteBackward();
    void deleteForward();
    void moveLines(bool up);
    void duplicateLines(bool down);
    void deleteLines();
    void toggleLineComment();
    void openLineBelow();
    void openLineAbove();
    void selectNextOccurrence();
    void copy();
    void cut();
    void paste();

    // ---- Callbacks; an empty one does nothing ----
    std::function<void(const EditorDomain::TextChange&, const EditorDomain::Utf16Range&, const EditorDomain::EditorSelection&)> onEdit;
    std::function<void(const EditorDomain::EditorSelection&)> onSelectionChange;
    std::function<void(const QRectF&)> onCaretRectChange; // relative to the visible area
    std::function<bool(const QString&)> onCompletionKey;
    std::function<void(qint64)> onCompletionRequest;
    std::function<void(qint64)> onDefinitionRequest;
    std::function<void(qint64)> onReferencesRequest;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onFindShortcut;
    std::function<void()> onDidBecomeFirstResponder;
    std::function<void(QPointF)> onViewportChange;
    std::function<void(const EditorDomain::HalfOpenRange&)> onExpandGap;
    std::function<void(const QString&)> onOpenFileDiff;
    // The file and hunk the sticky header names; "" when it shows none.
    std::function<void(const QString&)> onStickyHeaderChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Move { character, word, line, lineBoundaryStart, lineBoundaryEnd, document, page };
    void rebuildTokenIndex();
    void rebuildFoldMap();
    void recomputeMaxLineWidth();
    void growMaxLineWidth(qint64 line);
    void updateFrameSize();
    QRectF viewportRect() const;
    void renderLine(qint64 line, EditorLineGlyphs& layer, const LineRenderInput& input);
    // A line's text; the last long line asked for is kept until it changes, so the passes over a
    // line of megabytes copy it once.
    QString lineString(qint64 line) const;
    // The visual column of a line's unit, and the unit nearest to an x: a long line without tabs
    // (a minified script) is not walked.
    qint64 visualColumn(qint64 line, qint64 index) const;
    qint64 characterIndex(qint64 line, double x) const;
    bool longLineHasTabs(qint64 line) const;
    // The part of a long line laid out for the columns in sight; whole for other lines.
    EditorLineBuilder::Window lineWindow(qint64 line, const QRectF& view) const;
    void appendRangeRects(qint64 from, qint64 to, EditorDisplayItem::Layer layer, const QColor& color, qint64 firstRow, qint64 lastRow, bool coverBreaks);
    void finishEdit(const EditorDomain::TextChange& change, const EditorDomain::Utf16Range& range);
    void replaceRange(qint64 location, qint64 length, const QString& text, qint64 anchor, qint64 head);
    // After an edit that replaced lines firstLine...lastLine and moved the rest by delta lines.
    void followMovedLines(qint64 firstLine, qint64 lastLine, qint64 delta);
    void deleteToOffset(qint64 target);
    // Deletes a non-empty selection; true when the command is done (that, or a read-only view).
    bool deleteSelectionFirst();
    void applyLineCommand(const std::function<std::optional<EditorEngine::TextRangeEdit>(const EditorEngine::TextDocument&, const EditorDomain::EditorSelection&)>& command);
    void move(Move kind, bool forward, bool extend);
    void moveVertically(qint64 rows, bool extend);
    qint64 characterOffsetAfter(qint64 offset) const;
    qint64 characterOffsetBefore(qint64 offset) const;
    qint64 wordStart(qint64 offset) const;
    qint64 wordEnd(qint64 offset) const;
    bool handleCommandKey(QKeyEvent* event);
    void restartCaretBlink();
    void updateCaretArea();
    void applyPendingScroll();
    void invalidateChanges(const QList<EditorDisplayItem>& previous, const QSet<qint64>& rebuilt);
    void rebuildGapItems();
    // The top of the band above a row; a band after the last row starts below it.
    double gapGroupTop(qint64 row, double height) const;
    // Every item of every band with the band's row and the item's top.
    void forEachGapItem(const std::function<void(qint64, const GapItemLayout&, double)>& visit) const;
    double textLeft() const;
    double textWidth() const;
    void appendDiffDecorations(qint64 firstRow, qint64 lastRow);
    void appendGapRows(const QRectF& viewport);
    void appendStickyHeader(const QRectF& viewport);
    void setActiveStickyHeader(const QString& text);
    void paintLabel(QPainter& painter, const EditorDisplayItem& item) const;
    std::shared_ptr<const EditorLineGlyphs> deletedLineGlyphs(const QString& line);
    void publishPrimarySelection();
    QString selectedText() const;

    std::shared_ptr<EditorEngine::EditableTextModel> document_;
    EditorEngine::EditorThemeRef theme_;
    qint64 themeGeneration_ = 0;
    QList<EditorDomain::EditorSyntaxToken> tokens_;
    LineTokenIndex tokenIndex_;
    QFont font_;
    double charWidth_ = 6.7;
    MonospaceLineGrid grid_;
    LinesLayout linesLayout_;
    std::unique_ptr<EditorLineBuilder> lineBuilder_;
    double gutterWidth_ = 0;
    std::function<std::optional<qint64>(qint64)> gutterLineNumber_;
    double topPadding_ = 0;
    double maxLineWidth_ = 320;
    struct CachedLine {
        const EditorEngine::EditableTextModel* document = nullptr;
        qint64 line = 0;
        qint64 revision = -1;
        QString text;
        bool hasTabs = true;
    };
    mutable CachedLine longLine_;
    // The windows of the long lines of the last pass, for the ranges drawn over them.
    QHash<qint64, EditorLineBuilder::Window> longLineWindows_;
    // Documents longer than this are measured for their widest line on a worker.
    static constexpr qint64 synchronousWidthLineLimit = 20'000;
    qint64 widthGeneration_ = 0;
    EditorLineLayerPool pool_;
    bool isEditable_ = true;
    EditorEngine::EditorIndentationPolicy indentationPolicy_;
    EditorEngine::EditorAutoPairResolver autoPair_;
    EditorSelectionModel selectionModel_;
    std::optional<qint64> desiredColumn_;
    QList<EditorDomain::EditorRange> findMatches_;
    std::optional<qint64> findActiveMatchIndex_;
    QHash<qint64, EditorDomain::EditorLineDecoration> lineDecorations_;
    QList<EditorDomain::EditorDeletionBlock> deletionBlocks_;
    QList<EditorDomain::EditorWidgetRow> widgetRows_;
    QMap<qint64, QList<GapItemLayout>> gapItemsByRow_;
    bool showsDeletionBlockText_ = true;
    QString activeStickyHeader_;
    // Removed lines' glyph runs by text; dropped with the blocks and with the theme.
    QHash<QString, std::shared_ptr<const EditorLineGlyphs>> deletedLineGlyphs_;
    FoldMap foldMap_;
    QList<EditorEngine::FoldingService::HiddenRun> hiddenLines_;
    qint64 foldMapLineCount_ = 0;
    QTimer blinkTimer_;
    bool caretVisible_ = true;
    QString preedit_;
    EditorDisplayList displayList_;
    qint64 renderedLineCount_ = 0;
    qint64 visibleLinePasses_ = 0;
    double paintedScrollX_ = 0;
    std::optional<RevealPlacement> pendingReveal_;
    double obscuredBottom_ = 0;
    std::optional<qint64> pendingScrollLine_;
    // Clicks: the count of quick presses at one place, for word and line selection.
    QElapsedTimer lastPress_;
    QPointF lastPressPosition_;
    int clickCount_ = 0;
    bool dragging_ = false;
};

} // namespace EditorUI

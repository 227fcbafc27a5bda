#pragma once

#include "EditorUI/Views/BasicEditorGutterLayout.h"
#include "EditorUI/Views/BasicEditorGutterLines.h"
#include "EditorUI/Views/BasicEditorGutterViewportOffsetSource.h"

#include "EditorEngine/Themes/EditorTheme.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace EditorUI {

// The strip left of an editor's text, painted in one widget: each shown line's number, one glyph
// (a breakpoint dot or a diagnostic diamond) and a fold chevron, shown for folded lines and under
// the pointer. In viewport mode it is as tall as the visible area and draws the rows shifted by
// the text's scroll offset, which an offset source feeds it on every scroll. Main thread.
class BasicEditorGutterColumn final : public QWidget {
    Q_OBJECT
public:
    // Rows are a line tall, or as tall as `rowHeights` says by line (from line 1) where it is taller.
    struct Content {
        BasicEditorGutterLines lineNumbers;
        QList<double> rowHeights;
        double width = 0;
        double minimumHeight = 0;
        BasicEditorGutterLayout::ItemsByLine itemsByLine;
        EditorEngine::EditorThemeRef theme;
        double viewportOffset = 0;
        bool drawsViewportOnly = true;
    };
    struct Row {
        qint64 line = 1;
        double originY = 0;
        double height = 0;
    };
    struct Colors {
        QColor gutterBackground;
        QColor lineNumber;
        QColor breakpoint;
        QColor foldingIndicator;
        QColor diagnosticError;
        QColor diagnosticWarning;
        bool operator==(const Colors&) const = default;
    };

    explicit BasicEditorGutterColumn(QWidget* parent = nullptr);
    ~BasicEditorGutterColumn() override;

    // Takes over the content and listens to the source (none: the content's own offset).
    void setContent(const Content& content, BasicEditorGutterViewportOffsetSource* source);
    std::function<void(qint64)> onToggleFold;

    double viewportOffset() const { return viewportOffset_; }
    double contentHeight() const { return contentHeight_; }
    // The shown rows, one per line number, top to bottom: made when asked for, never all at once.
    qsizetype rowCount() const { return lineNumbers_.size(); }
    Row row(qsizetype index) const;
    std::optional<qint64> hoveredFoldLine() const { return hoveredFoldLine_; }
    const BasicEditorGutterLayout& gutterLayout() const { return layout_; }
    // The line whose fold zone holds the point (widget coordinates); none outside one.
    std::optional<qint64> foldHit(QPointF point) const;
    // The rows that meet a rectangle of content coordinates: first index and one past the last.
    std::pair<qsizetype, qsizetype> rowsMeeting(double top, double bottom) const;
    // The chevron a line shows now: none, folded (right) or expanded (down).
    enum class Chevron { none, folded, expanded };
    Chevron chevron(qint64 line) const;
    // How many rows the last paint drew.
    qsizetype lastPaintedRowCount() const { return lastPaintedRowCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyOffset(double offset);
    void rebuildRows();
    double rowOrigin(qsizetype index) const;
    void invalidateLine(qint64 line);
    void detachSource();
    double lineHeight(qint64 line) const;

    BasicEditorGutterLines lineNumbers_;
    QList<double> rowHeights_;
    BasicEditorGutterLayout::ItemsByLine itemsByLine_;
    // Where each row starts, kept only while some row is taller than a line: otherwise a row's
    // place is its index times the line height.
    QList<double> rowOrigins_;
    double contentHeight_ = 0;
    double width_ = 0;
    double minimumHeight_ = 0;
    double viewportOffset_ = 0;
    bool drawsViewportOnly_ = false;
    bool followsSource_ = false;
    Colors colors_;
    BasicEditorGutterLayout layout_;
    std::optional<qint64> hoveredFoldLine_;
    BasicEditorGutterViewportOffsetSource* source_ = nullptr;
    QPointer<QObject> sourceObject_;
    qsizetype lastPaintedRowCount_ = 0;
};

} // namespace EditorUI

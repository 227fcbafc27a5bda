/*
 * Copies the head of the completion list, the highlight and the theme out of the state it is
 * given, sizes itself to the rows and paints them by hand. The same row height serves sizing,
 * painting and hit testing, so the three must change together. It shows or hides itself but does
 * not choose its position, which is left to its owner.
 */
#include "EditorUI/Views/BasicEditorCompletionPopup.h"

#include "Shell/ShellIconImage.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace EditorUI {

using EditorEngine::CompletionItemKind;

BasicEditorCompletionPopup::BasicEditorCompletionPopup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.completionPopup"));
    setCursor(Qt::PointingHandCursor);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.22 * 255)));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);
    // Stays hidden until setContent brings at least one row.
    hide();
}

QString BasicEditorCompletionPopup::symbolName(CompletionItemKind kind)
{
    switch (kind) {
    case CompletionItemKind::method:
    case CompletionItemKind::function:
        return QStringLiteral("function");
    case CompletionItemKind::field:
    case CompletionItemKind::variable:
    case CompletionItemKind::property:
    case CompletionItemKind::constant:
        return QStringLiteral("cube");
    case CompletionItemKind::classKind:
    case CompletionItemKind::interface:
    case CompletionItemKind::structKind:
        return QStringLiteral("shippingbox");
    case CompletionItemKind::keyword:
        return QStringLiteral("key");
    case CompletionItemKind::snippet:
        return QStringLiteral("curlybraces");
    // Kinds without a symbol of their own share the text cursor.
    default:
        return QStringLiteral("text.cursor");
    }
}

void BasicEditorCompletionPopup::setContent(const EditorEngine::CompletionState& state, const EditorEngine::EditorThemeRef& theme)
{
    // The rows are a prefix of the filtered items, so a row's index is also its index in that
    // list.
    QList<EditorEngine::CompletionItem> rows = state.isActive() ? state.filteredItems().mid(0, visibleRowLimit) : QList<EditorEngine::CompletionItem>();
    std::optional<qsizetype> highlighted = state.isActive() ? state.selectedIndex() : std::nullopt;
    // With seven rows shown, a selection at index 9 has no row to mark and becomes none.
    if (highlighted && *highlighted >= rows.size())
        highlighted.reset();
    // Compared before the next line moves the new rows into the member.
    const bool changed = rows != rows_ || highlighted != highlighted_ || theme != theme_;
    rows_ = std::move(rows);
    highlighted_ = highlighted;
    theme_ = theme;
    // Hiding comes before the sizing below, which would otherwise give the popup no height.
    if (rows_.isEmpty()) {
        hide();
        return;
    }
    // Three rows make it 260 by 84. The size is set even while hidden, so the owner can place the
    // popup by its height.
    setFixedSize(popupWidth, int(rows_.size()) * rowHeight);
    if (changed)
        update();
    show();
    // Siblings may have been raised since the last call, so this is done even when the content is
    // the same.
    raise();
}

void BasicEditorCompletionPopup::paintEvent(QPaintEvent*)
{
    if (!theme_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel border on whole pixels, inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    QColor background = theme_->gutterBackground();
    background.setAlphaF(background.alphaF() * 0.98f);
    painter.fillPath(shape, background);
    // Keeps the highlight of the first and last row within the rounded corners.
    painter.setClipPath(shape);

    QFont label = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    label.setPixelSize(11);
    label.setWeight(QFont::Medium);
    QFont detail = font();
    detail.setPixelSize(10);
    for (qsizetype index = 0; index < rows_.size(); ++index) {
        const EditorEngine::CompletionItem& item = rows_[index];
        const QRectF row(0, double(index) * rowHeight, popupWidth, rowHeight);
        // An empty highlight equals no index, so then no row is tinted.
        if (highlighted_ == index) {
            QColor selected = theme_->foldingIndicatorColor();
            selected.setAlphaF(selected.alphaF() * 0.18f);
            painter.fillRect(row, selected);
        }
        if (const auto image = Shell::makeSystemSymbolImage(symbolName(item.kind), QString()))
            Shell::drawTemplateImage(painter, QRectF(8, row.top() + (rowHeight - 11) / 2.0, 16, 11), *image, theme_->foldingIndicatorColor());
        double detailWidth = 0;
        const bool hasDetail = item.detail && !item.detail->isEmpty();
        // The detail is measured before the label, which gets only the width left over. The detail
        // itself may take at most a third of the popup, 86 pixels.
        if (hasDetail) {
            painter.setFont(detail);
            const QString shown = painter.fontMetrics().elidedText(*item.detail, Qt::ElideRight, popupWidth / 3);
            detailWidth = painter.fontMetrics().horizontalAdvance(shown);
            painter.setPen(theme_->lineNumberColor());
            painter.drawText(row.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, shown);
        }
        painter.setFont(label);
        painter.setPen(theme_->textForeground());
        const double labelLeft = 8 + 16 + 8;
        // With a detail 50 wide the label gets 260 - 32 - 8 - 58 = 162 pixels; without one it gets
        // 220.
        const double labelWidth = popupWidth - labelLeft - 8 - (hasDetail ? detailWidth + 8 : 0);
        painter.drawText(QRectF(labelLeft, row.top(), labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(item.label, Qt::ElideRight, int(labelWidth)));
    }
    // The clip follows the middle of the border line and would cut off its outer half.
    painter.setClipping(false);
    QColor border = theme_->lineNumberColor();
    border.setAlphaF(border.alphaF() * 0.24f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

void BasicEditorCompletionPopup::mousePressEvent(QMouseEvent* event)
{
    // Rows have equal heights, so the division finds the row: a press at y 60 gives 60 / 28 = 2,
    // the third row.
    const qsizetype index = qsizetype(event->position().y()) / rowHeight;
    if (event->button() != Qt::LeftButton || index < 0 || index >= rows_.size()) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepted, so that the press does not travel on to the parent widget.
    event->accept();
    // The last step here, because the handler may change the completion state and so replace the
    // rows.
    if (onSelect)
        onSelect(index);
}

} // namespace EditorUI

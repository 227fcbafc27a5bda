#include "EditorUI/Views/BasicEditorFixedLineLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace EditorUI {

QRectF BasicEditorFixedLineLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The base lays the block out (lines at the font's spacing) when it has no lines yet.
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!block.isValid() || !block.isVisible())
        return rect;
    QTextLayout* layout = block.layout();
    const int lines = layout->lineCount();
    for (int index = 0; index < lines; ++index) {
        QTextLine line = layout->lineAt(index);
        // Centred in its row, as the font's own spacing would centre it.
        const QPointF position(leadingInset_, index * lineHeight_ + (lineHeight_ - line.height()) / 2);
        if (line.position() != position)
            line.setPosition(position);
    }
    rect.setWidth(rect.width() + leadingInset_);
    rect.setHeight(lines * lineHeight_ + (block.next().isValid() ? 0 : document()->documentMargin()));
    return rect;
}

} // namespace EditorUI

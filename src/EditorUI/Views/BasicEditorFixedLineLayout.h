#pragma once

#include <QPlainTextDocumentLayout>

namespace EditorUI {

// A plain-text layout whose every line is one editor line height tall, whatever the font's own
// spacing, with the text inset from the left: the rows then meet the gutter's rows exactly.
// Lines are placed when a block's rectangle is first asked for after its layout. Main thread.
class BasicEditorFixedLineLayout final : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void setLineHeight(double height) { lineHeight_ = height; }
    double lineHeight() const { return lineHeight_; }
    void setLeadingInset(double inset) { leadingInset_ = inset; }
    double leadingInset() const { return leadingInset_; }

    QRectF blockBoundingRect(const QTextBlock& block) const override;

private:
    double lineHeight_ = 18;
    double leadingInset_ = 10;
};

} // namespace EditorUI

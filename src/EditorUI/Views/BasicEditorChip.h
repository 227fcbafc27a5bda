#pragma once

#include <QAbstractButton>
#include <QColor>

namespace EditorUI {

// A small rounded label of an editor's bars: a symbol and a one-line monospaced text at fixed
// sizes, on a faint fill. Clickable only where its owner connects it.
class BasicEditorChip final : public QAbstractButton {
    Q_OBJECT
public:
    explicit BasicEditorChip(QWidget* parent = nullptr);

    void setContent(const QString& symbolName, const QString& text, const QString& help);
    void setColors(const QColor& foreground, const QColor& fill);
    const QString& symbolName() const { return symbolName_; }

    QSize sizeHint() const override;
    // Room for the symbol and an ellipsis: a narrow bar shortens the text, it never cuts it.
    QSize minimumSizeHint() const override;
    // The text as drawn at the chip's width: whole, or shortened with an ellipsis at its end.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbolName_;
    QColor foreground_;
    QColor fill_;
};

} // namespace EditorUI

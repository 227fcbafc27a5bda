#pragma once

#include <QAbstractButton>

namespace EditorUI {

// An editor bar's 18 × 18 button showing one system symbol in a secondary colour; the whole
// square takes clicks.
class BasicEditorIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    BasicEditorIconButton(const QString& symbolName, const QString& help, QWidget* parent = nullptr);

    const QString& symbolName() const { return symbolName_; }
    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbolName_;
};

} // namespace EditorUI

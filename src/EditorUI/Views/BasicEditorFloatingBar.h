#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

#include <QColor>
#include <QHBoxLayout>
#include <QWidget>

namespace EditorUI {

// The chrome of an editor's floating bars: a row of controls on a rounded panel of the editor's
// background colour, with a faint border and a soft shadow below.
class BasicEditorFloatingBar : public QWidget {
    Q_OBJECT
public:
    explicit BasicEditorFloatingBar(QWidget* parent = nullptr);

    // The editor's background under the controls, its text colour in them.
    void applyTheme(const EditorEngine::EditorThemeRef& theme);
    QHBoxLayout* row() const { return row_; }
    // Takes its preferred size, at most `width` wide: a bar in a narrow editor is never wider
    // than the editor.
    virtual void fitWithin(int width);

    // Fixed pixel sizes that do not follow the editor font.
    static QFont monospacedFont(double pixelSize, QFont::Weight weight = QFont::Normal);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_ = nullptr;
    QColor background_;
};

} // namespace EditorUI

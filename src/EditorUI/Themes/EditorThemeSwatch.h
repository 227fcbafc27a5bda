#pragma once

#include "EditorEngine/Themes/EditorTheme.h"

#include <QPixmap>
#include <QWidget>

namespace EditorUI {

// A small strip of four of a theme's colours: background, keyword, string and function, side by
// side in a rounded rectangle with a faint outline.
class EditorThemeSwatch : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 34;
    static constexpr int height = 14;

    explicit EditorThemeSwatch(EditorEngine::EditorThemeRef theme, QWidget* parent = nullptr);

    const EditorEngine::EditorThemeRef& theme() const { return theme_; }
    void setTheme(EditorEngine::EditorThemeRef theme);

    // `primary` is the text colour the outline is drawn in (at 0.16).
    static void paint(QPainter& painter, const QRectF& rect, const EditorEngine::EditorTheme& theme, const QColor& primary);
    static QPixmap pixmap(const EditorEngine::EditorTheme& theme, const QColor& primary, qreal devicePixelRatio);

    QSize sizeHint() const override { return { width, height }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorEngine::EditorThemeRef theme_;
};

} // namespace EditorUI

#pragma once

#include "Shell/ColorScheme.h"
#include "Shell/ShellHeaderStyle.h"

#include <QWidget>

class QPainter;

namespace Shell {

// A header background: the style's material (when it has one), then its tint at its opacity.
class ShellHeaderSurface : public QWidget {
    Q_OBJECT
public:
    explicit ShellHeaderSurface(ShellHeaderStyle style, QWidget* parent = nullptr);

    const ShellHeaderStyle& style() const { return style_; }
    void setStyle(const ShellHeaderStyle& style);

    static void paint(QPainter& painter, const QRectF& rect, const ShellHeaderStyle& style, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellHeaderStyle style_;
};

} // namespace Shell

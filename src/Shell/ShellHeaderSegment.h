#pragma once

#include "Shell/ShellHeaderStyle.h"

#include <QPointer>
#include <QWidget>

namespace Shell {

// Content on a header background, taking all the space given, with the style's bottom hairline
// drawn over it when the style asks for one. The container sets the bar's height.
class ShellHeaderSegment : public QWidget {
    Q_OBJECT
public:
    explicit ShellHeaderSegment(ShellHeaderStyle style, QWidget* content = nullptr, QWidget* parent = nullptr);

    const ShellHeaderStyle& style() const { return style_; }
    void setStyle(const ShellHeaderStyle& style);
    QWidget* content() const { return content_; }
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Hairline;
    void place();

    ShellHeaderStyle style_;
    QPointer<QWidget> content_;
    Hairline* hairline_;
};

} // namespace Shell

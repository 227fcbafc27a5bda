/*
 * Stacks a painted header background, one content widget and a hairline child. Every change of
 * size, style or content ends in place(), which lays the children out again and restores their
 * stacking. The content belongs to the segment once set: replaceContent() makes it a child and
 * deletes the one before.
 */
#include "Shell/ShellHeaderSegment.h"

#include "Shell/ShellContent.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellHeaderSurface.h"

#include <QPainter>

namespace Shell {

// Drawn above the content, so it stays visible whatever the content paints.
class ShellHeaderSegment::Hairline : public QWidget {
public:
    explicit Hairline(ShellHeaderSegment* segment) : QWidget(segment), segment_(segment)
    {
        // Clicks on the bottom pixel row reach the content below the line.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), segment_->style_.divider.resolved(this)); }

private:
    ShellHeaderSegment* segment_;
};

ShellHeaderSegment::ShellHeaderSegment(ShellHeaderStyle style, QWidget* content, QWidget* parent)
    : QWidget(parent), style_(std::move(style)), hairline_(new Hairline(this))
{
    setContent(content);
}

void ShellHeaderSegment::setStyle(const ShellHeaderStyle& style)
{
    if (style_ == style)
        return;
    style_ = style;
    place();
    update();
    hairline_->update();
}

void ShellHeaderSegment::setContent(QWidget* content)
{
    // Null content in the constructor equals the empty pointer, so place() then waits for the
    // first resize.
    if (replaceContent(this, content_, content))
        place();
}

void ShellHeaderSegment::place()
{
    if (content_ != nullptr)
        content_->setGeometry(rect());
    hairline_->setGeometry(0, height() - 1, width(), 1);
    hairline_->setVisible(style_.showsBottomDivider);
    // Content that was just given this parent lies on top of its siblings, so the line is raised
    // after each layout.
    hairline_->raise();
}

void ShellHeaderSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ShellHeaderSurface::paint(painter, rect(), style_, ShellEnvironment::colorScheme(this));
}

void ShellHeaderSegment::resizeEvent(QResizeEvent*)
{
    place();
}

} // namespace Shell

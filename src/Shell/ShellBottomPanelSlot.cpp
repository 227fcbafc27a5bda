#include "Shell/ShellBottomPanelSlot.h"

#include "Shell/ShellContent.h"

#include <cmath>

namespace Shell {

ShellBottomPanelSlot::ShellBottomPanelSlot(QWidget* content, QWidget* parent) : QWidget(parent)
{
    setContent(content);
}

void ShellBottomPanelSlot::setContent(QWidget* content)
{
    if (replaceContent(this, content_, content))
        place();
}

void ShellBottomPanelSlot::setContentHeight(double height)
{
    if (contentHeight_ == height)
        return;
    contentHeight_ = height;
    place();
}

void ShellBottomPanelSlot::place()
{
    // A child is drawn only inside its parent, which cuts off a taller or wider content.
    if (content_ != nullptr)
        content_->setGeometry(0, 0, width(), static_cast<int>(std::lround(contentHeight_)));
}

void ShellBottomPanelSlot::resizeEvent(QResizeEvent*)
{
    place();
}

} // namespace Shell

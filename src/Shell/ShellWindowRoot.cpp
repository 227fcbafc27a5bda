/*
 * Keeps one content widget at the root's full size, on construction and on each resize, and
 * creates the configurator as a child of the root.
 */
#include "Shell/ShellWindowRoot.h"

#include "Shell/ShellTheme.h"
#include "Shell/ShellWindowConfigurator.h"

namespace Shell {

ShellWindowRoot::ShellWindowRoot(QSize minSize, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), configurator_(new ShellWindowConfigurator(minSize, ShellTheme::toolbarHeight, this))
{
    setMinimumSize(minSize);
    if (content_ != nullptr) {
        content_->setParent(this);
        content_->setMinimumSize(minSize);
        content_->setGeometry(rect());
    }
}

void ShellWindowRoot::resizeEvent(QResizeEvent*)
{
    // Null when no content was given or it has since been deleted.
    if (content_ != nullptr)
        content_->setGeometry(rect());
}

} // namespace Shell

#include "Shell/ShellWindowConfigurator.h"

#include "Shell/ShellWindowChrome.h"

#include <QEvent>

namespace Shell {

ShellWindowConfigurator::ShellWindowConfigurator(QSize minSize, double titlebarHeight, QWidget* parent)
    : QWidget(parent), minSize_(minSize), titlebarHeight_(titlebarHeight)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Kept hidden, so it is never shown as a window of its own while it has no parent.
    hide();
    configureWindowIfPossible();
}

void ShellWindowConfigurator::setValues(QSize minSize, double titlebarHeight)
{
    minSize_ = minSize;
    titlebarHeight_ = titlebarHeight;
    configureWindowIfPossible();
}

bool ShellWindowConfigurator::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        configureWindowIfPossible();
    return QWidget::event(event);
}

void ShellWindowConfigurator::configureWindowIfPossible()
{
    // Without a parent this widget is a window of its own, not the one to configure.
    if (parentWidget() == nullptr)
        return;
    ShellWindowChrome::configure(window(), minSize_, titlebarHeight_);
}

} // namespace Shell

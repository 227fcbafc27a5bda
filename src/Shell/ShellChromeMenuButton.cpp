/*
 * Shows an icon that drops a menu under itself as soon as the mouse is pressed. configure() stores
 * the configuration and loads the picture once, while tint() is resolved at each paint, so a
 * change of colour needs no new configure(). showMenu() keeps one QMenu and refills it through the
 * caller's content function.
 */
#include "Shell/ShellChromeMenuButton.h"

#include "Shell/ShellChromeButton.h"
#include "Shell/ShellTheme.h"

#include <QMenu>
#include <QPainter>

namespace Shell {

ShellChromeMenuButton::ShellChromeMenuButton(Configuration configuration, QWidget* parent) : ShellHoverButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(buttonSize, buttonSize);
    connect(this, &QAbstractButton::pressed, this, &ShellChromeMenuButton::showMenu);
    configure(std::move(configuration));
}

void ShellChromeMenuButton::configure(Configuration configuration)
{
    configuration_ = std::move(configuration);
    // Read from configuration_, since the parameter has just been moved from. Without a picture
    // for the icon, image_ is empty.
    image_ = makeChromeIconImage(configuration_.icon, configuration_.help);
    setToolTip(configuration_.help);
    setAccessibleName(configuration_.help);
    update();
}

QColor ShellChromeMenuButton::tint() const
{
    return configuration_.isActive ? ShellTheme::accent().resolved(this) : ShellTheme::secondaryText().resolved(this);
}

void ShellChromeMenuButton::showMenu()
{
    if (menu_.isNull())
        menu_ = new QMenu(this);
    menu_->clear();
    if (configuration_.content)
        configuration_.content(*menu_);
    // The press that opened the menu must not leave the button looking held down.
    setDown(false);
    // popup() does not wait for a choice, so showMenu() returns while the menu is still open.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void ShellChromeMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ShellChromeButton::paintChrome(painter, this, isHovering() ? hoverOpacity : 0, image_, tint());
}

} // namespace Shell

#include "Shell/ShellChromeMenuButton.h"

#include "Shell/ShellTheme.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace Shell {

ShellChromeMenuButton::ShellChromeMenuButton(Configuration configuration, QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(buttonSize, buttonSize);
    connect(this, &QAbstractButton::pressed, this, &ShellChromeMenuButton::showMenu);
    configure(std::move(configuration));
}

void ShellChromeMenuButton::configure(Configuration configuration)
{
    configuration_ = std::move(configuration);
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
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void ShellChromeMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering_) {
        QColor background = ShellTheme::primaryText().resolved(this);
        background.setAlphaF(static_cast<float>(hoverOpacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, background);
    }
    if (image_) {
        const double side = ShellIconImage::chromeIconSize;
        drawTemplateImage(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), *image_, tint());
    }
}

void ShellChromeMenuButton::enterEvent(QEnterEvent* event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellChromeMenuButton::leaveEvent(QEvent* event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace Shell
